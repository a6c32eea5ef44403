#pragma once
// Binding the columns of a worksheet to the fields a window imports: the row that
// holds the sheet's captions, its header list, one binding per field, and the extent
// of the data rows. Widget-free; the import windows show the headers and bindings and
// call these.
#include "workbook/import_workbook.h"

#include <QString>
#include <QStringList>

namespace tessaly {

// The current sheet's texts of the caption row (row 1 unless told), trimmed (or as
// stored), from its first non-empty cell up to but not including the next empty cell.
// A cell of blanks only is not empty: trimmed, it gives an empty item. Item k stands for
// sheet column k + 1 when the captions start in column 1.
enum class HeaderText { Trimmed, AsStored };
QStringList sheetHeaders(const ImportWorkbook &book, HeaderText form = HeaderText::Trimmed, int row = 1);

// A caption as captions are compared: without blanks (full-width ones included), marks of
// a required field (*, ＊), notes in brackets ("(必填)", "（选填）", "【必填】"; one that
// says whose field it is, "（家长）", stays without its brackets) and a field key written
// after it ("姓名_real_name", "姓名:"). A caption of such a key only ("name") stays as it is.
QString captionKey(const QString &text);

// The captions of a student's own name: 姓名, 学生姓名, 学员姓名, 考生姓名 …; not those of
// a parent's or a teacher's name.
const QStringList &studentNameCaptions();

// The rows below row 1 that may hold the captions when a title stands above them.
inline constexpr int kLastCaptionRow = 10;

// The row of the current sheet that holds its captions: row 1 when one of its cells
// reads a caption of `keys` (the captions of the key field, 姓名), or of `known` unless
// row 1 then holds group captions over a row 2 that reads a key; otherwise the first of
// rows 2 … kLastCaptionRow with a cell that reads one of `keys`; otherwise row 1. Cells
// are compared by captionKey().
int captionRow(const ImportWorkbook &book, const QStringList &known, const QStringList &keys);

// Where the captions are looked for: the captions of every field and those of the key
// field (see captionRow); without keys, in row 1.
struct CaptionSearch {
    QStringList known;
    QStringList keys;
};

// The captions of a sheet's list as found: the caption row, where they start, the
// header texts and where the key caption stands.
struct SheetHeader {
    int row = 1;             // the caption row: that of the key caption; bindings read below it
    int firstColumn = 1;     // the sheet column of the first header
    int keyColumn = 0;       // the sheet column of the key caption, 0 when none was found
    int firstDataRow = 2;    // the first row below the captions holding a key (row + 1 without a key)
    QStringList headers;     // item k stands for sheet column firstColumn + k
};

// Finds the current sheet's captions: the caption row (captionRow), and the captions
// from the first captioned column of the run that holds the key caption (the first run
// without one) up to the next column without a caption. Of two key captions, the key is
// the first whose column holds more texts than numbers below it (the first when none does).
// A caption cell inside a merged range reads as the range's text. A header of two rows
// counts as one: where the caption row is empty under a caption of a row of group captions
// above it, that caption is taken, and a group caption merged across columns goes before
// each caption under it that is no field's own ("成绩" over "语文 | 数学" gives "成绩语文",
// "成绩数学"); a row of sub-captions below it (its key cell empty, texts only) adds each
// sub-caption to its caption, or to the group caption on its left, as far as that one's
// merged range reaches when it is merged ("语文" over "分数 | 名次" gives "语文分数", "语文名次").
SheetHeader findSheetHeader(const ImportWorkbook &book, const CaptionSearch &search,
                            HeaderText form = HeaderText::Trimmed);

// What the import panel says when the captions are not in row 1 from column A, or the
// students do not start right below them; empty when they are and do.
QString captionRowNote(const SheetHeader &header);

// The rows of a list below its caption row, read down its key (姓名) column: from the
// first row that holds a student, up to the first empty key cell. Rows passed over are
// no students: empty key cells above the first student, the key caption or another
// caption repeated (a list printed in parts), a row of field keys (name | sex |
// basicInfo.birthday), and, in a list whose students have other fields, a row holding its
// key cell alone with a text that is no name (a heading: "高一(1)班", "男生", "2019级",
// digits, a caption, a label "…：…"); a name alone is a student whose other fields are
// empty. The first student's cell must hold
// what can be a name: no template marker ("${…}", "<…>", "{…}"), no text in brackets, with
// a required-field mark or ending in a colon, no sentence or heading of instructions
// ("填表要求"), no caption of any kind the program knows (subjects, 年龄, 准考证号 …), and
// not in a row whose other cells read captions; else the sheet holds no students (rows
// stays empty). A short text that is a name but for a mark ("王芳*", "李?", "Smith, John")
// is judged by the list: it starts the list when the rows below it are names. Below the
// empty key cell the rows shaped like the students are kept apart (afterGap), for an import
// asked to take them too (withRowsBelowGap): a name (no label "制表人：…", no caption, no
// total "合计"), with other cells only in columns the students fill, each of the kind
// (number, single character, other text) that all the students' cells of its column share.
// Its rows are read as the sheet holds them: a row's cells, never every column up to
// usedCols(). The last list found is kept while the sheet is unchanged, so the several
// steps of one import find it once.
struct ListRows {
    QList<int> rows;          // the students' rows, in sheet order
    int firstRow = 0;         // the first student's row (endRow when there is none)
    QList<int> repeated;      // rows inside the list, or above it, of captions or field keys
    QList<int> headings;      // rows of the list holding its key cell alone, in a list with other fields
    QStringList headingTexts; // their key cells, trimmed
    int endRow = 0;           // the row of the empty key cell that ended the list
    QList<int> belowGap;      // rows below endRow whose key cell holds something
    QList<int> afterGap;      // those of them shaped like the students, past any further empty key cells
    QStringList afterGapTexts; // their key cells, trimmed
    bool tookAfterGap = false;   // rows holds afterGap too (withRowsBelowGap)
    QString notAList;         // why the sheet holds no list of students (a transposed table,
                              // a sheet of score slips); empty when it does
};
// `captions` are the captions a repeated caption row may show in the key column.
ListRows listRows(const ImportWorkbook &book, int captionRow, int keyColumn, const QStringList &captions);
// The list with the students below its empty key cells taken too, in sheet order.
ListRows withRowsBelowGap(ListRows list);
// The rows of the list's key column read as students or as headings, taken or not: the
// students and the headings, and every row below the empty key cell when its students
// were not taken (a report names those as left out).
qsizetype rowsRead(const ListRows &list);

// What a report says of the rows passed over: those above the first student, the
// repeated captions and field keys, and the headings; empty when there are none.
QString passedRowsNote(const ListRows &list, int captionRow);
// The rows a report names at most where it lists rows or students; the rest as 等.
inline constexpr qsizetype kNamedRows = 10;
// The key texts (trimmed) of the rows the empty key cell left out, at most kNamedRows.
QStringList leftOutNames(const ImportWorkbook &book, const ListRows &list, int keyColumn);
// What a report says of the students an empty key cell left out ("表中第L行的姓名是空的，
// 导入到此为止，…", naming at most kNamedRows of `names`, the first rows left out), or,
// when they were taken, that they came in below the empty row; empty for no gap.
QString gapNote(const ListRows &list, const QStringList &names);
// The question an import asks when students follow an empty key cell, naming their rows
// (at most kNamedRows); empty for none.
QString belowGapQuestion(const ListRows &list);

// A field's binding to a header: the header's position in the list, its text and which
// of the headers of that text it is (0 for the first). The field counts as bound while
// the label is not empty (a header of blanks binds nothing).
struct ColumnBinding {
    int position = 0;
    QString label;
    int occurrence = 0;

    bool isBound() const { return !label.isEmpty(); }
    // The sheet column of its header, the headers starting at `firstColumn`.
    int sheetColumn(int firstColumn = 1) const { return firstColumn + position; }
    void reset() { *this = ColumnBinding{}; }
};

// Binds the header at `position` of the list; false (nothing changes) when there is none.
bool bindColumn(ColumnBinding &binding, const QStringList &headers, int position);
// Keeps a binding on its caption in `headers` (another reading of the sheet, or another
// sheet): on the same occurrence of the caption (the second 电话 stays the second),
// wherever it now stands; unbound when the headers hold fewer of it. False when it is
// unbound afterwards.
bool rebindColumn(ColumnBinding &binding, const QStringList &headers);

} // namespace tessaly
