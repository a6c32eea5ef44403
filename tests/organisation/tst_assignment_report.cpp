// 班主任分工 and 任课教师分工: the report texts against a seeded school, the
// windows that show them, and their hand-off to the print page.
#include "fixtures/controls/shell.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/database_unavailable.h"
#include "kit/text_box.h"
#include "kit/window_names.h"
#include "organisation/assignment_report.h"
#include "organisation/head_teacher_list_window.h"
#include "organisation/teacher_list_window.h"
#include "shell/print_page.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::organisation;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::assignment_report;

namespace {

// Grade groups out of their list order, a grade group without classes, names
// of 6, 8 and 10 bytes, a class without actual name, one without head teacher,
// classes with 1, 2, 3 and no assignments, an assignment without teacher.
void seed(TestSchool &s)
{
    // Grade groups are added as 初二, 初一, 高一, and both expected reports list them in exactly that
    // order, so the reports keep the order the rows were added in.
    s.addGradeGroup(u"初二年级组"_s);
    s.addGradeGroup(u"初一年级组"_s);
    s.addGradeGroup(u"高一年级组"_s);
    // 李四 is head teacher here and also teaches 物理 in this class, so one name appears in both
    // reports.
    s.addClass(u"初二年级组"_s, u"十一班"_s, u"李四"_s);
    // The fourth argument is the class password, which appears in neither report; the fifth, 实验班,
    // is the actual name printed between class and head teacher.
    s.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s, u"1"_s, u"实验班"_s);
    s.addClass(u"初一年级组"_s, u"二班"_s, u"欧阳春秋"_s);
    // With no head teacher, the line ends in 无班主任信息 right after the actual name 火箭班.
    s.addClass(u"初一年级组"_s, u"三班"_s, QString(), QString(), u"火箭班"_s);
    // 欧阳春秋 exactly fills the 8-byte head-teacher column and 欧阳春秋子 runs past it; neither is cut or
    // padded.
    s.addClass(u"初一年级组"_s, u"四班"_s, u"欧阳春秋子"_s);
    s.addTeaching(u"初二年级组"_s, u"十一班"_s, u"物理"_s, u"李四"_s);
    s.addTeaching(u"初一年级组"_s, u"一班"_s, u"语文"_s, u"张三"_s);
    s.addTeaching(u"初一年级组"_s, u"一班"_s, u"数学"_s, u"李四"_s);
    s.addTeaching(u"初一年级组"_s, u"一班"_s, u"英语"_s, u"Tom"_s);
    s.addTeaching(u"初一年级组"_s, u"二班"_s, u"化学"_s, u"王五"_s);
    // An assignment with an empty teacher is still listed under 二班 by its subject.
    s.addTeaching(u"初一年级组"_s, u"二班"_s, u"体育"_s, QString());
    // A class name of another grade group lists nothing here.
    s.addTeaching(u"初二年级组"_s, u"一班"_s, u"历史"_s, u"赵六"_s);
}

// Each class line pads the class name and head teacher to 8 bytes with ASCII spaces: 十一班 (6 bytes)
// gets 2 spaces, 李四 (4 bytes) gets 4. 高一年级组 has no classes but still gets its heading.
const QString kHeadTeacherReport =
    u"　　　　　　　各年级组班主任分工表\r\n"
    u"初二年级组:\r\n"
    u"　　十一班  　　李四    \r\n"
    u"初一年级组:\r\n"
    u"　　一班    　　实验班  　　王老师  \r\n"
    u"　　二班    　　欧阳春秋\r\n"
    u"　　三班    　　火箭班  无班主任信息\r\n"
    u"　　四班    　　欧阳春秋子\r\n"
    u"高一年级组:\r\n"_s;

// Teacher and subject are padded to 9 bytes, for example Tom plus 6 spaces, with two assignments
// per line. 一班's three assignments therefore take two lines. Each class block starts with \r\n,
// the last block has no line end, and 高一年级组, without classes, prints no block.
const QString kTeacherReport =
    u"　　　　　各年级组各班任课教师分工表\r\n"
    u"\r\n"
    u"初二年级组(十一班):\r\n"
    u"　　李四     物理     "
    u"\r\n"
    u"初一年级组(一班):\r\n"
    u"　　张三     语文     　　李四     数学     \r\n"
    u"　　Tom      英语     "
    u"\r\n"
    u"初一年级组(二班):\r\n"
    u"　　王五     化学      体育     \r\n"
    u"\r\n"
    u"初一年级组(三班):\r\n"
    u"　　无教师信息"
    u"\r\n"
    u"初一年级组(四班):\r\n"
    u"　　无教师信息"_s;

} // namespace

class TestAssignmentReport : public QObject {
    Q_OBJECT

private slots:
    void reportTexts()
    {
        TestSchool school;
        seed(school);
        const AssignmentReport head = BuildHeadTeacherReport(school.db());
        QVERIFY(head.ok());
        QCOMPARE(head.text, kHeadTeacherReport);
        const AssignmentReport teachers = BuildTeacherReport(school.db());
        QVERIFY(teachers.ok());
        QCOMPARE(teachers.text, kTeacherReport);
    }

    // Both reports answer with only their notice, even though a class and an assignment exist.
    void withoutGradeGroupsOnlyTheNotice()
    {
        TestSchool school;
        // Classes and assignments without their grade-group row do not count.
        school.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s);
        school.addTeaching(u"初一年级组"_s, u"一班"_s, u"语文"_s, u"张三"_s);
        QCOMPARE(BuildHeadTeacherReport(school.db()).text, u"目前教导处还没有设置年级组,无法显示班主任分工。"_s);
        QCOMPARE(BuildTeacherReport(school.db()).text, u"目前教导处还没有设置年级组,无法显示任课教师分工。"_s);
    }

    void windowsShowTheirReports_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("handedOver");
        // The 班主任分工 report goes to the print page with seven spaces in front of it, while the
        // 任课教师分工 report goes over unchanged.
        QTest::newRow("班主任分工") << u"fengong"_s << u"班主任分工"_s << u" 班 主 任 分 工 表"_s
                                << kHeadTeacherReport << u"       "_s + kHeadTeacherReport;
        QTest::newRow("任课教师分工") << u"rengkejiaoshifengong"_s << u"任课教师分工"_s << u"任课教师分工表"_s
                                  << kTeacherReport << kTeacherReport;
    }
    void windowsShowTheirReports()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(QString, report);
        QFETCH(QString, handedOver);
        TestSchool school;
        seed(school);
        WindowHarness h(school, {.realSize = true});
        h.trigger(menuItem);
        auto *w = h.openWindow<AssignmentReportWindow>(caption);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(ui::headingLabel(w)->text(), heading);
        QCOMPARE(ui::printButton(w)->text(), u"打印(&P)"_s);
        QCOMPARE(ui::closeButton(w)->text(), u"关闭(&C)"_s);
        QCOMPARE(boxText(ui::reportBox(w)), report);
        // With a seeded school, opening the window shows no message.
        QVERIFY(h.responder.shown().isEmpty());
        saveShot(h.main.grab().toImage(), caption);

        QTest::mouseClick(ui::printButton(w), Qt::LeftButton);
        auto *page = h.openWindow<PrintPage>(kPrintPage);
        QVERIFY(page);
        // The page gets the text both in its wenben field and in its document box.
        QCOMPARE(page->wenben, handedOver);
        QCOMPARE(boxText(print_page::documentBox(page)), handedOver);

        // What the box holds now is what goes over; the open page takes it.
        ui::reportBox(w)->appendPlainText(u"补充一行"_s);
        QTest::mouseClick(ui::printButton(w), Qt::LeftButton);
        // A second print reuses the page that is already open rather than opening another one, and
        // replaces its text with the box's current text.
        QCOMPARE(h.openWindow<PrintPage>(kPrintPage), page);
        QCOMPARE(page->wenben, handedOver + u"\r\n补充一行"_s);

        QTest::mouseClick(ui::closeButton(w), Qt::LeftButton);
        // Closing the report window leaves the print page open.
        QTRY_VERIFY(!h.isOpen(caption));
        QVERIFY(h.isOpen(kPrintPage));
    }

    void aDatabaseThatCannotBeOpenedIsReported()
    {
        TestSchool school;
        WindowHarness h(school);
        // Points the session at a database file that does not exist, so the window's open attempt
        // fails.
        h.session().openpath = school.file(u"missing.mdb"_s);
        int quits = 0;
        h.main.setQuitHandler([&] { ++quits; });
        h.responder.answer(true);   // go on: the download window opens
        h.trigger(u"fengong"_s);
        auto *w = h.openWindow<HeadTeacherListWindow>(kHeadTeacherListWindow);
        QVERIFY(w);
        // Only the database-unavailable text is shown, and the quit handler is never called, so
        // the window still opens with an empty box.
        QCOMPARE(h.responder.texts(), QStringList{databaseUnavailableText(false)});
        QCOMPARE(quits, 0);
        QCOMPARE(boxText(ui::reportBox(w)), QString());
    }
};

QTEST_MAIN(TestAssignmentReport)
#include "tst_assignment_report.moc"
