#pragma once
// What the register window works on, without widgets: the chosen class, its
// student rows with their stored and typed values and row states
// (register_rows.h), and what the last import into them did. The window shows
// rows() in its grid and hands every edit, addition, deletion, import and save
// outcome to the sheet; what to save and whether anything is unsaved come from here.
#include "register/register_import.h"
#include "register/register_rows.h"
#include "register/register_save.h"
#include "school/class_code.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly::reg {

class RegisterSheet {
public:
    // The chosen class with its rows as stored (readRegisterRows); every unsaved
    // change and the last import are forgotten.
    void load(const school::ClassIdentity &identity, const QList<RegisterRow> &rows);
    // No class chosen: no rows.
    void clear();

    const school::ClassIdentity &identity() const { return m_identity; }
    // Every row, deleted and dropped ones included (the grid keeps them hidden).
    const QList<RegisterRow> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    const RegisterRow &row(int i) const { return m_rows.at(i); }
    bool isShown(int i) const { return i >= 0 && i < size() && m_rows[i].isShown(); }

    // Puts a typed text into column col of row i (editField). False when nothing
    // changed: no such row, a column that is not edited, the same text.
    bool edit(int i, int col, const QString &text);
    // Appends a new student on the class's first free seat. False (nothing added)
    // without a chosen class or when every seat is taken.
    bool addStudent();
    // Marks shown row i deleted: hidden, its number free. False for any other row.
    bool deleteStudent(int i);

    // Fills the rows from a worksheet (freshImport, importByName) and keeps what
    // the import did, as its report tells it.
    const ImportSummary &applyImport(ImportMode mode, const ImportWorkbook &book, const ImportMapping &mapping,
                                     const ImportProgress &progress = {});
    // What the last import since load() did; none before one.
    const std::optional<ImportSummary> &lastImport() const { return m_import; }

    // The bindings of the import's fields to a worksheet's headers, and the field a
    // click on a header binds (binding order, importFields(); kNoField before one is
    // chosen). load() and clear() keep them: they serve the next import too.
    const ImportMapping &importMapping() const { return m_mapping; }
    static constexpr int kNoField = -1;
    int chosenField() const { return m_chosenField; }
    void chooseField(int field);
    // A worksheet chosen, its `headers` in row captionRow from firstColumn on: a binding
    // stays on its caption where the headers still hold it (rebindColumn), every other
    // goes but 性别's (read from its position whatever the sheet), and 姓名 becomes the
    // field chosen.
    void chooseSheet(const QStringList &headers, int captionRow, int firstColumn);
    // Binds the chosen field to the header at `position` of `headers`. False (nothing
    // changes) without a chosen field or such a header.
    bool bindChosen(const QStringList &headers, int position);

    // Added, edited or deleted students not saved yet.
    bool hasUnsaved() const;
    // The rows a save writes (needsWrite), in row order.
    QList<RegisterRow> rowsToSave() const;
    // Why the rows cannot be saved (missingNameMessage); empty when they can.
    QString missingName() const;
    // Takes the outcome of writing rowsToSave() (SaveRegister). A refused save
    // changes nothing: every row keeps its state. One that went through leaves the
    // rows as a read of the class gives them (readRegisterRows): deleted, dropped
    // and vanished rows go; every other row is unchanged, its typed values now its
    // stored ones shown as read, a new row under its new ID; the rows in 学籍号
    // order, numbered from 1; the last import forgotten. Returns for each row its
    // index before (empty when refused).
    QList<int> applySaveOutcome(const RegisterSaveOutcome &outcome);

    // The student numbers in use (takenNumbers) and the rows shown.
    QStringList takenNumbers() const;
    int shownCount() const;

private:
    school::ClassIdentity m_identity;
    QList<RegisterRow> m_rows;
    std::optional<ImportSummary> m_import;
    ImportMapping m_mapping;
    int m_chosenField = kNoField;
};

} // namespace tessaly::reg
