/*
 * Builds each fixed list once, on first use, as a function-local static and hands out a reference
 * to it. classNames makes its thirty names by a numeral rule rather than spelling them out, and
 * classNumber depends on that order to give a class its number. The sex helpers share one rule: a
 * single trimmed character, the Chinese sex or its Latin letter in either case, maps to 男 or 女.
 * isSexLetter and sexLettersNote build on that rule to tell, and then report, which cells were
 * written as letters.
 */
#include "school/fixed_lists.h"

namespace tessaly::school {

const QStringList &gradeGroupNames()
{
    static const QStringList names = {
        QStringLiteral("一年级组"), QStringLiteral("二年级组"), QStringLiteral("三年级组"),
        QStringLiteral("四年级组"), QStringLiteral("五年级组"), QStringLiteral("六年级组"),
        QStringLiteral("初一年级组"), QStringLiteral("初二年级组"), QStringLiteral("初三年级组"),
        QStringLiteral("高一年级组"), QStringLiteral("高二年级组"), QStringLiteral("高三年级组"),
    };
    return names;
}

const QStringList &classNames()
{
    static const QStringList names = [] {
        // 一 … 十, then 十一 … 十九, 二十, 二十一 … 二十九, 三十.
        const QStringList digits = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                    QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                    QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
        const QString ten = QStringLiteral("十");
        const QString ban = QStringLiteral("班");
        QStringList list;
        // Tens come before units: for 21, n / 10 − 1 = 1 gives 二, then 十, then n % 10 − 1 = 0
        // gives 一, so 二十一班. For 10 only 十 is added, and for 20 and 30 no unit is added.
        for (int n = 1; n <= 30; ++n) {
            QString numeral;
            if (n >= 20)
                numeral += digits[n / 10 - 1];
            if (n >= 10)
                numeral += ten;
            if (n % 10)
                numeral += digits[n % 10 - 1];
            list << numeral + ban;
        }
        return list;
    }();
    return names;
}

const QStringList &subjectNames()
{
    static const QStringList names = {
        QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"), QStringLiteral("物理"),
        QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("政治"), QStringLiteral("历史"),
        QStringLiteral("地理"), QStringLiteral("音乐"), QStringLiteral("体育"), QStringLiteral("美术"),
        QStringLiteral("信息"), QStringLiteral("劳技"), QStringLiteral("自然"), QStringLiteral("思品"),
        QStringLiteral("劳动"),
    };
    return names;
}

int classNumber(const QString &className)
{
    // indexOf gives −1 for a name outside the list, so the sum is 0. Index 20, which holds 二十一班,
    // gives 21.
    return int(classNames().indexOf(className.trimmed())) + 1;
}

QString sexFromText(const QString &text)
{
    const QString t = text.trimmed();
    // Only one character after trimming counts, so an empty cell or a longer word such as "男性"
    // gives empty.
    if (t.size() != 1)
        return QString();
    static const QString maleKeys = QStringLiteral("男Mm");
    static const QString femaleKeys = QStringLiteral("女Ff");
    // Each key string holds the Chinese character and both cases of its letter. The male keys are
    // tested first.
    return maleKeys.contains(t[0]) ? QStringLiteral("男") : femaleKeys.contains(t[0]) ? QStringLiteral("女") : QString();
}

bool isSexLetter(const QString &text)
{
    const QString t = text.trimmed();
    // The test below 0x80 keeps out 男 and 女, so only M, m, F and f pass. sexFromText then rejects
    // any other ASCII character.
    return t.size() == 1 && t[0].unicode() < 0x80 && !sexFromText(t).isEmpty();
}

QString sexLettersNote(int count)
{
    return QStringLiteral("表中%1人的性别写作字母M或F，已按“男”“女”导入。").arg(count);
}

} // namespace tessaly::school
