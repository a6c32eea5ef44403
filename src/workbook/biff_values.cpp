/*
 * Turns raw fields of BIFF records into usable values: a code page number into a charset name, an
 * error byte into a formula error value, and a 32-bit RK word into a double. The three functions
 * are independent and share no state. charsetOf keeps a name only when fromCharset, given that
 * name and an empty input, gives a true result.
 */
#include "workbook/biff_values.h"

#include "base/gbk.h"

#include <bit>

namespace tessaly::workbook {

namespace {

// Code pages without an entry here become "CP" plus the number, so 936 gives "CP936".
QByteArray namedCharset(quint16 codePage)
{
    switch (codePage) {
    case 367:
        return "ASCII";
    case 1200:  // UTF-16 is for BIFF8, whose text does not use the code page
    case 32769:
        return "CP1252";
    case 10000:
    case 32768:
        return "MACINTOSH";
    case 65001:
        return "UTF-8";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

} // namespace

QByteArray charsetOf(quint16 codePage)
{
    const QByteArray charset = namedCharset(codePage);
    // The empty input only checks whether fromCharset accepts the name.
    return fromCharset(QByteArray(), charset.constData()) ? charset : QByteArray();
}

formula::Value errorValue(quint8 code)
{
    using formula::ErrorCode;
    switch (code) {
    case 0x00: return formula::Value::ofError(ErrorCode::Null);
    case 0x07: return formula::Value::ofError(ErrorCode::Div0);
    case 0x0F: return formula::Value::ofError(ErrorCode::Value);
    case 0x17: return formula::Value::ofError(ErrorCode::Ref);
    case 0x1D: return formula::Value::ofError(ErrorCode::Name);
    case 0x24: return formula::Value::ofError(ErrorCode::Num);
    case 0x2A: return formula::Value::ofError(ErrorCode::NA);
    // Any other byte gives an empty Value, not an error.
    default: return formula::Value();
    }
}

double rkValue(quint32 rk)
{
    // Bit 1 set: the upper 30 bits, sign kept by the arithmetic shift, are an integer, so rk 0x0E
    // gives 3. Bit 1 clear: the upper 30 bits become the top of a double whose low 34 bits are
    // zero.
    const double value = (rk & 0x02) ? double(qint32(rk) >> 2)
                                     : std::bit_cast<double>(quint64(rk & 0xFFFFFFFCu) << 32);
    // Bit 0 divides by 100, so rk 0x0F gives 0.03.
    return (rk & 0x01) ? value / 100 : value;
}

} // namespace tessaly::workbook
