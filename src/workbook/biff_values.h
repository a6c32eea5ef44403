#pragma once
// Values as BIFF records of every version store them, shared by the .xls readers: the
// code page of 8-bit text, error codes and RK numbers.
#include "workbook/formula.h"

#include <QByteArray>

namespace tessaly::workbook {

// The iconv name of a CODEPAGE record's value, for 8-bit text; empty for a code page
// that cannot be converted (the reader keeps its own).
QByteArray charsetOf(quint16 codePage);

// An error cell's value; Empty for a code that is none.
formula::Value errorValue(quint8 code);

// An RK number: a 30-bit integer or the high bits of a double, maybe divided by 100.
double rkValue(quint32 rk);

} // namespace tessaly::workbook
