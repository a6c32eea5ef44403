// Every window that chooses a grade group, class, subject, exam or person shows
// and prints only what belongs to its current choice: for each window and each
// of its choosers, a result is put on screen, the choice changes, and nothing
// of the old choice stays in a grid, a text box, a label, a list, a chart or
// the printed page. School day 15 October 2025: 初一 is the cohort 2025, 初二 2024.
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "records/head_teacher_documents.h"
#include "shell/print_page.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

const QString kJunior = u"初中"_s;
const QString kFirst = u"初一年级组"_s;
const QString kSecond = u"初二年级组"_s;
const QString kMidTerm = u"Z25S语文250915"_s;
const QString kFinal = u"M25X语文260628"_s;
const QString kMaths = u"Z25S数学250915"_s;
const QDate kToday(2025, 10, 15);

// 初一 一班 (王芳, 实验) with 张三, 李四 and 王五, taught 语文 by 李明 and 数学 by
// 赵刚; 初一 二班 (钱红) with 孙八, 语文 by 孙丽; 初二 一班 (周强) with 郑九. One daily
// record of 初一一班 and a behaviour record each for 张三 and 李四. No score is 66.
struct School {
    TestSchool school;
    School()
    {
        school.addGradeGroup(kFirst);
        school.addGradeGroup(kSecond);
        school.addClass(kFirst, u"一班"_s, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addClass(kFirst, u"二班"_s, u"钱红"_s, u"q1"_s);
        school.addClass(kSecond, u"一班"_s, u"周强"_s, u"p1"_s);
        school.addTeaching(kFirst, u"一班"_s, u"语文"_s, u"李明"_s, u"l1"_s);
        school.addTeaching(kFirst, u"一班"_s, u"数学"_s, u"赵刚"_s, u"z1"_s);
        school.addTeaching(kFirst, u"二班"_s, u"语文"_s, u"孙丽"_s, u"s1"_s);
        school.addTeaching(kSecond, u"一班"_s, u"语文"_s, u"吴敏"_s, u"m1"_s);
        for (const QString &c : {kMidTerm, kFinal, kMaths})
            school.addExamColumn(kJunior, c);
        const struct {
            const char16_t *number, *name;
            double mid, final, maths;
        } students[] = {{u"20250101", u"张三", 91.5, 88, 95}, {u"20250102", u"李四", 77, 80, 85},
                        {u"20250103", u"王五", 59, 70, 45},   {u"20250201", u"孙八", 82, 84, 75},
                        {u"20240101", u"郑九", 73, 71, 62}};
        for (const auto &s : students) {
            const int id = school.addStudent(kJunior, QString::fromUtf16(s.number), QString::fromUtf16(s.name));
            school.setScore(kJunior, id, kMidTerm, s.mid);
            school.setScore(kJunior, id, kFinal, s.final);
            school.setScore(kJunior, id, kMaths, s.maths);
        }
        records::insertDocument(school.db(), u"JL202501"_s, u"一班开班会记录"_s, u"25-26(上)初一一班 10月10日"_s);
        records::insertDocument(school.db(), u"W202501"_s, u"张三上课认真"_s, u"25-26(上)初一张三 10月10日"_s);
        records::insertDocument(school.db(), u"W202501"_s, u"李四按时交作业"_s, u"25-26(上)初一李四 10月11日"_s);
        school.closeDb();
    }
};

template <class W = QWidget>
W *find(const QWidget *w, const char *name)
{
    W *found = w->findChild<W *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

void pick(const QWidget *w, const char *combo, const QString &text)
{
    choose(find<QComboBox>(w, combo), text);
}

// A user's choice of the item at that position.
void pickIndex(const QWidget *w, const char *name, int index)
{
    auto *combo = find<QComboBox>(w, name);
    QVERIFY(index < combo->count());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void click(const QWidget *w, const char *button)
{
    find<QPushButton>(w, button)->click();
}

void clickEntry(const QWidget *w, const char *list, int entry)
{
    auto *l = find<QListWidget>(w, list);
    QVERIFY(entry < l->count());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(entry)).center());
}

void clickClass(const QWidget *w, const QString &gradeGroup, const QString &klass)
{
    auto *tree = find<QTreeWidget>(w, "TreeView1");
    QTreeWidgetItem *node = treeNode(tree, gradeGroup, klass);
    QVERIFY(node);
    clickTreeNode(tree, node);
}

// Every text the window shows, each named by where it is: grid cells, text
// boxes (not a combo's own), labels, frame titles, list entries, and the
// captions and tips of chart elements. The choosers themselves are left out.
QStringList shownTexts(const QWidget *w)
{
    QStringList texts;
    const auto add = [&](const QObject *o, const QString &text) {
        if (!text.isEmpty())
            texts << o->objectName() + u": "_s + text;
    };
    for (const FlexGrid *g : w->findChildren<FlexGrid *>()) {
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                add(g, g->TextMatrix(r, c));
    }
    for (const QPlainTextEdit *e : w->findChildren<QPlainTextEdit *>())
        add(e, e->toPlainText());
    for (const QTextEdit *e : w->findChildren<QTextEdit *>())
        add(e, e->toPlainText());
    for (const QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (!qobject_cast<QComboBox *>(e->parentWidget()))
            add(e, e->text());
    }
    for (const QLabel *l : w->findChildren<QLabel *>())
        add(l, l->text());
    for (const QGroupBox *b : w->findChildren<QGroupBox *>())
        add(b, b->title());
    for (const QListWidget *l : w->findChildren<QListWidget *>())
        add(l, itemTexts(const_cast<QListWidget *>(l)).join(u'|'));
    for (const chart::ChartSurface *s : w->findChildren<chart::ChartSurface *>()) {
        if (s->isBlank())
            continue;
        add(s, s->frame().caption);
        for (const QVector<chart::LabelElement> &array : s->frame().labels()) {
            for (const chart::LabelElement &l : array) {
                if (l.visible)
                    add(s, l.caption + u' ' + l.toolTip);
            }
        }
    }
    return texts;
}

// A chart's visible elements, to compare with the chart as it was at opening.
QString chartState(const chart::ChartSurface *s)
{
    if (s->isBlank())
        return u"blank"_s;
    const chart::ChartFrame &f = s->frame();
    QStringList parts{f.caption};
    for (auto it = f.labels().cbegin(); it != f.labels().cend(); ++it) {
        for (const chart::LabelElement &l : it.value()) {
            if (l.visible)
                parts << u"%1 %2,%3,%4,%5 %6 %7"_s.arg(it.key()).arg(l.left).arg(l.top).arg(l.width).arg(l.height)
                             .arg(l.caption).arg(l.back);
        }
    }
    for (auto it = f.lines().cbegin(); it != f.lines().cend(); ++it) {
        for (const chart::LineElement &l : it.value()) {
            if (l.visible)
                parts << u"%1 %2,%3,%4,%5"_s.arg(it.key()).arg(l.x1).arg(l.y1).arg(l.x2).arg(l.y2);
        }
    }
    for (auto it = f.shapes().cbegin(); it != f.shapes().cend(); ++it) {
        for (const chart::ShapeElement &sh : it.value()) {
            if (sh.visible)
                parts << u"%1 %2,%3,%4,%5 %6"_s.arg(it.key()).arg(sh.left).arg(sh.top).arg(sh.width).arg(sh.height)
                             .arg(sh.fill);
        }
    }
    return parts.join(u'\n');
}

QMap<QString, QString> chartStates(const QWidget *w)
{
    QMap<QString, QString> states;
    for (const chart::ChartSurface *s : w->findChildren<chart::ChartSurface *>())
        states.insert(s->objectName(), chartState(s));
    return states;
}

using Step = std::function<void(QWidget *)>;

struct Case {
    const char *tag;
    const char16_t *window;
    Step showResult;           // puts a result of one choice on screen
    Step change;               // another choice
    QStringList marks;         // texts only the first choice's result holds
    const char *printButton;   // hands the window's document to the print page; none: no print
};

// The analysis windows' cascade down to the subject.
Step toSubject(const QString &subject)
{
    return [subject](QWidget *w) {
        pick(w, "Combo1", kFirst);
        pick(w, "Combo2", u"一班"_s);
        pick(w, "Combo3", subject);
    };
}

Step chooseIn(const char *combo, const QString &text)
{
    return [combo, text](QWidget *w) { pick(w, combo, text); };
}

const QList<Case> &cases()
{
    const Step singleExam = [](QWidget *w) {
        toSubject(u"语文"_s)(w);
        pickIndex(w, "Combo4", 0);
    };
    const Step multiExam = [](QWidget *w) {
        toSubject(u"语文"_s)(w);
        click(w, "Command3");
        pickIndex(w, "Combo4", 0);   // 张三
    };
    const Step weakSubject = [](QWidget *w) {
        pick(w, "Combo1", kFirst);
        pick(w, "Combo2", u"一班"_s);
        pickIndex(w, "Combo3", 0);
        click(w, "Command3");
        pickIndex(w, "Combo4", 0);   // 张三
    };
    const Step dailyRecord = [](QWidget *w) {
        pick(w, "Combo1", kFirst);
        pick(w, "Combo2", u"一班"_s);
        clickEntry(w, "List1", 0);
    };
    const Step behaviourRecord = [](QWidget *w) {
        pick(w, "Combo1", kFirst);
        pick(w, "Combo2", u"一班"_s);
        pick(w, "Combo3", u"张三"_s);
        clickEntry(w, "List1", 0);
    };
    // 张三 found by name, 66 typed for her and not yet entered.
    const Step scoreEntry = [](QWidget *w) {
        toSubject(u"语文"_s)(w);
        pickIndex(w, "Combo5", 0);
        commitText(find<QLineEdit>(w, "Text3"), u"张三"_s);
        QVERIFY(!find<QLineEdit>(w, "Text2")->text().isEmpty());   // her seat number
        typeKeys(find<QLineEdit>(w, "Text4"), u"66"_s);
    };
    const Step firstClass = [](QWidget *w) {
        pick(w, "Combo1", kFirst);
        pick(w, "Combo2", u"一班"_s);
    };
    const Step firstClassNode = [](QWidget *w) { clickClass(w, kFirst, u"一班"_s); };
    const Step transcript = [](QWidget *w) {
        clickClass(w, kFirst, u"一班"_s);
        pickIndex(w, "Combo1", 0);
        click(w, "Command11");
    };
    const Step otherGradeGroup = chooseIn("Combo1", kSecond);
    const Step otherClass = chooseIn("Combo2", u"二班"_s);
    const QString zhang = u"张三"_s;

    static const QList<Case> all = {
        {"单科成绩分析 grade group", kSingleExamWindow, singleExam, otherGradeGroup, {zhang, u"本考总体情况"_s}, nullptr},
        {"单科成绩分析 class", kSingleExamWindow, singleExam, otherClass, {zhang, u"本考总体情况"_s}, nullptr},
        {"单科成绩分析 subject", kSingleExamWindow, singleExam, chooseIn("Combo3", u"数学"_s),
         {zhang, u"本考总体情况"_s}, nullptr},
        {"单科多次成绩横向分析 grade group", kMultiExamWindow, multiExam, otherGradeGroup, {zhang}, nullptr},
        {"单科多次成绩横向分析 class", kMultiExamWindow, multiExam, otherClass, {zhang}, nullptr},
        {"单科多次成绩横向分析 subject", kMultiExamWindow, multiExam, chooseIn("Combo3", u"数学"_s), {zhang}, nullptr},
        {"薄弱学科查询 grade group", kWeakSubjectWindow, weakSubject, otherGradeGroup, {u"实验"_s, zhang}, "Command2"},
        {"薄弱学科查询 class", kWeakSubjectWindow, weakSubject, otherClass, {u"实验"_s, zhang}, "Command2"},
        {"日常工作记录 grade group", kDailyRecordWindow, dailyRecord, otherGradeGroup,
         {u"一班开班会记录"_s, u"王芳"_s}, "Command2"},
        {"日常工作记录 class", kDailyRecordWindow, dailyRecord, otherClass, {u"一班开班会记录"_s, u"王芳"_s}, "Command2"},
        {"日常工作记录 head teacher", kDailyRecordWindow, dailyRecord, chooseIn("Combo3", u"钱红"_s),
         {u"一班开班会记录"_s, u"王芳"_s}, "Command2"},
        {"学生行为纪录 grade group", kDevelopmentRecordWindow, behaviourRecord, otherGradeGroup, {u"张三上课认真"_s},
         "Command2"},
        {"学生行为纪录 class", kDevelopmentRecordWindow, behaviourRecord, otherClass, {u"张三上课认真"_s}, "Command2"},
        {"学生行为纪录 student", kDevelopmentRecordWindow, behaviourRecord, chooseIn("Combo3", u"李四"_s),
         {u"张三上课认真"_s}, "Command2"},
        {"任课教师录入成绩 grade group", kScoreEntryWindow, scoreEntry, otherGradeGroup, {zhang, u"66"_s}, nullptr},
        {"任课教师录入成绩 class", kScoreEntryWindow, scoreEntry, otherClass, {zhang, u"66"_s}, nullptr},
        {"任课教师录入成绩 subject", kScoreEntryWindow, scoreEntry, chooseIn("Combo3", u"数学"_s), {u"66"_s}, nullptr},
        {"任课教师录入成绩 exam", kScoreEntryWindow, scoreEntry, [](QWidget *w) { pickIndex(w, "Combo5", 1); }, {u"66"_s},
         nullptr},
        {"学生操行评定 grade group", kConductWindow, firstClass, otherGradeGroup, {zhang}, nullptr},
        {"学生操行评定 class", kConductWindow, firstClass, otherClass, {zhang}, nullptr},
        {"打印学籍调查表 grade group", kSurveySheetWindow, firstClass, otherGradeGroup, {zhang}, nullptr},
        {"打印学籍调查表 class", kSurveySheetWindow, firstClass, otherClass, {zhang}, nullptr},
        {"打印点名册 class", kRollCallWindow, firstClassNode, [](QWidget *w) { clickClass(w, kFirst, u"二班"_s); },
         {zhang}, nullptr},
        {"学生发展趋势 class", kStudentTrendWindow, firstClassNode,
         [](QWidget *w) { clickClass(w, kSecond, u"一班"_s); }, {zhang}, nullptr},
        {"打印成绩单 class", kTranscriptWindow, transcript, [](QWidget *w) { clickClass(w, kSecond, u"一班"_s); },
         {zhang}, nullptr},
    };
    return all;
}

// The page the print button hands over; empty when it hands over none.
QString printed(WindowHarness &h, QWidget *w, const char *button)
{
    if (!button)
        return {};
    if (auto *page = h.openWindow<PrintPage>(kPrintPage))
        page->wenben.clear();
    click(w, button);
    auto *page = h.openWindow<PrintPage>(kPrintPage);
    return page ? page->wenben : QString();
}

} // namespace

class TestChoiceResults : public QObject {
    Q_OBJECT
private slots:
    void nothingOfTheOldChoiceStays_data();
    void nothingOfTheOldChoiceStays();
};

void TestChoiceResults::nothingOfTheOldChoiceStays_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].tag) << i;
}

void TestChoiceResults::nothingOfTheOldChoiceStays()
{
    QFETCH(int, index);
    const Case &c = cases()[index];
    School s;
    // 李明, the 语文 teacher of 初一一班, is signed in: score entry takes entries.
    WindowHarness h(s.school, {.signedIn = u"李明"_s, .today = kToday, .realSize = true});
    QWidget *w = h.main.showWindow(c.window);
    QVERIFY(w);
    const QMap<QString, QString> atOpening = chartStates(w);

    c.showResult(w);
    if (QTest::currentTestFailed())
        return;
    // The result is there to be dropped: each mark is shown, and a print holds the first.
    const QString before = shownTexts(w).join(u'\n');
    for (const QString &mark : c.marks)
        QVERIFY2(before.contains(mark), qPrintable(mark + u" not shown before the change"_s));
    if (c.printButton)
        QVERIFY(printed(h, w, c.printButton).contains(c.marks.first()));

    c.change(w);
    if (QTest::currentTestFailed())
        return;
    const QStringList after = shownTexts(w) << u"printed: "_s + printed(h, w, c.printButton);
    for (const QString &mark : c.marks) {
        const QStringList left = after.filter(mark);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
    }
    // A chart shows nothing drawn for the old choice: as it was at opening, or blank.
    const QMap<QString, QString> now = chartStates(w);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        QVERIFY2(it.value() == u"blank"_s || it.value() == atOpening.value(it.key()), qPrintable(it.key()));
}

QTEST_MAIN(TestChoiceResults)
#include "tst_choice_results.moc"
