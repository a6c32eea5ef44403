// Build step: records each program module's name, the identity it exports and
// the digest of its loaded image (base/module_image.h) as the rows of the table
// the program checks a module against before loading it. The file is written
// only when its rows change.
#include "base/module_image.h"
#include "generated_file.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: make_module_digests OUTPUT [NAME IDENTITY MODULE_FILE]...\n");
        return 2;
    }
    QByteArray rows = "// Made by the build (make_module_digests): name, identity, image digest.\n";
    for (int i = 2; i < argc; i += 3) {
        QFile module(QFile::decodeName(argv[i + 2]));
        const QByteArray digest = module.open(QIODevice::ReadOnly) ? tessaly::moduleImageDigest(module.readAll())
                                                                   : QByteArray();
        if (digest.isEmpty()) {
            std::fprintf(stderr, "make_module_digests: %s is no whole ELF file\n", argv[i + 2]);
            return 1;
        }
        rows += "{\"" + QByteArray(argv[i]) + "\", \"" + QByteArray(argv[i + 1]) + "\", \"" + digest + "\"},\n";
    }
    return writeGeneratedFile(argv[1], rows, "make_module_digests");
}
