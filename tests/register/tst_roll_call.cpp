// 打印点名册: the title rule, the class chosen in the tree, the roll-call grid
// and the roll-call workbook read back from its file.
#include "fixtures/export_files.h"
#include "fixtures/files.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "workbook/export_workbook.h"
#include "widgets/flex_grid.h"
#include "workbook/import_workbook.h"
#include "register/roll_call.h"
#include "register/roll_call_window.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

// October 2025: 初一 is the cohort of 2025, so 三班 is 202503 and 二十一班 202521.
const QDate kToday(2025, 10, 15);

// Builds the school every test starts from: two grade groups, three classes under 初一 and no class
// under 初二. Of the 初中 students, only the three whose 学籍号 begins with 202503 belong to 三班. The
// others are decoys: last year's cohort (20240301), a number that holds 202503 but not at its
// start, and a 小学 student with the same number as 张三. 赵六 alone fits 二十一班, and 四班 gets nobody.
void seed(TestSchool &s)
{
    s.addGradeGroup(u"初一年级组"_s);
    s.addGradeGroup(u"初二年级组"_s);
    // The last argument shows in parentheses in the window's title label (see treeAndGrid), but
    // not in the printed title.
    s.addClass(u"初一年级组"_s, u"三班"_s, u"王老师"_s, u"1"_s, u"实验班"_s);
    s.addClass(u"初一年级组"_s, u"二十一班"_s, u"李老师"_s, QString(), u"火箭班"_s);
    s.addClass(u"初一年级组"_s, u"四班"_s);
    s.addStudent(u"初中"_s, u"20250305"_s, u"王五"_s);
    s.addStudent(u"初中"_s, u"20250301"_s, u"张三"_s);
    s.addStudent(u"初中"_s, u"20250302"_s, u"欧阳春秋"_s);
    s.addStudent(u"初中"_s, u"20240301"_s, u"去年三班"_s);   // 初二's 三班
    s.addStudent(u"初中"_s, u"92025030"_s, u"号中有码"_s);   // holds 202503, does not begin with it
    s.addStudent(u"初中"_s, u"20252101"_s, u"赵六"_s);
    s.addStudent(u"小学"_s, u"20250301"_s, u"一年级三班"_s);
}

} // namespace

// Each slot seeds and closes its own TestSchool before building a WindowHarness, so no test sees
// another's database. The harness is given kToday so that 初一 maps to the 2025 cohort.
class TestRollCall : public QObject {
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void treeAndGrid();
    void sheetReadBack();
    void emptyClassGivesHeaderRows();
    void gradeGroupChoosesNoClass();
    void unwrittenWorkbookReported_data();
    void unwrittenWorkbookReported();
    void menuOpensAtTopLeft();
};

// The expected titles take the first two characters of the group ("一年级组" gives "一年", not "一"),
// then the class name, 学生点名册, nine blanks and 班主任: with the head teacher. The actual name (重点,
// 实验班) never appears in the title.
void TestRollCall::title_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("title");
    // Nine spaces separate the roll-call caption from the head teacher; the workbook's title cell
    // in sheetReadBack holds the same gap.
    const QString blanks(9, u' ');
    QTest::newRow("two-character class") << u"初一年级组"_s << u"三班"_s << QString() << u"王老师"_s
                                         << u"初一三班学生点名册"_s + blanks + u"班主任:王老师"_s;
    QTest::newRow("二十一班") << u"初一年级组"_s << u"二十一班"_s << u"重点"_s << u"李老师"_s
                             << u"初一二十一班学生点名册"_s + blanks + u"班主任:李老师"_s;
    QTest::newRow("actual name holding 班") << u"高二年级组"_s << u"五班"_s << u"实验班"_s << u"赵老师"_s
                                            << u"高二五班学生点名册"_s + blanks + u"班主任:赵老师"_s;
    // With no head teacher the title still ends in "班主任:", with nothing after the colon.
    QTest::newRow("no head teacher") << u"一年级组"_s << u"二班"_s << QString() << QString()
                                     << u"一年二班学生点名册"_s + blanks + u"班主任:"_s;
}

void TestRollCall::title()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, actual);
    QFETCH(QString, head);
    QFETCH(QString, title);
    // The node's key comes from classNodeKey over the same four fields, as it would for a node
    // taken from the tree.
    const ClassNode node{group, name, actual, head, classNodeKey(group, name, actual, head)};
    QCOMPARE(reg::rollCallTitle(node), title);
    // The sheet name is the class name plus 点名册, whatever the group. This is why sheetReadBack
    // finds "三班点名册".
    QCOMPARE(reg::rollCallSheetName(node), name + u"点名册"_s);
}

// Walks the window from opening to two class choices. It covers the empty grid's shape and column
// widths, the rows and title label for 三班, and their replacement when 二十一班 is chosen.
void TestRollCall::treeAndGrid()
{
    ProgramFontScope font;   // the program's look, for the picture
    TestSchool school;
    seed(school);
    school.closeDb();
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<RollCallWindow>(kRollCallWindow);
    QVERIFY(w);
    QVERIFY(h.responder.shown().isEmpty());
    QCOMPARE(w->windowTitle(), u"打印点名册"_s);
    // The two top-level items are the two grade groups seeded, one of them without classes.
    QCOMPARE(classTree(w)->topLevelItemCount(), 2);

    // 33 columns are 学号, 姓名 and one for each day from 1 to 31. Before any class is chosen, only
    // the header row is present.
    QCOMPARE(rollCallGrid(w)->Cols(), 33);
    QCOMPARE(rollCallGrid(w)->Rows(), 1);
    QStringList header{u"学号"_s, u" 姓  名"_s};
    for (int day = 1; day <= 31; ++day)
        header << QString::number(day);
    QCOMPARE(gridRow(rollCallGrid(w), 0), header);
    // The day columns stand evenly, wide enough for "31".
    for (int c = 3; c <= 32; ++c)
        QCOMPARE(rollCallGrid(w)->ColWidth(c), rollCallGrid(w)->ColWidth(2));
    // Column 32 holds day 31, the widest day caption. Since all day columns share one width, this
    // shows every day caption fits.
    QVERIFY(rollCallGrid(w)->columnWidth(32) > rollCallGrid(w)->fontMetrics().horizontalAdvance(u"31"_s));

    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"三班"_s));
    // Unlike rollCallTitle, the label puts the actual name in parentheses after the class and
    // leaves no blanks before 班主任.
    QCOMPARE(titleLabel(w)->text(), u"初一三班(实验班)班主任:王老师"_s);
    // Students whose 学籍号 begins with 202503 in 初中, in seat order.
    QCOMPARE(gridRows(rollCallGrid(w), 0, 1), (QStringList{u"01|张三"_s, u"02|欧阳春秋"_s, u"05|王五"_s}));
    // The 31 day cells of the first student are empty, so joining them gives 30 separators and
    // nothing else.
    QCOMPARE(gridRows(rollCallGrid(w), 2, 32).first(), QString(30, u'|'));

    // Another class replaces the list.
    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"二十一班"_s));
    QCOMPARE(gridRows(rollCallGrid(w), 0, 1), QStringList{u"01|赵六"_s});
    QCOMPARE(titleLabel(w)->text(), u"初一二十一班(火箭班)班主任:李老师"_s);
    // The screenshot is taken under the ProgramFontScope set at the start, so the picture shows
    // the program's own font.
    saveShot(h.main.grab().toImage(), u"roll_call"_s);
}

// Prints 三班 and reads the workbook back twice. First it goes through ImportWorkbook for cell text,
// then through XlsxFile for merges, heights, widths, number types and styles. Finally it prints
// again to show each print gets its own file.
void TestRollCall::sheetReadBack()
{
    TestSchool school;
    seed(school);
    school.addStudent(u"初中"_s, u"20250312"_s, u"十二号"_s);   // a seat that reads as a number
    school.closeDb();
    RecordedExports exports;
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<RollCallWindow>(kRollCallWindow);
    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"三班"_s));
    QTest::mouseClick(printButton(w), Qt::LeftButton);
    QVERIFY(h.responder.shown().isEmpty());
    // RecordedExports catches the workbook handed to the opener. Exactly one path means one print
    // made one workbook.
    QCOMPARE(exports.opener.paths().size(), 1);
    const QString path = exports.opener.paths().first();
    QVERIFY2(QFileInfo(path).fileName().startsWith(u"初一年级组三班点名册_"_s), qPrintable(path));

    QString error;
    const auto book = ImportWorkbook::open(path, &error);
    QVERIFY2(book, qPrintable(error));
    // Besides the class's sheet the workbook holds Sheet1 to Sheet3, and the class's sheet comes
    // first.
    QCOMPARE(book->sheetNames(), (QStringList{u"三班点名册"_s, u"Sheet1"_s, u"Sheet2"_s, u"Sheet3"_s}));
    QVERIFY(book->selectSheet(u"三班点名册"_s));
    // Six rows are the title, the header and four students: 01, 02, 05 and the added 12. The
    // decoys add no rows.
    QCOMPARE(book->usedRows(), 6);
    QCOMPARE(book->usedCols(), 33);
    QCOMPARE(book->cell(1, 1), u"初一三班学生点名册         班主任:王老师"_s);
    QCOMPARE(book->cell(2, 1), u"学号"_s);
    QCOMPARE(book->cell(2, 2), u" 姓  名"_s);
    for (int c = 3; c <= 33; ++c)
        QCOMPARE(book->cell(2, c), QString::number(c - 2));
    QCOMPARE(book->cell(3, 1), u"01"_s);
    QCOMPARE(book->cell(3, 2), u"张三"_s);
    QCOMPARE(book->cell(4, 2), u"欧阳春秋"_s);
    QCOMPARE(book->cell(5, 1), u"05"_s);
    QCOMPARE(book->cell(5, 2), u"王五"_s);
    QCOMPARE(book->cell(6, 1), u"12"_s);

    XlsxFile x(path);
    QVERIFY(x.isOpen());
    QCOMPARE(x.activeTab(), 0);
    // A1:AG1 spans all 33 columns, so the title is merged across the whole table.
    QCOMPARE(x.mergeRefs(0), QStringList{u"A1:AG1"_s});
    QCOMPARE(x.defaultRowHeight(0), 11.0);
    // The rows are as tall as their text needs: the 14-point title more than 20.
    QCOMPARE(x.row(0, 1).attribute("ht").as_double(), neededRowHeight(14));
    // verifyPrintedTable reports through QCOMPARE inside the helper, which returns only from the
    // helper. The next line stops this test if anything in it failed.
    verifyPrintedTable(x, 0, 2, 6, 33, 1);
    QVERIFY(!QTest::currentTestFailed());
    // Widths in characters: 3 for 学号, 6 for 姓名 and 1.5 for each day column.
    const double widths[] = {3, 6};
    for (int c = 1; c <= 33; ++c) {
        const double want = c <= 2 ? widths[c - 1] : 1.5;
        const double got = x.column(0, c).attribute("width").as_double();
        // The file's width adds the cell padding to the width in characters.
        QVERIFY2(got >= want && got < want + 1, qPrintable(QString::number(c)));
    }
    // The day captions are stored as numbers, not text; C2 holds day 1 and AG2 holds day 31.
    QVERIFY(x.isNumber(0, u"C2"_s));
    QVERIFY(x.isNumber(0, u"AG2"_s));
    // Seats are codes: "01" keeps its zero, and "12" stands as the others do.
    for (const QString &seat : {u"A3"_s, u"A6"_s}) {
        QVERIFY2(!x.isNumber(0, seat), qPrintable(seat));
        QCOMPARE(x.style(0, seat).horizontal, u"center"_s);
    }
    QCOMPARE(x.style(0, u"A1"_s).fontSize, 14.0);
    QVERIFY(x.style(0, u"A1"_s).bold);
    QCOMPARE(x.style(0, u"A1"_s).horizontal, u"center"_s);
    // Day captions are set in 8 points, the 学号 caption and the student cells in 10.
    QCOMPARE(x.style(0, u"C2"_s).fontSize, 8.0);
    QCOMPARE(x.style(0, u"AG2"_s).fontSize, 8.0);
    QCOMPARE(x.style(0, u"A2"_s).fontSize, 10.0);
    QCOMPARE(x.style(0, u"B5"_s).fontSize, 10.0);
    QCOMPARE(x.style(0, u"B2"_s).horizontal, u"center"_s);
    QCOMPARE(x.style(0, u"I2"_s).horizontal, u"right"_s);   // column I set after row 2
    QCOMPARE(x.style(0, u"D2"_s).horizontal, u"center"_s);
    // Name cells in student rows carry no horizontal alignment, unlike the seat cells beside them.
    QCOMPARE(x.style(0, u"B3"_s).horizontal, QString());

    // Every print is a new workbook; the first stays as it was.
    const QByteArray first = fileBytes(path);
    QTest::mouseClick(printButton(w), Qt::LeftButton);
    QCOMPARE(exports.opener.paths().size(), 2);
    QVERIFY(exports.opener.paths().at(1) != path);
    QCOMPARE(fileBytes(path), first);
}

// 三班 is chosen first so the grid holds students. Choosing 四班, which has none, must then clear
// them, leaving only the header row.
void TestRollCall::emptyClassGivesHeaderRows()
{
    TestSchool school;
    seed(school);
    school.closeDb();
    RecordedExports exports;
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<RollCallWindow>(kRollCallWindow);
    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"三班"_s));
    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"四班"_s));
    QCOMPARE(rollCallGrid(w)->Rows(), 1);
    QTest::mouseClick(printButton(w), Qt::LeftButton);
    QCOMPARE(exports.opener.paths().size(), 1);
    QString error;
    const auto book = ImportWorkbook::open(exports.opener.paths().first(), &error);
    QVERIFY2(book, qPrintable(error));
    QVERIFY(book->selectSheet(u"四班点名册"_s));
    // Two used rows, the title and the header. The title ends at "班主任:" because 四班 was added
    // without a head teacher.
    QCOMPARE(book->usedRows(), 2);
    QCOMPARE(book->cell(1, 1), u"初一四班学生点名册         班主任:"_s);
}

// The extra student (20250101) belongs to no class in the tree. A grade group that listed its
// cohort's students would show them, so an empty list proves it lists nobody.
void TestRollCall::gradeGroupChoosesNoClass()
{
    TestSchool school;
    seed(school);
    school.addStudent(u"初中"_s, u"20250101"_s, u"一班学生"_s);   // class 01 of 初一
    school.closeDb();
    RecordedExports exports;
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<RollCallWindow>(kRollCallWindow);

    // Without a class the print is the blank form: the header rows, no title.
    const auto printIsBlankForm = [&] {
        // The responder is cleared on each call, so the empty check concerns this print alone.
        h.responder.clear();
        const int before = int(exports.opener.paths().size());
        QTest::mouseClick(printButton(w), Qt::LeftButton);
        QVERIFY(h.responder.shown().isEmpty());
        QCOMPARE(int(exports.opener.paths().size()), before + 1);
        QString error;
        const auto book = ImportWorkbook::open(exports.opener.paths().last(), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames().first(), u"点名册"_s);
        QVERIFY(book->selectSheet(u"点名册"_s));
        QCOMPARE(book->usedRows(), 2);
        QCOMPARE(book->cell(1, 1), QString());
        QCOMPARE(book->cell(2, 1), u"学号"_s);
        QCOMPARE(book->cell(2, 2), u" 姓  名"_s);
        QCOMPARE(book->cell(2, 33), u"31"_s);
    };
    // Printing before any tree click must already give the blank form.
    printIsBlankForm();

    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"三班"_s));
    // Four rows are the header and 三班's three students. Clicking a group next must clear them.
    QCOMPARE(rollCallGrid(w)->Rows(), 4);
    // A grade group (with classes, or without as 初二 is) lists nobody and
    // leaves no class chosen.
    for (const QString &group : {u"初一年级组"_s, u"初二年级组"_s}) {
        clickTreeNode(classTree(w), treeNode(classTree(w), group));
        QCOMPARE(rollCallGrid(w)->Rows(), 1);
        QVERIFY(!w->chosenClass());
        QCOMPARE(titleLabel(w)->text(), u"打印点名册"_s);
        printIsBlankForm();
    }
}

// Each row makes one step of the export fail. In the first, a file sits where the export folder
// should be made. In the second, the workbook is saved but the opener refuses it. Each row gives
// the start of the message expected.
void TestRollCall::unwrittenWorkbookReported_data()
{
    QTest::addColumn<bool>("folderIsFile");
    QTest::addColumn<QString>("start");
    QTest::newRow("export folder cannot be made") << true << u"无法创建导出文件夹"_s;
    QTest::newRow("written but not opened") << false << u"工作簿已保存为"_s;
}

void TestRollCall::unwrittenWorkbookReported()
{
    QFETCH(bool, folderIsFile);
    QFETCH(QString, start);
    TestSchool school;
    seed(school);
    school.closeDb();
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"导出"_s);
    // Writing a plain file under the folder's name keeps the folder from being created.
    if (folderIsFile)
        putFile(folder, "not a folder");
    ExportsFolder exports(folder);
    // The opener is built with false. The row name gives the case this covers as a workbook
    // written but not opened.
    RecordingWorkbookOpener opener(false);
    WindowHarness h(school, {.today = kToday});
    auto *w = h.open<RollCallWindow>(kRollCallWindow);
    clickTreeNode(classTree(w), treeNode(classTree(w), u"初一年级组"_s, u"三班"_s));
    QTest::mouseClick(printButton(w), Qt::LeftButton);
    // Each failure is shown once, in a message titled Tessaly.
    QCOMPARE(h.responder.shown().size(), 1);
    QVERIFY2(h.responder.last().text.startsWith(start), qPrintable(h.responder.last().text));
    QCOMPARE(h.responder.last().title, u"Tessaly"_s);
}

// Opens the window through its menu action at the real window size. The subwindow must stand at
// the top-left of the MDI area, and the close button must close it.
void TestRollCall::menuOpensAtTopLeft()
{
    TestSchool school;
    seed(school);
    school.closeDb();
    WindowHarness h(school, {.today = kToday, .realSize = true});
    h.trigger(u"dianming"_s);
    auto *w = h.openWindow<RollCallWindow>(kRollCallWindow);
    QVERIFY(w);
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->pos(), QPoint(0, 0));
    QTest::mouseClick(closeButton(w), Qt::LeftButton);
    // QTRY_VERIFY waits, because the subwindow may close after the click returns.
    QTRY_VERIFY(!h.isOpen(kRollCallWindow));
}

QTEST_MAIN(TestRollCall)
#include "tst_roll_call.moc"
