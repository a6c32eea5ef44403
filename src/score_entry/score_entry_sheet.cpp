/*
 * Keeps the score-entry state apart from any widget: a class's rows, the open exam column, its
 * full mark (as read, as typed and as last stored) and which rows carry the unsaved state. Rows
 * arrive through loadStudents or openExam and change one at a time through enter or type. Both
 * refuse every row while no exam is open or the exam is locked. The rows leave through rowsToSave,
 * and applySave then folds a successful save back into them. A full mark counts as unsaved while
 * its value differs from the stored one.
 */
#include "score_entry/score_entry_sheet.h"

#include "school/exam_registry.h"
#include "score_entry/score_input.h"
#include "base/format.h"

#include <algorithm>

namespace tessaly::score {

namespace {

// The full mark of an exam just opened, kept until setFullMark(ReadFullMark) gives the one read
// for it.
constexpr float kDefaultFullMark = 100.0f;

bool unsaved(const school::ScoreRow &row)
{
    // A row is unsaved exactly while its state holds kUnsavedRow: mark sets it, and applySave or
    // openCreatedExam clears it.
    return row.state == kUnsavedRow;
}

} // namespace

void ScoreEntrySheet::loadStudents(const school::ClassIdentity &identity, QList<school::ScoreRow> rows)
{
    // clear() also drops the exam and the lock, so these rows belong to no exam and mayEnter
    // refuses them all.
    clear();
    m_identity = identity;
    m_rows = std::move(rows);
}

void ScoreEntrySheet::openExam(const QString &column, QList<school::ScoreRow> rows)
{
    clear();
    m_exam = column;
    m_rows = std::move(rows);
    // Typed and stored full mark both become 100, so a freshly opened exam has no unsaved full
    // mark.
    setFullMark({kDefaultFullMark, std::nullopt});
}

void ScoreEntrySheet::openCreatedExam(const QString &column)
{
    // The rows are moved out first because openExam calls clear(), which would empty m_rows.
    QList<school::ScoreRow> rows = std::move(m_rows);
    for (school::ScoreRow &row : rows) {
        row.score.reset();
        // A null double, as an empty column reads, so applySave later compares new scores against
        // no stored score.
        row.loaded = QVariant(QMetaType(QMetaType::Double));
        row.rank.clear();
        row.state.clear();
    }
    openExam(column, std::move(rows));
}

void ScoreEntrySheet::clear()
{
    m_exam.clear();
    m_rows.clear();
    m_locked = false;
}

void ScoreEntrySheet::setFullMark(const school::ReadFullMark &read)
{
    m_fullMark = read.mark;
    // Shown and stored become equal, so isFullMarkUnsaved is false right after a read.
    m_storedFullMark = read.mark;
    m_ownFullMark = read.own;
    m_fullMarkText = formatSingle(read.mark);
}

bool ScoreEntrySheet::setFullMark(const QString &typed)
{
    return setFullMarkText(typed);
}

bool ScoreEntrySheet::setFullMarkText(const QString &typed)
{
    const std::optional<float> mark = school::parseFullMark(typed);
    if (!mark)
        return false;
    m_fullMark = *mark;
    // Only the shown value changes; m_storedFullMark keeps the read one. Example: read 100, typed
    // " 120 " gives value 120, text "120", and the full mark is now unsaved.
    m_fullMarkText = typed.trimmed();
    return true;
}

bool ScoreEntrySheet::isAboveFullMark(const QString &scoreText) const
{
    return score::isAboveFullMark(scoreText, m_fullMarkText);
}

ScoreEntrySheet::FullMarkChange ScoreEntrySheet::changeFullMark(const QString &typed)
{
    FullMarkChange change;
    const std::optional<float> mark = school::parseFullMark(typed);
    // Refused with aboveRow -1 when the text is no full mark, no exam is open or the exam is
    // locked.
    if (!mark || !hasExam() || m_locked)
        return change;
    for (int i = 0; i < m_rows.size(); ++i) {
        // The first row above the new mark stops the change: with 110 in row 3 and "100" typed,
        // aboveRow is 3 and the full mark stays.
        if (score::isAboveFullMark(m_rows[i].score, typed.trimmed())) {
            change.aboveRow = i;
            return change;
        }
    }
    change.taken = setFullMarkText(typed);
    return change;
}

bool ScoreEntrySheet::isFullMarkUnsaved() const
{
    // Compared as values, so retyping "100.0" over a stored 100 leaves nothing unsaved.
    return hasExam() && m_fullMark != m_storedFullMark;
}

bool ScoreEntrySheet::anyScore() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const school::ScoreRow &r) { return r.score.has_value(); });
}

bool ScoreEntrySheet::mayEnter(int row) const
{
    // Scores go into an exam: before one is open the rows take none.
    return hasExam() && !m_locked && row >= 0 && row < m_rows.size();
}

void ScoreEntrySheet::mark(int row)
{
    m_rows[row].state = kUnsavedRow;
}

ScoreEntrySheet::Entry ScoreEntrySheet::enter(int row, std::optional<double> score)
{
    if (!mayEnter(row) || score::isAboveFullMark(score, m_fullMarkText))
        return Entry::Refused;
    // The row is marked even when it already held this score.
    m_rows[row].score = score;
    mark(row);
    return Entry::Entered;
}

ScoreEntrySheet::Entry ScoreEntrySheet::type(int row, const QString &text)
{
    if (!mayEnter(row) || isAboveFullMark(text))
        return Entry::Refused;
    // Both sides are compared in their shown form, so a retype that displays the same as the row
    // leaves its state alone.
    const QString shown = school::shownScoreText(scoreValue(text));
    if (shown == school::shownScoreText(m_rows[row].score))
        return Entry::Unchanged;
    // The row takes the value parsed back from the shown text, so it holds exactly what the grid
    // will show.
    m_rows[row].score = scoreValue(shown);
    mark(row);
    return Entry::Entered;
}

bool ScoreEntrySheet::isUnsaved(int row) const
{
    return row >= 0 && row < m_rows.size() && unsaved(m_rows[row]);
}

bool ScoreEntrySheet::hasUnsaved() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), unsaved);
}

QList<school::ScoreRow> ScoreEntrySheet::rowsToSave() const
{
    QList<school::ScoreRow> rows;
    // Unsaved rows in sheet order.
    std::copy_if(m_rows.cbegin(), m_rows.cend(), std::back_inserter(rows), unsaved);
    return rows;
}

QList<int> ScoreEntrySheet::applySave(const ScoreSaveOutcome &outcome)
{
    QList<int> changed;
    if (!outcome.ok)
        return changed;
    // A full mark saved while changed becomes the class's own, which the next full-mark save
    // expects to find.
    if (isFullMarkUnsaved())
        m_ownFullMark = m_fullMark;
    m_storedFullMark = m_fullMark;
    for (int i = 0; i < m_rows.size(); ++i) {
        school::ScoreRow &row = m_rows[i];
        if (!unsaved(row))
            continue;
        changed << i;
        // A score entered as it showed when read keeps the value read (the save
        // wrote that one back).
        if (school::storedScore(row.loaded) != school::shownScore(row.score))
            row.loaded = row.score ? QVariant(*row.score) : QVariant(QMetaType(QMetaType::Double));
        row.state.clear();
    }
    return changed;
}

EntryStatistics ScoreEntrySheet::recount()
{
    const EntryStatistics s = entryStatistics(m_rows, m_fullMark);
    // With no participants the ranks of an earlier count stay as they were.
    if (s.participants == 0)
        return s;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].rank = s.ranks[i] == 0 ? QString() : QString::number(s.ranks[i]);
    return s;
}

} // namespace tessaly::score
