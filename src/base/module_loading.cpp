#include "base/module_loading.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>

namespace tessaly {

namespace {

// The folders a module is looked for in: beside an installed executable, then
// this build's. dlopen is given a full path: a run path is not searched when a
// library (a sanitizer's runtime) makes the call on the executable's behalf.
QStringList moduleFolders()
{
    const QString executableFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    return {executableFolder + QLatin1Char('/') + QStringLiteral(TESSALY_MODULES_FROM_EXECUTABLE),
            QStringLiteral(TESSALY_BUILD_MODULE_DIR)};
}

// The end of what an ELF file's headers place in it: its program headers, the
// segments they load and its section headers; 0 when the headers cannot be read.
template <typename Ehdr, typename Phdr>
quint64 elfExtent(QFile &file)
{
    Ehdr header;
    if (!file.seek(0) || file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
        return 0;
    quint64 end = quint64(header.e_phoff) + quint64(header.e_phnum) * header.e_phentsize;
    end = std::max<quint64>(end, quint64(header.e_shoff) + quint64(header.e_shnum) * header.e_shentsize);
    if (header.e_phentsize != sizeof(Phdr) || !file.seek(qint64(header.e_phoff)))
        return 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Phdr segment;
        if (file.read(reinterpret_cast<char *>(&segment), sizeof segment) != qint64(sizeof segment))
            return 0;
        end = std::max<quint64>(end, quint64(segment.p_offset) + segment.p_filesz);
    }
    return end;
}

} // namespace

bool moduleFileWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;   // not there: the loader says so
    unsigned char ident[EI_NIDENT] = {};
    if (file.read(reinterpret_cast<char *>(ident), EI_NIDENT) != EI_NIDENT || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return true;   // no ELF file at all: the loader refuses it
    const quint64 extent = ident[EI_CLASS] == ELFCLASS64   ? elfExtent<Elf64_Ehdr, Elf64_Phdr>(file)
                           : ident[EI_CLASS] == ELFCLASS32 ? elfExtent<Elf32_Ehdr, Elf32_Phdr>(file)
                                                           : 0;
    return extent > 0 && extent <= quint64(file.size());
}

void *programModuleFunction(const char *name, const char *symbol)
{
    const QString file = QStringLiteral("libtessaly_") + QString::fromLatin1(name) + QStringLiteral(".so");
    QByteArray path = file.toLocal8Bit();   // last, the executable's run path
    for (const QString &folder : moduleFolders()) {
        const QFileInfo candidate(folder + QLatin1Char('/') + file);
        if (candidate.exists()) {
            path = candidate.absoluteFilePath().toLocal8Bit();
            break;
        }
    }
    // A file cut short would be mapped past its end: the first touch of a missing page
    // would kill the program.
    if (!moduleFileWhole(QFile::decodeName(path))) {
        qWarning("%s: the module file is shorter than its headers say (damaged or cut short)", path.constData());
        return nullptr;
    }
    void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    void *function = module ? dlsym(module, symbol) : nullptr;
    if (!function)
        qWarning("%s", dlerror());
    return function;
}

} // namespace tessaly
