#pragma once
// Parts of the program whose libraries the main window's first paint does not
// need (the key sounds' Qt Multimedia, the printer's Qt PrintSupport) are
// modules of their own, libtessaly_<name>.so, built from a folder's
// <name>_module.cpp and loaded the first time they are used. They are looked
// for in an installed program's module folder (lib/<multiarch triplet>/tessaly,
// or lib/tessaly where the system has no triplet), then in the build's modules/.
//
// A module is loaded only when its file is a regular file, whole, and its loaded
// image has the digest the build recorded for it (base/module_image.h); once
// loaded it must export the identity the build gave it. A module that is
// missing, damaged or of another build is never mapped: its functions are not
// called, and the refusal names the file for the user.
#include <QString>
#include <QStringList>

namespace tessaly {

// The folders a module is looked for in, in order: beside the executable, then
// the build's module folder.
QStringList programModuleFolders();

// The function `symbol` (declared extern "C" in the module) of module `name`,
// loading the module the first time; nullptr, with a warning, when the module
// is refused (programModuleRefusal) or has no such function.
void *programModuleFunction(const char *name, const char *symbol);

// Why module `name` or a function of it could not be loaded, for the user: the
// file and what to do. Empty when nothing was refused.
QString programModuleRefusal(const char *name);

} // namespace tessaly
