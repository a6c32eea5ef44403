/*
 * Reads, checks and writes the school name kept as the first line of XM.DLL in the program folder,
 * encoded as GBK, and builds the main caption from it.
 */
#include "shell/school_name.h"

#include "text/gbk.h"

#include <QDir>

namespace tessaly {

namespace {
QString schoolNameFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("XM.DLL"));
}
} // namespace

QString readSchoolName(const QString &programFolder)
{
    // When no line can be read, the name is empty rather than an error.
    return readFirstLineGbk(schoolNameFile(programFolder)).value_or(QString());
}

QString schoolNameRefusal(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("请输入学校名称");
    // Each character GBK cannot encode is quoted in the message. For example, missing A and B
    // gives “A”“B”.
    const QStringList missing = gbkMissingCharacters(name);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("学校名称中的字符“%1”无法保存，请删除或改用其他字符。")
        .arg(missing.join(QStringLiteral("”“")));
}

bool saveSchoolName(const QString &programFolder, const QString &name)
{
    return writeLineGbk(schoolNameFile(programFolder), name);
}

QString mainCaption(const QString &schoolName)
{
    // The name goes first, with no separator.
    return schoolName + QStringLiteral("Tessaly");
}

} // namespace tessaly
