/*
 * Builds a class's roll-call sheet in an export workbook. rollCallStudents turns records of number
 * and name into seats and names, and rollCallTitle and rollCallSheetName are built from the class
 * node. addRollCallSheet inserts the sheet and names the file, then fills it through
 * writeRollCallSheet.
 */
#include "register/roll_call.h"

#include "workbook/export_workbook.h"
#include "register/sheet_values.h"
#include "school/class_code.h"

namespace tessaly::reg {

namespace {

QString textAt(const QVector<QVariant> &record, int i)
{
    // A field past the record's end or null reads as an empty string.
    return i < record.size() && !record[i].isNull() ? record[i].toString() : QString();
}

} // namespace

QList<RollCallStudent> rollCallStudents(const QVector<QVector<QVariant>> &records)
{
    QList<RollCallStudent> students;
    students.reserve(records.size());
    for (const auto &record : records) {
        const QString number = textAt(record, 0);
        // An empty number gives an empty seat without calling seatOf.
        students.append({number.isEmpty() ? QString() : school::seatOf(number), textAt(record, 1)});
    }
    return students;
}

QString rollCallTitle(const ClassNode &node)
{
    return node.gradeGroup.left(2) + node.className + QStringLiteral("学生点名册") + QString(9, u' ')
        + QStringLiteral("班主任:") + node.headTeacher;
}

QString rollCallSheetName(const ClassNode &node)
{
    return node.className + QStringLiteral("点名册");
}

void writeRollCallSheet(ExportSheet &sheet, const QString &title, const QList<RollCallStudent> &students)
{
    const CellStyle centre = aligned(HAlign::Center);
    const CellStyle dayFont = fontSize(8);
    const CellStyle textFont = fontSize(10);

    startListSheet(sheet, kRollCallCols, title);
    sheet.setColumnStyle(4, centre);
    sheet.setColumnStyle(5, centre);
    sheet.setColumnStyle(9, aligned(HAlign::Right));
    sheet.setColumnWidth(1, 3);
    sheet.setColumnWidth(2, 6);
    // The narrow day columns, from 3 to kRollCallCols, are numbered in header row 2 starting at 1,
    // so column 3 shows 1.
    for (int c = 3; c <= kRollCallCols; ++c) {
        sheet.setColumnWidth(c, 1.5);
        sheet.setNumber(2, c, c - 2, dayFont);
    }
    setRegisterValue(sheet, 2, 1, kRollCallSeatHeader, textFont);
    setRegisterValue(sheet, 2, 2, kRollCallNameHeader, textFont);
    // Seats are codes ("01" keeps its zero): all texts, centred under their header.
    CellStyle seatStyle = textFont;
    seatStyle.hAlign = HAlign::Center;
    // Students fill rows from 3 down, below header row 2.
    for (int i = 0; i < students.size(); ++i) {
        sheet.setText(i + 3, 1, students[i].seat, seatStyle);
        setRegisterValue(sheet, i + 3, 2, students[i].name, textFont);
    }
    // The table spans header row 2 to the last student row; 30 students give rows 2 to 32.
    sheet.setTable(2, 1, int(students.size()) + 2, kRollCallCols);
}

void addRollCallSheet(ExportWorkbook &book, const ClassNode &node, const QList<RollCallStudent> &students)
{
    // Index 0 puts the roll call before any other sheet.
    ExportSheet &sheet = book.insertSheet(0, rollCallSheetName(node));
    book.setFileBaseName(node.gradeGroup + rollCallSheetName(node));
    // A class node without a class name gets an empty title.
    writeRollCallSheet(sheet, node.className.isEmpty() ? QString() : rollCallTitle(node), students);
}

} // namespace tessaly::reg
