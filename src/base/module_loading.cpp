#include "base/module_loading.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

#include <dlfcn.h>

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

} // namespace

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
    void *module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    void *function = module ? dlsym(module, symbol) : nullptr;
    if (!function)
        qWarning("%s", dlerror());
    return function;
}

} // namespace tessaly
