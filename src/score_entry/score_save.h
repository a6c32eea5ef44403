#pragma once
// The save of entered scores into an exam column.
#include "db/save_outcome.h"
#include "school/exam_registry.h"
#include "school/score_sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly::score {

// The row state of a row whose score was entered or changed and not yet saved.
inline const QString kUnsavedRow = QStringLiteral("1");

struct ScoreSaveOutcome : db::SaveOutcome {
    int saved = 0;        // rows written with a score
    int cleared = 0;      // rows whose score was emptied
    QStringList gone;     // names of marked rows whose student is no longer one of the class
    std::optional<school::FullMarkRecord> fullMark;   // what became of a full mark given to the save
};

// Writes every row marked kUnsavedRow into the exam column of its student's row (an
// empty score as NULL), in one transaction: all rows or none. The rows written
// are counted apart: those given a score and those emptied. A row is written
// only while its student is still one of the class (school::classCondition,
// as the register's save); a student deleted or moved to another class
// meanwhile (by another computer) is not written nor counted as saved; the name
// goes to `gone`. A row read with its score is written only while the stored
// score is still the one read; one changed meanwhile fails the whole save,
// naming the student. The table, class code and column are checked; an invalid
// one writes nothing. A full mark the teacher changed goes into the class's
// registry row of the exam in the same transaction (school::recordClassFullMark).
ScoreSaveOutcome SaveScores(db::Connection &c, const QString &sectionTable, const QString &classCode,
                            const QString &examColumn, const QList<school::ScoreRow> &rows,
                            const std::optional<school::ClassExamRow> &fullMark = std::nullopt);

} // namespace tessaly::score
