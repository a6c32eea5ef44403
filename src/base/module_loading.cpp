#include "base/module_loading.h"

#include "base/module_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// A module of this build: its name, the identity it exports (tessalyModuleIdentity)
// and the digest of its loaded image, recorded when it was linked.
struct BuiltModule {
    const char *name;
    const char *identity;
    const char *digest;
};

constexpr BuiltModule kBuiltModules[] = {
#include "module_digests.inc"
};

const BuiltModule *builtModule(const QByteArray &name)
{
    for (const BuiltModule &module : kBuiltModules) {
        if (name == module.name)
            return &module;
    }
    return nullptr;
}

// A module file larger than this is none of ours.
constexpr qint64 kMostModuleBytes = 256 * 1024 * 1024;

enum class FileRead { Read, Missing, NotFile, Unreadable };

// The bytes of the file at `path` when it is a regular file. Opening does not
// wait for a writer, as it would on a named pipe.
FileRead readRegularFile(const QByteArray &path, QByteArray *bytes)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
    FileRead result = FileRead::Read;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size > kMostModuleBytes)
        result = FileRead::Unreadable;
    else if (!S_ISREG(status.st_mode))
        result = FileRead::NotFile;
    else {
        bytes->resize(qsizetype(status.st_size));
        qsizetype done = 0;
        while (done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        if (done != bytes->size())
            result = FileRead::Unreadable;
    }
    ::close(fd);
    return result;
}

QString missing(const QString &file)
{
    return QStringLiteral("找不到本程序的组件“%1”，请重新安装本程序。").arg(QDir::toNativeSeparators(file));
}

QString notFile(const QString &file)
{
    return QStringLiteral("本程序的组件“%1”不是一个文件，无法载入，请删除它后重新安装本程序。")
        .arg(QDir::toNativeSeparators(file));
}

QString unreadable(const QString &file)
{
    return QStringLiteral("本程序的组件“%1”无法读取，请重新安装本程序。").arg(QDir::toNativeSeparators(file));
}

QString damaged(const QString &file)
{
    return QStringLiteral("本程序的组件“%1”已损坏，或不是本程序这个版本的组件，无法载入，请重新安装本程序。")
        .arg(QDir::toNativeSeparators(file));
}

struct LoadedModule {
    void *handle = nullptr;
    QString path;
};

struct Modules {
    QMutex mutex;
    QHash<QByteArray, LoadedModule> loaded;
    QHash<QByteArray, QString> refusals;
};

Modules &modules()
{
    static Modules m;
    return m;
}

// Loads module `name` after checking its file; no handle, with `*refusal` set, when it is refused.
LoadedModule checkedModule(const QByteArray &name, QString *refusal)
{
    const QString file = QStringLiteral("libtessaly_") + QString::fromLatin1(name) + QStringLiteral(".so");
    const QStringList folders = programModuleFolders();
    QString path;
    QByteArray bytes;
    FileRead read = FileRead::Missing;
    for (const QString &folder : folders) {
        path = folder + QLatin1Char('/') + file;
        read = readRegularFile(QFile::encodeName(path), &bytes);
        if (read != FileRead::Missing)
            break;
    }
    switch (read) {
    case FileRead::Missing:
        *refusal = missing(folders.first() + QLatin1Char('/') + file);
        return {};
    case FileRead::NotFile:
        *refusal = notFile(path);
        return {};
    case FileRead::Unreadable:
        *refusal = unreadable(path);
        return {};
    case FileRead::Read:
        break;
    }
    // A file cut short would be mapped past its end, and damaged code or loader
    // data would stop the program: only the image the build made is mapped.
    const BuiltModule *built = builtModule(name);
    if (!built || moduleImageDigest(bytes) != built->digest) {
        *refusal = damaged(path);
        return {};
    }
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        qWarning("%s", dlerror());
        *refusal = damaged(path);
        return {};
    }
    // Called only once the image is the build's own.
    using IdentityFunction = const char *(*)();
    const auto identityOf = reinterpret_cast<IdentityFunction>(dlsym(module, "tessalyModuleIdentity"));
    const char *identity = identityOf ? identityOf() : nullptr;
    if (!identity || std::strcmp(identity, built->identity) != 0) {
        dlclose(module);
        *refusal = damaged(path);
        return {};
    }
    return {module, path};
}

} // namespace

QStringList programModuleFolders()
{
    const QString executableFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    return {QDir::cleanPath(executableFolder + QLatin1Char('/') + QStringLiteral(TESSALY_MODULES_FROM_EXECUTABLE)),
            QStringLiteral(TESSALY_BUILD_MODULE_DIR)};
}

void *programModuleFunction(const char *name, const char *symbol)
{
    Modules &m = modules();
    const QMutexLocker lock(&m.mutex);
    const QByteArray key(name);
    LoadedModule module = m.loaded.value(key);
    QString refusal;
    if (!module.handle) {
        module = checkedModule(key, &refusal);
        if (module.handle)
            m.loaded.insert(key, module);
    }
    void *function = module.handle ? dlsym(module.handle, symbol) : nullptr;
    if (module.handle && !function)
        refusal = damaged(module.path);
    if (function)
        m.refusals.remove(key);
    else {
        m.refusals.insert(key, refusal);
        qWarning("%s", qPrintable(refusal));
    }
    return function;
}

QString programModuleRefusal(const char *name)
{
    Modules &m = modules();
    const QMutexLocker lock(&m.mutex);
    return m.refusals.value(QByteArray(name));
}

} // namespace tessaly
