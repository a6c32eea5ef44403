#include "kit/column_mapping.h"

#include "school/fixed_lists.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

bool isOpening(QChar c)
{
    return c == u'(' || c == u'（' || c == u'[' || c == u'【' || c == u'〔' || c == u'<' || c == u'《';
}

bool isClosing(QChar c)
{
    return c == u')' || c == u'）' || c == u']' || c == u'】' || c == u'〕' || c == u'>' || c == u'》';
}

bool isKeyChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
           || c == u'.' || c == u'[' || c == u']';
}

// A field key of a template: letters, digits, underscores, dots and brackets, starting
// with a letter or an underscore ("name", "real_name", "basicInfo.birthday", "stds[0].name").
bool isFieldKey(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && (t[0].isLetter() || t[0] == u'_') && std::all_of(t.cbegin(), t.cend(), isKeyChar);
}

// Captions of other kinds than a subject that school lists hold: an examination's numbers
// and places, a person's particulars, a table's own columns.
const QStringList &listCaptions()
{
    static const QStringList captions{
        QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("学号"),       QStringLiteral("考号"),
        QStringLiteral("准考证号"), QStringLiteral("考场"),     QStringLiteral("考场号"),     QStringLiteral("考场座位号"),
        QStringLiteral("座位号"),   QStringLiteral("座号"),     QStringLiteral("考试地点"),   QStringLiteral("考试时间"),
        QStringLiteral("科目"),     QStringLiteral("考试科目"), QStringLiteral("成绩"),       QStringLiteral("分数"),
        QStringLiteral("总分"),     QStringLiteral("平均分"),   QStringLiteral("名次"),       QStringLiteral("排名"),
        QStringLiteral("年级"),     QStringLiteral("班级"),     QStringLiteral("学校"),       QStringLiteral("年龄"),
        QStringLiteral("描述"),     QStringLiteral("性别"),     QStringLiteral("民族"),       QStringLiteral("出生日期"),
        QStringLiteral("身份证号"), QStringLiteral("身份证号码"), QStringLiteral("身份证件号码"), QStringLiteral("联系电话"),
        QStringLiteral("手机号码"), QStringLiteral("家庭住址"), QStringLiteral("备注"),       QStringLiteral("学籍号"),
    };
    return captions;
}

bool isSubject(const QString &key)
{
    return school::subjectNames().contains(key);
}

// A text that cannot be the first student's name: a template's marker ("${…}", "<…>",
// "{…}"), a text in brackets, a label of a form (a required-field mark, a colon at the
// end), a sentence or the heading of a template's instructions.
bool isNoName(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const QString kSentenceMarks = QStringLiteral("，。；！？、,;!?");
    static const QStringList kHeadings{QStringLiteral("要求"), QStringLiteral("说明"), QStringLiteral("须知"),
                                       QStringLiteral("注意事项")};
    return t.contains(u"${") || t.contains(u"#{") || (isOpening(t.front()) && isClosing(t.back()))
           || (t.front() == u'{' && t.back() == u'}') || t.contains(u'*') || t.contains(u'＊') || t.back() == u':'
           || t.back() == u'：' || std::any_of(t.cbegin(), t.cend(), [](QChar c) { return kSentenceMarks.contains(c); })
           || std::any_of(kHeadings.cbegin(), kHeadings.cend(), [&](const QString &h) { return t.endsWith(h); });
}

// A short text as a name reads without the marks it may carry ("王芳*", "李?", "Smith, John");
// any other text as it is.
QString withoutNameMarks(const QString &text)
{
    constexpr qsizetype kLongestName = 20;
    const QString t = text.trimmed();
    if (t.size() > kLongestName)
        return text;
    QString out;
    for (const QChar c : t)
        if (!QStringLiteral("*＊?？,，").contains(c))
            out += c;
    return out.isEmpty() ? text : out;
}

// A text that labels a value ("制表人：王老师", "班主任：李明"): a colon with text after it.
bool isLabelled(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype colon = std::max(t.indexOf(u'：'), t.indexOf(u':'));
    return colon >= 0 && colon + 1 < t.size();
}

// Words of a table's own rows that no name is: its totals.
bool isTableWord(const QString &key)
{
    static const QStringList kWords{QStringLiteral("合计"), QStringLiteral("总计"), QStringLiteral("小计"),
                                    QStringLiteral("共计"), QStringLiteral("人数"), QStringLiteral("总人数")};
    return kWords.contains(key);
}

// The kind of a cell's text, as the cells of one column share it: a number, a single
// character (男, 是, √) or another text.
enum class CellKind { Number, Character, Text };

CellKind cellKind(const QString &text)
{
    const QString t = text.trimmed();
    bool number = false;
    t.toDouble(&number);
    return number ? CellKind::Number : t.size() == 1 ? CellKind::Character : CellKind::Text;
}

// A sub-caption: text that is no number, no date and no sex.
bool isSubCaption(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"男" || t == u"女")
        return false;
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return !c.isDigit() && !c.isPunct() && !c.isSpace(); });
}

bool readsOneOf(const QString &text, const QStringList &captions)
{
    return !text.isEmpty() && captions.contains(captionKey(text));
}

bool rowHoldsOneOf(const ImportWorkbook &book, int row, const QStringList &captions)
{
    const QList<int> held = book.rowColumns(row);
    return std::any_of(held.cbegin(), held.cend(), [&](int c) { return readsOneOf(book.cell(row, c), captions); });
}

// A row of field keys: two or more cells, every one a key.
bool isKeyRow(const ImportWorkbook &book, int row)
{
    int keys = 0;
    for (int c : book.rowColumns(row)) {
        const QString text = book.cell(row, c);
        if (text.trimmed().isEmpty())
            continue;
        if (!isFieldKey(text))
            return false;
        ++keys;
    }
    return keys >= 2;
}

QString headerText(const QString &text, HeaderText form)
{
    return form == HeaderText::Trimmed ? text.trimmed() : text;
}

// 第R行“text”, for at most kNamedRows rows, the rest counted as 等N行.
QString namedRows(const QList<int> &rows, const QStringList &texts)
{
    QStringList named;
    for (qsizetype i = 0; i < std::min(rows.size(), kNamedRows); ++i)
        named << QStringLiteral("第%1行“%2”").arg(rows[i]).arg(texts.value(i));
    if (rows.size() > kNamedRows)
        named.last() += QStringLiteral("等%1行").arg(rows.size());
    return named.join(QStringLiteral("、"));
}

QString rowList(const QList<int> &rows)
{
    QStringList out;
    for (int r : rows)
        out << QString::number(r);
    return out.join(QStringLiteral("、"));
}

// Row `upper` holds group captions over row `upper` + 1: a caption over an empty cell
// (a caption of both rows) and an empty cell over a caption (under a merged group).
bool groupsOver(const ImportWorkbook &book, int upper)
{
    const auto overEmpty = [&](int row, int other) {
        const QList<int> held = book.rowColumns(row);
        return std::any_of(held.cbegin(), held.cend(), [&](int c) { return book.cell(other, c).isEmpty(); });
    };
    return overEmpty(upper, upper + 1) && overEmpty(upper + 1, upper);
}

// Per column 1 … cols of a row, a merged range that holds it (nullptr for none), found in
// one sweep: a sheet's ranges, however many or overlapping, cost one pass each.
std::vector<const CellRange *> mergesAcross(const QList<CellRange> &merges, int row, int cols)
{
    std::vector<const CellRange *> crossing;
    for (const CellRange &m : merges)
        if (m.firstRow <= row && row <= m.lastRow && m.firstCol <= cols)
            crossing.push_back(&m);
    std::sort(crossing.begin(), crossing.end(),
              [](const CellRange *a, const CellRange *b) { return a->firstCol < b->firstCol; });
    std::vector<const CellRange *> at(size_t(std::max(cols, 0)) + 1, nullptr);
    const CellRange *reach = nullptr;   // of the ranges begun, the one reaching furthest right
    size_t next = 0;
    for (int c = 1; c <= cols; ++c) {
        for (; next < crossing.size() && crossing[next]->firstCol <= c; ++next)
            if (!reach || crossing[next]->lastCol > reach->lastCol)
                reach = crossing[next];
        if (reach && reach->lastCol >= c)
            at[size_t(c)] = reach;
    }
    return at;
}

} // namespace

QStringList sheetHeaders(const ImportWorkbook &book, HeaderText form, int row)
{
    QStringList headers;
    int c = 1;
    while (c <= book.usedCols() && book.cell(row, c).isEmpty())
        ++c;
    for (; c <= book.usedCols(); ++c) {
        const QString text = book.cell(row, c);
        if (text.isEmpty())
            break;
        headers << headerText(text, form);
    }
    return headers;
}

bool bindColumn(ColumnBinding &binding, const QStringList &headers, int position)
{
    if (position < 0 || position >= headers.size())
        return false;
    binding.position = position;
    binding.label = headers.at(position);
    binding.occurrence = int(std::count(headers.cbegin(), headers.cbegin() + position, binding.label));
    return true;
}

bool rebindColumn(ColumnBinding &binding, const QStringList &headers)
{
    if (!binding.isBound())
        return false;
    qsizetype at = -1;
    for (int seen = 0; seen <= binding.occurrence; ++seen)
        if ((at = headers.indexOf(binding.label, at + 1)) < 0) {
            binding.reset();
            return false;
        }
    binding.position = int(at);
    return true;
}

QString captionKey(const QString &text)
{
    // A note in brackets that names whose field it is stays part of the caption:
    // "姓名（家长）" is no student's name.
    static const QStringList kWhose{QStringLiteral("家长"), QStringLiteral("父"), QStringLiteral("母"),
                                    QStringLiteral("监护"), QStringLiteral("教师"), QStringLiteral("老师"),
                                    QStringLiteral("班主任"), QStringLiteral("联系人")};
    QString out, note;
    out.reserve(text.size());
    int depth = 0;
    for (const QChar c : text) {
        if (isOpening(c)) {
            ++depth;
        } else if (isClosing(c)) {
            depth = std::max(0, depth - 1);
            if (depth == 0 && std::any_of(kWhose.cbegin(), kWhose.cend(), [&](const QString &w) { return note.contains(w); }))
                out += note;
            if (depth == 0)
                note.clear();
        } else if (!c.isSpace() && c != u'*' && c != u'＊' && c != u'※') {
            (depth == 0 ? out : note) += c;
        }
    }
    if (out.isEmpty())   // a caption in brackets only
        for (const QChar c : text)
            if (!c.isSpace())
                out += c;
    // A field key or a colon after the caption: 姓名_real_name, 姓名name, 姓名：
    qsizetype end = out.size();
    while (end > 0 && (isKeyChar(out[end - 1]) || out[end - 1] == u':' || out[end - 1] == u'：'))
        --end;
    if (end > 0)
        out.truncate(end);
    return out;
}

const QStringList &studentNameCaptions()
{
    static const QStringList captions{QStringLiteral("姓名"),     QStringLiteral("学生姓名"), QStringLiteral("学员姓名"),
                                      QStringLiteral("成员姓名"), QStringLiteral("考生姓名"), QStringLiteral("新生姓名"),
                                      QStringLiteral("幼儿姓名"), QStringLiteral("学生名字")};
    return captions;
}

int captionRow(const ImportWorkbook &book, const QStringList &known, const QStringList &keys)
{
    if (rowHoldsOneOf(book, 1, keys))
        return 1;
    if (rowHoldsOneOf(book, 1, known))
        return rowHoldsOneOf(book, 2, keys) && groupsOver(book, 1) ? 2 : 1;
    for (int row = 2; row <= std::min(kLastCaptionRow, book.usedRows()); ++row)
        if (rowHoldsOneOf(book, row, keys))
            return row;
    return 1;
}

SheetHeader findSheetHeader(const ImportWorkbook &book, const CaptionSearch &search, HeaderText form)
{
    SheetHeader header;
    const int row = header.row = search.keys.isEmpty() ? 1 : captionRow(book, search.known, search.keys);
    const int cols = book.usedCols();
    // Of two columns captioned as the key, the one that holds texts (names), not numbers.
    const auto holdsTexts = [&](int c) {
        int texts = 0, numbers = 0;
        for (int r = row + 1; r <= book.usedRows(); ++r) {
            const QString text = book.cell(r, c).trimmed();
            bool number = false;
            text.toDouble(&number);
            (number ? numbers : texts) += !text.isEmpty();
        }
        return texts > numbers;
    };
    for (int c : book.rowColumns(row))
        if (readsOneOf(book.cell(row, c), search.keys)) {
            if (header.keyColumn == 0)
                header.keyColumn = c;
            else if (!holdsTexts(header.keyColumn) && holdsTexts(c))
                header.keyColumn = c;
        }
    const auto filled = [&](int r, int c) { return r >= 1 && !book.cell(r, c).isEmpty(); };
    // A caption cell inside a merged range reads as the range: its top-left cell's text.
    const QList<CellRange> merges = book.mergedRanges();
    const std::vector<const CellRange *> rowMerges = mergesAcross(merges, row, cols);
    const std::vector<const CellRange *> aboveMerges = mergesAcross(merges, row - 1, cols);
    const auto mergeOf = [&](int r, int c) -> const CellRange * {
        const std::vector<const CellRange *> &at = r == row ? rowMerges : aboveMerges;
        return (r == row || r == row - 1) && c >= 1 && c < int(at.size()) ? at[size_t(c)] : nullptr;
    };
    const auto captionText = [&](int r, int c) {
        if (r < 1)
            return QString();
        const QString text = book.cell(r, c);
        const CellRange *m = text.isEmpty() ? mergeOf(r, c) : nullptr;
        return m ? book.cell(m->firstRow, m->firstCol) : text;
    };
    const auto captionFilled = [&](int r, int c) { return !captionText(r, c).isEmpty(); };

    // A row of sub-captions below: its key cell empty, its other cells texts.
    bool lower = false;
    if (header.keyColumn > 0 && book.cell(row + 1, header.keyColumn).trimmed().isEmpty()) {
        const QList<int> held = book.rowColumns(row + 1);
        lower = !held.isEmpty()
                && std::all_of(held.cbegin(), held.cend(), [&](int c) { return isSubCaption(book.cell(row + 1, c)); });
    }
    // The run of captioned columns that holds the key (the first run without one).
    const auto runOf = [&](bool withUpper) {
        const auto captioned = [&](int c) {
            return captionFilled(row, c) || (lower && filled(row + 1, c)) || (withUpper && filled(row - 1, c));
        };
        int first = header.keyColumn;
        if (first == 0) {
            first = 1;
            while (first <= cols && !captioned(first))
                ++first;
        }
        int last = first;
        while (first > 1 && captioned(first - 1))
            --first;
        while (last < cols && captioned(last + 1))
            ++last;
        return std::make_pair(first, captioned(first) ? last : first - 1);
    };
    auto [first, last] = runOf(false);
    // A row of group captions above: it holds two or more captions and captions a
    // column the caption row leaves empty (a caption of both rows). A row of notes
    // ("制表日期：2026年9月1日") holds no captions.
    const QList<int> above = row > 1 ? book.rowColumns(row - 1) : QList<int>{};
    const bool notes =
        std::any_of(above.cbegin(), above.cend(), [&](int c) { return isLabelled(book.cell(row - 1, c)); });
    bool upper = false;
    if (header.keyColumn > 0 && row > 1 && !notes) {
        const auto run = runOf(true);
        int held = 0;
        bool spans = false;
        for (int c = run.first; c <= run.second; ++c) {
            held += filled(row - 1, c);
            spans = spans || (filled(row - 1, c) && !filled(row, c));
        }
        if (held >= 2 && spans) {
            upper = true;
            std::tie(first, last) = run;
        }
    }

    header.firstColumn = first;
    // A caption of known extent, a range merged across columns of one caption row.
    const auto groupRange = [&](int r, int c) -> const CellRange * {
        const CellRange *m = mergeOf(r, c);
        return m && m->firstRow == r && m->lastRow == r && m->lastCol > m->firstCol ? m : nullptr;
    };
    const auto isFieldCaption = [&](const QString &text) {
        return readsOneOf(text, search.known) || readsOneOf(text, search.keys);
    };
    QString group;   // the last caption on the left, over the sub-captions of a merged group
    int groupEnd = 0;   // the last column it stands over: its merged range's, or any while unknown
    for (int c = first; c <= last; ++c) {
        const QString own = captionText(row, c);
        QString text = headerText(own.isEmpty() && upper ? captionText(row - 1, c) : own, form);
        if (!own.isEmpty()) {
            group = text;
            const CellRange *m = groupRange(row, c);
            groupEnd = m ? m->lastCol : last;
        } else if (c > groupEnd) {
            group.clear();
        }
        if (lower) {
            const QString sub = book.cell(row + 1, c);
            if (!sub.isEmpty() && !isFieldCaption(text))
                text = (text.isEmpty() ? group : text) + headerText(sub, form);
        } else if (upper && !own.isEmpty() && !isFieldCaption(text)) {
            // A group caption merged above applies to each caption under it.
            if (const CellRange *m = groupRange(row - 1, c))
                text = headerText(book.cell(m->firstRow, m->firstCol), form) + text;
        }
        header.headers << text;
    }
    header.firstDataRow = row + 1;
    if (header.keyColumn > 0)
        if (const ListRows list = listRows(book, row, header.keyColumn, search.known + search.keys);
            !list.rows.isEmpty())
            header.firstDataRow = list.firstRow;
    return header;
}

QString captionRowNote(const SheetHeader &header)
{
    if (header.row <= 1 && header.firstColumn <= 1 && header.firstDataRow <= 2)
        return QString();
    QString text = header.row > 1 ? QStringLiteral("表的第1行不是列名：已把第%1行作为列名行").arg(header.row)
                                  : QStringLiteral("列名在第1行");
    if (header.firstColumn > 1)
        text += QStringLiteral("（从第%1列起）").arg(header.firstColumn);
    return text + QStringLiteral("，学生资料从第%1行读起。").arg(std::max(header.firstDataRow, header.row + 1));
}

namespace {

ListRows findListRows(const ImportWorkbook &book, int captionRow, int keyColumn, const QStringList &captions)
{
    ListRows list;
    const int last = book.usedRows();
    const QString keyCaption = captionKey(book.cell(captionRow, keyColumn));
    const auto isCaption = [&](const QString &text) {
        const QString key = captionKey(text);
        return key == keyCaption || captions.contains(key);
    };
    const auto passedOver = [&](int r) { return isCaption(book.cell(r, keyColumn)) || isKeyRow(book, r); };
    // A caption of any kind the program knows.
    const auto isAnyCaption = [&](const QString &key) {
        return captions.contains(key) || listCaptions().contains(key) || isSubject(key);
    };
    // A text of a row holding its key cell alone that is no name: digits, 男生 or 女生, a
    // class, grade or group ("高一(1)班", "2019级", "第一组"), a caption or a table's word
    // ("合计"), a label or a sentence.
    const auto isHeadingText = [&](const QString &text) {
        const QString t = text.trimmed();
        const QString key = captionKey(t);
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit() || c.isPunct() || c.isSpace(); })
               || key.startsWith(u"男生") || key.startsWith(u"女生") || key.endsWith(u'班') || key.endsWith(u'级')
               || key.endsWith(u'组') || isAnyCaption(key) || isTableWord(key) || isNoName(t) || isLabelled(t);
    };
    // The first student's cell holds a name: no caption, no text that is none (isNoName),
    // not in a row whose other cells read captions other than subjects. `marked`: the
    // cell read without the marks a name may carry.
    const auto startsList = [&](int r, bool marked) {
        const QString text = marked ? withoutNameMarks(book.cell(r, keyColumn)) : book.cell(r, keyColumn);
        if (isNoName(text) || isAnyCaption(captionKey(text)))
            return false;
        int others = 0;
        for (int c : book.rowColumns(r)) {
            const QString key = captionKey(book.cell(r, c));
            if (c == keyColumn || key.isEmpty())
                continue;
            if (!captions.contains(key) && !listCaptions().contains(key))
                return true;
            ++others;
        }
        return others < 2;
    };

    int r = captionRow + 1;
    for (; r <= last; ++r) {
        if (book.cell(r, keyColumn).trimmed().isEmpty())
            continue;
        if (!passedOver(r))
            break;
        list.repeated << r;
    }
    list.firstRow = r;
    const qsizetype repeatedAbove = list.repeated.size();
    for (; r <= last && !book.cell(r, keyColumn).isEmpty(); ++r) {
        if (passedOver(r))
            list.repeated << r;
        else
            list.rows << r;
    }
    list.endRow = r;

    // Below the empty key cell, the rows shaped like the list's students: a name, and
    // other cells only in columns the students fill, each of the kind the students'
    // cells of that column all share (a number, a single character such as 男 or 是).
    QHash<int, QSet<CellKind>> kinds;   // per column, the kinds of the students' cells
    for (int row : std::as_const(list.rows))
        for (int c : book.rowColumns(row))
            kinds[c].insert(cellKind(book.cell(row, c)));
    const auto shapedLikeStudents = [&](int row) {
        const QString text = book.cell(row, keyColumn);
        if (passedOver(row) || isNoName(text) || isLabelled(text) || isAnyCaption(captionKey(text))
            || isTableWord(captionKey(text)))
            return false;
        const QList<int> held = book.rowColumns(row);
        return std::all_of(held.cbegin(), held.cend(), [&](int c) {
            const auto found = kinds.constFind(c);
            return c == keyColumn
                   || (found != kinds.cend()
                       && (found->size() > 1 || found->contains(cellKind(book.cell(row, c)))));
        });
    };
    for (int below = r + 1; below <= last; ++below) {
        const QString text = book.cell(below, keyColumn);
        if (text.trimmed().isEmpty())
            continue;
        list.belowGap << below;
        if (shapedLikeStudents(below))
            list.afterGap << below;
    }

    // Headings: rows holding their key cell alone with a text that is no name, in a list
    // whose students have other fields. A name alone is a student with empty fields.
    const auto alone = [&](int row) {
        const QList<int> held = book.rowColumns(row);
        return std::all_of(held.cbegin(), held.cend(), [&](int c) { return c == keyColumn; });
    };
    QSet<int> headings;
    qsizetype withFields = 0;
    for (const QList<int> *rows : {&list.rows, &list.afterGap})
        for (int row : *rows) {
            if (!alone(row))
                ++withFields;
            else if (isHeadingText(book.cell(row, keyColumn)))
                headings.insert(row);
        }
    if (withFields >= 2) {
        for (QList<int> *rows : {&list.rows, &list.afterGap})
            rows->removeIf([&](int row) { return headings.contains(row); });
        list.headings = QList<int>(headings.cbegin(), headings.cend());
        std::sort(list.headings.begin(), list.headings.end());
        for (int row : list.headings)
            list.headingTexts << book.cell(row, keyColumn).trimmed();
    }
    for (int row : std::as_const(list.afterGap))
        list.afterGapTexts << book.cell(row, keyColumn).trimmed();

    // The first student: a name, or a name with a mark in a list of names.
    if (!list.rows.isEmpty() && !startsList(list.rows.first(), false)) {
        bool names = false;
        if (startsList(list.rows.first(), true)) {
            constexpr qsizetype kJudged = 100;   // rows enough to judge a list by
            qsizetype named = 0, others = 0;
            for (qsizetype i = 1; i < list.rows.size() && i <= kJudged; ++i)
                ++(startsList(list.rows[i], false) ? named : others);
            names = named > others;
        }
        if (!names) {   // no list: what stands under the captions is no student
            list.rows.clear();
            list.repeated.resize(repeatedAbove);
            list.headings.clear();
            list.headingTexts.clear();
            list.belowGap.clear();
            list.afterGap.clear();
            list.afterGapTexts.clear();
            list.endRow = list.firstRow;
        }
    }

    // Sheets that hold captions where students should be.
    QSet<QString> others;   // other captions down the key column
    int keyRepeats = 0, students = 0, firstOther = 0;
    for (int s = captionRow + 1; s <= last; ++s) {
        const QString text = book.cell(s, keyColumn);
        if (text.trimmed().isEmpty())
            continue;
        const QString key = captionKey(text);
        if (key == keyCaption) {
            ++keyRepeats;
        } else if (isAnyCaption(key)) {
            others.insert(key);
            firstOther = firstOther ? firstOther : s;
        } else if (!isKeyRow(book, s)) {
            ++students;
        }
    }
    const QString caption = book.cell(captionRow, keyColumn).trimmed();
    if (others.size() >= 2 && int(others.size()) > students)
        list.notAList = QStringLiteral("所选的表不是学生名单：“%1”列下面是“%2”等列名，不是学生姓名，"
                                       "这是一张横排的表（列名在第一列，每人占一列）。\r"
                                       "请在电子表格程序中把它转置成每个学生一行、列名在最上面一行的名单，再导入。")
                            .arg(caption, captionKey(book.cell(firstOther, keyColumn)));
    else if (keyRepeats >= 2 && keyRepeats + 1 >= students)
        list.notAList = QStringLiteral("所选的表不是学生名单：每个学生上面都重复着一行列名（“%1”），"
                                       "这是打印用的成绩条。\r请选用每个学生一行、列名只在最上面一行的名单，再导入。")
                            .arg(caption);
    return list;
}

} // namespace

ListRows listRows(const ImportWorkbook &book, int captionRow, int keyColumn, const QStringList &captions)
{
    // One import asks for the list of its sheet and binding several times: it is found
    // once, while the sheet's cells stay as they are.
    struct Found {
        quint64 revision = 0;
        int captionRow = 0;
        int keyColumn = 0;
        QStringList captions;
        ListRows list;
    };
    static thread_local Found last;
    if (last.revision != book.revision() || last.captionRow != captionRow || last.keyColumn != keyColumn
        || last.captions != captions)
        last = Found{book.revision(), captionRow, keyColumn, captions, findListRows(book, captionRow, keyColumn, captions)};
    return last.list;
}

ListRows withRowsBelowGap(ListRows list)
{
    list.rows += list.afterGap;
    list.tookAfterGap = true;
    return list;
}

qsizetype rowsRead(const ListRows &list)
{
    // Taken from below the empty key cell, the rows there that are no students are passed
    // over as repeated captions are; left there, every row below it is named as left out.
    if (list.tookAfterGap)
        return list.rows.size() + list.headings.size();
    const auto above = std::count_if(list.headings.cbegin(), list.headings.cend(), [&](int r) { return r < list.endRow; });
    return list.rows.size() + above + list.belowGap.size();
}

QString passedRowsNote(const ListRows &list, int captionRow)
{
    QString text;
    if (list.firstRow > captionRow + 1 && !list.rows.isEmpty()) {
        const QString rows = list.firstRow == captionRow + 2
                                 ? QString::number(captionRow + 1)
                                 : QStringLiteral("%1至%2").arg(captionRow + 1).arg(list.firstRow - 1);
        text += QStringLiteral("列名行（第%1行）下面的第%2行没有学生，学生从第%3行读起。")
                    .arg(captionRow)
                    .arg(rows)
                    .arg(list.firstRow);
    }
    if (!list.repeated.isEmpty())
        text += QStringLiteral("表中第%1行是列名或字段名，不是学生，没有导入。").arg(rowList(list.repeated));
    if (!list.headings.isEmpty())
        text += QStringLiteral("表中%1只有姓名一格有内容，当作分段标题，不是学生，没有导入。")
                    .arg(namedRows(list.headings, list.headingTexts));
    return text;
}

QStringList leftOutNames(const ImportWorkbook &book, const ListRows &list, int keyColumn)
{
    QStringList names;
    for (qsizetype i = 0; i < std::min(list.belowGap.size(), kNamedRows); ++i)
        names << book.cell(list.belowGap[i], keyColumn).trimmed();
    return names;
}

QString gapNote(const ListRows &list, const QStringList &names)
{
    if (list.tookAfterGap && !list.afterGap.isEmpty())
        return QStringLiteral("表中第%1行的姓名是空的，下面的%2名学生也一起导入了。")
            .arg(list.endRow)
            .arg(list.afterGap.size());
    if (list.belowGap.isEmpty() || list.tookAfterGap)
        return QString();
    const qsizetype shown = std::min(list.belowGap.size(), kNamedRows);
    QStringList left;
    for (qsizetype i = 0; i < shown; ++i)
        left << QStringLiteral("第%1行%2").arg(list.belowGap[i]).arg(names.value(i));
    if (list.belowGap.size() > shown)
        left.last() += QStringLiteral("等");
    return QStringLiteral("表中第%1行的姓名是空的，导入到此为止，下面%2行没有导入：%3。"
                          "如需导入，请删去表中的空行，再重新导入；")
        .arg(list.endRow)
        .arg(list.belowGap.size())
        .arg(left.join(QStringLiteral("、")));
}

QString belowGapQuestion(const ListRows &list)
{
    if (list.rows.isEmpty() || list.afterGap.isEmpty() || list.tookAfterGap)
        return QString();
    return QStringLiteral("表中第%1行的姓名是空的，下面还有%2名学生（%3），要一起导入吗?")
        .arg(list.endRow)
        .arg(list.afterGap.size())
        .arg(namedRows(list.afterGap, list.afterGapTexts));
}

} // namespace tessaly
