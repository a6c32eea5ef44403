#pragma once
// Rows the upload reads by key on each side, their values kept as the engine
// holds them (a number as a number): compared and copied field by field by
// their place, converted to a QVariant only where one is written.
#include "db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace tessaly::transfer {

// One stored value.
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double number = 0;   // an integer's or a real's value
    QString text;        // a text's value
    QByteArray blob;

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    // As a statement binds it (and as QSqlQuery::value gives it; null as QVariant()).
    QVariant toVariant() const;
    // As QVariant::toString gives it.
    QString toString() const;
};

// Two stored values are the same: both null, equal numbers, or equal texts.
bool sameValue(const StoredValue &a, const StoredValue &b);

// A table's columns on one side, in stored order, found by name without case
// (as the engine finds them).
class TableColumns {
public:
    TableColumns() = default;
    explicit TableColumns(const QStringList &names);
    const QStringList &names() const { return m_names; }
    qsizetype size() const { return m_names.size(); }
    bool isEmpty() const { return m_names.isEmpty(); }
    // The place of the column named like `name`; -1 when there is none.
    int indexOf(const QString &name) const;
    // Its stored name; empty when there is none.
    QString named(const QString &name) const;
    void append(const QString &name);

private:
    QStringList m_names;
    QHash<QString, int> m_places;   // lower-case name -> place
};

// One row of a table on one side: its values in the order of its columns.
struct StoredRow {
    const TableColumns *columns = nullptr;
    std::vector<StoredValue> values;

    // The value at a place; null for -1.
    const StoredValue &at(int place) const;
    // The value of the column named like `name`; null when there is none.
    const StoredValue &value(const QString &name) const { return at(columns->indexOf(name)); }
    bool has(const QString &name) const { return columns->indexOf(name) >= 0; }
    // The text of the column named like `name` ("" for null or none).
    QString text(const QString &name) const { return value(name).toString(); }
};

const StoredValue &nullValue();

// The read of one row of `from` (a quoted table, with its schema where it has
// one) by its `key` (quoted): every column, in stored order.
QString rowSelect(const QString &from, const QString &key);
// The row rowSelect's sql reads for id, its values placed as `columns` (the
// table's, in stored order) name them; nullopt when there is none. *ok false
// (and c's error) on a read error. The statement stays prepared on c.
std::optional<StoredRow> readRow(db::Connection &c, const QString &sql, const TableColumns &columns, const QVariant &id,
                                 bool *ok);

} // namespace tessaly::transfer
