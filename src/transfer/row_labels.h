#pragma once
// How the upload names rows to the user, and the tables' kinds it treats apart.
#include "transfer/stored_row.h"

#include <QString>
#include <QStringList>

namespace tessaly::transfer {

bool isSectionTable(const QString &table);
bool isExamRegistry(const QString &table);
bool isPasswordColumn(const QString &table, const QString &column);

// The row as a user knows it: a student by section, class (its entry year and
// class number, which the 学籍号's class code holds) and name; an account; a
// notice; an exam by the name the windows show.
QString rowLabel(const QString &table, const StoredRow &r);
// A queue row that cannot be read: its table and the place it had.
QString unreadRowLabel(const QString &table);

// The columns that make a new row the same as one the server already holds.
QStringList identifyingColumns(const QString &table);

} // namespace tessaly::transfer
