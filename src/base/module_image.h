#pragma once
// What the dynamic loader takes from a program module's file: its ELF header,
// program headers and the segments they load. The build records the digest of
// each module's image (tools/make_module_digests); stripping the file (as a
// package is made) takes out sections nothing loads and leaves the image as it was.
#include <QByteArray>

namespace tessaly {

// Whether the ELF file `bytes` holds all its headers place in it: the program
// headers, the segments they load and the section headers. False for a file
// cut short and for one that is no ELF file of this machine's kind.
bool elfFileWhole(const QByteArray &bytes);

// The SHA-256 (in lower-case hex) of the loaded image of the ELF file `bytes`:
// its ELF header without the section headers' place, its program headers and
// each loaded segment's bytes, in order. Empty when the file is not whole.
QByteArray moduleImageDigest(const QByteArray &bytes);

} // namespace tessaly
