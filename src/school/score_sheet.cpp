/*
 * Turns a class's rows of a section table into score-sheet rows and grid texts, and reads stored
 * scores leniently. scoreSheetQuery names the columns in the order the SheetField positions
 * expect. readScoreSheet and scoreRowsFrom both pass each record through scoreRowOf. The
 * storedScore and storedValue overloads turn any stored cell into an optional number: null,
 * unparsable and non-finite values all give none. readClassScores reads several exam columns at
 * once for whole-class work.
 */
#include "school/score_sheet.h"

#include "text/format.h"
#include "db/typed_read.h"

#include <cmath>

namespace tessaly::school {

namespace {

// These positions match the select order built by scoreSheetQuery: ID, 学籍号, 姓名, 性别, 民族 and then
// the exam column at 5.
enum SheetField { kFieldId, kFieldNumber, kFieldName, kFieldSex, kFieldNation, kFieldScore };

QString text(const QVector<QVariant> &record, int field)
{
    // A field past the end of the record, or a null one, reads as empty text rather than "0" or an
    // error.
    return field < record.size() && !record[field].isNull() ? record[field].toString() : QString();
}

ScoreRow scoreRowOf(const QVector<QVariant> &record, const QString &classCode, bool withScores)
{
    ScoreRow row;
    row.id = record.value(kFieldId).toLongLong();
    row.studentNumber = text(record, kFieldNumber);
    row.shownId = shownId(classCode, row.studentNumber);
    row.name = text(record, kFieldName);
    row.sex = text(record, kFieldSex);
    if (withScores) {
        row.loaded = record.value(kFieldScore);
        // A record without a score field still gets a typed null double, so `loaded` always holds
        // a number type even when it is empty.
        if (!row.loaded.isValid())
            row.loaded = QVariant(QMetaType(QMetaType::Double));
        row.score = storedValue(row.loaded);
    }
    return row;
}

} // namespace

QString examHeader(const QString &subject)
{
    return QStringLiteral("^ 编 号 |^ 学 籍 号 |^  姓   名  |^ 性别 |>%1成绩|^ 班级名次|　ID |保存").arg(subject);
}

Statement scoreSheetQuery(const QString &sectionTable, const QString &classCode, const QString &examColumn)
{
    QStringList columns{QStringLiteral("ID"), QStringLiteral("学籍号"), QStringLiteral("姓名"),
                        QStringLiteral("性别"), QStringLiteral("民族")};
    // Without an exam column only the five student fields are read, and readScoreSheet then builds
    // rows without scores.
    if (!examColumn.isEmpty())
        columns << examColumn;
    return classMembersQuery(sectionTable, classCode, columns);
}

std::optional<float> storedScore(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const float score = value.toFloat(&ok);
    // Unparsable text and values that are infinite or NaN count as no score, just as a null cell
    // does.
    if (!ok || !std::isfinite(score))
        return std::nullopt;
    return score;
}

std::optional<float> storedScore(const db::EngineRow &row, int column)
{
    // The engine's own number is preferred. Narrowing it to float can still overflow, so 1e39
    // becomes infinity and gives none.
    if (const std::optional<double> n = row.storedNumber(column)) {
        const float score = float(*n);
        return std::isfinite(score) ? std::optional<float>(score) : std::nullopt;
    }
    return row.isNull(column) ? std::nullopt : storedScore(row.value(column));
}

std::optional<double> storedValue(const db::EngineRow &row, int column)
{
    if (const std::optional<double> n = row.storedNumber(column))
        return std::isfinite(*n) ? n : std::nullopt;
    return row.isNull(column) ? std::nullopt : storedValue(row.value(column));
}

std::optional<double> storedValue(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    // String cells are trimmed and then parsed, so " 85 " reads as 85. Other types use QVariant's
    // own conversion.
    const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QList<ScoreRow> scoreRowsFrom(const QVector<QVector<QVariant>> &records, const QString &classCode, bool withScores)
{
    QList<ScoreRow> rows;
    rows.reserve(records.size());
    for (const QVector<QVariant> &record : records)
        rows << scoreRowOf(record, classCode, withScores);
    return rows;
}

std::optional<QVector<StudentScores>> readClassScores(db::Connection &c, const QString &sectionTable,
                                                      const QString &classCode, const QStringList &examColumns)
{
    const Statement query = classMembersQuery(
        sectionTable, classCode, QStringList{QStringLiteral("学籍号"), QStringLiteral("姓名")} + examColumns);
    // An invalid statement reads nothing and gives an empty list rather than nullopt, so callers
    // see no students instead of an error.
    if (!query.isValid())
        return QVector<StudentScores>{};
    return db::readEngineRows<StudentScores>(c, query.sql, query.params, [&](const db::EngineRow &r) {
        StudentScores row{r.text(0), r.text(1), {}};
        row.scores.reserve(examColumns.size());
        // Columns 0 and 1 are 学籍号 and 姓名, so exam e is read from column 2 + e, in the order of
        // examColumns.
        for (int e = 0; e < examColumns.size(); ++e)
            row.scores << storedValue(r, 2 + e);
        return row;
    });
}

std::optional<QList<ScoreRow>> readScoreSheet(db::Connection &c, const QString &sectionTable,
                                              const QString &classCode, const QString &examColumn)
{
    const Statement sheet = scoreSheetQuery(sectionTable, classCode, examColumn);
    if (!sheet.isValid())
        return QList<ScoreRow>();
    const bool withScores = !examColumn.isEmpty();
    // With an exam column, six fields are copied (0 to 5); without one, five, which stops before
    // kFieldScore.
    const int fields = withScores ? kFieldScore + 1 : kFieldScore;
    return db::readRows<ScoreRow>(c, sheet.sql, sheet.params, [&](const QSqlQuery &q) {
        // The query values are copied into a record so this path shares scoreRowOf with
        // scoreRowsFrom.
        QVector<QVariant> record(fields);
        for (int i = 0; i < fields; ++i)
            record[i] = q.value(i);
        return scoreRowOf(record, classCode, withScores);
    });
}

QString shownScoreText(const std::optional<double> &score)
{
    return score ? formatSingle(float(*score)) : QString();
}

QStringList gridTexts(const ScoreRow &row, int number)
{
    QStringList cells(kScoreGridCols);
    // The row number is padded to two digits, so 7 shows "07" while 123 stays "123".
    cells[kColNumber] = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    cells[kColShownId] = row.shownId;
    cells[kColName] = row.name;
    cells[kColSex] = row.sex;
    cells[kColScore] = shownScoreText(row.score);
    cells[kColRank] = row.rank;
    cells[kColId] = QString::number(row.id);
    cells[kColRowState] = row.state;
    return cells;
}

QList<std::optional<float>> scoresOf(const QList<ScoreRow> &rows)
{
    QList<std::optional<float>> scores;
    scores.reserve(rows.size());
    for (const ScoreRow &row : rows)
        scores << shownScore(row.score);
    return scores;
}

} // namespace tessaly::school
