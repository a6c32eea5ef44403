/*
 * Holds everything the register window works on except widgets: the chosen class, its rows, the
 * import field bindings and the last import summary. Edits, additions and deletions are passed to
 * the register_rows functions on m_rows. Imports fill the rows through freshImport or importByName
 * and keep a summary. After a save, applySaveOutcome folds the result back in: written rows take
 * their written records as stored, gone rows are dropped, and the list is rebuilt in stored 学籍号
 * order, as a fresh read would give it.
 */
#include "register/register_sheet.h"

#include <algorithm>

namespace tessaly::reg {

void RegisterSheet::load(const school::ClassIdentity &identity, const QList<RegisterRow> &rows)
{
    m_identity = identity;
    m_rows = rows;
    // m_mapping and m_chosenField are left as they are, so the bindings carry over to the next
    // class.
    m_import.reset();
}

void RegisterSheet::clear()
{
    load(school::ClassIdentity{}, {});
}

bool RegisterSheet::edit(int i, int col, const QString &text)
{
    return i >= 0 && i < size() && editField(m_rows[i], col, text);
}

bool RegisterSheet::addStudent()
{
    return m_identity.isValid() && reg::addStudent(m_rows, m_identity.classCode);
}

bool RegisterSheet::deleteStudent(int i)
{
    return isShown(i) && reg::deleteStudent(m_rows, i);
}

void RegisterSheet::chooseField(int field)
{
    // Any out-of-range field becomes kNoField, so bindChosen refuses until a valid field is
    // chosen.
    m_chosenField = field >= 0 && field < kImportFieldCount ? field : kNoField;
}

void RegisterSheet::chooseSheet(const QStringList &headers, int captionRow, int firstColumn)
{
    for (int f = 0; f < kImportFieldCount; ++f) {
        ColumnBinding &binding = m_mapping[std::size_t(f)];
        const ColumnBinding before = binding;
        // Only 性别 gets its old binding back when rebinding fails; every other field keeps whatever
        // rebindColumn left.
        if (!rebindColumn(binding, headers) && f == kFieldSex)
            binding = before;
    }
    m_mapping.captionRow = captionRow;
    m_mapping.firstColumn = firstColumn;
    m_chosenField = kFieldName;
}

bool RegisterSheet::bindChosen(const QStringList &headers, int position)
{
    return m_chosenField != kNoField && bindColumn(m_mapping[std::size_t(m_chosenField)], headers, position);
}

const ImportSummary &RegisterSheet::applyImport(ImportMode mode, const ImportWorkbook &book,
                                                const ImportMapping &mapping, const ImportProgress &progress)
{
    int count = 0;
    int matched = 0;
    // matched stays 0 for a fresh import; only importByName reports matches.
    if (mode == ImportMode::Fresh)
        count = freshImport(m_rows, book, mapping, m_identity.classCode, progress);
    else
        count = importByName(m_rows, book, mapping, progress, &matched);
    m_import = summarizeImport(mode, count, matched, book, mapping, m_rows);
    return *m_import;
}

bool RegisterSheet::hasUnsaved() const
{
    return hasRegisterChanges(m_rows);
}

QList<RegisterRow> RegisterSheet::rowsToSave() const
{
    QList<RegisterRow> out;
    std::copy_if(m_rows.begin(), m_rows.end(), std::back_inserter(out), needsWrite);
    return out;
}

QString RegisterSheet::missingName() const
{
    return missingNameMessage(m_rows);
}

QList<int> RegisterSheet::applySaveOutcome(const RegisterSaveOutcome &outcome)
{
    if (!outcome.ok)
        return {};
    // Matched by ID, so a row without an ID is never treated as vanished.
    const auto vanished = [&outcome](const RegisterRow &row) {
        return row.id && std::any_of(outcome.vanished.begin(), outcome.vanished.end(),
                                     [&row](const RegisterRow &gone) { return gone.id == row.id; });
    };
    QList<int> from;
    int inserted = 0;
    for (int i = 0; i < size(); ++i) {
        RegisterRow &row = m_rows[i];
        // Deleted, dropped and vanished rows get no index in from, so they leave the list.
        if (row.isDeleted() || row.dropped || vanished(row))
            continue;
        // Each New row takes the next inserted ID in turn. If the IDs run out, the row is left
        // with no ID.
        if (row.state == RowState::New)
            row.id = inserted < outcome.insertedIds.size() ? std::optional<qint64>(outcome.insertedIds[inserted++])
                                                           : std::nullopt;
        // Unchanged rows keep their loaded record; every other kept row takes the record the save
        // wrote.
        if (row.state != RowState::Unchanged)
            row.stored = writtenRecord(row, row.id);
        from << i;
    }
    // A read of the class orders it by the stored 学籍号.
    const auto storedNumber = [this](int i) { return m_rows[i].stored.value(1).toString(); };
    // A stable sort keeps equal numbers in row order. Rows with stored numbers "…03", "…01", "…02"
    // give from {1, 2, 0}.
    std::stable_sort(from.begin(), from.end(), [&](int a, int b) { return storedNumber(a) < storedNumber(b); });
    QList<RegisterRow> kept;
    kept.reserve(from.size());
    for (int i : from) {
        // Every kept row has its stored record now.
        kept << loadedRow(m_rows[i].stored, m_identity.classCode, int(kept.size()) + 1);
    }
    m_rows = kept;
    m_import.reset();
    // from[k] is the old index of new row k. When the order changed, the result is not ascending.
    return from;
}

QStringList RegisterSheet::takenNumbers() const
{
    return reg::takenNumbers(m_rows);
}

int RegisterSheet::shownCount() const
{
    return reg::shownCount(m_rows);
}

} // namespace tessaly::reg
