#pragma once
// Parts of the program whose libraries the main window's first paint does not
// need (the key sounds' Qt Multimedia, the printer's Qt PrintSupport) are
// modules of their own, libtessaly_<name>.so, built from a folder's
// <name>_module.cpp and loaded the first time they are used. They are looked
// for in an installed program's module folder (lib/<multiarch triplet>/tessaly,
// or lib/tessaly where the system has no triplet), then in the build's modules/,
// then on the executable's run path.

namespace tessaly {

// The function `symbol` (declared extern "C" in the module) of module `name`,
// loading the module the first time; nullptr, with a warning, when the module
// or the function cannot be found.
void *programModuleFunction(const char *name, const char *symbol);

} // namespace tessaly
