// The .xlsx module: reading and patching a package through libzip and pugixml
// (workbook/xlsx_book.h), loaded at the first .xlsx opened.
#include "workbook/xlsx_book.h"

#include "workbook/excel_values.h"
#include "workbook/formula.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace tessaly::workbook {

namespace {

// --- XML helpers: names compared without their namespace prefix ---------------------

const char *localName(const char *name)
{
    // Takes what follows the last colon, so "x:row" gives "row", and a name with no colon is
    // returned whole; the result points into the same string.
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Only elements match: text, comment and declaration nodes are rejected before the names are
// compared.
bool isNamed(pugi::xml_node node, const char *local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

// Returns the first match in document order. With none it returns pugixml's null node, whose
// children() and attribute() are empty, so callers chain calls on it without checking.
pugi::xml_node childNamed(pugi::xml_node node, const char *local)
{
    for (pugi::xml_node c : node.children())
        if (isNamed(c, local))
            return c;
    return {};
}

// Returns the prefix with its colon: "x:" for "x:sheetData" and "" when there is no prefix. New
// elements take it so that they sit in their siblings' namespace.
std::string prefixOf(pugi::xml_node node)
{
    const char *name = node.name();
    return std::string(name, localName(name) - name);
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The text content of an element: its text and CDATA children joined.
QString nodeText(pugi::xml_node node)
{
    // Bytes are gathered first and decoded as UTF-8 once; nested elements and comments add
    // nothing.
    QByteArray bytes;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            bytes += c.value();
    return QString::fromUtf8(bytes);
}

// A string item (<si>, <is>): plain text and rich-text runs joined, phonetic runs skipped.
QString richText(pugi::xml_node item)
{
    // Phonetic runs (<rPh>) are neither <t> nor <r>, so they fall through. The joined text goes
    // through excel::decodeEscapes once, after joining.
    QString text;
    for (pugi::xml_node c : item.children()) {
        if (isNamed(c, "t")) {
            text += nodeText(c);
        } else if (isNamed(c, "r")) {
            for (pugi::xml_node t : c.children())
                if (isNamed(t, "t"))
                    text += nodeText(t);
        }
    }
    return excel::decodeEscapes(text);
}

// parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only child, so
// a <t> holding one space reads as that space rather than as empty.
constexpr unsigned kReadOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;
// For parts that are rewritten: keep everything the part holds, line ends and line
// breaks in attribute values (a validation prompt's &#10;) included.
constexpr unsigned kKeepOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata) & ~(pugi::parse_wconv_attribute | pugi::parse_eol);

bool parseXml(const QByteArray &bytes, pugi::xml_document *doc, unsigned options)
{
    // Also false for a buffer that parses but has no root element. encoding_auto takes the
    // encoding from a byte order mark or the declaration.
    return doc->load_buffer(bytes.constData(), size_t(bytes.size()), options, pugi::encoding_auto)
        && doc->document_element();
}

// Collects pugixml's output in memory for a rewritten part.
struct ByteWriter : pugi::xml_writer {
    QByteArray data;
    void write(const void *bytes, size_t size) override
    {
        data.append(static_cast<const char *>(bytes), qsizetype(size));
    }
};

// A rewritten part whose root element starts where the parser found it in the original
// UTF-8 bytes: everything before the root (declaration, blank lines, comments) is kept
// byte for byte and the root element written after it.
QByteArray serializeAfterProlog(pugi::xml_document &doc, const QByteArray &original)
{
    const pugi::xml_node root = doc.document_element();
    // offset_debug gives where the root's name starts in the parsed buffer, just after its '<'.
    // The checks confirm that the original holds that '<' and that name at that offset. Any
    // mismatch returns empty, so the caller falls back to writing the whole document.
    const qsizetype at = qsizetype(root.offset_debug());
    const QByteArray name(root.name());
    if (at < 1 || at + name.size() > original.size() || original.at(at - 1) != '<'
        || original.mid(at, name.size()) != name)
        return QByteArray();
    ByteWriter writer;
    // Everything up to the root's '<', not including it, is copied as it was.
    writer.data = original.left(at - 1);
    // format_raw adds no indentation or line breaks, so the whitespace kept by the parser is
    // written as it was.
    root.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.data;
}

QByteArray serialize(pugi::xml_document &doc, const QByteArray &original)
{
    // The path that keeps the prolog is tried first; an empty result means its checks failed.
    if (const QByteArray kept = serializeAfterProlog(doc, original); !kept.isEmpty())
        return kept;

    // The part is written as UTF-8 whatever its declaration said.
    for (pugi::xml_node c : doc.children()) {
        // kKeepOptions keeps the document's own declaration node, and save writes it, so its
        // encoding is set to match the UTF-8 output; format_no_declaration stops pugixml from
        // adding a second one.
        if (c.type() == pugi::node_declaration) {
            if (pugi::xml_attribute enc = c.attribute("encoding"))
                enc.set_value("UTF-8");
            break;
        }
    }
    ByteWriter writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.data;
}

// --- Cell references ----------------------------------------------------------------

bool parseRef(const char *ref, int *row, int *col)
{
    // Letters are folded to upper case with ~0x20 and read as bijective base 26, and the digits
    // give the row: "AB12" gives column 1*26+2 = 28 and row 12. Each total is checked against its
    // limit as it grows, so long input stops early instead of overflowing. A "$", a missing letter
    // or digit part, row 0 or trailing text gives false and leaves *row and *col untouched.
    const char *s = ref;
    qint64 c = 0;
    while ((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')) {
        c = c * 26 + ((*s & ~0x20) - 'A' + 1);
        if (c > excel::kMaxCols)
            return false;
        ++s;
    }
    qint64 r = 0;
    const char *digits = s;
    while (*s >= '0' && *s <= '9') {
        r = r * 10 + (*s - '0');
        if (r > excel::kMaxRows)
            return false;
        ++s;
    }
    if (*s != '\0' || c == 0 || s == digits || r == 0)
        return false;
    *row = int(r);
    *col = int(c);
    return true;
}

QString refText(int row, int col)
{
    // Bijective base 26, built from the last letter backwards: column 28 gives (27 % 26) = 'B',
    // then c = 27 / 26 = 1 gives 'A', so "AB". Column 0 yields only the row digits.
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// A range "A1:C3" or a cell "B2" (a range of one cell); false for anything else.
bool parseRange(const char *text, int *r1, int *c1, int *r2, int *c2)
{
    // Splits at the first colon only. The corners are not put in order, so "C3:A1" keeps r1 = 3.
    const std::string range(text);
    const size_t colon = range.find(':');
    if (colon == std::string::npos) {
        if (!parseRef(range.c_str(), r1, c1))
            return false;
        *r2 = *r1;
        *c2 = *c1;
        return true;
    }
    return parseRef(range.substr(0, colon).c_str(), r1, c1)
        && parseRef(range.substr(colon + 1).c_str(), r2, c2);
}

// The sheet's merged ranges: <mergeCells><mergeCell ref="A1:C1"/>…; a ref that is no
// range is passed over.
void readMerges(const pugi::xml_document &doc, SheetCells *cells)
{
    // Without <mergeCells> the loop body never runs. The count is checked after each child, so
    // reading stops once merges() reaches kMaxMerges.
    for (pugi::xml_node m : childNamed(doc.document_element(), "mergeCells").children()) {
        CellRange range;
        if (isNamed(m, "mergeCell")
            && parseRange(m.attribute("ref").value(), &range.firstRow, &range.firstCol, &range.lastRow, &range.lastCol))
            cells->addMerge(range);
        if (cells->merges().size() >= SheetCells::kMaxMerges)
            break;
    }
}

// The row number of a <row>: its r, or the one after the previous row; -1 for an r
// that is no row number (such a row is not read).
int rowNumber(pugi::xml_node row, int previous)
{
    // A missing r continues the count, so with previous 0 the first row without r is row 1.
    const pugi::xml_attribute r = row.attribute("r");
    if (!r)
        return previous + 1;
    qint64 n = 0;
    const char *s = r.value();
    // The loop stops once n passes kMaxRows, so the digits never overflow. Leftover text such as
    // "12a" or "-3", or a value of 0, gives -1.
    for (; *s >= '0' && *s <= '9' && n <= excel::kMaxRows; ++s)
        n = n * 10 + (*s - '0');
    return *s == '\0' && n >= 1 && n <= excel::kMaxRows ? int(n) : -1;
}

// Where a <c> sits: its r, or the column after the previous cell of its row. False for
// an r that is no cell reference (such a cell is not read).
bool cellPosition(pugi::xml_node c, int row, int previousCol, int *cellRow, int *cellCol)
{
    // A present r decides alone, so a cell's row can differ from its <row>'s number. A bad r fails
    // rather than falling back to the counted column.
    const pugi::xml_attribute r = c.attribute("r");
    if (r)
        return parseRef(r.value(), cellRow, cellCol);
    *cellRow = row;
    *cellCol = previousCol + 1;
    // A counted column past kMaxCols fails.
    return *cellCol <= excel::kMaxCols;
}

// Calls fn(row, col, c) for each cell of a worksheet that has a position.
// Calls fn(row, col, cell) for every cell of a sheetData node, in document order.
template <typename Fn>
void forEachCell(pugi::xml_node sheetData, Fn &&fn)
{
    // row carries from one <row> to the next, and a rejected <row> leaves it unchanged, so the
    // next row without r numbers on from the last accepted one. col restarts at 0 in each row and
    // advances only on cells that are read.
    int row = 0;
    for (pugi::xml_node rowNode : sheetData.children()) {
        if (!isNamed(rowNode, "row"))
            continue;
        const int number = rowNumber(rowNode, row);
        if (number < 0)
            continue;
        row = number;
        int col = 0;
        for (pugi::xml_node c : rowNode.children()) {
            int cellRow = 0, cellCol = 0;
            if (!isNamed(c, "c") || !cellPosition(c, row, col, &cellRow, &cellCol))
                continue;
            col = cellCol;
            fn(cellRow, cellCol, c);
        }
    }
}

template <typename Fn>
void forEachCell(const pugi::xml_document &doc, Fn &&fn)
{
    // A worksheet without <sheetData> passes a null node here, so fn is never called.
    forEachCell(childNamed(doc.document_element(), "sheetData"), std::forward<Fn>(fn));
}

// A formula cell whose program did not calculate it: no <v>, or an empty one where
// the result is no text.
bool lacksResult(pugi::xml_node c)
{
    // An empty <v> on a t="str" cell is an empty text result and counts as calculated; a cell
    // without <f> never lacks a result.
    if (!childNamed(c, "f"))
        return false;
    const pugi::xml_node v = childNamed(c, "v");
    if (!v)
        return true;
    return std::strcmp(c.attribute("t").value(), "str") != 0 && nodeText(v).trimmed().isEmpty();
}

// An ISO date and time as a date serial.
double serialOf(const QDateTime &when, bool date1904)
{
    // Adds the fraction of the day to the days since the base: a time one day and 12 hours after
    // the 1904 base gives 1 + 43200000 / 86400000 = 1.5.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return double(base.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

// --- Package paths ------------------------------------------------------------------

// Part names compare case-insensitively, with either slash, with or without a leading one.
QString partKey(QString name)
{
    // For example, "/XL\\Workbook.xml" becomes "xl/workbook.xml", the form used as the index key.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name.toLower();
}

QString folderOf(const QString &part)
{
    // Keeps the trailing slash: "xl/workbook.xml" gives "xl/". A name without a slash gives "",
    // because lastIndexOf returns -1 and adding 1 gives 0.
    return part.left(part.lastIndexOf(QLatin1Char('/')) + 1);
}

QString relsOf(const QString &part)
{
    // For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty part gives
    // "_rels/.rels", the package's own relationships.
    const QString folder = folderOf(part);
    return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

// A relationship target as a part name: absolute ("/xl/…") or relative to the source's folder.
QString resolveTarget(const QString &folder, QString target)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Percent escapes are decoded only when a '%' is present.
    if (target.contains(QLatin1Char('%')))
        target = QUrl::fromPercentEncoding(target.toUtf8());
    const QString path = target.startsWith(QLatin1Char('/')) ? target : folder + target;
    // Empty segments vanish, so a leading slash or a doubled slash leaves nothing behind. From
    // folder "xl/chartsheets/", "../worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". A
    // ".." above the root is dropped instead of climbing out.
    QStringList parts;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << segment;
    }
    return partKey(parts.join(QLatin1Char('/')));
}

// One relationship of a part that is not external.
struct Rel {
    QString id;
    QString type;
    QString target;  // resolved part key
};

bool typeIs(const QString &type, const char *kind)
{
    // Matches on the last segment of the type URI, so ".../relationships/worksheet" is a worksheet
    // whatever namespace base comes before it.
    return type.endsWith(QLatin1Char('/') + QLatin1String(kind));
}

// The relationship id of a workbook's <sheet>: a prefixed "id" attribute, whatever the prefix.
QString sheetRelId(pugi::xml_node sheet)
{
    // Any prefixed attribute with the local name id counts, except namespace declarations. With
    // several, the last one wins; with none, the id is empty.
    QString id;
    for (pugi::xml_attribute a : sheet.attributes())
        if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0
            && std::strncmp(a.name(), "xmlns:", 6) != 0)
            id = utf8(a.value());
    return id;
}

// Records how reading a part ended. Missing is kept apart from Damaged because some parts may be
// absent.
enum class ReadResult { Ok, Missing, Damaged, TooLarge };

Failure failureOf(ReadResult r)
{
    switch (r) {
    case ReadResult::TooLarge:
        return Failure::TooLarge;
    case ReadResult::Missing:
    case ReadResult::Damaged:
        return Failure::Damaged;
    case ReadResult::Ok:
        break;
    }
    return Failure::None;
}

} // namespace

// --- The package --------------------------------------------------------------------

namespace {

// Holds the opened zip and what load() reads from it once: the part index, the worksheets in
// workbook order, the shared strings, the format kind of each cell format and the date system. Its
// reading methods are const and serve both reading and patching.
struct Package {
    QByteArray bytes;  // shared copy: keeps the zip's buffer alive
    zip_t *zip = nullptr;
    QHash<QString, zip_uint64_t> index;  // part key -> entry
    QString workbookPart;
    struct Sheet {
        QString name;
        QString part;  // empty when its relationship is missing
    };
    std::vector<Sheet> sheets;
    std::vector<QString> shared;
    // Indexed by a cell's s attribute: the format kind of each <xf> in cellXfs, in order.
    std::vector<excel::FormatKind> xfKinds;
    bool date1904 = false;
    QStringList sheetNames;  // as formulas name them

    ~Package()
    {
        // zip_discard closes the archive without writing anything back.
        if (zip)
            zip_discard(zip);
    }

    // The size limit is checked twice: against the entry's declared size before reading, and
    // against the bytes actually read, so an entry that understates its size still stops at
    // kMaxPartBytes.
    ReadResult read(const QString &part, QByteArray *out) const
    {
        const auto it = index.constFind(partKey(part));
        if (it == index.cend())
            return ReadResult::Missing;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, *it, 0, &st) != 0)
            return ReadResult::Damaged;
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaxPartBytes))
            return ReadResult::TooLarge;
        zip_file_t *file = zip_fopen_index(zip, *it, 0);
        if (!file)
            return ReadResult::Damaged;
        QByteArray data;
        if (st.valid & ZIP_STAT_SIZE)
            data.reserve(qsizetype(st.size));
        // Reads in 64 KiB chunks until zip_fread returns 0 at the end of the entry.
        char buffer[65536];
        ReadResult result = ReadResult::Ok;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                result = ReadResult::Damaged;  // includes a CRC mismatch
                break;
            }
            if (n == 0)
                break;
            if (data.size() + n > kMaxPartBytes) {  // the declared size lied
                result = ReadResult::TooLarge;
                break;
            }
            data.append(buffer, qsizetype(n));
        }
        // A close error counts only when reading had succeeded; an earlier result is kept.
        if (zip_fclose(file) != 0 && result == ReadResult::Ok)
            result = ReadResult::Damaged;
        // *out is written only on success.
        if (result == ReadResult::Ok)
            *out = std::move(data);
        return result;
    }

    // The relationships of a part; a missing rels part has none.
    ReadResult rels(const QString &part, std::vector<Rel> *out) const
    {
        QByteArray bytes;
        // A missing rels part comes back as Missing with *out untouched; load and readStyles treat
        // that as a part with no relationships.
        const ReadResult r = read(relsOf(part), &bytes);
        if (r != ReadResult::Ok)
            return r;
        pugi::xml_document doc;
        if (!parseXml(bytes, &doc, kReadOptions))
            return ReadResult::Damaged;
        const QString folder = folderOf(part);
        for (pugi::xml_node rel : doc.document_element().children()) {
            if (!isNamed(rel, "Relationship"))
                continue;
            // External targets, such as web links, name no part in the package and are skipped.
            if (QString::fromUtf8(rel.attribute("TargetMode").value()).compare(
                    QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            // Targets resolve against the source part's folder, not the _rels folder.
            out->push_back({utf8(rel.attribute("Id").value()), utf8(rel.attribute("Type").value()),
                            resolveTarget(folder, utf8(rel.attribute("Target").value()))});
        }
        return ReadResult::Ok;
    }

    bool has(const QString &part) const { return index.contains(partKey(part)); }

    // Runs in order: the workbook part from the package relationships, or the conventional
    // xl/workbook.xml when none of them exists, then its date system, then its relationships,
    // which give the worksheets' parts, the styles and the shared strings. Everything readSheet
    // needs is in place before the first cell is read.
    Failure load()
    {
        // The workbook part, through the package relationships.
        std::vector<Rel> rootRels;
        ReadResult r = rels(QString(), &rootRels);
        // A missing root rels part is tolerated; only a damaged or oversized one stops loading.
        if (r == ReadResult::Damaged || r == ReadResult::TooLarge)
            return failureOf(r);
        for (const Rel &rel : rootRels)
            if (typeIs(rel.type, "officeDocument") && has(rel.target)) {
                workbookPart = rel.target;
                break;
            }
        if (workbookPart.isEmpty() && has(QStringLiteral("xl/workbook.xml")))
            workbookPart = QStringLiteral("xl/workbook.xml");
        if (workbookPart.isEmpty())
            return Failure::NotWorkbook;

        QByteArray bytes;
        if ((r = read(workbookPart, &bytes)) != ReadResult::Ok)
            return failureOf(r);
        pugi::xml_document workbook;
        if (!parseXml(bytes, &workbook, kReadOptions))
            return Failure::Damaged;
        const pugi::xml_node root = workbook.document_element();
        if (!isNamed(root, "workbook"))
            return Failure::NotWorkbook;
        const QString flag = utf8(childNamed(root, "workbookPr").attribute("date1904").value());
        // The flag is set for "1" or any case of "true"; when it is absent, the book uses the 1900
        // system.
        date1904 = flag == QLatin1String("1") || flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;

        std::vector<Rel> bookRels;
        r = rels(workbookPart, &bookRels);
        if (r == ReadResult::Damaged || r == ReadResult::TooLarge)
            return failureOf(r);

        for (pugi::xml_node sheet : childNamed(root, "sheets").children()) {
            if (!isNamed(sheet, "sheet"))
                continue;
            const QString id = sheetRelId(sheet);
            // Each <sheet> is matched to its relationship by id.
            const auto rel = std::find_if(bookRels.begin(), bookRels.end(),
                                          [&](const Rel &x) { return x.id == id; });
            if (rel != bookRels.end() && !typeIs(rel->type, "worksheet"))
                continue;  // chart, dialog or macro sheet
            // A <sheet> with no matching relationship is kept with an empty part, so it still has
            // a position and a name; readSheet then reports it as Damaged.
            sheets.push_back({utf8(sheet.attribute("name").value()),
                              rel != bookRels.end() ? rel->target : QString()});
        }
        // Reached when there is no <sheet> or every one was skipped as another kind.
        if (sheets.empty())
            return Failure::NoSheets;
        for (const Sheet &sheet : sheets)
            sheetNames << sheet.name;

        QString stylesPart, stringsPart;
        // The first styles relationship and the first sharedStrings relationship win.
        for (const Rel &rel : bookRels) {
            if (typeIs(rel.type, "styles") && stylesPart.isEmpty())
                stylesPart = rel.target;
            if (typeIs(rel.type, "sharedStrings") && stringsPart.isEmpty())
                stringsPart = rel.target;
        }
        // Without a relationship, the shared strings are looked for under the conventional name
        // beside the workbook part. The styles get no such fallback, and an empty name reads as a
        // missing part.
        if (stringsPart.isEmpty())
            stringsPart = folderOf(workbookPart) + QStringLiteral("sharedstrings.xml");
        if (const Failure f = loadStyles(stylesPart); f != Failure::None)
            return f;
        // Missing styles or shared strings are not a failure; xfKinds or shared then stay empty.
        return loadSharedStrings(stringsPart);
    }

    // A part the package may lack, parsed: a missing part leaves *doc empty.
    Failure readOptionalXml(const QString &part, pugi::xml_document *doc) const
    {
        QByteArray bytes;
        // An empty name counts as missing without a lookup.
        const ReadResult r = part.isEmpty() ? ReadResult::Missing : read(part, &bytes);
        // A missing part leaves *doc empty, so document_element() is null and the callers' loops
        // find nothing.
        if (r == ReadResult::Missing)
            return Failure::None;
        if (r != ReadResult::Ok)
            return failureOf(r);
        return parseXml(bytes, doc, kReadOptions) ? Failure::None : Failure::Damaged;
    }

    Failure loadStyles(const QString &part)
    {
        pugi::xml_document doc;
        if (const Failure failure = readOptionalXml(part, &doc); failure != Failure::None)
            return failure;
        const pugi::xml_node root = doc.document_element();
        QHash<int, QString> codes;
        // Custom number formats by id; a numFmt without numFmtId is filed under -1.
        for (pugi::xml_node f : childNamed(root, "numFmts").children())
            if (isNamed(f, "numFmt"))
                codes.insert(f.attribute("numFmtId").as_int(-1), utf8(f.attribute("formatCode").value()));
        for (pugi::xml_node xf : childNamed(root, "cellXfs").children()) {
            if (!isNamed(xf, "xf"))
                continue;
            // An xf without numFmtId uses format 0. A custom code for the id takes precedence over
            // the built-in kind, and the position in xfKinds is the xf's index.
            const int id = xf.attribute("numFmtId").as_int(0);
            const auto code = codes.constFind(id);
            xfKinds.push_back(code != codes.cend() ? excel::formatCodeKind(*code)
                                                   : excel::builtinFormatKind(id));
        }
        return Failure::None;
    }

    Failure loadSharedStrings(const QString &part)
    {
        pugi::xml_document doc;
        if (const Failure failure = readOptionalXml(part, &doc); failure != Failure::None)
            return failure;
        for (pugi::xml_node si : doc.document_element().children())
            if (isNamed(si, "si"))
                shared.push_back(richText(si));
        return Failure::None;
    }

    // Gives a cell's displayed text according to its t. Inline strings and t="str" keep their
    // whitespace, and other values are trimmed first. "s" indexes the shared strings, "b" becomes
    // TRUE or FALSE, "e" stays as written, "d" is read as an ISO date and time, and anything else
    // is a number formatted by the cell's format kind. A value that does not parse is returned as
    // written.
    QString cellText(pugi::xml_node c) const
    {
        const char *type = c.attribute("t").value();
        if (std::strcmp(type, "inlineStr") == 0) {
            if (const pugi::xml_node is = childNamed(c, "is"))
                return richText(is);
            return excel::decodeEscapes(nodeText(childNamed(c, "v")));
        }
        const QString raw = nodeText(childNamed(c, "v"));
        if (std::strcmp(type, "s") == 0) {
            bool ok = false;
            const qint64 i = raw.trimmed().toLongLong(&ok);
            // An index that is not a number, or lies outside the table, gives an empty text.
            return ok && i >= 0 && i < qint64(shared.size()) ? shared[size_t(i)] : QString();
        }
        if (std::strcmp(type, "str") == 0)
            return excel::decodeEscapes(raw);
        const QString value = raw.trimmed();
        if (value.isEmpty())
            return QString();
        if (std::strcmp(type, "b") == 0)
            return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (std::strcmp(type, "e") == 0)
            return value;
        if (std::strcmp(type, "d") == 0) {
            const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
            if (!when.isValid())
                return value;
            // A time of exactly midnight shows as the date alone; any other time is shown with
            // seconds.
            return when.time() == QTime(0, 0) ? when.date().toString(QStringLiteral("yyyy-MM-dd"))
                                             : when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        // NaN, infinity and unparsable text are returned as written rather than formatted.
        if (!ok || !std::isfinite(number))
            return value;
        return excel::serialText(number, formatKind(c), date1904);
    }

    excel::FormatKind formatKind(pugi::xml_node c) const
    {
        // A missing, negative or out-of-range s, or a book with no styles, gives the Number kind.
        const long long style = c.attribute("s").as_llong(0);
        return style >= 0 && style < qint64(xfKinds.size()) ? xfKinds[size_t(style)] : excel::FormatKind::Number;
    }

    // A cell's value for formulas to use.
    formula::Value cellValue(pugi::xml_node c) const
    {
        using formula::Value;
        const char *type = c.attribute("t").value();
        if (std::strcmp(type, "s") == 0 || std::strcmp(type, "inlineStr") == 0 || std::strcmp(type, "str") == 0)
            return Value::ofText(cellText(c));
        const QString value = nodeText(childNamed(c, "v")).trimmed();
        if (value.isEmpty())
            return Value();
        if (std::strcmp(type, "b") == 0)
            return Value::ofBoolean(cellText(c) == QLatin1String("TRUE"));
        if (std::strcmp(type, "e") == 0) {
            const auto error = formula::errorOf(value);
            return error ? Value::ofError(*error) : Value::ofText(value);
        }
        if (std::strcmp(type, "d") == 0) {
            const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
            return when.isValid() ? Value::ofNumber(serialOf(when, date1904)) : Value::ofText(value);
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok && std::isfinite(number) ? Value::ofNumber(number) : Value::ofText(value);
    }

    // The typed cells of a worksheet, with the formulas that lack a result. A shared
    // formula's other cells use its first cell's tree, moved.
    void fillGrid(const pugi::xml_document &doc, formula::Grid *grid) const
    {
        struct Shared {
            QString text;
            int row = 0, col = 0;
            std::shared_ptr<const formula::Node> tree;
        };
        QHash<QString, Shared> sharedFormulas;
        forEachCell(doc, [&](int row, int col, pugi::xml_node c) {
            const pugi::xml_node f = childNamed(c, "f");
            const bool isShared = f && std::strcmp(f.attribute("t").value(), "shared") == 0 && f.attribute("si");
            const QString si = isShared ? utf8(f.attribute("si").value()) : QString();
            const QString text = f ? nodeText(f) : QString();
            if (isShared && !text.trimmed().isEmpty())
                sharedFormulas.insert(si, {text, row, col, nullptr});
            if (!lacksResult(c)) {
                // Calculated cells, and cells without a formula, enter the grid as values.
                grid->setValue(row, col, cellValue(c));
                return;
            }
            // Once the grid accepts no more formulas, further uncalculated cells are passed to
            // setFormulaBeyondCap and are not parsed.
            if (!grid->acceptsFormulas()) {
                grid->setFormulaBeyondCap(row, col);
                return;
            }
            formula::Pending pending;
            pending.kind = formatKind(c);
            const auto master = isShared ? sharedFormulas.find(si) : sharedFormulas.end();
            if (master != sharedFormulas.end()) {
                if (!master->tree)
                    master->tree = std::make_shared<const formula::Node>(formula::parseFormula(master->text, sheetNames));
                pending.tree = master->tree;
                pending.rowShift = row - master->row;
                pending.colShift = col - master->col;
            } else {
                // A formula outside any known shared group is parsed from its own text.
                pending.tree = std::make_shared<const formula::Node>(formula::parseFormula(text, sheetNames));
            }
            grid->setFormula(row, col, std::move(pending));
        });
    }

    // The evaluator loads another sheet by position through this callback. It returns false for a
    // bad position, a sheet without a part, or a part that cannot be read or parsed.
    bool loadGrid(int sheet, formula::Grid *grid) const
    {
        if (sheet < 0 || sheet >= int(sheets.size()) || sheets[size_t(sheet)].part.isEmpty())
            return false;
        QByteArray bytes;
        pugi::xml_document doc;
        if (read(sheets[size_t(sheet)].part, &bytes) != ReadResult::Ok || !parseXml(bytes, &doc, kReadOptions))
            return false;
        fillGrid(doc, grid);
        return true;
    }

    // Sets the results of the sheet's formulas that lack one.
    void evaluate(int sheet, const pugi::xml_document &doc, SheetCells *cells) const
    {
        // The sheet being read is filled from its already parsed doc. Other sheets are loaded only
        // through loadGrid, when the evaluator asks for them.
        formula::Evaluator evaluator(int(sheets.size()), date1904,
                                     [this](int other, formula::Grid *grid) { return loadGrid(other, grid); });
        formula::Grid grid;
        fillGrid(doc, &grid);
        evaluator.evaluateSheet(sheet, std::move(grid), cells);
    }
};

// The book over its package.
class PackageBook final : public XlsxBook {
public:
    static std::unique_ptr<PackageBook> open(const QByteArray &bytes, Failure *failure);

    QStringList sheetNames() const override;
    bool readSheet(int index, SheetCells *cells, Failure *failure) const override;
    bool patch(const BookEdits &edits, QByteArray *out, QString *problem,
               std::vector<int> *rewritten) const override;

private:
    Package p;
};

} // namespace

// --- Reading ------------------------------------------------------------------------

std::unique_ptr<PackageBook> PackageBook::open(const QByteArray &bytes, Failure *failure)
{
    // Building into the book's own Package gives the zip, the buffer it reads and the index one
    // lifetime.
    auto book = std::make_unique<PackageBook>();
    Package &p = book->p;
    p.bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source reads p.bytes in place and never frees it, so the Package's copy
    // must outlive the zip.
    zip_source_t *source = zip_source_buffer_create(p.bytes.constData(), zip_uint64_t(p.bytes.size()), 0, &error);
    if (source)
        p.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    // zip_open_from_source takes over the source only on success; on failure the source is freed
    // here.
    if (source && !p.zip)
        zip_source_free(source);
    zip_error_fini(&error);
    if (!p.zip) {
        *failure = Failure::Damaged;
        return nullptr;
    }
    const zip_int64_t entries = zip_get_num_entries(p.zip, 0);
    // A negative count, which signals an error, is also reported as TooLarge.
    if (entries < 0 || entries > kMaxEntries) {
        *failure = Failure::TooLarge;
        return nullptr;
    }
    // Backwards, so that of two entries with one name the first wins.
    for (zip_int64_t i = entries - 1; i >= 0; --i)
        if (const char *name = zip_get_name(p.zip, zip_uint64_t(i), 0))
            p.index.insert(partKey(QString::fromUtf8(name)), zip_uint64_t(i));
    *failure = p.load();
    if (*failure != Failure::None)
        return nullptr;
    return book;
}

// The list is built from the sheet list on each call.
QStringList PackageBook::sheetNames() const
{
    QStringList names;
    for (const Package::Sheet &s : p.sheets)
        names << s.name;
    return names;
}

bool PackageBook::readSheet(int index, SheetCells *cells, Failure *failure) const
{
    *failure = Failure::Damaged;
    if (index < 0 || index >= int(p.sheets.size()) || p.sheets[size_t(index)].part.isEmpty())
        return false;
    QByteArray bytes;
    const ReadResult r = p.read(p.sheets[size_t(index)].part, &bytes);
    if (r != ReadResult::Ok) {
        *failure = failureOf(r);
        return false;
    }
    pugi::xml_document doc;
    if (!parseXml(bytes, &doc, kReadOptions))
        return false;
    // pugixml parses from its own copy of the buffer, so the raw bytes can be released before the
    // cells are gathered.
    bytes.clear();
    // The result is built locally and moved into *cells only on success, so a failure leaves
    // *cells as it was.
    SheetCells result;
    bool uncalculated = false;
    // Each cell that is read gets its displayed text first. The sheet is evaluated only when some
    // formula lacks a stored result, and only after the merges are read.
    forEachCell(doc, [&](int row, int col, pugi::xml_node c) {
        result.set(row, col, p.cellText(c));
        uncalculated = uncalculated || lacksResult(c);
    });
    readMerges(doc, &result);
    if (uncalculated)
        p.evaluate(index, doc, &result);
    *cells = std::move(result);
    *failure = Failure::None;
    return true;
}

// --- Patching -----------------------------------------------------------------------

namespace {

// Set on *problem when a part needed for patching cannot be read or parsed.
const QString kDamaged = QStringLiteral("文件已损坏，无法写入。");

// The child `local` of `root`; when missing, made where the schema puts it: after the
// last child named in `before`, or first.
pugi::xml_node ensureChild(pugi::xml_node root, const std::string &prefix, const char *local,
                           std::initializer_list<const char *> before)
{
    if (pugi::xml_node n = childNamed(root, local))
        return n;
    pugi::xml_node after;
    for (pugi::xml_node c : root.children())
        for (const char *name : before)
            if (isNamed(c, name))
                after = c;
    const std::string name = prefix + local;
    return after ? root.insert_child_after(name.c_str(), after) : root.prepend_child(name.c_str());
}

pugi::xml_node ensureSheetData(pugi::xml_node root, const std::string &prefix)
{
    return ensureChild(root, prefix, "sheetData", {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"});
}

void setAttribute(pugi::xml_node node, const char *name, const char *value)
{
    // An existing attribute is overwritten in place, which keeps the attribute order; otherwise
    // one is appended.
    pugi::xml_attribute a = node.attribute(name);
    (a ? a : node.append_attribute(name)).set_value(value);
}

void setAttribute(pugi::xml_node node, const char *name, int value)
{
    setAttribute(node, name, QByteArray::number(value).constData());
}

// The width a <col> stores for a width in characters of the standard font (a digit
// 7 pixels wide, 5 pixels of padding), as spreadsheets write it.
double storedColumnWidth(double chars)
{
    // For 10 characters: floor(70 + 0.5) + 5 = 75 pixels, then floor(75 / 7 * 256) / 256 = 2742 /
    // 256 = 10.7109375. Below one character the padding is scaled in, so 0.5 gives floor(6.5) = 6
    // pixels and then 219 / 256.
    constexpr double digit = 7, padding = 5;
    const double pixels = chars < 1 ? std::floor(chars * (digit + padding) + 0.5)
                                    : std::floor(chars * digit + 0.5) + padding;
    return std::floor(pixels / digit * 256) / 256;
}

// The styles part, changed on demand: centred copies of cell formats.
struct StylePatch {
    pugi::xml_document doc;
    QByteArray original;
    pugi::xml_node cellXfs;   // null: the workbook has no formats to copy
    // Maps an original format index to its centred one, so each format is copied at most once.
    std::map<int, int> centred;
    bool changed = false;

    // The format that is `xf` centred; -1 when there are no formats.
    int centredOf(int xf)
    {
        if (!cellXfs)
            return -1;
        if (const auto it = centred.find(xf); it != centred.end())
            return it->second;
        std::vector<pugi::xml_node> xfs;
        for (pugi::xml_node n : cellXfs.children())
            if (isNamed(n, "xf"))
                xfs.push_back(n);
        if (xfs.empty())
            return -1;
        const bool known = xf >= 0 && xf < int(xfs.size());
        const pugi::xml_node base = xfs[known ? size_t(xf) : 0];
        if (known && std::strcmp(childNamed(base, "alignment").attribute("horizontal").value(), "center") == 0)
            return centred[xf] = xf;
        pugi::xml_node copy = cellXfs.insert_copy_after(base, xfs.back());
        pugi::xml_node align = childNamed(copy, "alignment");
        if (!align)
            align = copy.prepend_child((prefixOf(copy) + "alignment").c_str());
        setAttribute(align, "horizontal", "center");
        setAttribute(copy, "applyAlignment", "1");
        setAttribute(cellXfs, "count", int(xfs.size()) + 1);
        changed = true;
        return centred[xf] = int(xfs.size());
    }
};

// Writes an edit into a cell, keeping its style: a text as an inline string, a number
// as a value. A formula in the cell is dropped; one that spans other cells (shared or
// array) cannot be.
bool writeCell(pugi::xml_node cell, int row, int col, const CellEdit &edit, const std::string &prefix,
               bool *formulaDropped, QString *problem)
{
    if (const pugi::xml_node f = childNamed(cell, "f")) {
        int r1, c1, r2, c2;
        const char *ref = f.attribute("ref").value();
        if (*ref && !(parseRange(ref, &r1, &c1, &r2, &c2) && r1 == row && r2 == row && c1 == col && c2 == col)) {
            *problem = QStringLiteral("第%1行第%2列的单元格属于一个多单元格公式，不能单独改写。").arg(row).arg(col);
            return false;
        }
        *formulaDropped = true;
    }
    // The children are collected first and removed afterwards, so the child list is not changed
    // while it is walked.
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node c : cell.children())
        if (isNamed(c, "f") || isNamed(c, "v") || isNamed(c, "is"))
            old.push_back(c);
    for (pugi::xml_node c : old)
        cell.remove_child(c);
    // t, cm and vm are removed so that nothing of the old value's type or metadata outlives it; s
    // stays, and with it the style.
    for (const char *a : {"t", "cm", "vm"})
        cell.remove_attribute(a);
    // A blank edit leaves the cell empty but styled.
    if (edit.blank())
        return true;
    // New children go before <extLst>, which the schema keeps last.
    const pugi::xml_node ext = childNamed(cell, "extLst");
    auto add = [&](const char *local) {
        const std::string name = prefix + local;
        return ext ? cell.insert_child_before(name.c_str(), ext) : cell.append_child(name.c_str());
    };
    if (edit.number) {
        // Writes the shortest text that reads back as the same double, in the C locale: 0.1 gives
        // "0.1" and 1e20 gives "1e+20".
        const QString value = QString::number(*edit.number, 'g', QLocale::FloatingPointShortest);
        add("v").append_child(pugi::node_pcdata).set_value(value.toLatin1().constData());
        return true;
    }
    cell.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = add("is").append_child((prefix + "t").c_str());
    const QString stored = excel::encodeEscapes(edit.text);
    // Leading or trailing whitespace, a line break or a tab gets xml:space="preserve", so that
    // readers keep them.
    if (stored != stored.trimmed() || stored.contains(QLatin1Char('\n')) || stored.contains(QLatin1Char('\t')))
        t.append_attribute("xml:space").set_value("preserve");
    t.append_child(pugi::node_pcdata).set_value(stored.toUtf8().constData());
    return true;
}

// Gives column `col` its own <col> (splitting a range that covers it) with the look's
// width, and centres its format and the format of every cell in it.
void setColumnLook(pugi::xml_node root, pugi::xml_node sheetData, const std::string &prefix, int col,
                   const ColumnLook &look, StylePatch &styles)
{
    pugi::xml_node cols = ensureChild(root, prefix, "cols", {"sheetPr", "dimension", "sheetViews", "sheetFormatPr"});
    pugi::xml_node own, next;
    for (pugi::xml_node c : cols.children()) {
        if (!isNamed(c, "col"))
            continue;
        // The first <col> that covers col is taken; a missing min or max reads as 0.
        const int lo = c.attribute("min").as_int(), hi = c.attribute("max").as_int();
        if (lo <= col && col <= hi) {
            own = c;
            break;
        }
        if (lo > col && !next)
            next = c;
    }
    if (own) {
        const int lo = own.attribute("min").as_int(), hi = own.attribute("max").as_int();
        if (lo < col)
            setAttribute(cols.insert_copy_before(own, own), "max", col - 1);
        if (hi > col)
            setAttribute(cols.insert_copy_after(own, own), "min", col + 1);
    } else {
        const std::string name = prefix + "col";
        own = next ? cols.insert_child_before(name.c_str(), next) : cols.append_child(name.c_str());
    }
    setAttribute(own, "min", col);
    setAttribute(own, "max", col);
    // A width replaces the stored one only when it is positive; hidden and bestFit are dropped so
    // that the width shows.
    if (look.width > 0) {
        setAttribute(own, "width", QByteArray::number(storedColumnWidth(look.width), 'g', 17).constData());
        setAttribute(own, "customWidth", "1");
        own.remove_attribute("hidden");
        own.remove_attribute("bestFit");
    }
    if (!look.centred)
        return;
    // Centring reaches the column's own default style and each cell already in the column; a cell
    // without s gets a centred copy of format 0.
    if (const int xf = styles.centredOf(own.attribute("style").as_int(0)); xf >= 0)
        setAttribute(own, "style", xf);
    forEachCell(sheetData, [&](int, int cellCol, pugi::xml_node c) {
        if (cellCol != col)
            return;
        if (const int xf = styles.centredOf(c.attribute("s").as_int(0)); xf >= 0)
            setAttribute(c, "s", xf);
    });
}

// Cell edits come in (row, column) order from the map, and column looks come after them, so a
// centred column also centres cells just written. Last, the dimension is widened to cover every
// edit that is not blank: A1:C10 with an edit at row 12, column 5 becomes A1:E12. It never
// shrinks.
bool patchSheet(pugi::xml_document &doc, const SheetEdits &edits, StylePatch &styles, bool *formulaDropped,
                QString *problem)
{
    const pugi::xml_node root = doc.document_element();
    pugi::xml_node sheetData = childNamed(root, "sheetData");
    // The prefix comes from the existing sheetData, or from the root when there is none, so new
    // elements match the sheet's prefix.
    const std::string prefix = prefixOf(sheetData ? sheetData : root);
    sheetData = ensureSheetData(root, prefix);
    const std::string rowName = prefix + "row", cellName = prefix + "c";

    // Holds the rows with a valid number, in document order, each with the number it was read as;
    // a rejected row does not change the count for the next one.
    std::vector<std::pair<int, pugi::xml_node>> rows;  // in document order
    int previous = 0;
    for (pugi::xml_node r : sheetData.children()) {
        const int number = isNamed(r, "row") ? rowNumber(r, previous) : -1;
        if (number > 0)
            rows.push_back({previous = number, r});
    }

    for (const auto &[position, edit] : edits.cells) {
        const auto [row, col] = position;
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &x) { return x.first == row; });
        // A blank edit where no row exists needs nothing written.
        if (it == rows.end() && edit.blank())
            continue;
        if (it == rows.end()) {
            // A new row goes before the first row with a larger number, or at the end, and joins
            // rows at that spot so that later edits find it.
            const auto next = std::find_if(rows.begin(), rows.end(), [&](const auto &x) { return x.first > row; });
            pugi::xml_node node = next == rows.end() ? sheetData.append_child(rowName.c_str())
                                                     : sheetData.insert_child_before(rowName.c_str(), next->second);
            node.append_attribute("r").set_value(row);
            it = rows.insert(next, {row, node});
        }
        pugi::xml_node rowNode = it->second;

        // cell is the existing cell at (row, col); before is the first cell further right, where a
        // new cell is inserted.
        pugi::xml_node cell, before;
        int prevCol = 0;
        for (pugi::xml_node c : rowNode.children()) {
            int cellRow = 0, cellCol = 0;
            if (!isNamed(c, "c") || !cellPosition(c, row, prevCol, &cellRow, &cellCol))
                continue;
            prevCol = cellCol;
            if (cellRow == row && cellCol == col) {
                cell = c;
                break;
            }
            if (cellCol > col && !before)
                before = c;
        }
        if (!cell) {
            if (edit.blank())
                continue;
            cell = before ? rowNode.insert_child_before(cellName.c_str(), before)
                          : rowNode.append_child(cellName.c_str());
            // A new cell gets an explicit r, so its position does not depend on neighbours that
            // lack one.
            cell.append_attribute("r").set_value(refText(row, col).toLatin1().constData());
            // The row's spans hint may not cover the new cell, so it is removed.
            rowNode.remove_attribute("spans");
        }
        // A refused edit stops the whole patch with *problem set; edits already made exist only in
        // this parsed copy.
        if (!writeCell(cell, row, col, edit, prefix, formulaDropped, problem))
            return false;
    }
    for (const auto &[col, look] : edits.columns)
        setColumnLook(root, sheetData, prefix, col, look, styles);

    // A dimension whose ref is not a range is left alone.
    if (pugi::xml_attribute ref = childNamed(root, "dimension").attribute("ref")) {
        int r1, c1, r2, c2;
        if (parseRange(ref.value(), &r1, &c1, &r2, &c2)) {
            for (const auto &[position, edit] : edits.cells) {
                if (edit.blank())
                    continue;
                r1 = std::min(r1, position.first);
                c1 = std::min(c1, position.second);
                r2 = std::max(r2, position.first);
                c2 = std::max(c2, position.second);
            }
            // A single-cell extent is written as one reference.
            const QString range = r1 == r2 && c1 == c2 ? refText(r1, c1)
                                                       : refText(r1, c1) + QLatin1Char(':') + refText(r2, c2);
            ref.set_value(range.toLatin1().constData());
        }
    }
    return true;
}

// Marks a sheet's view selected, or none of its views; false when nothing changed.
bool setTabSelected(pugi::xml_node root, bool selected)
{
    // Deselecting clears tabSelected from every <sheetView>. Selecting marks only the first one,
    // and makes <sheetViews> and a <sheetView> with workbookViewId 0 when they are absent.
    if (!selected) {
        bool changed = false;
        for (pugi::xml_node view : childNamed(root, "sheetViews").children())
            if (isNamed(view, "sheetView") && view.attribute("tabSelected").as_bool()) {
                view.remove_attribute("tabSelected");
                changed = true;
            }
        return changed;
    }
    const std::string prefix = prefixOf(root);
    pugi::xml_node views = ensureChild(root, prefix, "sheetViews", {"sheetPr", "dimension"});
    pugi::xml_node view = childNamed(views, "sheetView");
    if (!view) {
        view = views.append_child((prefix + "sheetView").c_str());
        view.append_attribute("workbookViewId").set_value(0);
    }
    // A view that is already selected needs no change, so the part is not rewritten for it.
    if (view.attribute("tabSelected").as_bool())
        return false;
    setAttribute(view, "tabSelected", "1");
    return true;
}

// One patch of a package: the XML parts it changes, each pass on its own, then the
// package written with those parts replaced.
class PackagePatch {
public:
    PackagePatch(const Package &p, QString *problem) : p(p), problem(problem) {}

    bool readStyles();
    bool patchSheets(const std::map<int, SheetEdits> &sheets);
    bool selectActiveSheet(int active);
    void collectChangedParts(std::vector<int> *rewritten);
    void dropCalculationChain();
    bool writePackage(QByteArray *out);

    // Set by writeCell when a formula was overwritten.
    bool formulaDropped = false;

private:
    struct Part {
        QByteArray original;
        pugi::xml_document doc;
        bool changed = false;
    };
    struct Replacement {
        zip_uint64_t entry;
        QByteArray data;
    };

    Part *load(const QString &name, QByteArray bytes);
    bool damaged()
    {
        *problem = kDamaged;
        return false;
    }

    const Package &p;
    QString *problem;
    std::vector<Rel> workbookRels;
    StylePatch styles;
    QString stylesPart;
    std::map<QString, std::unique_ptr<Part>> parts;   // the XML parts changed, by part key
    // Zip entries to replace with new bytes, and entries to delete.
    std::vector<Replacement> replacements;
    std::vector<zip_uint64_t> removals;
};

// A part parsed for changing (read from the package when `bytes` is empty).
PackagePatch::Part *PackagePatch::load(const QString &name, QByteArray bytes)
{
    // load replaces any earlier entry under the same key. It parses with kKeepOptions so that the
    // rewritten part keeps its whitespace and prolog.
    if (bytes.isEmpty() && p.read(name, &bytes) != ReadResult::Ok)
        return nullptr;
    auto part = std::make_unique<Part>();
    part->original = std::move(bytes);
    if (!parseXml(part->original, &part->doc, kKeepOptions))
        return nullptr;
    // A part that does not parse leaves no entry and yields null.
    return (parts[partKey(name)] = std::move(part)).get();
}

// The workbook's relationships and its styles part, where centred formats are added.
bool PackagePatch::readStyles()
{
    // A missing workbook rels part is allowed; then no styles part is found and centring does
    // nothing.
    if (const ReadResult r = p.rels(p.workbookPart, &workbookRels); r != ReadResult::Ok && r != ReadResult::Missing)
        return damaged();
    const auto stylesRel = std::find_if(workbookRels.begin(), workbookRels.end(),
                                        [](const Rel &r) { return typeIs(r.type, "styles"); });
    stylesPart = stylesRel != workbookRels.end() ? stylesRel->target : QString();
    // Without a styles part, cellXfs stays null and centredOf returns -1.
    if (!stylesPart.isEmpty() && p.has(stylesPart)) {
        if (p.read(stylesPart, &styles.original) != ReadResult::Ok
            || !parseXml(styles.original, &styles.doc, kKeepOptions))
            return damaged();
        styles.cellXfs = childNamed(styles.doc.document_element(), "cellXfs");
    }
    return true;
}

bool PackagePatch::patchSheets(const std::map<int, SheetEdits> &sheets)
{
    for (const auto &[sheet, sheetEdits] : sheets) {
        if (sheetEdits.empty())
            continue;
        // A position outside the worksheet list, or a sheet without a part, stops the patch as
        // damaged.
        Part *part = sheet >= 0 && sheet < int(p.sheets.size()) && !p.sheets[size_t(sheet)].part.isEmpty()
            ? load(p.sheets[size_t(sheet)].part, QByteArray()) : nullptr;
        if (!part)
            return damaged();
        if (!patchSheet(part->doc, sheetEdits, styles, &formulaDropped, problem))
            return false;
        part->changed = true;
    }
    return true;
}

// The active sheet: the workbook's active tab, the one selected tab.
bool PackagePatch::selectActiveSheet(int active)
{
    // The caller only calls this for a non-negative active; a sheet without a part cannot become
    // active.
    Part *book = active < int(p.sheets.size()) && !p.sheets[size_t(active)].part.isEmpty()
        ? load(p.workbookPart, QByteArray()) : nullptr;
    if (!book)
        return damaged();
    const pugi::xml_node root = book->doc.document_element();
    // tab counts every <sheet> in the workbook, chart sheets included, because activeTab indexes
    // that list. Positions in p.sheets count worksheets only, so the two numbers can differ.
    int tab = -1, position = 0;
    for (pugi::xml_node sheet : childNamed(root, "sheets").children()) {
        if (!isNamed(sheet, "sheet"))
            continue;
        const QString id = sheetRelId(sheet);
        const auto rel = std::find_if(workbookRels.begin(), workbookRels.end(), [&](const Rel &x) { return x.id == id; });
        const QString name = rel != workbookRels.end() ? rel->target : QString();
        const bool selected = !name.isEmpty() && name == p.sheets[size_t(active)].part;
        if (selected)
            tab = position;
        ++position;
        if (name.isEmpty() || !p.has(name))
            continue;
        // A sheet already parsed for cell edits is changed in that same copy.
        Part *part = parts.count(name) ? parts[name].get() : nullptr;
        if (!part) {
            // A sheet that names no selection needs no change.
            QByteArray bytes;
            // A sheet that is not selected and whose bytes never mention tabSelected has nothing
            // to clear, so it is not parsed.
            if (p.read(name, &bytes) != ReadResult::Ok || (!selected && !bytes.contains("tabSelected")))
                continue;
            if (!(part = load(name, std::move(bytes))))
                return damaged();
        }
        if (setTabSelected(part->doc.document_element(), selected))
            part->changed = true;
    }
    // Reached when no <sheet> resolves to the active sheet's part.
    if (tab < 0)
        return damaged();
    pugi::xml_node views = ensureChild(
        root, prefixOf(root), "bookViews",
        {"fileVersion", "fileSharing", "workbookPr", "AlternateContent", "revisionPtr", "absPath", "workbookProtection"});
    pugi::xml_node view = childNamed(views, "workbookView");
    if (!view)
        view = views.append_child((prefixOf(views) + "workbookView").c_str());
    setAttribute(view, "activeTab", tab);
    // firstSheet, the first tab shown, is moved back when it lies past the active tab.
    if (pugi::xml_attribute first = view.attribute("firstSheet"); first && first.as_int() > tab)
        first.set_value(tab);
    book->changed = true;
    return true;
}

// Each changed part replaces the zip entry for its key, and its worksheet positions go into
// *rewritten. The styles part is kept apart from parts and is added only when a format was
// centred.
void PackagePatch::collectChangedParts(std::vector<int> *rewritten)
{
    for (auto &[name, part] : parts) {
        if (!part->changed)
            continue;
        replacements.push_back({p.index.value(name), serialize(part->doc, part->original)});
        if (rewritten)
            for (size_t i = 0; i < p.sheets.size(); ++i)
                if (p.sheets[i].part == name)
                    rewritten->push_back(int(i));
    }
    if (styles.changed)
        replacements.push_back({p.index.value(partKey(stylesPart)), serialize(styles.doc, styles.original)});
}

// Without its formulas, the calculation chain would name cells that have none: it is
// dropped with its relationship and content type, and the spreadsheet rebuilds it.
void PackagePatch::dropCalculationChain()
{
    // The workbook's relationships are read again with kKeepOptions, because workbookRels holds no
    // XML to edit.
    const QString bookRels = relsOf(p.workbookPart);
    QByteArray bytes;
    pugi::xml_document rels;
    QString chain;
    if (p.read(bookRels, &bytes) == ReadResult::Ok && parseXml(bytes, &rels, kKeepOptions)) {
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node rel : rels.document_element().children())
            if (isNamed(rel, "Relationship") && typeIs(utf8(rel.attribute("Type").value()), "calcChain")) {
                chain = resolveTarget(folderOf(p.workbookPart), utf8(rel.attribute("Target").value()));
                drop.push_back(rel);
            }
        for (pugi::xml_node rel : drop)
            rels.document_element().remove_child(rel);
        if (!drop.empty())
            replacements.push_back({p.index.value(partKey(bookRels)), serialize(rels, bytes)});
    }
    if (chain.isEmpty())
        return;
    // The chain part is deleted from the zip, and its Override in [Content_Types].xml is removed.
    if (p.has(chain))
        removals.push_back(p.index.value(chain));
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    pugi::xml_document types;
    if (p.read(typesPart, &bytes) == ReadResult::Ok && parseXml(bytes, &types, kKeepOptions)) {
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node o : types.document_element().children())
            if (isNamed(o, "Override") && partKey(utf8(o.attribute("PartName").value())) == chain)
                drop.push_back(o);
        for (pugi::xml_node o : drop)
            types.document_element().remove_child(o);
        if (!drop.empty())
            replacements.push_back({p.index.value(partKey(typesPart)), serialize(types, bytes)});
    }
}

// The package with the replacements and removals, written into *out.
bool PackagePatch::writePackage(QByteArray *out)
{
    const QString failed = QStringLiteral("无法生成新的文件内容。");
    zip_error_t error;
    zip_error_init(&error);
    // The writable buffer source owns its data: on writing, libzip may free the
    // original buffer, so it gets a malloc'd copy of the package.
    void *copy = std::malloc(size_t(std::max<qsizetype>(p.bytes.size(), 1)));
    if (!copy) {
        *problem = failed;
        return false;
    }
    std::memcpy(copy, p.bytes.constData(), size_t(p.bytes.size()));
    // With freep 1 the source owns copy; copy is freed here only when no source was made.
    zip_source_t *source = zip_source_buffer_create(copy, zip_uint64_t(p.bytes.size()), 1, &error);
    if (!source)
        std::free(copy);
    zip_t *zip = source ? zip_open_from_source(source, 0, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        if (source)
            zip_source_free(source);
        *problem = failed;
        return false;
    }
    // An extra reference keeps the source alive after zip_close, so the written archive can be
    // read back from it; each path below drops that reference with zip_source_free.
    zip_source_keep(source);
    bool ok = true;
    for (const Replacement &r : replacements) {
        // The source points at r.data without copying it; replacements lives in this object until
        // zip_close has written the data.
        zip_source_t *part = zip_source_buffer(zip, r.data.constData(), zip_uint64_t(r.data.size()), 0);
        if (!part || zip_file_replace(zip, r.entry, part, 0) < 0) {
            if (part)
                zip_source_free(part);
            ok = false;
            break;
        }
        // Replaced entries are stored deflated.
        zip_set_file_compression(zip, r.entry, ZIP_CM_DEFLATE, 0);
    }
    for (zip_uint64_t entry : removals)
        ok = ok && zip_delete(zip, entry) == 0;
    if (!ok || zip_close(zip) < 0) {
        zip_discard(zip);
        zip_source_free(source);
        *problem = failed;
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // After zip_close the buffer source holds the new archive: its size comes from stat, then the
    // whole archive is read in one call.
    ok = zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(source) == 0;
    if (ok) {
        QByteArray result(qsizetype(st.size), Qt::Uninitialized);
        ok = zip_source_read(source, result.data(), st.size) == zip_int64_t(st.size);
        zip_source_close(source);
        if (ok)
            *out = std::move(result);
    }
    zip_source_free(source);
    if (!ok)
        *problem = failed;
    return ok;
}

} // namespace

// A step that fails sets *problem itself and leaves *out untouched. An activeSheet of -1 skips the
// tab change, and the calculation chain is dropped only after a formula was overwritten.
bool PackageBook::patch(const BookEdits &edits, QByteArray *out, QString *problem, std::vector<int> *rewritten) const
{
    PackagePatch patch(p, problem);
    if (!patch.readStyles() || !patch.patchSheets(edits.sheets)
        || (edits.activeSheet >= 0 && !patch.selectActiveSheet(edits.activeSheet)))
        return false;
    patch.collectChangedParts(rewritten);
    if (patch.formulaDropped)
        patch.dropCalculationChain();
    return patch.writePackage(out);
}

} // namespace tessaly::workbook

// extern "C" keeps the name unmangled, so it can be found by the string tessalyOpenXlsxBook. The
// caller takes ownership of the returned book, which is null on failure, with *failure set.
extern "C" tessaly::workbook::XlsxBook *tessalyOpenXlsxBook(const QByteArray &bytes, int *failure)
{
    auto result = tessaly::workbook::Failure::None;
    std::unique_ptr<tessaly::workbook::XlsxBook> book = tessaly::workbook::PackageBook::open(bytes, &result);
    *failure = int(result);
    return book.release();
}
