#include "class_analysis/development_trend.h"

#include "db/database.h"
#include "base/format.h"
#include "school/class_code.h"
#include "school/exam_columns.h"
#include "school/score_sheet.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tessaly::analysis {

QStringList totalledColumns(const QStringList &fields)
{
    QStringList columns;
    for (qsizetype f = school::kFirstScannedColumn; f < fields.size(); ++f)
        if (school::isExamColumnName(fields[f]))
            columns << fields[f];
    return columns;
}

namespace {

// The exams of the totalled columns: a column's exam is its display name; columns
// of one display name share it.
struct TotalledExams {
    QStringList exams;   // display names, in column order
    QList<int> examOf;   // per column
};

TotalledExams totalledExams(const QStringList &examColumns)
{
    TotalledExams out;
    QHash<QString, int> examIndex;
    out.examOf.reserve(examColumns.size());
    for (const QString &column : examColumns) {
        const QString shown = school::DecodeExamName(column, school::kTrendNames);
        auto it = examIndex.constFind(shown);
        if (it == examIndex.cend()) {
            it = examIndex.insert(shown, int(out.exams.size()));
            out.exams << shown;
        }
        out.examOf << *it;
    }
    return out;
}

// Per student in the rows' order: 学籍号 and name, and per exam the sum of the
// student's scores, row after row (NaN: no score at all).
struct ClassSums {
    QStringList studentNumbers;
    QStringList names;
    std::vector<double> sums;

    // One more student without a score.
    double *addStudent(const QString &studentNumber, const QString &name, int exams)
    {
        studentNumbers << studentNumber;
        names << name;
        sums.resize(sums.size() + size_t(exams), std::nan(""));
        return sums.data() + sums.size() - size_t(exams);
    }
};

inline void addScore(double &sum, double score)
{
    sum = (std::isnan(sum) ? 0.0 : sum) + score;
}

// The rounding of a total as shown; a whole number of halves (the usual sum of
// scores) is shown as it is.
double shownTotal(double sum)
{
    const double twice = sum * 2;
    if (std::fabs(twice) < 1e15 && double(qint64(twice)) == twice)
        return sum;
    return roundedFixed(sum, 1);
}

ClassTotals totalsOf(const QStringList &exams, const ClassSums &in, const QString &classCode)
{
    ClassTotals out;
    out.exams = exams;
    const int examCount = int(exams.size());
    const int students = int(in.studentNumbers.size());
    // The totals as shown, and the ranks, row after row.
    std::vector<double> shown(in.sums.size());
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = std::isnan(in.sums[i]) ? in.sums[i] : shownTotal(in.sums[i]);
    std::vector<int> ranks(in.sums.size(), 0);

    // A rank is one plus the number of higher totals: the place of the first of its
    // equals among the exam's totals from the highest down.
    std::vector<std::pair<double, int>> order;   // (total, student)
    out.participants.reserve(examCount);
    out.averages.reserve(examCount);
    for (int e = 0; e < examCount; ++e) {
        order.clear();
        double sum = 0;
        for (int i = 0; i < students; ++i) {
            const size_t at = size_t(i) * size_t(examCount) + size_t(e);
            if (std::isnan(shown[at]))
                continue;
            sum += in.sums[at];
            order.push_back({shown[at], i});
        }
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        int rank = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k == 0 || order[k - 1].first != order[k].first)
                rank = int(k) + 1;
            ranks[size_t(order[k].second) * size_t(examCount) + size_t(e)] = rank;
        }
        const int count = int(order.size());
        out.participants.append(count);
        out.averages.append(count > 0 ? std::optional<double>(sum / count) : std::nullopt);
    }

    out.students.reserve(students);
    for (int i = 0; i < students; ++i) {
        StudentTotals s;
        s.shownId = school::shownId(classCode, in.studentNumbers[i]);
        s.name = in.names[i];
        const size_t first = size_t(i) * size_t(examCount);
        s.totals.resize(examCount);
        std::optional<double> *totals = s.totals.data();
        for (int e = 0; e < examCount; ++e) {
            if (const double t = shown[first + size_t(e)]; !std::isnan(t))
                totals[e] = t;
        }
        s.ranks = QList<int>(ranks.begin() + qsizetype(first), ranks.begin() + qsizetype(first + size_t(examCount)));
        out.students.append(std::move(s));
    }
    return out;
}

// A section table's columns as the trend reads them, kept per table and made
// again only when its columns have changed.
struct TrendColumns {
    QStringList fields;   // the table's columns they were made from
    TotalledExams exams;
    QString sql;   // the class's rows: 学籍号, 姓名 and the totalled columns
};

std::shared_ptr<const TrendColumns> trendColumns(db::Connection &c, const QString &sectionTable,
                                                 const QString &classCode)
{
    static QHash<QString, std::shared_ptr<const TrendColumns>> kept;   // by table; read by windows only
    const QStringList fields = db::tableColumns(c, sectionTable);
    if (c.error().isSet())
        return nullptr;
    const auto found = kept.constFind(sectionTable);
    if (found != kept.cend() && (*found)->fields == fields)
        return *found;
    const QStringList columns = totalledColumns(fields);
    const school::Statement query = school::classMembersQuery(
        sectionTable, classCode, QStringList{QStringLiteral("学籍号"), QStringLiteral("姓名")} + columns);
    auto made = std::make_shared<TrendColumns>(TrendColumns{fields, totalledExams(columns), query.sql});
    // An invalid table or column name reads no rows: it is not kept.
    if (query.isValid())
        kept.insert(sectionTable, made);
    return made;
}

} // namespace

ClassTotals classTotals(const QStringList &examColumns, const QVector<school::StudentScores> &rows,
                        const QString &classCode)
{
    const TotalledExams exams = totalledExams(examColumns);
    const int examCount = int(exams.exams.size());
    ClassSums sums;
    for (const school::StudentScores &row : rows) {
        double *sum = sums.addStudent(row.studentNumber, row.name, examCount);
        for (qsizetype f = 0; f < exams.examOf.size() && f < row.scores.size(); ++f) {
            if (const std::optional<double> v = row.scores[f])
                addScore(sum[exams.examOf[f]], *v);
        }
    }
    return totalsOf(exams.exams, sums, classCode);
}

std::optional<ClassTotals> readClassTotals(db::Connection &c, const school::ClassIdentity &identity)
{
    const std::shared_ptr<const TrendColumns> columns = trendColumns(c, identity.sectionTable, identity.classCode);
    if (!columns)
        return std::nullopt;
    const TotalledExams &exams = columns->exams;
    // The class's rows: the statement is the table's, the class its bound values.
    const school::Statement inClass = school::classCondition(identity.classCode);
    if (columns->sql.isEmpty() || !inClass.isValid())
        return totalsOf(exams.exams, {}, identity.classCode);
    const int examCount = int(exams.exams.size());
    const qsizetype totalled = exams.examOf.size();
    ClassSums sums;
    const bool read = c.readEachKept(columns->sql, inClass.params, [&](const db::EngineRow &r) {
        double *sum = sums.addStudent(r.text(0), r.text(1), examCount);
        for (qsizetype f = 0; f < totalled; ++f) {
            if (const std::optional<double> v = school::storedValue(r, int(2 + f)))
                addScore(sum[exams.examOf[f]], *v);
        }
    });
    if (!read)
        return std::nullopt;
    return totalsOf(exams.exams, sums, identity.classCode);
}

QString totalText(const std::optional<double> &total)
{
    return total ? FormatFixed(*total, 1) : QString();
}

QString averageText(const std::optional<double> &average)
{
    return average ? FormatFixed(*average, 2) : QString();
}

QString countText(int count)
{
    return count > 0 ? QString::number(count) : QString();
}

QList<int> defaultTickedExams(const QList<int> &participants, int most)
{
    QList<int> ticked;
    for (qsizetype e = participants.size() - 1; e >= 0 && ticked.size() < most; --e) {
        if (participants[e] > 0)
            ticked.prepend(int(e));
    }
    return ticked;
}

QString examHeader(const QString &displayName)
{
    return displayName.chopped(std::min<qsizetype>(2, displayName.size()));
}

} // namespace tessaly::analysis
