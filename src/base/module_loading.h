#pragma once
// Parts of the program whose libraries the main window's first paint does not
// need (the key sounds' Qt Multimedia, the printer's Qt PrintSupport) are
// modules of their own, libtessaly_<name>.so, built from a folder's
// <name>_module.cpp and loaded the first time they are used. They are looked
// for in an installed program's module folder (lib/<multiarch triplet>/tessaly,
// or lib/tessaly where the system has no triplet), then in the build's modules/,
// then on the executable's run path.
#include <QString>

namespace tessaly {

// Whether the module file at `path` holds all its ELF headers place in it (the
// segments loaded, the section headers); a file cut short (an interrupted copy or
// install) does not, and is never loaded. A file that is missing or no ELF file is
// left to the loader to refuse.
bool moduleFileWhole(const QString &path);

// The function `symbol` (declared extern "C" in the module) of module `name`,
// loading the module the first time; nullptr, with a warning, when the module
// or the function cannot be found, or the module file is not whole.
void *programModuleFunction(const char *name, const char *symbol);

} // namespace tessaly
