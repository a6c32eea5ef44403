// Build step: every character outside ASCII that the program's sources hold
// (its captions, labels, messages and column names), once each, in code point
// order, as the text of a C string literal in UTF-8. The file is written only
// when the characters change.
#include "generated_file.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <set>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_window_characters OUTPUT [SOURCE]...\n");
        return 2;
    }
    std::set<char32_t> characters;
    for (int i = 2; i < argc; ++i) {
        QFile source(QFile::decodeName(argv[i]));
        if (!source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "make_window_characters: cannot read %s\n", argv[i]);
            return 1;
        }
        for (const char32_t c : QString::fromUtf8(source.readAll()).toUcs4()) {
            // Within the basic plane, so that the program may cut the text anywhere.
            if (c > 0x7f && c <= 0xffff && QChar::isPrint(c) && !QChar::isSurrogate(c))
                characters.insert(c);
        }
    }
    QString text;
    for (const char32_t c : characters)
        text += QChar(char16_t(c));
    const QByteArray literal = "// Made by the build (make_window_characters).\n\"" + text.toUtf8() + "\"\n";
    return writeGeneratedFile(argv[1], literal, "make_window_characters");
}
