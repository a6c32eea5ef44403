#include "base/module_loading.h"

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>

namespace tessaly {

void *programModuleFunction(const char *name, const char *symbol)
{
    // Called from the executable, dlopen searches the executable's run path.
    const QByteArray file = QByteArray("libtessaly_") + name + ".so";
    void *module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    void *function = module ? dlsym(module, symbol) : nullptr;
    if (!function)
        qWarning("%s", dlerror());
    return function;
}

} // namespace tessaly
