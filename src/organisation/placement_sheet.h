#pragma once
// What 新生分班 works on, without widgets: the import's column mapping onto the headers
// of the chosen worksheet, the new-student rows with their values, the class count
// typed, the placement made, the order of the placement priorities, and whether the
// classes still wait to be written back into the source worksheet. The window fills
// its controls from the sheet and hands every edit to it; the rules themselves are
// those of new_students.h.
#include "organisation/new_students.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tessaly {
class ImportWorkbook;
}

namespace tessaly::organisation {

class PlacementSheet {
public:
    PlacementSheet();

    const NewStudentTable &table() const { return m_table; }
    const StudentMapping &mapping() const { return m_mapping; }

    // --- The import mapping ---
    enum class Field { Code, Name, Sex, Score };
    enum class Binding { Bound, NotBound, TooManyScores };
    // The headers of the worksheet chosen, from its caption row and first column; a
    // binding stays on its caption where the headers still hold it (rebindColumn), the
    // others go, and 代码 is the field chosen.
    void chooseSheet(const QStringList &headers, int captionRow, int firstColumn = 1);
    const QStringList &sheetHeaders() const { return m_headers; }
    // Binds `field` to the header at `position`; a score is added to the scores bound,
    // at most kMaxScoreColumns of them.
    Binding bind(Field field, int position);
    // The field a click on a header binds (bindChosen); 代码 when the mapping is cleared.
    void chooseField(Field field) { m_field = field; }
    Field chosenField() const { return m_field; }
    Binding bindChosen(int position) { return bind(m_field, position); }
    // Clears the bindings and chooses 代码; the caption row stays.
    void clearMapping();
    bool canImport() const { return m_mapping.complete(); }

    // --- The list ---
    // Why the list cannot be read from the book's current sheet (see listRefusal); empty
    // when it can.
    QString importRefusal(const ImportWorkbook &book) const { return listRefusal(book, m_mapping); }
    // What to ask when students follow an empty 姓名 in the book's current sheet; empty
    // when none do.
    QString belowGapQuestion(const ImportWorkbook &book) const;
    // Reads the list from the book's current sheet through the mapping (see importStudents),
    // with the students below an empty 姓名 when `takeBelowGap`. The list stays tied to
    // the book, for the write-back, until another list is read or set up.
    CheckCounts importFrom(std::shared_ptr<ImportWorkbook> book, bool takeBelowGap = false,
                           const RowProgress &progress = {});
    enum class TypedList { Missing, BadCount, Ready };
    // Sets up a list to type from the texts of the student count and the subjects;
    // Missing when either is empty, BadCount when the count is refused.
    TypedList setUpTyped(const QString &countText, const QString &subjectsText);
    // The rows were read from a workbook, which the sheet keeps for the write-back.
    bool listFromBook() const { return m_source != nullptr; }
    // That workbook can take the write-back (an old-format .xls cannot).
    bool canWriteBack() const;
    bool hasStudents() const { return m_table.hasStudents(); }
    bool rowHasErrors(int row) const;

    // --- Edits ---
    // The text a cell keeps for a text typed into it: a 性别 other than 男 or 女 is dropped.
    static QString committedText(int col, const QString &text);
    // Stores the typed text of (row, col), row 0 being the first student.
    void edit(int row, int col, const QString &text);
    // The class count as typed so far; a 分班 or 择班 above it is refused while typing.
    void setClassCountText(const QString &text) { m_classCountText = text; }
    bool exceedsClassCount(int col, const QString &text) const;
    // The class count typed, when it is one (see classCountOf).
    std::optional<int> classCount() const { return classCountOf(m_classCountText); }

    // --- The steps ---
    CheckCounts check(const RowProgress &progress = {});
    // Places the rows into `classes` classes (see PlaceStudents); returns the report.
    QString place(int classes, const std::function<void(int value, int maximum)> &progress = {});
    // The class count of the placement made; 0 before one.
    int placedClasses() const { return m_placedClasses; }
    // The number of class lists to output (see classListCount).
    int classLists() const { return classListCount(m_table, m_placedClasses); }

    // --- The write-back ---
    // The classes of a list read from a workbook have changed since it was read or since
    // they were last written back.
    bool hasUnsaved() const { return m_unsaved; }
    // Writes the classes back into the source worksheet of the workbook the list was read
    // from (see writeBackPlacement); a write-back that succeeds leaves nothing unsaved.
    bool writeBack(QString *message);
    // A typed list holds entries or a placement not yet written out to a workbook
    // (a list read from a workbook keeps its source).
    bool hasUnsavedTyping() const { return m_unsavedTyping; }
    // The typed list as it stands has been written out whole (the plain list).
    void typedListWritten() { m_unsavedTyping = false; }

    // --- The placement priorities (shown in order; the placement does not read them) ---
    const QStringList &priorities() const { return m_priorities; }
    // Swaps the priority at `row` with its neighbour `step` away; the neighbour's row,
    // or -1 when there is none.
    int movePriority(int row, int step);

private:
    void setList(NewStudentTable table, std::shared_ptr<ImportWorkbook> source);

    NewStudentTable m_table;
    StudentMapping m_mapping;
    Field m_field = Field::Code;
    QStringList m_headers;
    QStringList m_priorities;
    QString m_classCountText;
    std::shared_ptr<ImportWorkbook> m_source;   // the workbook the list was read from
    bool m_unsaved = false;
    bool m_unsavedTyping = false;
    int m_placedClasses = 0;
};

} // namespace tessaly::organisation
