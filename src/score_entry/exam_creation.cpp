/*
 * Composes, checks and stores new exams. NewExamDraft holds what the creation panel shows, and
 * compose turns it into a request, building a quiz column from its checked name. checkNewExam
 * compares a column with the table's columns once the last six characters, the date stamp, are
 * removed from each. CreateExam repeats that check inside its transaction before it writes the
 * registry row and then adds the column, so a refusal or failure leaves neither behind.
 * usualFullMark and createdExamFullMark derive the full mark shown for a class.
 */
#include "score_entry/exam_creation.h"

#include "school/exam_columns.h"

#include <QSqlQuery>

#include <cmath>

namespace tessaly::score {

namespace {

constexpr int kStampLength = 6;

QString withoutStamp(const QString &column)
{
    // The last six characters are dropped; a name of six characters or fewer becomes empty.
    return column.left(std::max<qsizetype>(0, column.size() - kStampLength));
}

} // namespace

void NewExamDraft::chooseTerm(school::ExamKind term, const QString &subject, const QDate &today)
{
    kind = term;
    column = school::examColumnName(term, subject, today);
    name = school::DecodeExamName(column, school::kCreatedExamNames, subject);
    // Choosing a term clears any quiz label left from an earlier quiz choice.
    quizLabel.clear();
}

void NewExamDraft::chooseQuiz(const QString &subject)
{
    kind = school::ExamKind::Quiz;
    // A quiz has no column until compose builds it from the typed name.
    column.clear();
    name.clear();
    quizLabel = subject + QStringLiteral("测验");
}

NewExamDraft::Request NewExamDraft::compose(const QString &subject, const QDate &today)
{
    if (kind != school::ExamKind::Quiz)
        return {column, name, QString()};
    const QString quizColumn = school::examColumnName(school::ExamKind::Quiz, subject, today, name);
    QString refusal = quizNameRefusal(name);
    if (refusal.isEmpty() && !db::isValidIdentifier(quizColumn))
        refusal = kQuizNameMessage;
    // A refused name keeps the earlier column, so a draft never holds a column built from a name
    // that was refused.
    if (!refusal.isEmpty())
        return {column, name + quizLabel, refusal};
    column = quizColumn;
    return {column, name + quizLabel, QString()};
}

school::ReadFullMark createdExamFullMark(const NewExam &exam, const school::ClassIdentity &klass)
{
    school::StoredFullMarks stored;
    // A full mark that cannot be parsed adds nothing, so the class reads back the default that
    // readClassFullMark gives.
    if (const std::optional<float> mark = school::parseFullMark(exam.fullMark))
        stored.add(exam.column, exam.gradeGroup, exam.className, *mark);
    return school::readClassFullMark(stored, exam.column, klass, {});
}

float usualFullMark(const school::StoredFullMarks &stored, const QStringList &exams,
                    const school::ClassIdentity &klass, const QVector<school::StudentScores> &students)
{
    // The exams are in column order with the newest last, so the loop walks backward to find the
    // newest qualifying exam first.
    for (qsizetype e = exams.size() - 1; e >= 0; --e) {
        QList<std::optional<float>> scores;
        for (const school::StudentScores &student : students) {
            if (const std::optional<double> score = student.scores.value(e))
                scores << float(*score);
        }
        // Half is enough: in a class of 40, 20 scores make the exam the class's own, while 19 do
        // not unless the class has its own registry row.
        const bool classWrote = !scores.isEmpty() && scores.size() * 2 >= students.size();
        if (classWrote || stored.own(exams[e], klass))
            return school::writtenExamFullMark(stored, exams[e], klass, scores);
    }
    return float(school::FullMarkOf({}));
}

QString quizNameRefusal(const QString &quizName)
{
    if (quizName.isEmpty())
        return kQuizNameMessage;
    static const QString kKindLetters = QStringLiteral("SXZMR");
    QStringList found;
    const auto add = [&found](const QString &what) {
        if (!found.contains(what))
            found << what;
    };
    // Only a leading blank is refused; later spaces are tested with the other characters below.
    if (quizName.front().isSpace())
        add(QStringLiteral("开头的空格"));
    for (const QChar ch : quizName) {
        if (ch.category() == QChar::Other_Control)
            add(QStringLiteral("控制字符"));
        else if (kKindLetters.contains(ch) || !db::isValidIdentifier(QStringLiteral("a") + ch))
            add(QStringLiteral("“%1”").arg(ch));
    }
    if (found.isEmpty())
        return QString();
    return QStringLiteral("测验名称中不能有%1。测验名称里不能用大写字母S、X、Z、M、R,也不能用引号、方括号、句点(.)和"
                          "感叹号(!),请改后再创建。")
        .arg(found.join(QStringLiteral("、")));
}

QString sameExam(const QStringList &columns, const QString &column)
{
    const QString exam = withoutStamp(column);
    // Columns before kFirstScannedColumn are never compared. Matching ignores letter case.
    for (qsizetype i = school::kFirstScannedColumn; i < columns.size(); ++i) {
        if (withoutStamp(columns[i]).compare(exam, Qt::CaseInsensitive) == 0)
            return columns[i];
    }
    return QString();
}

NewExamCheck checkNewExam(const QStringList &columns, int columnLimit, const QString &column)
{
    // A name no longer than the stamp has no exam part left to compare, so it is refused.
    if (!db::isValidIdentifier(column) || column.size() <= kStampLength)
        return NewExamCheck::BadName;
    if (!sameExam(columns, column).isEmpty())
        return NewExamCheck::Exists;
    // A table already at the limit is full even when the name is new.
    return columns.size() >= columnLimit ? NewExamCheck::TableFull : NewExamCheck::Free;
}

QString tableFullMessage(const QString &sectionTable)
{
    return QStringLiteral("%1的成绩表已满,数据库不能再给它添加新的考试列,无法创建。").arg(sectionTable);
}

CreateExamOutcome checkNewExam(db::Connection &c, const QString &sectionTable, const QString &column)
{
    CreateExamOutcome outcome;
    outcome.columns = db::tableColumns(c, sectionTable);
    if (outcome.columns.isEmpty()) {
        // A section table always has columns: none is a read that failed.
        if (!c.error().isSet())
            c.fail(db::kErrSql, QStringLiteral("%1的成绩表读不出来。").arg(sectionTable));
        outcome.error = c.error();
        return outcome;
    }
    outcome.ok = true;
    // The check runs against the columns just read and against the connection's own column limit.
    outcome.check = checkNewExam(outcome.columns, db::columnLimit(c), column);
    if (outcome.check == NewExamCheck::Exists)
        outcome.existing = sameExam(outcome.columns, column);
    return outcome;
}

CreateExamOutcome CreateExam(db::Connection &c, const NewExam &exam, const school::ColumnStep &addColumn)
{
    CreateExamOutcome outcome;
    const QString registry = school::registryTable(exam.sectionTable);
    const bool done = c.transaction([&] {
        // The check is repeated inside the transaction on columns read again, so an exam added
        // meanwhile by another computer is still refused.
        const CreateExamOutcome now = checkNewExam(c, exam.sectionTable, exam.column);
        if (!now.ok)
            return false;
        outcome.columns = now.columns;
        outcome.check = now.check;
        switch (outcome.check) {
        case NewExamCheck::Free:
            break;
        case NewExamCheck::Exists:
            return c.fail(db::kErrSql, QStringLiteral("考试“%1”已经存在。").arg(exam.column));
        case NewExamCheck::TableFull:
            return c.fail(db::kErrSql, tableFullMessage(exam.sectionTable));
        case NewExamCheck::BadName:
            return c.fail(db::kErrSql, QStringLiteral("名称“%1”不能用作考试名称。").arg(exam.column));
        }
        // The class's row of the exam may be there without its column (an
        // upload from another computer brought the row): it is the one used.
        const QVariant own = c.scalar(
            QStringLiteral(R"(SELECT "ID" FROM %1 WHERE "年级组" = ? AND "班级名" = ? AND "考试名" = ? ORDER BY "ID" DESC)")
                .arg(db::quoteIdentifier(registry)),
            {exam.gradeGroup, exam.className, exam.column});
        // A failed lookup ends the transaction, rather than being mistaken for having no row.
        if (c.error().isSet())
            return false;
        // The newest row of this class and exam, by ID, is updated. Only when no such row exists
        // is a new one inserted.
        const bool stored =
            own.isValid()
                ? c.exec(QStringLiteral(R"(UPDATE %1 SET "班主任" = ?, "任课教师" = ?, "满分" = ? WHERE "ID" = ?)").arg(db::quoteIdentifier(registry)),
                         {exam.headTeacher, exam.teacher, exam.fullMark, own})
                : c.exec(QStringLiteral(R"(INSERT INTO %1 ("年级组","班级名","班主任","考试名","任课教师","满分") VALUES (?,?,?,?,?,?))")
                             .arg(db::quoteIdentifier(registry)),
                         {exam.gradeGroup, exam.className, exam.headTeacher, exam.column, exam.teacher, exam.fullMark});
        // The column is added only after the row is stored; if either step fails, the transaction
        // keeps neither.
        return stored && addColumn(c, exam.sectionTable, exam.column, db::ColumnType::Real);
    });
    outcome.ok = done;
    // The columns read inside the transaction gain the new column as their last entry.
    if (done)
        outcome.columns << exam.column;
    else {
        // After a failure no column list is reported, only the connection's error.
        outcome.columns.clear();
        outcome.error = c.error();
    }
    return outcome;
}

ClassFullMarkOutcome recordExistingExam(db::Connection &c, const school::ClassExamRow &row)
{
    ClassFullMarkOutcome outcome;
    outcome.ok = c.transaction([&] {
        const std::optional<school::FullMarkRecord> record = school::recordClassFullMark(c, row, true);
        if (record)
            outcome.record = *record;
        return record.has_value();
    });
    // The error is taken only on failure, after the transaction has ended.
    if (!outcome.ok)
        outcome.error = c.error();
    return outcome;
}

} // namespace tessaly::score
