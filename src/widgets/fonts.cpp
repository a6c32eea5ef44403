/*
 * Maps the Windows face names the windows use to CJK families installed on this system, builds
 * fonts from them, and opens those fonts ahead of first use. candidates gives each known face an
 * ordered list of preferred families, cjkFamily returns the first installed one, and cjkFont adds
 * size and weight to it. openFacesAhead paints into a throwaway image so the faces are already
 * open when a window draws.
 */
#include "widgets/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace tessaly {

namespace {

// Each list runs in order of preference; an unknown face gets an empty list, which sends cjkFamily
// to the application's family.
QStringList candidates(const QString &face)
{
    if (face == QStringLiteral("宋体"))
        return {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    if (face == QStringLiteral("楷体_GB2312") || face == QStringLiteral("楷体"))
        return {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")};
    if (face == QStringLiteral("黑体"))
        return {QStringLiteral("Noto Sans CJK SC")};
    return {};
}

} // namespace

QString cjkFamily(const QString &face)
{
    // The installed families are listed once: charts ask for a face at every paint.
    static const QStringList installed = QFontDatabase::families();
    // For 楷体 with only Noto Serif CJK SC installed, AR PL UKai CN misses and the serif family is
    // returned.
    for (const QString &family : candidates(face)) {
        if (installed.contains(family))
            return family;
    }
    return QApplication::font().family();
}

QFont cjkFont(const QString &face, qreal pointSize, bool bold)
{
    QFont font(cjkFamily(face));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void openFacesAhead(const QList<QFont> &fonts, const QString &text)
{
    static const QString sample = QStringLiteral("学生成绩分析班级考试总分平均（名次）：0123456789.-% ABCabc");
    // The pixels are never used, so 8×8 is enough: only opening the faces and shaping the text
    // matter.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (const QFont &font : fonts) {
        painter.setFont(font);
        painter.drawText(0, 8, text.isEmpty() ? sample : text);
    }
}

} // namespace tessaly
