/*
 * Helpers behind the register grid: the header texts cut from the column format, the two
 * conversions of 住宿 between stored and shown values, the per-column key rule, and the cell-editor
 * settings that bind that rule to columns 姓名 … 备注.
 */
#include "register/register_grid.h"

#include "school/fixed_lists.h"

namespace tessaly::reg {

QStringList registerHeaders()
{
    // Only the first 18 pieces are kept. One leading alignment mark is removed and inner blanks
    // stay, so "^学 籍 号" becomes "学 籍 号".
    QStringList headers = kRegisterGridFormat.split(u'|').mid(0, kColRemarks + 1);
    for (QString &h : headers) {
        if (h.startsWith(u'^') || h.startsWith(u'<') || h.startsWith(u'>'))
            h.remove(0, 1);
    }
    return headers;
}

QString boardingText(const QVariant &stored)
{
    if (stored.isNull())
        return kNo;
    bool isNumber = false;
    // A number counts as yes when it is nonzero, so both 1 and 2 show 是. A text shows 是 only when
    // it trims to 是.
    const double value = stored.toDouble(&isNumber);
    if (isNumber)
        return value != 0 ? kYes : kNo;
    return stored.toString().trimmed() == kYes ? kYes : kNo;
}

int boardingValue(const QString &shown)
{
    return shown.trimmed() == kYes ? 1 : 0;
}

} // namespace tessaly::reg

namespace tessaly::reg {

namespace {

// A two-value column: a key that types one of its values (or stands for it, `typed`)
// sets it; any other key cycles empty → first → second → first; another text stays.
void setOrCycle(const QString &typed, QString &text, const QString &first, const QString &second)
{
    // Example in 住宿: an unrecognised key turns 否 into 是, 是 into 否, and an empty cell into 是.
    if (!typed.isEmpty())
        text = typed;
    else if (text.isEmpty() || text == second)
        text = first;
    else if (text == first)
        text = second;
}

} // namespace

QChar registerKeyRule(int col, QChar key, QString &text)
{
    switch (col) {
    case kColSex:
        setOrCycle(school::sexFromText(QString(key)), text, QStringLiteral("男"), QStringLiteral("女"));
        // Returning the empty character tells the editor not to insert the key itself.
        return QChar();
    case kColBoarding:
        setOrCycle(key == kYes[0] ? kYes : key == kNo[0] ? kNo : QString(), text, kYes, kNo);
        return QChar();
    case kColBirthDate:
    case kColPhone:
        // QChar(8) is Backspace, so deleting still works in these two columns.
        if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('/')
            || key == QLatin1Char('-') || key == QChar(8))
            return key;
        return QChar();
    default:
        return key;
    }
}

CellEditorConfig registerCellEditorConfig(std::function<bool()> signedIn)
{
    CellEditorConfig c;
    c.firstColumn = kColName;
    c.lastColumn = kColRemarks;
    c.mayEdit = std::move(signedIn);
    c.keyRule = registerKeyRule;
    c.moveKeys = CellEditorConfig::MoveArrows;
    c.commitOnScroll = true;
    return c;
}

} // namespace tessaly::reg
