/*
 * Builds and reads the names of exam score columns: a kind letter (Z mid-term, M final, C quiz, R
 * entrance), a middle part and a six-character date stamp. examColumnName composes a name through
 * ExamColumn::name, and ExamColumn::parse splits a stored name back into its parts. displayName
 * turns a parsed column into the text the user sees under a DecodeVariant. ListExamNames and the
 * caching ExamNameList collect those texts from a section table's columns, without duplicates.
 * FullMarkOf and RankInClass are small score helpers.
 */
#include "school/exam_columns.h"

#include "school/class_code.h"

#include <QSet>

#include <algorithm>

namespace tessaly::school {

namespace {

QString twoDigits(int n)
{
    // The width is a minimum and the value is zero-padded: 5 gives "05", while 113 stays "113".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The number a text starts with (its leading digits), 0 when it starts with none.
int leadingNumber(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

QChar examKindLetter(ExamKind kind)
{
    switch (kind) {
    case ExamKind::MidTerm:
        return QLatin1Char('Z');
    case ExamKind::Final:
        return QLatin1Char('M');
    case ExamKind::Quiz:
        return QLatin1Char('C');
    case ExamKind::Entrance:
        return QLatin1Char('R');
    }
    // Reached only for a value outside the four kinds; it gives a null QChar.
    return QChar();
}

QString schoolYearText(const QDate &today)
{
    return twoDigits(schoolYearStart(today) % 100);
}

QString semesterLetter(ExamKind kind, const QDate &today)
{
    const int month = today.month();
    switch (kind) {
    case ExamKind::MidTerm:
        // A mid-term from March to July is the second half (X), otherwise the first (S). A final
        // in January or February closes the first half (S), otherwise the second (X). Quizzes and
        // entrance exams get no half letter.
        return month >= 3 && month <= 7 ? QStringLiteral("X") : QStringLiteral("S");
    case ExamKind::Final:
        return month <= 2 ? QStringLiteral("S") : QStringLiteral("X");
    case ExamKind::Quiz:
    case ExamKind::Entrance:
        break;
    }
    return QString();
}

QString dateStamp(ExamKind kind, const QDate &today)
{
    // A quiz's stamp uses the calendar year, while the other kinds use the school year's start. A
    // final taken in January therefore carries the previous calendar year's two digits.
    const QString year = kind == ExamKind::Quiz ? twoDigits(today.year() % 100) : schoolYearText(today);
    return year + twoDigits(today.month()) + twoDigits(today.day());
}

QString examColumnName(ExamKind kind, const QString &subject, const QDate &today, const QString &quizName)
{
    // Entrance columns are never composed here and get an empty name.
    if (kind == ExamKind::Entrance)
        return QString();
    ExamColumn c;
    c.kind = kind;
    c.subject = subject;
    c.dateStamp = dateStamp(kind, today);
    if (kind == ExamKind::Quiz) {
        c.quizName = quizName;
    } else {
        c.schoolYear = schoolYearText(today);
        c.half = semesterLetter(kind, today);
    }
    return c.name();
}

ExamColumn ExamColumn::parse(const QString &raw, const QString &quizSubject)
{
    ExamColumn c;
    c.raw = raw;
    // Each of these letters is collected wherever it appears in the name, not only in the first
    // position, so a quiz name that contains one of them also counts.
    for (const char letter : {'S', 'R', 'X', 'Z', 'M', 'C'}) {
        if (raw.contains(QLatin1Char(letter)))
            c.capitals += QLatin1Char(letter);
    }
    const QChar first = raw.isEmpty() ? QChar() : raw.front();
    if (first == QLatin1Char('Z'))
        c.kind = ExamKind::MidTerm;
    else if (first == QLatin1Char('M'))
        c.kind = ExamKind::Final;
    else if (first != QLatin1Char('C') && c.capitals.contains(QLatin1Char('R')))
        c.kind = ExamKind::Entrance;
    // Letter, middle, six-character date stamp (a shorter name keeps its tail as stamp).
    const QString middle = raw.mid(1, std::max<qsizetype>(0, raw.size() - 7));
    // For a name of seven or more characters the stamp is the last six. For a shorter name the
    // middle is empty and the stamp is everything after the first character.
    c.dateStamp = raw.mid(1 + middle.size());
    switch (c.kind) {
    case ExamKind::MidTerm:
    case ExamKind::Final:
        // A middle of "04S语文" gives school year "04", half "S" and subject "语文".
        c.schoolYear = middle.left(2);
        c.half = middle.mid(2, 1);
        c.subject = middle.mid(3);
        break;
    case ExamKind::Quiz:
        // The subject is split off only when one is given and the middle ends with it; otherwise
        // the whole middle is the quiz name.
        if (!quizSubject.isEmpty() && middle.endsWith(quizSubject)) {
            c.quizName = middle.chopped(quizSubject.size());
            c.subject = quizSubject;
        } else {
            c.quizName = middle;
        }
        break;
    case ExamKind::Entrance:
        c.subject = middle;
        break;
    }
    return c;
}

QString ExamColumn::name() const
{
    const QString middle =
        kind == ExamKind::MidTerm || kind == ExamKind::Final ? schoolYear + half + subject : quizName + subject;
    return examKindLetter(kind) + middle + dateStamp;
}

std::optional<QDate> ExamColumn::creationDay() const
{
    // Only a stamp of exactly six ASCII digits can give a day.
    if (kind == ExamKind::Entrance || dateStamp.size() != 6
        || !std::all_of(dateStamp.cbegin(), dateStamp.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    // A mid-term's or final's school year is the one its name is filed under.
    const bool halfYear = kind == ExamKind::MidTerm || kind == ExamKind::Final;
    const bool namedYear = halfYear && schoolYear.size() == 2 && schoolYear[0].isDigit() && schoolYear[1].isDigit()
                           && schoolYear[0].unicode() < 128 && schoolYear[1].unicode() < 128;
    // The year is 2000 plus the named school year when that is two ASCII digits, otherwise 2000
    // plus the stamp's first two characters.
    const int year = 2000 + (namedYear ? schoolYear : dateStamp.left(2)).toInt();
    const int month = dateStamp.mid(2, 2).toInt();
    const int day = dateStamp.right(2).toInt();
    // A school year starts in August, so for a mid-term or final an earlier month belongs to the
    // next calendar year. School year "04" with stamp month 03 gives 2005.
    const QDate date(halfYear && month < 8 ? year + 1 : year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool ExamColumn::isExam() const
{
    // S and X alone do not make a column an exam; one of M, Z, C or R must appear.
    return capitals.contains(QLatin1Char('M')) || capitals.contains(QLatin1Char('Z'))
           || capitals.contains(QLatin1Char('C')) || capitals.contains(QLatin1Char('R'));
}

QString ExamColumn::listedSubject() const
{
    return quizName + subject;
}

QString ExamColumn::displayName(const DecodeVariant &variant, const QString &chosenSubject) const
{
    using Entrance = DecodeVariant::Entrance;
    const auto has = [this](char letter) { return capitals.contains(QLatin1Char(letter)); };
    const QString firstHalf = variant.bracketHalves ? QStringLiteral("(上)") : QStringLiteral("上");
    const QString secondHalf = variant.bracketHalves ? QStringLiteral("(下)") : QStringLiteral("下");
    const QString kindSubject = variant.subjectInKind ? chosenSubject : QString();

    // Later checks overwrite t, so the order matters. With Entrance::First a later S or X replaces
    // 入学. With AfterFirstHalf, R overrides S but X overrides R. Z and M append to whatever t
    // holds.
    enum { Quiz, Dated, EntranceExam } shownKind = Quiz;
    QString t;
    if (variant.entrance == Entrance::First && has('R')) {
        t = QStringLiteral("入学");
        shownKind = EntranceExam;
    }
    if (has('S')) {
        t = firstHalf;
        shownKind = Dated;
    }
    if (variant.entrance == Entrance::AfterFirstHalf && has('R')) {
        t = QStringLiteral("入学");
        shownKind = EntranceExam;
    }
    if (has('X')) {
        t = secondHalf;
        shownKind = Dated;
    }
    if (has('Z')) {
        t += kindSubject + QStringLiteral("期中成绩");
        shownKind = Dated;
    }
    if (has('M')) {
        t += kindSubject + QStringLiteral("期末成绩");
        shownKind = Dated;
    }

    // The two characters after the letter read as the year whatever the kind
    // (a quiz name holding a capital shows them).
    const QString year = raw.mid(1, 2);
    // When the two characters after the letter are not ASCII digits, a dated name falls back to
    // the quiz form if the variant asks for it.
    if (shownKind == Dated && variant.quizWithoutYear
        && !(year.size() == 2 && year[0].isDigit() && year[1].isDigit() && year[0].unicode() < 128
             && year[1].unicode() < 128))
        shownKind = Quiz;

    switch (shownKind) {
    case Quiz:
        // Quiz name and subject: the name less its letter and date stamp.
        return raw.mid(1, std::max<qsizetype>(0, raw.size() - 7)) + QStringLiteral("成绩");
    case EntranceExam:
        return QStringLiteral("入学成绩");
    case Dated:
        break;
    }
    // A year that is no number (a quiz name holding a capital) counts as 0.
    QString shown = year + QLatin1Char('-') + twoDigits(leadingNumber(year) + 1);
    // Adds characters 4 and 5 of the name, which for a mid-term or final are the two characters
    // after the half letter.
    if (variant.nameCharsBeforeKind)
        shown += raw.mid(4, 2);
    return shown + t;
}

QString examNameWithSubject(const QString &raw)
{
    const ExamColumn column = ExamColumn::parse(raw);
    return column.displayName({DecodeVariant::Entrance::AfterFirstHalf, true}, column.subject);
}

QString DecodeExamName(const QString &raw, const DecodeVariant &variant, const QString &subject)
{
    return ExamColumn::parse(raw).displayName(variant, subject);
}

QStringList FindExamsOfSubject(const QStringList &columns, const QString &subject)
{
    QStringList exams;
    if (subject.isEmpty())
        return exams;
    // The match is a plain substring test, so a subject whose name occurs inside another column's
    // name matches that column too.
    for (qsizetype i = kFirstScannedColumn; i < columns.size(); ++i) {
        if (columns[i].contains(subject))
            exams << columns[i];
    }
    return exams;
}

bool isExamColumnName(const QString &c)
{
    return ExamColumn::parse(c).isExam();
}

QStringList ListExamNames(const QStringList &columns, const DecodeVariant &variant)
{
    QStringList names;
    QSet<QString> seen;
    // The first column that yields a shown name fixes its place in the list; later columns with
    // the same text are dropped.
    for (qsizetype i = kFirstScannedColumn; i < columns.size(); ++i) {
        const ExamColumn c = ExamColumn::parse(columns[i]);
        if (!c.isExam())
            continue;
        const QString shown = c.displayName(variant);
        if (!seen.contains(shown)) {
            seen.insert(shown);
            names << shown;
        }
    }
    return names;
}

const QStringList &ExamNameList::of(const QStringList &columns)
{
    // The names are recomputed on the first call and whenever the column list differs from the one
    // last seen.
    if (!m_named || columns != m_columns) {
        m_names = ListExamNames(columns, m_variant);
        m_columns = columns;
        m_named = true;
    }
    return m_names;
}

int FullMarkOf(const QList<std::optional<float>> &scores)
{
    // Missing scores are ignored; an empty list gives 100.
    const bool above = std::any_of(scores.cbegin(), scores.cend(),
                                   [](const std::optional<float> &s) { return s && *s > 100.0f; });
    return above ? 150 : 100;
}

int RankInClass(float value, const QList<float> &values)
{
    // Ties share a rank: for values 90, 85, 85, 70, a value of 85 ranks 2 and 70 ranks 4.
    return 1 + int(std::count_if(values.cbegin(), values.cend(), [value](float v) { return v > value; }));
}

QString excellentCountCaption(float line)
{
    // Seven significant digits: 85.0 shows as "85" and 85.5 as "85.5".
    return QStringLiteral("优秀人数(≥%1分)").arg(QString::number(double(line), 'g', 7));
}

} // namespace tessaly::school
