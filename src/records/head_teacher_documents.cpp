/*
 * Composes the kind codes and display names of the 班主任 table's rows from a day's date parts,
 * builds the bound select that lists one kind, and adds, changes or deletes single rows. A window
 * first takes DateParts from dateParts(), then derives codes and names with planKind, planName and
 * the like, lists rows through readDocuments and filters them with inGradeSection. Each write
 * guards against a change another computer made since the read: insertDocument reads the kind code
 * again inside a transaction, updateDocumentText hands the text read to the row update, and
 * deleteDocument deletes only while the stored text still equals it.
 */
#include "records/head_teacher_documents.h"

#include "db/row_update.h"
#include "db/typed_read.h"
#include "school/exam_columns.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace tessaly::records {

namespace {

QString twoDigits(int n)
{
    // Pads to at least two digits: 5 gives "05", while 100 stays "100".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString quoted(const char16_t *name)
{
    return db::quoteIdentifier(QString::fromUtf16(name));
}

// Rows read as ID, 类别, 内容, 其它.
std::optional<QVector<Document>> readDocumentRows(db::Connection &c, const QString &sql, const QVariantList &params)
{
    // Maps each row by position, so every select passed here must list ID, 类别, 内容 and 其它 in that
    // order.
    return db::readRows<Document>(c, sql, params, [](const QSqlQuery &r) {
        return Document{r.value(0).toLongLong(), db::textOf(r, 1), db::textOf(r, 2), db::textOf(r, 3)};
    });
}

} // namespace

DateParts dateParts(const QDate &today)
{
    DateParts d;
    d.schoolYear = school::schoolYearText(today);
    d.nextYear = followingYear(d.schoolYear);
    // The first half of the school year runs from August to February, as a mid-term's does.
    d.semesterLetter = school::semesterLetter(school::ExamKind::MidTerm, today);
    // Month and day are padded, so 5 March gives "03" and "05", which recordName writes as
    // "03月05日".
    d.month = twoDigits(today.month());
    d.day = twoDigits(today.day());
    return d;
}

QString followingYear(const QString &schoolYear)
{
    // "04" gives 5 and so "05"; "99" gives "100". A text that is no number reads as 0 and gives
    // "01".
    return twoDigits(schoolYear.toInt() + 1);
}

QString gradePrefix(const QString &gradeGroup)
{
    // A name shorter than two characters is returned whole.
    return gradeGroup.left(2);
}

QString sectionCharacter(const QString &gradeGroup)
{
    QString c;
    // The checks run in this order and each later match overwrites an earlier one. A name holding
    // both 高 and 初 therefore gives 初, and any name holding 小 gives 小.
    if (gradeGroup.contains(u'高'))
        c = QStringLiteral("高");
    if (gradeGroup.contains(u'初'))
        c = QStringLiteral("初");
    if (gradeGroup.contains(u'小'))
        c = QStringLiteral("小");
    return c;
}

QString gradePrefixOfName(const QString &displayName)
{
    // Matches the school years, then an optional half in parentheses. For "04-05(上)初一张三 10月15日"
    // the match is "04-05(上)", 8 characters, so the prefix is "初一". For "04-05初一一班上学年工作计划" the
    // match is "04-05", which also gives "初一".
    static const QRegularExpression start(QStringLiteral(R"(^\d+-\d+(?:\((?:上|下)\))?)"));
    const QRegularExpressionMatch m = start.match(displayName);
    if (!m.hasMatch())
        return QString();
    const QString prefix = displayName.mid(m.capturedLength(), 2);
    // Fewer than two characters after the match give an empty prefix, never a one-character one.
    return prefix.size() == 2 ? prefix : QString();
}

bool inGradeSection(const QString &displayName, const QString &gradeGroup)
{
    const QString prefix = gradePrefixOfName(displayName);
    // Only the prefix is compared, so later characters such as a student's name play no part. A
    // primary prefix like "一年" and a primary group both give an empty section, so they match each
    // other.
    return !prefix.isEmpty() && sectionCharacter(prefix) == sectionCharacter(gradeGroup);
}

QString phraseCategoryName(int category)
{
    static const char16_t *const names[kPhraseCategories] = {u"思想政治方面", u"学习方面", u"文体专长方面",
                                                             u"品行修养方面", u"尊纪守法方面"};
    // Category 1 maps to the first entry. Anything outside 1 … 5 gives empty and never indexes the
    // table.
    return category >= 1 && category <= kPhraseCategories ? QString::fromUtf16(names[category - 1]) : QString();
}

QString phraseKind(int category)
{
    // An empty result marks a bad category, and documentsQuery turns it into an invalid statement.
    return category >= 1 && category <= kPhraseCategories ? QString::number(category) : QString();
}

QString planKind(const QString &classCode, const DateParts &date)
{
    // For class code K in the first half this gives "J" + K + "S". Because the half letter comes
    // last, the plans of both halves share the prefix documentsQuery searches for.
    return QLatin1Char('J') + classCode + date.semesterLetter;
}

QString summaryKind(const QString &classCode, const DateParts &date)
{
    return QLatin1Char('G') + classCode + date.semesterLetter;
}

QString developmentRecordKind(const QString &classCode)
{
    return QLatin1Char('W') + classCode;
}

QString dailyRecordKind(const QString &classCode)
{
    return QStringLiteral("JL") + classCode;
}

QString planName(const DateParts &date, const QString &gradeGroup, const QString &className)
{
    return date.schoolYears() + gradePrefix(gradeGroup) + className
           + (date.firstHalf() ? QStringLiteral("上学年工作计划") : QStringLiteral("下学年工作计划"));
}

QString summaryName(const DateParts &date, const QString &gradeGroup, const QString &className)
{
    return date.schoolYears() + gradePrefix(gradeGroup) + className
           + (date.firstHalf() ? QStringLiteral("上学年工作总结") : QStringLiteral("下学年工作总结"));
}

QString recordName(const DateParts &date, const QString &gradeGroup, const QString &studentOrClass)
{
    // For the first half, grade 初一 and class 一班 on 15 October this builds "04-05" + "(上)" + "初一" +
    // "一班" + " " + "10月" + "15日".
    return date.schoolYears() + (date.firstHalf() ? QStringLiteral("(上)") : QStringLiteral("(下)"))
           + gradePrefix(gradeGroup) + studentOrClass + QLatin1Char(' ') + date.month + QStringLiteral("月")
           + date.day + QStringLiteral("日");
}

QString classPrintText(const QString &gradeGroup, const QString &className, const QString &title,
                       const QString &headTeacher, const QString &text)
{
    const QString crLf = QStringLiteral("\r\n");
    // The heading line, then the head-teacher line, then the text unchanged, joined by CR LF.
    return gradePrefix(gradeGroup) + className + title + crLf + QStringLiteral("   班主任:") + headTeacher + crLf + text;
}

school::Statement documentsQuery(DocumentKind kind, const QString &key)
{
    // Every identifier is quoted and every value is bound. The kinds differ only in the where
    // clause that follows.
    const QString select = QStringLiteral("select %1, %2, %3, %4 from %5 where ")
                               .arg(quoted(u"ID"), quoted(u"类别"), quoted(u"内容"), quoted(u"其它"),
                                    db::quoteIdentifier(kDocumentTable));
    const QString order = QStringLiteral(" order by %1").arg(quoted(u"ID"));
    const QString kindColumn = quoted(u"类别");
    const auto whole = [&](const QString &code) {
        return school::Statement{select + kindColumn + QStringLiteral(" = ?") + order, {code}};
    };
    const auto prefix = [&](const QString &start) {
        // A key that is no class code gives a default Statement, which readDocuments skips as
        // invalid.
        if (!school::isClassCode(key))
            return school::Statement{};
        const QString code = start + key;
        return school::Statement{
            select + QStringLiteral("substr(%1,1,%2) = ?").arg(kindColumn).arg(code.size()) + order, {code}};
    };
    switch (kind) {
    case DocumentKind::Phrase: {
        // A key that is no number becomes 0 through toInt, which gives an empty code and so an
        // invalid statement.
        const QString code = phraseKind(key.toInt());
        return code.isEmpty() ? school::Statement{} : whole(code);
    }
    case DocumentKind::PlanTemplate:
        return whole(QStringLiteral("J"));
    case DocumentKind::SummaryTemplate:
        return whole(QStringLiteral("G"));
    case DocumentKind::Plan:
        return prefix(QStringLiteral("J"));
    case DocumentKind::Summary:
        return prefix(QStringLiteral("G"));
    case DocumentKind::DevelopmentRecord:
        return prefix(QStringLiteral("W"));
    case DocumentKind::DailyRecord:
        return prefix(QStringLiteral("JL"));
    }
    // Reached only for a value outside the enumerators, and gives an invalid statement.
    return {};
}

std::optional<QVector<Document>> readDocuments(db::Connection &c, DocumentKind kind, const QString &key)
{
    const school::Statement q = documentsQuery(kind, key);
    // A bad key gives an empty list rather than nullopt, so nullopt keeps meaning only a database
    // failure.
    if (!q.isValid())
        return QVector<Document>();
    return readDocumentRows(c, q.sql, q.params);
}

InsertOutcome insertDocument(db::Connection &c, const QString &kind, const QString &text,
                             const QString &displayName, const DuplicateOf &duplicateOf)
{
    InsertOutcome out;
    // A null name binds a null QVariant, so 其它 is stored as NULL. An empty but non-null name
    // stores an empty text.
    const QVariant name = displayName.isNull() ? QVariant() : QVariant(displayName);
    const auto insert = [&] {
        if (!c.exec(QStringLiteral("insert into %1 (%2, %3, %4) values (?, ?, ?)")
                        .arg(db::quoteIdentifier(kDocumentTable), quoted(u"类别"), quoted(u"内容"), quoted(u"其它")),
                    {kind, text, name}))
            return false;
        // The key is read right after the insert, on the same connection.
        out.id = c.lastInsertId().toLongLong();
        return true;
    };
    if (!duplicateOf) {
        out.ok = insert();
    } else {
        // The read, the duplicate check and the insert run in one transaction body, so the check
        // sees the rows stored at that moment, not those the window read earlier.
        out.ok = c.transaction([&] {
            const std::optional<QVector<Document>> rows = readDocumentRows(
                c,
                QStringLiteral("select %1, %2, %3, %4 from %5 where %2 = ? order by %1")
                    .arg(quoted(u"ID"), quoted(u"类别"), quoted(u"内容"), quoted(u"其它"), db::quoteIdentifier(kDocumentTable)),
                {kind});
            if (!rows)
                return false;
            if (const std::optional<Document> same = duplicateOf(*rows)) {
                out.existing = same->id;
                // The refusal is recorded on the connection and c.fail's result ends the body, so
                // nothing is inserted. The error copied below is then this message, naming the row
                // found.
                return c.fail(kErrDocumentExists,
                              QStringLiteral("（%1）在您读出之后已由其他电脑添加，为免重复，本次没有保存。"
                                             "请记下您输入的内容，再选中它进行修改。")
                                  .arg(same->displayName));
            }
            return insert();
        });
    }
    if (!out.ok) {
        // insert() may have set an ID before the transaction failed, so the ID is cleared to keep
        // it 0 on every failure.
        out.id = 0;
        out.error = c.error();
    }
    return out;
}

db::SaveOutcome updateDocumentText(db::Connection &c, const Document &loaded, const QString &text, const QString &named)
{
    db::SaveOutcome out;
    // Each field entry carries the column, the value read and the value wanted. The four results
    // cover success, a database error, a row no longer there, and a text saved by someone else
    // since the read.
    switch (db::updateChangedFields(c, kDocumentTable, QStringLiteral("ID"), loaded.id,
                                    {{QStringLiteral("内容"), loaded.text, text}})) {
    case db::RowUpdate::Updated:
        out.ok = true;
        break;
    case db::RowUpdate::Failed:
        out.error = c.error();
        break;
    case db::RowUpdate::Gone:
        out.error = {kErrRowGone, kRowGoneText};
        break;
    case db::RowUpdate::Conflict:
        out.error = {db::kErrRowChanged, db::rowChangedMessage(named, QStringLiteral("您的修改"),
                                                               QStringLiteral("重新选择它读出最新内容"))};
        break;
    }
    return out;
}

db::SaveOutcome deleteDocument(db::Connection &c, const Document &loaded, const QString &named)
{
    db::SaveOutcome out;
    const QString table = db::quoteIdentifier(kDocumentTable);
    const QString id = quoted(u"ID");
    // An empty text read stands for NULL too.
    out.ok = c.exec(QStringLiteral("delete from %1 where %2 = ? and coalesce(%3, '') = ?").arg(table, id, quoted(u"内容")),
                    {loaded.id, loaded.text.isNull() ? QStringLiteral("") : loaded.text});
    // Zero rows deleted means either the row is gone or its text now differs, and counting rows by
    // ID tells which.
    if (out.ok && c.rowsAffected() == 0) {
        const QVariant there = c.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, id), {loaded.id});
        // A failed count is a failure carrying the connection's error. A row still there has a
        // different text and is kept. A count of 0 leaves ok true, because a row already gone is
        // not a failure.
        if (c.error().isSet())
            out.ok = false;
        else if (there.toInt() > 0)
            out = {false, {db::kErrRowChanged, QStringLiteral("%1在您读出之后已被其他电脑修改，本次没有删除。"
                                                              "请看过它的最新内容后再删除。")
                                                   .arg(named)}};
    }
    // Fills in the connection's error for a failed delete or count that set no error of its own.
    if (!out.ok && !out.error.isSet())
        out.error = c.error();
    return out;
}

} // namespace tessaly::records
