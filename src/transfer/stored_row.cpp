/*
 * Holds one row read by key, each value in the kind the query returned, so rows from the two sides
 * compare number to number and text to text. TableColumns maps lower-cased names to places, which
 * lets a StoredRow find fields by name, and readRow fills a row from a prepared select.
 */
#include "transfer/stored_row.h"

namespace tessaly::transfer {

using Kind = StoredValue::Kind;

QVariant StoredValue::toVariant() const
{
    switch (kind) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(qlonglong(integer));
    case Kind::Real: return QVariant(number);
    case Kind::Blob: return QVariant(blob);
    // Text breaks out to the shared return below, so every kind reaches a return.
    case Kind::Text: break;
    }
    return QVariant(text);
}

QString StoredValue::toString() const
{
    return kind == Kind::Text ? text : toVariant().toString();
}

bool sameValue(const StoredValue &a, const StoredValue &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Integers also fill number, so Integer 3 equals Real 3.0.
    if (a.isNumber() && b.isNumber())
        return a.number == b.number;
    if (a.kind == Kind::Text && b.kind == Kind::Text)
        return a.text == b.text;
    // Mixed kinds compare as strings, so Integer 3 and Text "3" count as the same.
    return a.toString() == b.toString();
}

TableColumns::TableColumns(const QStringList &names)
{
    for (const QString &name : names)
        append(name);
}

int TableColumns::indexOf(const QString &name) const
{
    return m_places.value(name.toLower(), -1);
}

QString TableColumns::named(const QString &name) const
{
    const int place = indexOf(name);
    return place < 0 ? QString() : m_names[place];
}

void TableColumns::append(const QString &name)
{
    // A later name that differs only in case takes over the place in m_places, while m_names keeps
    // both.
    m_places.insert(name.toLower(), int(m_names.size()));
    m_names << name;
}

const StoredValue &nullValue()
{
    static const StoredValue none;
    return none;
}

const StoredValue &StoredRow::at(int place) const
{
    // A negative place, which indexOf gives for a missing column, yields the shared null value.
    return place < 0 ? nullValue() : values[size_t(place)];
}

QString rowSelect(const QString &from, const QString &key)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(from, key);
}

std::optional<StoredRow> readRow(db::Connection &c, const QString &sql, const TableColumns &columns, const QVariant &id,
                                 bool *ok)
{
    std::optional<StoredRow> found;
    *ok = c.readEachKept(sql, {id}, [&](const db::EngineRow &r) {
        // Only the first row the query yields is kept.
        if (found)
            return;
        StoredRow &row = found.emplace();
        row.columns = &columns;
        // Every value starts null, and columns the engine reports as null stay that way.
        row.values.resize(size_t(columns.size()));
        for (int i = 0; i < int(columns.size()); ++i) {
            if (r.isNull(i))
                continue;
            StoredValue &v = row.values[size_t(i)];
            // The value as the query gives it, kept in its own kind.
            const QVariant boxed = r.value(i);
            switch (boxed.typeId()) {
            case QMetaType::LongLong:
                v.kind = Kind::Integer;
                v.integer = boxed.toLongLong();
                v.number = double(v.integer);
                break;
            case QMetaType::Double:
                v.kind = Kind::Real;
                v.number = boxed.toDouble();
                break;
            case QMetaType::QByteArray:
                v.kind = Kind::Blob;
                v.blob = boxed.toByteArray();
                break;
            default:
                v.kind = Kind::Text;
                v.text = boxed.toString();
                break;
            }
        }
    });
    // On a read error, a row already built is dropped, so the caller gets nullopt with *ok false.
    if (!*ok)
        found.reset();
    return found;
}

} // namespace tessaly::transfer
