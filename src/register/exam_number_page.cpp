/*
 * Lays out the plain-text exam-number page of one class. The window turns the loaded member
 * records into students once, with examNumberStudents. At print time examNumberPage takes the
 * spacing from the two ticked options through examNumberLayout, writes a title line and then the
 * entries, breaking after every full line. Names are padded by GBK byte width so that the numbers
 * after them line up.
 */
#include "register/exam_number_page.h"

#include "base/gbk.h"
#include "school/class_code.h"

namespace tessaly::reg {

namespace {

constexpr int kNameBytes = 8;
const QString kLineBreak = QStringLiteral("\r\n");

QString fieldText(const QVector<QVariant> &record, int i)
{
    // A record too short for the column, or a NULL value, gives an empty text instead of an
    // out-of-range read.
    return i < record.size() && !record[i].isNull() ? record[i].toString() : QString();
}

} // namespace

ExamNumberLayout examNumberLayout(const ExamNumberChoice &choice)
{
    // Each of the four tick combinations gets its own fixed gap and its own number of entries per
    // line.
    if (choice.lastFour)
        return choice.withName ? ExamNumberLayout{5, 4} : ExamNumberLayout{10, 4};
    return choice.withName ? ExamNumberLayout{4, 4} : ExamNumberLayout{7, 3};
}

QList<ExamNumberStudent> examNumberStudents(const QVector<QVector<QVariant>> &records)
{
    QList<ExamNumberStudent> students;
    students.reserve(records.size());
    for (const auto &record : records)
        students.append({fieldText(record, 0), fieldText(record, 1)});
    return students;
}

QString examNumberName(const QString &name)
{
    // A name of at most eight bytes (four Chinese characters at two bytes each) is padded to
    // eight. A longer name is kept whole and followed by one blank, so its line runs wider.
    return gbkByteWidth(name) > kNameBytes ? name + u' ' : PadToBytes(name, kNameBytes);
}

QString examNumberPage(const QString &gradeGroup, const QString &className, const QString &classCode,
                       const QList<ExamNumberStudent> &students, const ExamNumberChoice &choice)
{
    const ExamNumberLayout layout = examNumberLayout(choice);
    QString page = QString(24, u' ') + gradeGroup.left(4) + className + QStringLiteral("考试编号 (共")
        + QString::number(students.size()) + QStringLiteral("人)") + kLineBreak + kLineBreak;
    int onLine = 0;
    for (const ExamNumberStudent &s : students) {
        if (choice.withName)
            page += examNumberName(s.name);
        page += choice.lastFour ? school::shownId(classCode, s.studentNumber).right(4) : s.studentNumber;
        // After perLine entries, two line breaks start a new line and the count restarts.
        // Otherwise gap blanks follow the entry, so a short last line ends in blanks.
        if (++onLine == layout.perLine) {
            page += kLineBreak + kLineBreak;
            onLine = 0;
        } else {
            page += QString(layout.gap, u' ');
        }
    }
    return page + kLineBreak + kLineBreak + kExamNumberNote;
}

} // namespace tessaly::reg
