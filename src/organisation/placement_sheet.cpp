/*
 * Holds what 新生分班 works on, apart from its widgets, and passes the real work to the functions of
 * new_students.h. The mapping is built by chooseSheet and bind. importFrom or setUpTyped then
 * replaces the rows through setList, edit and place mark changes as unsaved, and writeBack clears
 * that mark. Two flags keep the unsaved state apart by where the list came from: m_unsaved for a
 * list read from a workbook, m_unsavedTyping for a typed one.
 */
#include "organisation/placement_sheet.h"

#include "workbook/import_workbook.h"

namespace tessaly::organisation {

PlacementSheet::PlacementSheet()
    : m_priorities{QStringLiteral("保证择班生"), QStringLiteral("男女生均衡"), QStringLiteral("总分均衡"),
                   QStringLiteral("单科成绩均衡")}
{
}

void PlacementSheet::chooseSheet(const QStringList &headers, int captionRow, int firstColumn)
{
    m_headers = headers;
    // Unlike the scores below, the result of rebindColumn is not used for these three single
    // fields.
    for (ColumnBinding *binding : {&m_mapping.code, &m_mapping.name, &m_mapping.sex})
        rebindColumn(*binding, headers);
    // Scores are rebound on copies, and only those rebindColumn accepts are kept, so a score whose
    // caption has left the headers drops out of the list.
    QList<ColumnBinding> scores;
    for (ColumnBinding score : std::as_const(m_mapping.scores))
        if (rebindColumn(score, headers))
            scores << score;
    m_mapping.scores = scores;
    m_field = Field::Code;
    m_mapping.captionRow = captionRow;
    m_mapping.firstColumn = firstColumn;
}

void PlacementSheet::clearMapping()
{
    m_mapping.clear();
    m_field = Field::Code;
}

PlacementSheet::Binding PlacementSheet::bind(Field field, int position)
{
    if (field == Field::Score) {
        // The limit is tested before the header is looked at, so once kMaxScoreColumns scores are
        // bound, any further click gives TooManyScores.
        if (m_mapping.scores.size() >= kMaxScoreColumns)
            return Binding::TooManyScores;
        ColumnBinding score;
        if (!bindColumn(score, m_headers, position))
            return Binding::NotBound;
        m_mapping.scores << score;
        return Binding::Bound;
    }
    // Code and Name pick their own binding; every other field reaching here is Sex.
    ColumnBinding &binding = field == Field::Code ? m_mapping.code : field == Field::Name ? m_mapping.name : m_mapping.sex;
    return bindColumn(binding, m_headers, position) ? Binding::Bound : Binding::NotBound;
}

void PlacementSheet::setList(NewStudentTable table, std::shared_ptr<ImportWorkbook> source)
{
    // A new list starts with nothing unsaved and no placement, so placedClasses() reads 0 until
    // place runs again. A null source marks a typed list.
    m_table = std::move(table);
    m_source = std::move(source);
    m_unsaved = false;
    m_unsavedTyping = false;
    m_placedClasses = 0;
}

QString PlacementSheet::belowGapQuestion(const ImportWorkbook &book) const
{
    return tessaly::belowGapQuestion(newStudentRows(book, m_mapping));
}

CheckCounts PlacementSheet::importFrom(std::shared_ptr<ImportWorkbook> book, bool takeBelowGap,
                                       const RowProgress &progress)
{
    CheckCounts counts;
    // The import works on a copy of the mapping, so takeBelowGap applies to this read only.
    StudentMapping mapping = m_mapping;
    mapping.takeBelowGap = takeBelowGap;
    NewStudentTable table = importStudents(*book, mapping, &counts, progress);
    // The new table and book are stored whatever the counts report.
    setList(std::move(table), std::move(book));
    return counts;
}

PlacementSheet::TypedList PlacementSheet::setUpTyped(const QString &countText, const QString &subjectsText)
{
    if (countText.isEmpty() || subjectsText.isEmpty())
        return TypedList::Missing;
    const std::optional<int> count = studentCountOf(countText);
    if (!count)
        return TypedList::BadCount;
    // The null source makes later edits set m_unsavedTyping, and makes writeBack refuse with
    // kNotFromWorkbook.
    setList(manualTable(*count, splitSubjects(subjectsText)), nullptr);
    return TypedList::Ready;
}

bool PlacementSheet::canWriteBack() const
{
    // A typed list (null source) gives false before format() is asked.
    return m_source && m_source->format() != ImportWorkbook::Format::Xls;
}

bool PlacementSheet::rowHasErrors(int row) const
{
    // A row out of range counts as having no errors.
    return row >= 0 && row < m_table.rows.size() && !m_table.rows[row].errors.isEmpty();
}

QString PlacementSheet::committedText(int col, const QString &text)
{
    // Only 性别 is filtered: typing "M" into kColSex keeps an empty string, while any other column
    // keeps the text as typed.
    if (col == kColSex && text != QStringLiteral("男") && text != QStringLiteral("女"))
        return QString();
    return text;
}

void PlacementSheet::edit(int row, int col, const QString &text)
{
    if (row < 0 || row >= m_table.rows.size())
        return;
    NewStudent &student = m_table.rows[row];
    const QString kept = committedText(col, text);
    // The test uses the committed text, so retyping the same value changes nothing. For a workbook
    // list only a changed kColPlaced cell marks unsaved; for a typed list any changed cell does.
    if (col == kColPlaced && m_source && student.placed != kept)
        m_unsaved = true;
    if (!m_source && student.cell(col) != kept)
        m_unsavedTyping = true;
    student.setCell(col, kept);
}

bool PlacementSheet::exceedsClassCount(int col, const QString &text) const
{
    // Only the 分班 and 择班 columns are compared with the count typed so far.
    return (col == kColPlaced || col == kColChosen) && aboveClassCount(text, m_classCountText);
}

CheckCounts PlacementSheet::check(const RowProgress &progress)
{
    return CheckStudentData(m_table, progress);
}

QString PlacementSheet::place(int classes, const std::function<void(int, int)> &progress)
{
    const QString report = PlaceStudents(m_table, classes, progress);
    m_placedClasses = classes;
    // Exactly one of the two flags is set after placing, chosen by whether the list has a source.
    m_unsaved = m_source != nullptr;
    m_unsavedTyping = !m_source;
    return report;
}

bool PlacementSheet::writeBack(QString *message)
{
    if (!m_source) {
        if (message)
            *message = kNotFromWorkbook;
        return false;
    }
    const bool written = writeBackPlacement(*m_source, m_table, message);
    // On failure m_unsaved stays set, and message keeps whatever writeBackPlacement put there.
    if (written)
        m_unsaved = false;
    return written;
}

int PlacementSheet::movePriority(int row, int step)
{
    // With row 1 and step -1, the items at rows 1 and 0 swap and 0 is returned. With row 0 and
    // step -1, other is -1, so the list is untouched and -1 is returned.
    const int other = row + step;
    if (row < 0 || row >= m_priorities.size() || other < 0 || other >= m_priorities.size())
        return -1;
    m_priorities.swapItemsAt(row, other);
    return other;
}

} // namespace tessaly::organisation
