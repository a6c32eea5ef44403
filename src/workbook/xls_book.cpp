/*
 * Reads BIFF5 and BIFF8 .xls workbooks. XlsBook::open takes the workbook stream out of the
 * compound file through the module. Stream::loadGlobals then walks the globals substream once,
 * collecting code page, date mode, formats, XFs, shared strings, the sheet list and the
 * external-sheet table. readSheet walks one sheet's substream from its BOF offset and turns each
 * cell record into text. Records groups each record with its CONTINUE records, and Reader reads
 * across them as one sequence. When a formula holds only an empty-text result, typed cells and
 * decoded token trees go to formula::Evaluator, with fillGrid as the callback for sheets' cells.
 */
#include "workbook/xls_book.h"

#include "workbook/biff_values.h"
#include "workbook/excel_values.h"
#include "workbook/formula.h"
#include "workbook/ole_stream.h"
#include "base/gbk.h"

#include <QHash>
#include <QtEndian>


#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

namespace tessaly::workbook {

namespace {

// --- Records ------------------------------------------------------------------------

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kExternSheet = 0x0017,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kMergedCells = 0x00E5,
    kSupBook = 0x01AE,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// Substream types a BOF record gives.
enum : quint16 { kGlobals = 0x0005, kWorksheet = 0x0010 };

quint16 get16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 get32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

double getDouble(const uchar *p)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
}

// A record with the CONTINUE records that carry the rest of its data.
struct Record {
    quint16 id = 0;
    const uchar *data = nullptr;
    // The first part's data only; CONTINUE data is reached through Reader, using continues and
    // next.
    qsizetype size = 0;
    qsizetype continues = 0;  // the first CONTINUE's offset in the stream
    qsizetype next = 0;       // the offset after the last CONTINUE
};

// A walk over the records of a stream from an offset.
class Records {
public:
    // Keeps raw pointers into stream, which must outlive the walk and not change during it.
    Records(const QByteArray &stream, qsizetype from)
        : m_base(reinterpret_cast<const uchar *>(stream.constData())), m_size(stream.size()), m_pos(from)
    {
    }

    // The next record; false at the end of the stream, and false with damaged() set when
    // a record's data runs past it.
    bool next(Record *r)
    {
        qsizetype size = 0;
        if (!header(m_pos, &r->id, &size))
            return false;
        // A record whose declared data passes the stream's end stops the walk as damage. A header
        // that does not fit is just the end.
        if (m_pos + 4 + size > m_size) {
            m_damaged = true;
            return false;
        }
        r->data = m_base + m_pos + 4;
        r->size = size;
        qsizetype at = m_pos + 4 + size;
        r->continues = at;
        quint16 id = 0;
        // Following CONTINUE records are folded into this one. A CONTINUE that runs past the end
        // is left for the next call, which then reports damage.
        while (header(at, &id, &size) && id == kContinue && at + 4 + size <= m_size)
            at += 4 + size;
        r->next = m_pos = at;
        return true;
    }

    bool damaged() const { return m_damaged; }

private:
    bool header(qsizetype at, quint16 *id, qsizetype *size) const
    {
        if (at < 0 || at + 4 > m_size)
            return false;
        *id = get16(m_base + at);
        *size = get16(m_base + at + 2);
        return true;
    }

    const uchar *m_base;
    qsizetype m_size;
    qsizetype m_pos;
    bool m_damaged = false;
};

// A record's data followed by its CONTINUE records' data, read as one sequence; only
// characters split at a boundary go on after a flags byte that says their width.
class Reader {
public:
    // m_next is the offset of the first CONTINUE header and m_last the offset after the last one,
    // so nextPart steps only through this record's continuations.
    Reader(const QByteArray &stream, const Record &r)
        : m_base(reinterpret_cast<const uchar *>(stream.constData())),
          m_p(r.data), m_end(r.data + r.size), m_next(r.continues), m_last(r.next)
    {
    }

    // Moves to the next part whenever the current one is used up, passing over empty parts.
    // Returns true only when no part is left.
    bool atEnd()
    {
        while (m_p == m_end)
            if (!nextPart())
                return true;
        return false;
    }

    bool u8(quint8 *v)
    {
        if (atEnd())
            return false;
        *v = *m_p++;
        return true;
    }

    // Built from single bytes, so a value split across a CONTINUE boundary still reads whole.
    bool u16(quint16 *v)
    {
        quint8 lo = 0, hi = 0;
        if (!u8(&lo) || !u8(&hi))
            return false;
        *v = quint16(lo | hi << 8);
        return true;
    }

    bool u32(quint32 *v)
    {
        quint16 lo = 0, hi = 0;
        if (!u16(&lo) || !u16(&hi))
            return false;
        *v = quint32(lo) | quint32(hi) << 16;
        return true;
    }

    // Skips across parts. Returns false when the data runs out first, leaving the position at the
    // end.
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (atEnd())
                return false;
            const qint64 k = std::min<qint64>(n, m_end - m_p);
            m_p += k;
            n -= k;
        }
        return true;
    }

    bool bytes(int count, QByteArray *out)
    {
        out->clear();
        while (count > 0) {
            if (atEnd())
                return false;
            const int k = int(std::min<qint64>(count, m_end - m_p));
            out->append(reinterpret_cast<const char *>(m_p), k);
            m_p += k;
            count -= k;
        }
        return true;
    }

    // BIFF8 characters: 8-bit (the first 256 code points) or UTF-16LE.
    bool chars(int count, bool wide, QString *out)
    {
        out->clear();
        out->reserve(count);
        while (count > 0) {
            // At a part boundary inside a string, a flags byte comes first, and its low bit gives
            // the width of the characters after it. One string can switch between 8-bit and UTF-16
            // partway through.
            if (m_p == m_end) {
                if (atEnd())
                    return false;
                wide = *m_p++ & 0x01;
                continue;
            }
            // Whole characters left in this part. Example: 5 bytes left with wide characters gives
            // 2, and the last byte is then passed over by the case below.
            const qint64 fit = (m_end - m_p) / (wide ? 2 : 1);
            if (fit == 0) {  // half a character before a boundary: not a string
                m_p = m_end;
                continue;
            }
            const int k = int(std::min<qint64>(fit, count));
            if (wide) {
                const qsizetype at = out->size();
                out->resize(at + k);
                // UTF-16LE code units are copied straight into the QString's storage.
                qFromLittleEndian<char16_t>(m_p, k, out->data() + at);
                m_p += 2 * k;
            } else {
                // 8-bit characters are the first 256 code points, which Latin-1 maps one to one.
                out->append(QLatin1StringView(reinterpret_cast<const char *>(m_p), k));
                m_p += k;
            }
            count -= k;
        }
        return true;
    }

private:
    // The id is not read here: Records has already folded only CONTINUE records up to m_last. Each
    // part's data follows its 4-byte header.
    bool nextPart()
    {
        if (m_next + 4 > m_last)
            return false;
        m_p = m_base + m_next + 4;
        m_end = m_p + get16(m_base + m_next + 2);
        m_next = m_end - m_base;
        return true;
    }

    const uchar *m_base;
    const uchar *m_p;
    const uchar *m_end;
    qsizetype m_next;
    qsizetype m_last;
};

// --- Formula tokens -----------------------------------------------------------------

// The functions evaluated, by their index in the function table; argc -1 where the
// token gives the count.
struct TableFunction {
    quint16 index;
    formula::Function function;
    int argc;
};
// Fixed-count function tokens take their argument count from this table, and a function missing
// from it refuses the formula. Variable-count tokens carry their own count, and a function missing
// from the table goes to formula::call as Unknown.
constexpr TableFunction kTableFunctions[] = {
    {0, formula::Function::Count, -1},   {1, formula::Function::If, -1},
    {4, formula::Function::Sum, -1},     {5, formula::Function::Average, -1},
    {6, formula::Function::Min, -1},     {7, formula::Function::Max, -1},
    {24, formula::Function::Abs, 1},     {27, formula::Function::Round, 2},
    {36, formula::Function::And, -1},    {37, formula::Function::Or, -1},
    {169, formula::Function::CountA, -1}, {216, formula::Function::Rank, -1},
    {345, formula::Function::SumIf, -1}, {346, formula::Function::CountIf, 2},
};

// Operands a token array may stack before it is refused.
constexpr size_t kMaxStackedOperands = 1024;

} // namespace

// --- The workbook stream ------------------------------------------------------------

struct XlsBook::Stream {
    // The whole workbook stream. Records, Readers and Cell::uncalculated point into it, so it must
    // not change after loading.
    QByteArray bytes;
    bool biff8 = true;
    bool date1904 = false;
    // Decodes BIFF5 byte strings. CP1252 is used until a CODEPAGE record names a charset that
    // charsetOf knows.
    QByteArray charset = "CP1252";
    // The number-format kind of each XF, by XF index, in XF record order.
    std::vector<excel::FormatKind> xfKinds;
    // The shared strings, end to end, and where each one ends.
    QString sharedText;
    // String i runs from sharedEnds[i - 1] (0 for the first) up to sharedEnds[i] in sharedText.
    std::vector<quint32> sharedEnds;
    struct Sheet {
        QString name;
        // Offset of the sheet's BOF record in the stream, taken from its BOUNDSHEET.
        qsizetype bof = 0;
    };
    std::vector<Sheet> sheets;
    // What 3-D references name: the worksheet of each sheet tab (-1 for other kinds),
    // whether each SUPBOOK is this workbook, and the EXTERNSHEET entries.
    std::vector<int> worksheetOfTab;
    std::vector<bool> supBookIsSelf;
    struct Xti {
        quint16 supBook = 0, firstTab = 0, lastTab = 0;
    };
    std::vector<Xti> xtis;

    // ASCII bytes pass through as they are. Other bytes go through the code page, falling back to
    // one Latin-1 character per byte when it cannot convert.
    QString decode(const QByteArray &text) const
    {
        if (std::all_of(text.cbegin(), text.cend(), [](char c) { return uchar(c) < 0x80; }))
            return QString::fromLatin1(text);
        return fromCharset(text, charset.constData()).value_or(QString::fromLatin1(text));
    }

    // A string as records store it: in BIFF8 with a flags byte, rich-text runs and
    // phonetic data (skipped) after a length of lengthBytes; in BIFF5 a byte string in
    // the workbook's code page.
    bool readString(Reader &in, int lengthBytes, QString *out) const
    {
        quint16 count = 0;
        // The length counts characters, not bytes.
        if (lengthBytes == 1) {
            quint8 c = 0;
            if (!in.u8(&c))
                return false;
            count = c;
        } else if (!in.u16(&count)) {
            return false;
        }
        if (!biff8) {
            QByteArray raw;
            if (!in.bytes(count, &raw))
                return false;
            *out = decode(raw);
            return true;
        }
        quint8 flags = 0;
        quint16 runs = 0;
        quint32 extra = 0;
        // Bit 0 of flags selects wide characters, bit 3 a run count and bit 2 an extra-data size.
        // Both counts come before the characters, and their data follows them.
        if (!in.u8(&flags) || ((flags & 0x08) && !in.u16(&runs)) || ((flags & 0x04) && !in.u32(&extra))
            || !in.chars(count, flags & 0x01, out))
            return false;
        // The string is kept even when its trailing run or extra data is cut short; the reader is
        // then at its end.
        in.skip(qint64(runs) * 4);
        in.skip(extra);
        return true;
    }

    // One string starting skip bytes into the record; empty when the record is too short to hold
    // it.
    QString recordString(const Record &r, int skip, int lengthBytes) const
    {
        Reader in(bytes, r);
        QString text;
        if (!in.skip(skip) || !readString(in, lengthBytes, &text))
            return QString();
        return text;
    }

    // The table's count is not trusted: strings are read while there is data.
    void loadSharedStrings(const Record &r)
    {
        Reader in(bytes, r);
        // The first 8 bytes, which hold the table's counts, are passed over.
        if (!in.skip(8))
            return;
        QString text;
        // Stops at the first string that cannot be read, so any index past it reads as empty.
        while (!in.atEnd() && readString(in, 2, &text)) {
            sharedText += text;
            sharedEnds.push_back(quint32(sharedText.size()));
        }
    }

    // An index out of range gives an empty text. Example: ends {3, 3, 8} make string 1 empty and
    // string 2 the five characters from offset 3.
    QString shared(quint32 index) const
    {
        if (index >= sharedEnds.size())
            return QString();
        const quint32 start = index ? sharedEnds[index - 1] : 0;
        return sharedText.mid(start, sharedEnds[index] - start);
    }

    // An XF index past the table formats as a plain number.
    QString numberText(double value, quint16 xf) const
    {
        const excel::FormatKind kind = xf < xfKinds.size() ? xfKinds[xf] : excel::FormatKind::Number;
        return excel::serialText(value, kind, date1904);
    }

    // The substream type of the BOF record at an offset; 0 when there is none.
    quint16 bofType(qsizetype at) const
    {
        Records records(bytes, at);
        Record r;
        // 0 for an offset past the stream, or for a record there that is no BOF.
        return records.next(&r) && r.id == kBof && r.size >= 4 ? get16(r.data + 2) : 0;
    }

    // The stream must open with a globals BOF. Its version word, 0x0600 or above, selects BIFF8
    // over BIFF5 for every string read after it.
    Failure loadGlobals()
    {
        Records records(bytes, 0);
        Record r;
        if (!records.next(&r) || r.id != kBof || r.size < 4 || get16(r.data + 2) != kGlobals)
            return Failure::Damaged;
        biff8 = get16(r.data) >= 0x0600;
        QHash<int, QString> codes;
        std::vector<quint16> xfFormats;
        std::vector<Record> boundSheets;
        // Walks the globals substream up to its EOF. A FILEPASS anywhere before that returns
        // Protected at once.
        while (records.next(&r) && r.id != kEof) {
            switch (r.id) {
            case kFilePass:
                return Failure::Protected;
            case kCodePage:
                if (const QByteArray named = r.size >= 2 ? charsetOf(get16(r.data)) : QByteArray(); !named.isEmpty())
                    charset = named;
                break;
            case kDateMode:
                date1904 = r.size >= 2 && get16(r.data) == 1;
                break;
            case kFormat:
                // FORMAT codes are keyed by the number in their first word. The string's length
                // takes 16 bits in BIFF8 and 8 bits in BIFF5.
                if (r.size >= 2)
                    codes.insert(get16(r.data), recordString(r, 2, biff8 ? 2 : 1));
                break;
            case kXf:
                // One entry per XF, in record order, even for a short record, so the XF indexes in
                // cell records line up. The format number is the second word.
                xfFormats.push_back(r.size >= 4 ? get16(r.data + 2) : 0);
                break;
            case kBoundSheet:
                // BOUNDSHEETs are kept and resolved once the globals loop is over.
                boundSheets.push_back(r);
                break;
            case kSst:
                loadSharedStrings(r);
                break;
            case kSupBook:
                // Each SUPBOOK appends one flag, whose index matches the supBook number in
                // EXTERNSHEET entries. The word at offset 2 is what marks this workbook.
                supBookIsSelf.push_back(r.size >= 4 && get16(r.data + 2) == 0x0401);
                break;
            case kExternSheet:
                // In BIFF5 no entry table is kept; decodeTokens refuses 3-D references there
                // anyway.
                if (biff8)
                    loadExternSheet(r);
                break;
            default:
                break;
            }
        }
        // A record cut short ends the loop early; it is caught here, before any sheet is listed.
        if (records.damaged())
            return Failure::Damaged;

        xfKinds.reserve(xfFormats.size());
        // A format number that has a FORMAT record uses its code; any other is looked up as a
        // built-in format.
        for (const quint16 id : xfFormats) {
            const auto code = codes.constFind(id);
            xfKinds.push_back(code != codes.cend() ? excel::formatCodeKind(*code) : excel::builtinFormatKind(id));
        }
        // Worksheets only: the sheet type is 0, and the substream is no chart or macro
        // sheet. One whose substream cannot be found is listed, and fails when read.
        for (const Record &sheet : boundSheets) {
            worksheetOfTab.push_back(-1);
            // Bytes 0 to 3 hold the sheet's BOF offset and byte 5 its type; the name follows at
            // offset 6 with a one-byte length.
            if (sheet.size < 6 || sheet.data[5] != 0)
                continue;
            const qsizetype bof = get32(sheet.data);
            const quint16 type = bofType(bof);
            if (type != 0 && type != kWorksheet)
                continue;
            // worksheetOfTab maps each BOUNDSHEET tab, in order, to its index among the listed
            // worksheets, so the tab number in a 3-D reference can find its sheet.
            worksheetOfTab.back() = int(sheets.size());
            sheets.push_back({recordString(sheet, 6, 1), bof});
        }
        return sheets.empty() ? Failure::NoSheets : Failure::None;
    }

    // A count, then three 16-bit words per entry. Entries stop at the count or where the data
    // ends, whichever comes first, and may span CONTINUE records.
    void loadExternSheet(const Record &r)
    {
        Reader in(bytes, r);
        quint16 count = 0;
        if (!in.u16(&count))
            return;
        Xti x;
        for (quint16 i = 0; i < count && in.u16(&x.supBook) && in.u16(&x.firstTab) && in.u16(&x.lastTab); ++i)
            xtis.push_back(x);
    }

    // The worksheet a 3-D reference names: -1 for another workbook or several sheets
    // (not evaluated), -2 for no worksheet (#REF!).
    int sheetOfXti(quint16 ixti) const
    {
        if (ixti >= xtis.size())
            return -2;
        const Xti &x = xtis[ixti];
        // Example: entry {supBook 0, tabs 2..2}, where SUPBOOK 0 is this workbook and tab 2 is the
        // second worksheet listed, gives 1. Tabs 2..3 would give -1.
        if (x.supBook >= supBookIsSelf.size() || !supBookIsSelf[x.supBook] || x.firstTab != x.lastTab)
            return -1;
        return x.firstTab < worksheetOfTab.size() && worksheetOfTab[x.firstTab] >= 0 ? worksheetOfTab[x.firstTab] : -2;
    }

    // The tree of a formula's parsed tokens (reverse Polish). A token not evaluated,
    // a token cut short or a stack that does not end with one operand gives an
    // Unsupported tree.
    formula::Node decodeTokens(const uchar *p, qsizetype size) const
    {
        using formula::Node;
        using formula::Op;
        using formula::Value;
        // Operands in reverse Polish order: each operator pops its arguments and pushes the node
        // it builds.
        std::vector<Node> stack;
        // Moves the top n nodes out in the order they were pushed, so args[0] is the leftmost
        // operand. Returns false when fewer than n are stacked.
        const auto pop = [&](size_t n, std::vector<Node> *out) {
            if (stack.size() < n)
                return false;
            out->assign(std::make_move_iterator(stack.end() - qsizetype(n)), std::make_move_iterator(stack.end()));
            stack.resize(stack.size() - n);
            return true;
        };
        // Returns false once the stack grows past kMaxStackedOperands, which refuses the whole
        // formula.
        const auto push = [&](Node n) {
            stack.push_back(std::move(n));
            return stack.size() <= kMaxStackedOperands;
        };
        // A cell address: BIFF8 row and column words (flags in the column's top bits),
        // BIFF5 a row word (flags in its top bits) and a column byte.
        const auto cellAt = [&](const uchar *at, int *row, int *col) {
            if (biff8) {
                *row = get16(at) + 1;
                *col = (get16(at + 2) & 0x3FFF) + 1;
            } else {
                *row = (get16(at) & 0x3FFF) + 1;
                *col = at[2] + 1;
            }
            // A column past the sheet's limit refuses the reference.
            return *col <= excel::kMaxCols;
        };
        const qsizetype refSize = biff8 ? 4 : 3, areaSize = biff8 ? 8 : 6;
        qsizetype i = 0;
        while (i < size) {
            const quint8 token = p[i++];
            // Tokens from 0x20 up differ only in their top bits across classes. Keeping 0x20 plus
            // the low five bits lets one case serve each class. Example: 0x44 and 0x64 both become
            // 0x24.
            const quint8 base = token >= 0x20 ? quint8(0x20 | (token & 0x1F)) : token;
            // Bytes left after the token id. Each case checks it before reading operands, so a cut
            // token array gives Unsupported instead of reading past the data.
            const qsizetype left = size - i;
            bool ok = true;
            std::vector<Node> args;
            Node n;
            switch (base) {
            case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
            case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: {
                // The binary operators 0x03 to 0x0E in token order; the operand pushed first is
                // the left one.
                static constexpr Op ops[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Pow, Op::Concat,
                                             Op::Lt,  Op::Le,  Op::Eq,  Op::Ge,  Op::Gt,  Op::Ne};
                ok = pop(2, &args) && formula::binary(ops[base - 0x03], std::move(args[0]), std::move(args[1]), &n)
                    && push(std::move(n));
                break;
            }
            case 0x12: case 0x13: case 0x14:
                ok = pop(1, &args)
                    && formula::unary(base == 0x12 ? Op::Plus : base == 0x13 ? Op::Neg : Op::Percent,
                                      std::move(args[0]), &n)
                    && push(std::move(n));
                break;
            case 0x15:  // parentheses: the order is in the tokens already
                break;
            case 0x16:
                n.kind = Node::Kind::Missing;
                ok = push(std::move(n));
                break;
            // A string constant: a character count, then in BIFF8 a flags byte whose low bit picks
            // 8-bit or UTF-16 characters, in BIFF5 bytes in the code page. Example: count 3 with
            // wide characters consumes 2 + 6 bytes.
            case 0x17: {
                if (left < 1)
                    return formula::unsupported();
                const int count = p[i];
                QString text;
                if (biff8) {
                    if (left < 2)
                        return formula::unsupported();
                    const bool wide = p[i + 1] & 0x01;
                    const qsizetype bytesNeeded = qsizetype(count) * (wide ? 2 : 1);
                    if (left < 2 + bytesNeeded)
                        return formula::unsupported();
                    if (wide) {
                        text.resize(count);
                        qFromLittleEndian<char16_t>(p + i + 2, count, text.data());
                    } else {
                        text = QString::fromLatin1(reinterpret_cast<const char *>(p + i + 2), count);
                    }
                    i += 2 + bytesNeeded;
                } else {
                    if (left < 1 + count)
                        return formula::unsupported();
                    text = decode(QByteArray(reinterpret_cast<const char *>(p + i + 1), count));
                    i += 1 + count;
                }
                ok = push(formula::constant(Value::ofText(text)));
                break;
            }
            case 0x19: {  // attributes: only a one-argument SUM changes the stack
                if (left < 3)
                    return formula::unsupported();
                const quint8 flags = p[i];
                const quint16 data = get16(p + i + 1);
                i += 3;
                if (flags & 0x04) {  // the jump table of CHOOSE
                    // data is the count of CHOOSE's choices; the table holds one more 16-bit entry
                    // than that, and all of them are skipped.
                    if (size - i < (qsizetype(data) + 1) * 2)
                        return formula::unsupported();
                    i += (qsizetype(data) + 1) * 2;
                }
                // A one-argument SUM is stored as this attribute, not as a function token, so it
                // is rebuilt here from the top operand.
                if (flags & 0x10)
                    ok = pop(1, &args) && formula::call(formula::Function::Sum, std::move(args), &n)
                        && push(std::move(n));
                break;
            }
            case 0x1C: {
                if (left < 1)
                    return formula::unsupported();
                // An error byte that errorValue does not map to an error refuses the formula.
                const Value error = errorValue(p[i++]);
                ok = error.isError() && push(formula::constant(error));
                break;
            }
            case 0x1D:
                if (left < 1)
                    return formula::unsupported();
                ok = push(formula::constant(Value::ofBoolean(p[i++] != 0)));
                break;
            case 0x1E:
                if (left < 2)
                    return formula::unsupported();
                // An unsigned 16-bit integer constant.
                ok = push(formula::constant(Value::ofNumber(get16(p + i))));
                i += 2;
                break;
            case 0x1F:
                if (left < 8)
                    return formula::unsupported();
                ok = push(formula::constant(Value::ofNumber(getDouble(p + i))));
                i += 8;
                break;
            case 0x21:
            case 0x22: {
                const bool variable = base == 0x22;
                if (left < (variable ? 3 : 2))
                    return formula::unsupported();
                // The variable form keeps its count in the low seven bits. The fixed form takes it
                // from the table, and an index missing from the table keeps -1, which refuses the
                // formula.
                int argc = variable ? p[i] & 0x7F : -1;
                const quint16 index = get16(p + i + (variable ? 1 : 0));  // the top bit: a command
                i += variable ? 3 : 2;
                formula::Function function = formula::Function::Unknown;
                for (const TableFunction &f : kTableFunctions)
                    if (f.index == index) {
                        function = f.function;
                        if (!variable)
                            argc = f.argc;
                    }
                ok = argc >= 0 && pop(size_t(argc), &args) && formula::call(function, std::move(args), &n)
                    && push(std::move(n));
                break;
            }
            case 0x24:
            case 0x25: {
                const bool area = base == 0x25;
                if (left < (area ? areaSize : refSize))
                    return formula::unsupported();
                formula::Area a;
                if (area) {
                    // Rows first and last, then columns first and last.
                    a.row1 = get16(p + i) + 1;
                    a.row2 = get16(p + i + 2) + 1;
                    if (biff8) {
                        a.col1 = (get16(p + i + 4) & 0x3FFF) + 1;
                        a.col2 = (get16(p + i + 6) & 0x3FFF) + 1;
                    } else {
                        // BIFF5 keeps flags in the top two bits of each row word, so only the low
                        // 14 bits give the row.
                        a.row1 = ((a.row1 - 1) & 0x3FFF) + 1;
                        a.row2 = ((a.row2 - 1) & 0x3FFF) + 1;
                        a.col1 = p[i + 4] + 1;
                        a.col2 = p[i + 5] + 1;
                    }
                } else {
                    ok = cellAt(p + i, &a.row1, &a.col1);
                    a.row2 = a.row1;
                    a.col2 = a.col1;
                }
                i += area ? areaSize : refSize;
                ok = ok && push(formula::reference(a));
                break;
            }
            // Tokens 0x2A and 0x2B carry an address the size of a cell or an area, but read as
            // #REF! whatever it is.
            case 0x2A:
            case 0x2B:
                if (left < (base == 0x2B ? areaSize : refSize))
                    return formula::unsupported();
                i += base == 0x2B ? areaSize : refSize;
                ok = push(formula::constant(Value::ofError(formula::ErrorCode::Ref)));
                break;
            case 0x3A:
            case 0x3B:
            case 0x3C:
            case 0x3D: {
                const bool area = base == 0x3B || base == 0x3D;
                // Only BIFF8 3-D tokens are decoded: an EXTERNSHEET index word, then a cell
                // address (4 bytes) or an area (8 bytes) laid out as in 2-D tokens.
                if (!biff8 || left < (area ? 10 : 6))
                    return formula::unsupported();
                const int sheet = sheetOfXti(get16(p + i));
                formula::Area a;
                a.sheet = sheet;
                if (area) {
                    a.row1 = get16(p + i + 2) + 1;
                    a.row2 = get16(p + i + 4) + 1;
                    a.col1 = (get16(p + i + 6) & 0x3FFF) + 1;
                    a.col2 = (get16(p + i + 8) & 0x3FFF) + 1;
                } else {
                    ok = cellAt(p + i + 2, &a.row1, &a.col1);
                    a.row2 = a.row1;
                    a.col2 = a.col1;
                }
                i += area ? 10 : 6;
                // A reference to another workbook or to several sheets refuses the whole formula,
                // so its cell keeps its stored result.
                if (sheet == -1)
                    return formula::unsupported();
                // 0x3C and 0x3D, like 0x2A and 0x2B, read as #REF!, as does a tab that is no
                // worksheet.
                if (sheet == -2 || base >= 0x3C)
                    ok = ok && push(formula::constant(Value::ofError(formula::ErrorCode::Ref)));
                else
                    ok = ok && push(formula::reference(a));
                break;
            }
            default:  // names, arrays, shared and table formulas, unions, intersections
                return formula::unsupported();
            }
            if (!ok)
                return formula::unsupported();
        }
        // Example: tokens 1, 2, + leave one node; tokens 1, 2 alone leave two and are refused.
        if (stack.size() != 1)
            return formula::unsupported();
        return std::move(stack.back());
    }

    // Row and column from 0, as the records store them.
    struct Position {
        quint16 row = 0;
        quint16 col = 0;
    };

    // A cell as a record gives it: its value and XF, and for a formula whose result
    // was not calculated (an empty text result) the record, to evaluate.
    struct Cell {
        quint16 row = 0;
        // Wider than the record's field, because MULRK adds an offset to the first column.
        qsizetype col = 0;
        quint16 xf = 0;
        formula::Value value;
        // Points to the Record being walked, so it is valid only during the put call.
        const Record *uncalculated = nullptr;
    };

    // Calls put(cell) for each cell a record holds. A formula with a text result leaves
    // its position in *pending for the STRING record that follows it.
    template <typename Put>
    void readCell(const Record &r, std::optional<Position> *pending, Put &&put) const
    {
        using formula::Value;
        const uchar *d = r.data;
        // Passes on only columns below kMaxCols counted from 0, which is at most kMaxCols counted
        // from 1.
        const auto give = [&](quint16 row, qsizetype col, quint16 xf, Value value, const Record *uncalculated = nullptr) {
            if (col < excel::kMaxCols)
                put(Cell{row, col, xf, std::move(value), uncalculated});
        };
        // STRING gives the text of the pending formula, with XF 0, which is used only for numbers.
        if (r.id == kString) {
            if (*pending)
                give((*pending)->row, (*pending)->col, 0, Value::ofText(recordString(r, 0, 2)));
            pending->reset();
            return;
        }
        if (r.size < 6)
            return;
        // Every other cell record starts with row, column and XF words.
        const quint16 row = get16(d), col = get16(d + 2), xf = get16(d + 4);
        switch (r.id) {
        case kNumber:
            if (r.size >= 14)
                give(row, col, xf, Value::ofNumber(getDouble(d + 6)));
            break;
        case kRk:
            if (r.size >= 10)
                give(row, col, xf, Value::ofNumber(rkValue(get32(d + 6))));
            break;
        case kMulRk:
            // XF and RK pairs of 6 bytes follow, one per column from the first, while a whole pair
            // fits. Example: a 24-byte record gives three cells with XFs at offsets 4, 10 and 16,
            // and its last two bytes are not read.
            for (qsizetype i = 0; 6 + 6 * i + 6 <= r.size; ++i)
                give(row, col + i, get16(d + 4 + 6 * i), Value::ofNumber(rkValue(get32(d + 6 + 6 * i))));
            break;
        case kLabelSst:
            // A 32-bit index into the shared strings at offset 6; an index past the table reads as
            // empty.
            if (r.size >= 10)
                give(row, col, xf, Value::ofText(shared(get32(d + 6))));
            break;
        case kLabel:
        case kRString:
            // Both carry a string with a 16-bit length at offset 6; anything after that string is
            // not read.
            give(row, col, xf, Value::ofText(recordString(r, 6, 2)));
            break;
        case kBoolErr:
            if (r.size >= 8)
                give(row, col, xf, d[7] ? errorValue(d[6]) : Value::ofBoolean(d[6] != 0));
            break;
        case kFormula:
            if (r.size < 14)
                break;
            // A new formula drops any earlier position still waiting for its text.
            pending->reset();
            // When bytes 12 and 13 are both 0xFF, the result is no number: its type is in d[6] and
            // its value in d[8].
            if (d[12] != 0xFF || d[13] != 0xFF) {
                give(row, col, xf, Value::ofNumber(getDouble(d + 6)));
                break;
            }
            switch (d[6]) {  // a result that is no number
            case 0:
                *pending = Position{row, col};
                break;
            case 1:
                give(row, col, xf, Value::ofBoolean(d[8] != 0));
                break;
            case 2:
                give(row, col, xf, errorValue(d[8]));
                break;
            case 3:  // the empty text, which programs that do not calculate also write
                // The record is passed so its tokens can be evaluated later; the empty text stays
                // as the stored result.
                give(row, col, xf, Value::ofText(QString()), &r);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }

    // A boolean is held as 0 or 1 in number. Empty gives an empty text, which SheetCells::set
    // keeps as no cell.
    QString cellText(const Cell &cell) const
    {
        switch (cell.value.type) {
        case formula::Value::Type::Number:
            return numberText(cell.value.number, cell.xf);
        case formula::Value::Type::Text:
            return cell.value.text;
        case formula::Value::Type::Boolean:
            return cell.value.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case formula::Value::Type::Error:
            return formula::errorText(cell.value.error);
        case formula::Value::Type::Empty:
            break;
        }
        return QString();
    }

    // The ranges of a MERGEDCELLS record: a count, then per range its first and last row
    // and first and last column (from 0), 16 bits each. A count beyond the record's data
    // reads the ranges the data holds.
    static void readMerges(const Record &r, SheetCells *cells)
    {
        if (r.size < 2)
            return;
        // The count is capped by the data. Example: count 5 in a 34-byte record reads (34 - 2) / 8
        // = 4 ranges.
        const qsizetype count = std::min<qsizetype>(get16(r.data), (r.size - 2) / 8);
        for (qsizetype i = 0; i < count && cells->merges().size() < SheetCells::kMaxMerges; ++i) {
            const uchar *d = r.data + 2 + 8 * i;
            // The braces take the record's first row, first column, last row and last column, in
            // that order, each moved from 0 to 1.
            cells->addMerge(CellRange{get16(d) + 1, get16(d + 4) + 1, get16(d + 2) + 1, get16(d + 6) + 1});
        }
    }

    // Calls put(cell) for each cell of a worksheet, and gives *merges its merged ranges;
    // false when its records are damaged.
    template <typename Put>
    bool forEachCell(int index, Put &&put, SheetCells *merges = nullptr) const
    {
        // An index outside the listed worksheets, or a BOF offset that finds no BOF record, fails.
        if (index < 0 || index >= int(sheets.size()))
            return false;
        Records records(bytes, sheets[size_t(index)].bof);
        Record r;
        if (!records.next(&r) || r.id != kBof)
            return false;
        int depth = 0;  // substreams open inside the sheet: embedded charts, skipped
        std::optional<Position> pending;
        // Records run up to the sheet's own EOF. The BOF and EOF records of embedded substreams
        // only change depth, and everything inside them is skipped.
        while (records.next(&r)) {
            if (r.id == kBof) {
                ++depth;
            } else if (r.id == kEof) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && r.id == kMergedCells) {
                if (merges)
                    readMerges(r, merges);
            } else if (depth == 0) {
                readCell(r, &pending, put);
            }
        }
        // A stream that ends before the sheet's EOF, with no record cut short, still counts as
        // read.
        return !records.damaged();
    }

    // The typed cells of a worksheet, with the formulas that lack a result.
    bool fillGrid(int index, formula::Grid *grid) const
    {
        // Grid rows and columns count from 1. A cell with a stored value goes in as that value. A
        // formula lacking a result gets its token tree, number format and empty stored result,
        // unless the grid accepts no more formulas.
        return forEachCell(index, [&](const Cell &cell) {
            const int row = int(cell.row) + 1, col = int(cell.col) + 1;
            if (!cell.uncalculated) {
                grid->setValue(row, col, cell.value);
                return;
            }
            if (!grid->acceptsFormulas()) {
                grid->setFormulaBeyondCap(row, col);
                return;
            }
            const Record &r = *cell.uncalculated;
            // The record gives its token size at offset 20 and its tokens from offset 22. A size
            // of 0, or one that runs past the record, gives an Unsupported tree.
            const qsizetype count = r.size >= 22 ? get16(r.data + 20) : 0;
            formula::Pending pending;
            pending.tree = std::make_shared<const formula::Node>(
                count > 0 && 22 + count <= r.size ? decodeTokens(r.data + 22, count) : formula::unsupported());
            pending.kind = cell.xf < xfKinds.size() ? xfKinds[cell.xf] : excel::FormatKind::Number;
            pending.stored = cell.value;
            grid->setFormula(row, col, std::move(pending));
        });
    }
};

XlsBook::XlsBook() : s(std::make_unique<Stream>()) {}
XlsBook::~XlsBook() = default;

// *failure is always set. The book is returned only when both the stream and its globals load.
std::unique_ptr<XlsBook> XlsBook::open(const QByteArray &bytes, Failure *failure)
{
    std::unique_ptr<XlsBook> book(new XlsBook);
    *failure = readWorkbookStream(bytes, kMaxStreamBytes, &book->s->bytes);
    if (*failure == Failure::None)
        *failure = book->s->loadGlobals();
    if (*failure != Failure::None)
        return nullptr;
    return book;
}

QStringList XlsBook::sheetNames() const
{
    QStringList names;
    for (const Stream::Sheet &sheet : s->sheets)
        names << sheet.name;
    return names;
}

// Cells are read as text first. Only when a formula lacked a result is the sheet read again as
// typed cells and evaluated into result.
bool XlsBook::readSheet(int index, SheetCells *cells, Failure *failure) const
{
    *failure = Failure::Damaged;
    SheetCells result;
    bool uncalculated = false;
    // Merged ranges go straight into result, through forEachCell's third argument.
    const bool read = s->forEachCell(index, [&](const Stream::Cell &cell) {
        result.set(int(cell.row) + 1, int(cell.col) + 1, s->cellText(cell));
        uncalculated = uncalculated || cell.uncalculated;
    }, &result);
    if (!read)
        return false;
    if (uncalculated) {
        // The callback lets the evaluator ask for any sheet by index, filled from the same stream.
        formula::Evaluator evaluator(int(s->sheets.size()), s->date1904,
                                     [this](int other, formula::Grid *grid) { return s->fillGrid(other, grid); });
        formula::Grid grid;
        s->fillGrid(index, &grid);
        // The evaluator gets the grid and writes into result, which already holds the text of
        // every cell read.
        evaluator.evaluateSheet(index, std::move(grid), &result);
    }
    *cells = std::move(result);
    *failure = Failure::None;
    return true;
}

} // namespace tessaly::workbook
