// A library that exports the key sounds' entry point, and claims the key sound
// module's identity, but is no module of the program (tst_module_loading):
// calling it ends the process.
#include <QString>

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char *tessalyModuleIdentity()
{
    return "tessaly:libtessaly_key_sound.so";
}

extern "C" __attribute__((visibility("default"))) void tessalyPlayKeySoundFile(const QString &)
{
    std::abort();
}
