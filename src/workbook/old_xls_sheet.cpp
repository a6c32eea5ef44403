/*
 * Reads a single-worksheet file from Excel 2.x to 4.0 into SheetCells. The file is a plain stream
 * of little-endian records, each with a 16-bit id and a 16-bit data size. oldBiffOf looks only at
 * the leading BOF record. readOldWorksheet checks that record, then walks every later record once.
 * Code page, date mode, FORMAT and XF records go into a Reading, which later cell records use to
 * turn each value into the text a user sees. A formula whose result is text leaves its position
 * pending until the STRING record after it supplies the text.
 */
#include "workbook/old_xls_sheet.h"

#include "workbook/biff_values.h"
#include "workbook/excel_values.h"
#include "base/gbk.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <bit>

namespace tessaly::workbook {

namespace {

// Record ids of the three versions (BIFF3 and BIFF4 share most).
enum : quint16 {
    kBof2 = 0x0009,
    kBof3 = 0x0209,
    kBof4 = 0x0409,
    kEof = 0x000A,
    kInteger2 = 0x0002,
    kNumber2 = 0x0003,
    kLabel2 = 0x0004,
    kBoolErr2 = 0x0005,
    kFormula2 = 0x0006,
    kString2 = 0x0007,
    kFormat2 = 0x001E,   // BIFF2 and BIFF3: numbered in order
    kDateMode = 0x0022,
    kCodePage = 0x0042,
    kXf2 = 0x0043,
    kIxfe2 = 0x0044,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kFormula3 = 0x0206,
    kString = 0x0207,
    kXf3 = 0x0243,
    kRk = 0x027E,
    kFormula4 = 0x0406,
    kFormat4 = 0x041E,   // BIFF4: with its number
    kXf4 = 0x0443,
};

enum : quint16 { kWorksheet = 0x0010, kWorkbook4 = 0x0100 };

quint16 get16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

double getDouble(const uchar *p)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
}

// An error code's text; empty for a code that is none.
QString errorText(quint8 code)
{
    const formula::Value value = errorValue(code);
    return value.type == formula::Value::Type::Error ? formula::errorText(value.error) : QString();
}

// State built from the records seen so far, in one pass. A cell record is formatted with what came
// before it in the stream, so a FORMAT or XF record that comes after a cell does not affect that
// cell.
struct Reading {
    int version = 2;
    // Kept until a CODEPAGE record names a charset that charsetOf knows; CP936 is the GBK code
    // page used when the file names none.
    QByteArray charset = "CP936";
    bool date1904 = false;
    std::vector<QString> formatCodes;          // BIFF2/3: by their order
    QHash<int, QString> numberedFormats;       // BIFF4: by their number
    std::vector<int> xfFormats;                // each XF's format
    int ixfe = 0;                              // BIFF2: the XF of the next cell whose attributes say 63

    // Pure ASCII bytes are taken as Latin-1 with no conversion. Other text goes through the
    // charset; when fromCharset gives nothing, each byte is read as one Latin-1 character, so the
    // text still reads.
    QString text(const uchar *p, qsizetype count) const
    {
        const QByteArray raw(reinterpret_cast<const char *>(p), count);
        if (std::all_of(raw.cbegin(), raw.cend(), [](char c) { return uchar(c) < 0x80; }))
            return QString::fromLatin1(raw);
        return fromCharset(raw, charset.constData()).value_or(QString::fromLatin1(raw));
    }

    // BIFF4 finds a format by the number its FORMAT record carried. BIFF2 and BIFF3 find it by the
    // position of the FORMAT record in file order. An unknown number, or an index past the records
    // read, counts as a plain number.
    excel::FormatKind kindOfFormat(int format) const
    {
        if (version == 4) {
            const auto code = numberedFormats.constFind(format);
            return code != numberedFormats.cend() ? excel::formatCodeKind(*code) : excel::FormatKind::Number;
        }
        return format >= 0 && size_t(format) < formatCodes.size() ? excel::formatCodeKind(formatCodes[size_t(format)])
                                                                   : excel::FormatKind::Number;
    }

    // The number format of a cell: that of its XF; in BIFF2, where some programs write
    // no XF of their own, else the one the cell's attributes name.
    excel::FormatKind kindOfCell(const uchar *d) const
    {
        // The low six bits of d[4] name the XF, and 63 defers to the last IXFE record. If that XF
        // is unknown or gives format 0, the low six bits of d[5] are used instead. Example: d[4] =
        // 5 with no XF records read yet gives xf 5, then format 0, so d[5] & 0x3F picks the
        // format.
        if (version == 2) {
            const int xf = (d[4] & 0x3F) == 63 ? ixfe : d[4] & 0x3F;
            const int format = size_t(xf) < xfFormats.size() ? xfFormats[size_t(xf)] : 0;
            return kindOfFormat(format ? format : d[5] & 0x3F);
        }
        // BIFF3 and BIFF4 put a 16-bit XF index after row and column. An index beyond the XF
        // records read formats as a plain number.
        const quint16 xf = get16(d + 4);
        return xf < xfFormats.size() ? kindOfFormat(xfFormats[xf]) : excel::FormatKind::Number;
    }

    QString number(double value, const uchar *d) const
    {
        return excel::serialText(value, kindOfCell(d), date1904);
    }
};

} // namespace

// Needs the 4-byte header plus the first 4 data bytes, since the substream type is read at offset
// 6. A first record that is no BOF id, or whose size falls outside 4..16, leaves excelVersion 0.
OldBiff oldBiffOf(const QByteArray &bytes)
{
    OldBiff old;
    if (bytes.size() < 8)
        return old;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const quint16 id = get16(p), size = get16(p + 2);
    if ((id != kBof2 && id != kBof3 && id != kBof4) || size < 4 || size > 16)
        return old;
    old.excelVersion = id == kBof2 ? 2 : id == kBof3 ? 3 : 4;
    const quint16 type = get16(p + 6);
    old.worksheet = type == kWorksheet;
    old.workbook = type == kWorkbook4;
    return old;
}

// *failure stays NotWorkbook until the BOF proves a worksheet, then Damaged until the loop
// finishes, so each early return reports its reason. Reading starts after the BOF, at the offset
// its own size field gives.
bool readOldWorksheet(const QByteArray &bytes, SheetCells *cells, Failure *failure)
{
    *failure = Failure::NotWorkbook;
    const OldBiff old = oldBiffOf(bytes);
    if (!old.excelVersion || !old.worksheet)
        return false;
    *failure = Failure::Damaged;
    Reading reading;
    reading.version = old.excelVersion;
    SheetCells result;
    int pendingRow = 0, pendingCol = 0;   // a formula's text result follows for this cell (row 0: none)
    const auto *base = reinterpret_cast<const uchar *>(bytes.constData());
    qsizetype at = 4 + get16(base + 2);
    bool ended = false;
    // Records are read while a whole 4-byte header fits. A record whose data runs past the end
    // fails the file; it is not cut short and kept.
    while (at + 4 <= bytes.size()) {
        const quint16 id = get16(base + at), size = get16(base + at + 2);
        const uchar *d = base + at + 4;
        if (at + 4 + size > bytes.size())
            return false;
        at += 4 + size;
        // EOF ends the sheet; bytes after it are not looked at.
        if (id == kEof) {
            ended = true;
            break;
        }
        const bool biff2 = reading.version == 2;
        // Row and column of a cell record, from 1; its value after the attributes.
        const int row = size >= 4 ? get16(d) + 1 : 0, col = size >= 4 ? get16(d + 2) + 1 : 0;
        // Offset of a cell's value. BIFF2 has three attribute bytes after row and column, so the
        // value is at 7; later versions have a 16-bit XF, so it is at 6. Example: a BIFF3 NUMBER
        // needs 6 + 8 = 14 bytes.
        const int value = biff2 ? 7 : 6;
        // Cells past the last column the program allows are dropped.
        const auto putAt = [&](int r, int c, const QString &text) {
            if (c <= excel::kMaxCols)
                result.set(r, c, text);
        };
        const auto put = [&](const QString &text) { putAt(row, col, text); };
        // Any record other than STRING cancels a pending formula text. A STRING therefore fills
        // only the formula record directly before it.
        if (id != kString2 && id != kString)
            pendingRow = 0;
        switch (id) {
        // An unknown code page keeps the charset already in use.
        case kCodePage:
            if (const QByteArray charset = size >= 2 ? charsetOf(get16(d)) : QByteArray(); !charset.isEmpty())
                reading.charset = charset;
            break;
        // Any value other than 1 selects the 1900 date system.
        case kDateMode:
            reading.date1904 = size >= 2 && get16(d) == 1;
            break;
        // A length byte, then the code, clipped to the record. Every FORMAT record still takes the
        // next index, even a short one, so later format numbers stay aligned with file order.
        case kFormat2:
            if (size >= 1)
                reading.formatCodes.push_back(reading.text(d + 1, std::min<qsizetype>(d[0], size - 1)));
            break;
        // The format's number is in the first word, its length at d[2] and its code from d[3].
        case kFormat4:
            if (size >= 3)
                reading.numberedFormats.insert(get16(d), reading.text(d + 3, std::min<qsizetype>(d[2], size - 3)));
            break;
        // Every XF record appends one entry, even a short one (as format 0), so XF indexes match
        // record order. BIFF2 keeps the format in the low six bits of d[2]; BIFF3 and BIFF4 keep
        // it in d[1].
        case kXf2:
            reading.xfFormats.push_back(size >= 3 ? d[2] & 0x3F : 0);
            break;
        case kXf3:
        case kXf4:
            reading.xfFormats.push_back(size >= 2 ? d[1] : 0);
            break;
        case kIxfe2:
            reading.ixfe = size >= 2 ? get16(d) : 0;
            break;
        // An unsigned 16-bit integer after the three attribute bytes, printed with no number
        // format.
        case kInteger2:
            if (biff2 && size >= 9)
                put(QString::number(get16(d + 7)));
            break;
        // The id must match the version: a BIFF2 NUMBER in a BIFF3 or BIFF4 file is skipped, and
        // the other way round.
        case kNumber2:
        case kNumber:
            if (size >= value + 8 && (id == kNumber2) == biff2)
                put(reading.number(getDouble(d + value), d));
            break;
        // An RK packs a number into 32 bits at offset 6; rkValue unpacks it.
        case kRk:
            if (!biff2 && size >= 10)
                put(reading.number(rkValue(qFromLittleEndian<quint32>(d + 6)), d));
            break;
        case kLabel2:
            if (biff2 && size >= 8)
                put(reading.text(d + 8, std::min<qsizetype>(d[7], size - 8)));
            break;
        case kLabel:
            if (!biff2 && size >= 8)
                put(reading.text(d + 8, std::min<qsizetype>(get16(d + 6), size - 8)));
            break;
        // The byte after the value marks an error code (nonzero) or a boolean. An error code
        // errorText does not know gives an empty text, which leaves no cell.
        case kBoolErr2:
        case kBoolErr:
            if (size >= value + 2 && (id == kBoolErr2) == biff2)
                put(d[value + 1] ? errorText(d[value])
                                 : (d[value] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
            break;
        case kFormula2:
        case kFormula3:
        case kFormula4: {
            if (size < value + 8 || (id == kFormula2) != biff2)
                break;
            const uchar *r = d + value;
            // When the result's last two bytes are both 0xFF, the result is no number. Any other
            // pattern is read as a whole little-endian double.
            if (r[6] != 0xFF || r[7] != 0xFF) {
                put(reading.number(getDouble(r), d));
                break;
            }
            switch (r[0]) {   // a result that is no number
            // Text: the value comes in the STRING record that follows, so only the position is
            // kept for now.
            case 0:
                pendingRow = row;
                pendingCol = col;
                break;
            case 1:
                put(r[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            case 2:
                put(errorText(r[2]));
                break;
            default:
                break;
            }
            break;
        }
        case kString2:
        case kString:
            // A STRING that follows no text-result formula is ignored. BIFF2's STRING has a
            // one-byte length; later versions have a 16-bit one.
            if (pendingRow) {
                const int lengthBytes = id == kString2 ? 1 : 2;
                if (size >= lengthBytes) {
                    const qsizetype count = lengthBytes == 1 ? d[0] : get16(d);
                    putAt(pendingRow, pendingCol,
                          reading.text(d + lengthBytes, std::min<qsizetype>(count, size - lengthBytes)));
                }
            }
            pendingRow = 0;
            break;
        default:
            break;
        }
    }
    // Without an EOF, the stream must end exactly on a record boundary. A trailing fragment
    // shorter than a header counts as damage.
    if (!ended && at != bytes.size())
        return false;
    *cells = std::move(result);
    *failure = Failure::None;
    return true;
}

} // namespace tessaly::workbook
