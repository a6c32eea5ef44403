#pragma once
// A build step's output, written only when its content changes: what includes it
// is then not built again for nothing. Written under another name and renamed
// whole, so a build killed part-way leaves no half file that passes for made.
#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

// 0 when path holds content (written now or already), 1 (told on stderr) otherwise.
inline int writeGeneratedFile(const char *path, const QByteArray &content, const char *tool)
{
    QFile output(QFile::decodeName(path));
    if (output.open(QIODevice::ReadOnly) && output.readAll() == content)
        return 0;
    output.close();
    QSaveFile written(output.fileName());
    if (!written.open(QIODevice::WriteOnly) || written.write(content) != content.size() || !written.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path);
        return 1;
    }
    return 0;
}
