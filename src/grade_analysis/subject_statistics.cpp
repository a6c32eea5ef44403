/*
 * Builds the statistics grid of one exam for a grade group: one row per subject and class, with a
 * blank separator row after each subject. `fillStatistics` runs `readStatistics` inside a single
 * `readTogether` call. `readStatistics` reads in a fixed order: the teacher map first, then each
 * class's scores for every valid exam column, then the stored full marks. Only after all reads
 * does it build the rows subject by subject with `classStatistics`, so any failed read stops the
 * fill with the connection's error. `statisticsRowTexts` turns a row into its 22 cell texts,
 * leaving cells blank as the row's data runs out.
 */
#include "grade_analysis/subject_statistics.h"

#include "school/fixed_lists.h"
#include "base/format.h"
#include "widgets/units.h"
#include "school/exam_columns.h"
#include "school/exam_registry.h"
#include "school/score_sheet.h"
#include "db/typed_read.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace tessaly::grades {

namespace {

// Bands use strict "greater than" on fixed thresholds that ignore the full mark, so a fraction
// lifts a score into the next band. For example, 59.5 lands in band 1, 90 lands in band 3, and
// 119.5 lands in band 5.
int bandOf(float score)
{
    if (score > 119)
        return 5;
    if (score > 99)
        return 4;
    if (score > 89)
        return 3;
    if (score > 79)
        return 2;
    if (score > 59)
        return 1;
    return 0;
}

QString teacherKey(const QString &className, const QString &subject)
{
    // The newline separator keeps different splits of the same characters apart, so class "一" with
    // subject "班语文" never shares a key with class "一班" with subject "语文".
    return className + QLatin1Char('\n') + subject;
}

} // namespace

// The checks run in the order exam, subjects, classes, and the first one that fails gives the
// message. An empty result means the fill may run.
QString missingChoice(bool examChosen, int selectedSubjects, int selectedClasses, const QString &noClassText)
{
    if (!examChosen)
        return kNoExamChosen;
    if (selectedSubjects <= 0)
        return kNoSubjectChosen;
    if (selectedClasses <= 0)
        return noClassText;
    return {};
}

int fittedHeaderWidth(const QFont &gridFont, const QString &header, int twips)
{
    QFont bold = gridFont;
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The rectangle is measured with a 9-pixel margin taken off the width and 4 pixels taken off
    // the header row's height.
    const int room = 2 * 4 + 1;
    const int height = twipsToPixels(kStatisticsHeaderHeight) - 4;
    const int start = twipsToPixels(twips);
    constexpr int kWidest = 200;
    // Widened in steps of 2 pixels, up to the widest: the first width whose
    // wrapped lines fit. A wider column never needs more lines, so the steps
    // are searched by halves.
    const auto widthAt = [&](int step) { return start + 2 * step; };
    const auto enough = [&](int step) {
        const int width = widthAt(step);
        // Reaching the widest width counts as enough even when the text still overflows, which
        // gives the search an upper bound that always holds.
        if (width >= kWidest)
            return true;
        const QRect r = fm.boundingRect(QRect(0, 0, width - room, 1000), Qt::TextWordWrap, header);
        return r.height() <= height && r.width() <= width - room;
    };
    // A header that fits at the designed width keeps it, only rounded through pixels.
    if (enough(0))
        return pixelsToTwips(start);
    int tooNarrow = 0;
    // Loop invariant: step `tooNarrow` fails (step 0 was just checked) and step `wideEnough` fits.
    // For example, a start of 150 px gives (200 − 150 + 1) / 2 = 25, and step 25 is 200 px, which
    // counts as enough.
    int wideEnough = std::max(1, (kWidest - start + 1) / 2);
    while (wideEnough - tooNarrow > 1) {
        const int middle = (tooNarrow + wideEnough) / 2;
        (enough(middle) ? wideEnough : tooNarrow) = middle;
    }
    // The result is the narrowest step of 2 px that fits, capped at 200 px.
    return pixelsToTwips(widthAt(wideEnough));
}

std::optional<float> ClassStatisticsRow::average() const
{
    // Without participants there is no average, rather than a division by zero.
    if (participants == 0)
        return std::nullopt;
    return sum / float(participants);
}

QString formatScore(float value, int decimals)
{
    return formatSingleFixed(value, decimals);
}

ClassStatisticsRow classStatistics(const QList<std::optional<float>> &scores, float fullMark)
{
    ClassStatisticsRow row;
    // A class whose rows are all empty cells still has records. Only an empty list counts as no
    // records.
    row.hasRecords = !scores.isEmpty();
    row.students = int(scores.size());
    row.fullMark = fullMark;

    QList<float> given;
    for (const std::optional<float> &s : scores) {
        if (s)
            given.append(*s);
    }
    // Highest first: the running sum gives the top-N sums on the way.
    std::sort(given.begin(), given.end(), std::greater<float>());
    // For a full mark of 150, the pass line is 90 and the excellent line is 120. For a full mark
    // of 100, they are 60 and 80.
    const float passLine = row.fullMark * 3 / 5;
    const float excellentLine = row.fullMark * 4 / 5;
    for (const float s : given) {
        ++row.participants;
        row.sum += s;
        for (size_t t = 0; t < kTopCounts.size(); ++t) {
            // Because the scores run highest first, the running sum at exactly 10, 20 or 30
            // participants is the sum of the top N. A class with fewer than N participants keeps
            // that average empty.
            if (row.participants == kTopCounts[t])
                row.topAverages[t] = row.sum / float(kTopCounts[t]);
        }
        if (s >= passLine)
            ++row.passCount;
        if (s >= excellentLine)
            ++row.excellentCount;
        ++row.bands[size_t(bandOf(s))];
    }
    // With no participants, the highest and lowest scores stay 0.
    if (!given.isEmpty()) {
        row.highest = given.first();
        row.lowest = given.last();
    }
    return row;
}

QStringList statisticsHeaderTexts()
{
    QStringList texts = kStatisticsHeader.split(u'|');
    for (QString &text : texts)
        text.remove(0, 1);   // each entry starts with its mark
    return texts;
}

QStringList statisticsRowTexts(const ClassStatisticsRow &row)
{
    QStringList t;
    // Every cell starts blank, and the standard-score column is never written, so it stays blank.
    for (int c = 0; c < kStatisticsCols; ++c)
        t << QString();
    t[kStatSubject] = row.subject;
    t[kStatClass] = row.className;
    t[kStatTeacher] = row.teacher;
    // A class without rows shows only subject, class and teacher.
    if (!row.hasRecords)
        return t;
    t[kStatStudents] = QString::number(row.students);
    t[kStatParticipants] = QString::number(row.participants);
    for (int b = 0; b < kBandCount; ++b)
        t[kStatFirstBand + b] = QString::number(row.bands[size_t(b)]);
    // With zero participants the row still shows the class size, "0" participants and the band
    // counts, but no averages, rates or extremes.
    if (row.participants == 0)
        return t;
    t[kStatAverage] = formatScore(*row.average(), 2);
    t[kStatPassCount] = QString::number(row.passCount);
    // The rate is a percentage of the participants, not of the class size. For example, 18 passes
    // among 40 participants shows "45.0".
    t[kStatPassRate] = FormatFixed(double(row.passCount) * 100 / row.participants, 1);
    t[kStatExcellentCount] = QString::number(row.excellentCount);
    t[kStatExcellentRate] = FormatFixed(double(row.excellentCount) * 100 / row.participants, 1);
    t[kStatHighest] = formatScore(row.highest, 1);
    t[kStatLowest] = formatScore(row.lowest, 1);
    for (size_t k = 0; k < row.topAverages.size(); ++k) {
        if (row.topAverages[k])
            t[kStatFirstTop + int(k)] = formatScore(*row.topAverages[k], 2);
    }
    return t;
}

QString classNameOfItem(const QString &classItem)
{
    // A class item without a blank is returned whole.
    return classItem.section(QLatin1Char(' '), 0, 0);
}

school::Statement teachingRowsQuery(const QString &gradeGroup)
{
    // Ordering by id makes the earliest 任课 row for a class and subject the first one read, and
    // `readStatistics` keeps only that one.
    return {QStringLiteral("select \"名称\", \"其它\", \"其次\" from \"教导处\" where \"类别\" = ? and \"对应内容\" = ? "
                           "order by \"id\""),
            {QStringLiteral("任课"), gradeGroup}};
}

school::Statement classScoresQuery(const QString &sectionTable, const QString &classCode,
                                const QStringList &examColumns)
{
    // An empty column list gives a default statement, which `readStatistics` sees as invalid and
    // so skips the query.
    if (examColumns.isEmpty())
        return {};
    return school::classMembersQuery(sectionTable, classCode, examColumns);
}

namespace {
StatisticsFill readStatistics(db::Connection &c, const StatisticsRequest &request, const StatisticsProgress &progress)
{
    StatisticsFill fill;

    // The first teacher of each class and subject today.
    QHash<QString, QString> teachers;
    {
        const school::Statement q = teachingRowsQuery(request.gradeGroup);
        QSqlQuery rows = c.query(q.sql, q.params);
        if (!rows.isActive()) {
            fill.error = c.error();
            return fill;
        }
        while (rows.next()) {
            const QString key = teacherKey(rows.value(1).toString(), rows.value(2).toString());
            // Later rows for the same class and subject are ignored.
            if (!teachers.contains(key))
                teachers.insert(key, rows.value(0).toString());
        }
        if (!db::finishRead(c, rows)) {
            fill.error = c.error();
            return fill;
        }
    }

    // Each class's scores in every subject: scores[class][subject].
    QStringList columns;
    // A subject whose column name is invalid keeps its slot but gets no query column, so its score
    // lists stay empty and its rows have no records.
    QList<int> columnOf;   // the query column of each subject, -1 when its name is not valid
    for (const StatisticsSubject &s : request.subjects) {
        if (db::isValidIdentifier(s.examColumn)) {
            columnOf.append(int(columns.size()));
            columns.append(s.examColumn);
        } else {
            columnOf.append(-1);
        }
    }
    QList<QList<QList<std::optional<float>>>> scores;
    for (const QString &className : request.classes) {
        QList<QList<std::optional<float>>> ofClass(request.subjects.size());
        // A class number that is 0 or below sends no query at all, so every subject of that class
        // has no records.
        const int number = school::classNumber(className);
        const school::Statement q =
            number > 0 ? classScoresQuery(request.sectionTable, school::formatClassCode(request.cohortYear, number), columns)
                       : school::Statement{};
        if (q.isValid()) {
            // One statement for every class: the class is its bound values.
            const bool read = c.readEachKept(q.sql, q.params, [&](const db::EngineRow &row) {
                // Each student row adds one score to every valid subject, so all of a class's
                // valid lists have the same length as its student rows.
                for (int s = 0; s < request.subjects.size(); ++s) {
                    if (columnOf[s] >= 0)
                        ofClass[s].append(school::storedScore(row, columnOf[s]));
                }
            });
            if (!read) {
                fill.error = c.error();
                return fill;
            }
        }
        scores.append(ofClass);
    }

    // The stored full marks of the requested exams, read once.
    const std::optional<school::StoredFullMarks> stored = school::readStoredFullMarks(c, request.sectionTable, columns);
    if (!stored) {
        fill.error = c.error();
        return fill;
    }

    for (int s = 0; s < request.subjects.size(); ++s) {
        const QString &subject = request.subjects[s].name;
        // The progress callback runs once per subject, before any of that subject's rows are
        // built.
        if (progress)
            progress(s, subject);
        for (int k = 0; k < request.classes.size(); ++k) {
            const school::ClassIdentity klass{request.sectionTable, request.cohortYear,
                                              school::classNumber(request.classes[k]), QString()};
            // Each class is counted against its own full mark, taken from the stored marks and its
            // scores.
            const float fullMark =
                school::examFullMark(*stored, request.subjects[s].examColumn, klass, scores[k][s]);
            ClassStatisticsRow row = classStatistics(scores[k][s], fullMark);
            row.subject = subject;
            row.className = request.classes[k];
            // The teacher from the teaching rows is what `examTeacher` is given to fall back on.
            row.teacher = school::examTeacher(*stored, request.subjects[s].examColumn, klass,
                                              teachers.value(teacherKey(row.className, subject)));
            if (!row.hasRecords)
                fill.anyEmptyRow = true;
            fill.rows.append(row);
        }
        // A separator row follows every subject, the last one included.
        fill.rows.append(std::nullopt);
    }
    return fill;
}
} // namespace

StatisticsFill fillStatistics(db::Connection &c, const StatisticsRequest &request, const StatisticsProgress &progress)
{
    // An unopened connection returns at once with empty rows and the connection's error.
    if (!c.ok())
        return {{}, false, c.error()};
    // One state of the file for the whole report, its lock taken once.
    StatisticsFill fill;
    const bool read = c.readTogether([&] {
        fill = readStatistics(c, request, progress);
        // Returning false on a read error tells `readTogether` that the work failed.
        return !fill.error.isSet();
    });
    // If `readTogether` fails while the work itself reported no error, the connection's error is
    // taken instead.
    if (!read && !fill.error.isSet())
        fill.error = c.error();
    return fill;
}

QString statisticsProgressText(const QString &subject)
{
    return QStringLiteral("正在统计(") + subject + QStringLiteral(")分数……");
}

} // namespace tessaly::grades
