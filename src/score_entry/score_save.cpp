/*
 * Writes one class's entered scores into one exam column in a single transaction. It counts rows
 * given a score, rows emptied, and students no longer found in the class. Rows read with a stored
 * score go through db::updateChangedFields, so a value changed since reading is caught. Rows never
 * read are written directly. Any such conflict fails the whole save, and a full mark given to the
 * save is recorded inside the same transaction.
 */
#include "score_entry/score_save.h"

#include "db/row_update.h"

#include <QStringList>

namespace tessaly::score {

ScoreSaveOutcome SaveScores(db::Connection &c, const QString &sectionTable, const QString &classCode,
                            const QString &examColumn, const QList<school::ScoreRow> &rows,
                            const std::optional<school::ClassExamRow> &fullMark)
{
    ScoreSaveOutcome outcome;
    const school::Statement inClass = school::classCondition(classCode);
    // The table and column names are spliced into the SQL text, so each is checked as an
    // identifier before any statement is built. On failure, kErrSql is recorded on the connection
    // and the outcome returns with ok left false.
    if (!db::isValidIdentifier(sectionTable) || !db::isValidIdentifier(examColumn) || !inClass.isValid()) {
        c.fail(db::kErrSql, QStringLiteral("无效的考试名称"));
        outcome.error = c.error();
        return outcome;
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"ID\" = ? AND %3")
                            .arg(db::quoteIdentifier(sectionTable), db::quoteIdentifier(examColumn), inClass.sql);
    int saved = 0;
    int cleared = 0;
    QStringList gone;
    std::optional<school::FullMarkRecord> recorded;
    outcome.ok = c.transaction([&] {
        // The counters and lists are reset inside the body rather than relying on their
        // declarations, so the outcome reflects only the last run of the body.
        saved = 0;
        cleared = 0;
        gone.clear();
        recorded.reset();
        QStringList changed;
        // A row with a score counts as saved; one whose score is std::nullopt counts as cleared.
        const auto written = [&](const school::ScoreRow &row) { ++(row.score ? saved : cleared); };
        for (const school::ScoreRow &row : rows) {
            if (row.state != kUnsavedRow)
                continue;
            // An empty score becomes a null QVariant of type double, which the statement binds as
            // NULL.
            QVariant score = row.score ? QVariant(*row.score) : QVariant(QMetaType(QMetaType::Double));
            if (!row.loaded.isValid()) {
                // Nothing read to compare with: written whatever is stored.
                if (!c.exec(sql, QVariantList{score, row.id} + inClass.params))
                    return false;
                // Zero affected rows means no row has this ID within the class condition, so the
                // student's name goes to gone instead of a count.
                if (c.rowsAffected() > 0)
                    written(row);
                else
                    gone << row.name;
                continue;
            }
            // A score entered as it shows when read keeps the stored value exactly.
            if (school::storedScore(row.loaded) == school::shownScore(row.score))
                score = row.loaded;
            switch (db::updateChangedFields(c, sectionTable, QStringLiteral("ID"), row.id,
                                            {{examColumn, row.loaded, score}}, inClass.sql, inClass.params)) {
            case db::RowUpdate::Failed:
                return false;
            case db::RowUpdate::Gone:
                gone << row.name;
                break;
            case db::RowUpdate::Conflict:
                changed << row.name;
                break;
            case db::RowUpdate::Updated:
                written(row);
                break;
            }
        }
        // Conflicts are gathered over all rows first, so the message names every changed student.
        // Returning the failure rolls back every write above.
        if (!changed.isEmpty())
            return c.fail(db::kErrRowChanged,
                          db::rowChangedMessage(
                              QStringLiteral("学生(%1)的这次成绩").arg(changed.join(QStringLiteral("、"))),
                              QStringLiteral("您录入的成绩"), QStringLiteral("重新打开这次考试读出最新成绩")));
        if (fullMark) {
            recorded = school::recordClassFullMark(c, *fullMark, false);
            if (!recorded)
                return false;
        }
        return true;
    });
    // Counts, gone names and the recorded full mark are copied only after a committed transaction;
    // a failed save reports only the connection's error.
    if (outcome.ok) {
        outcome.saved = saved;
        outcome.cleared = cleared;
        outcome.gone = gone;
        outcome.fullMark = recorded;
    } else {
        outcome.error = c.error();
    }
    return outcome;
}

} // namespace tessaly::score
