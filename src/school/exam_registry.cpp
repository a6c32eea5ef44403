#include "school/exam_registry.h"

#include "school/exam_columns.h"

#include "db/database.h"

#include <QSet>

#include <cmath>

namespace tessaly::school {

std::optional<float> parseFullMark(const QString &text)
{
    bool ok = false;
    const float mark = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(mark) || mark <= 0.0f || mark > kHighestFullMark)
        return std::nullopt;
    return mark;
}

QString registryTable(const QString &sectionTable)
{
    return sectionTable + QStringLiteral("考试结果");
}

namespace {

QString gradeGroupKey(const QString &column, const QString &gradeGroup)
{
    return column + QLatin1Char('\n') + gradeGroup.trimmed();
}

QString classKey(const QString &column, const QString &gradeGroup, const QString &className)
{
    return gradeGroupKey(column, gradeGroup) + QLatin1Char('\n') + className.trimmed();
}

// More columns than this are read with the whole registry rather than one value each.
constexpr qsizetype kMostBoundColumns = 200;

} // namespace

std::optional<float> StoredFullMarks::of(const QString &column, const QString &gradeGroup,
                                         const QString &className) const
{
    if (const auto own = m_classes.constFind(classKey(column, gradeGroup, className)); own != m_classes.cend())
        return *own;
    if (const auto group = m_gradeGroups.constFind(gradeGroupKey(column, gradeGroup)); group != m_gradeGroups.cend())
        return *group;
    return std::nullopt;
}

void StoredFullMarks::add(const QString &column, const QString &gradeGroup, const QString &className, float fullMark)
{
    const QString own = classKey(column, gradeGroup, className);
    if (!m_classes.contains(own))
        m_classes.insert(own, fullMark);
    const QString group = gradeGroupKey(column, gradeGroup);
    if (!m_gradeGroups.contains(group))
        m_gradeGroups.insert(group, fullMark);
}

Statement storedFullMarksQuery(const QString &sectionTable, const QStringList &columns)
{
    const QString registry = registryTable(sectionTable);
    if (columns.isEmpty() || !db::isValidIdentifier(registry))
        return {};
    Statement s;
    s.sql = QStringLiteral(R"(SELECT "年级组", "班级名", "考试名", "满分" FROM %1)").arg(db::quoteIdentifier(registry));
    if (columns.size() <= kMostBoundColumns) {
        s.sql += QStringLiteral(R"( WHERE "考试名" IN (?%1))").arg(QStringLiteral(",?").repeated(columns.size() - 1));
        for (const QString &column : columns)
            s.params << column;
    }
    s.sql += QStringLiteral(R"( ORDER BY "ID" DESC)");
    return s;
}

std::optional<StoredFullMarks> readStoredFullMarks(db::Connection &c, const QString &sectionTable,
                                                   const QStringList &columns)
{
    StoredFullMarks marks;
    const QString registry = registryTable(sectionTable);
    if (columns.isEmpty() || !db::isValidIdentifier(registry))
        return marks;
    if (!c.ok())
        return std::nullopt;
    if (!db::tableExists(c, registry))
        return marks;

    const Statement query = storedFullMarksQuery(sectionTable, columns);
    const QSet<QString> wanted(columns.cbegin(), columns.cend());
    const bool read = c.readEach(query.sql, query.params, [&](const db::EngineRow &row) {
        const QString column = row.text(2);
        if (!wanted.contains(column))
            return;
        if (const std::optional<float> fullMark = parseFullMark(row.text(3)))
            marks.add(column, row.text(0), row.text(1), *fullMark);
    });
    if (!read)
        return std::nullopt;
    return marks;
}

float examFullMark(const std::optional<float> &stored, const QList<std::optional<float>> &scores)
{
    return stored ? *stored : float(FullMarkOf(scores));
}

} // namespace tessaly::school
