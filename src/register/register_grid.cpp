#include "register/register_grid.h"

namespace tessaly::reg {

QStringList registerHeaders()
{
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

const QString kMaleKeys = QStringLiteral("男Mm");
const QString kFemaleKeys = QStringLiteral("女Ff");

// A two-value column: a key that types one of its values (or stands for it)
// sets it; any other key cycles empty → first → second → first; another text stays.
void setOrCycle(QChar key, QString &text, const QString &first, const QString &second, const QString &firstKeys,
                const QString &secondKeys)
{
    if (firstKeys.contains(key))
        text = first;
    else if (secondKeys.contains(key))
        text = second;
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
        setOrCycle(key, text, QStringLiteral("男"), QStringLiteral("女"), kMaleKeys, kFemaleKeys);
        return QChar();
    case kColBoarding:
        setOrCycle(key, text, kYes, kNo, kYes, kNo);
        return QChar();
    case kColBirthDate:
    case kColPhone:
        if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('/')
            || key == QLatin1Char('-') || key == QChar(8))
            return key;
        return QChar();
    default:
        return key;
    }
}

QString sexFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 1)
        return QString();
    return kMaleKeys.contains(t[0]) ? QStringLiteral("男") : kFemaleKeys.contains(t[0]) ? QStringLiteral("女") : QString();
}

bool isSexLetter(const QString &text)
{
    const QString t = text.trimmed();
    return t.size() == 1 && t[0].unicode() < 0x80 && !sexFromText(t).isEmpty();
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
