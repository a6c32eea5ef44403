// 计划模板 and 总结模板: the picker over the library's rows, adding and revising
// through the two-mode editor, copying from the read-only text, and one window
// of each kind.
#include "fixtures/busy_timeout_scope.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "fixtures/window_controls.h"
#include "kit/window_names.h"
#include "records/class_document_window.h"
#include "records/head_teacher_documents.h"
#include "records/template_window.h"
#include "records/two_mode_editor.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
namespace ui = tessaly::test::template_window;
namespace doc = tessaly::test::class_document_window;
using namespace Qt::StringLiterals;

namespace {

// Rows of 班主任 in this order: the given templates of kind, a template of the
// other library and a class plan, neither of which the library shows.
void seed(TestSchool &school, const QString &kind, const QStringList &texts)
{
    // Every row goes into 班主任 in insertion order, so with an empty list the other-library row and
    // the class plan take the first two IDs and a template added later gets ID 3.
    db::Connection &db = school.db();
    for (const QString &text : texts)
        QVERIFY(records::insertDocument(db, kind, text).ok);
    // J seeds one G row and G seeds one J row, so each window sits beside a row of the other kind
    // that it must leave out.
    QVERIFY(records::insertDocument(db, kind == u"J"_s ? u"G"_s : u"J"_s, u"另一库"_s).ok);
    // The kind here is the template kind plus a suffix, so the row matches neither library's exact
    // kind, and it carries a third value that the template rows leave out.
    QVERIFY(records::insertDocument(db, kind + u"200401S"_s, u"班级文档"_s, u"04-05初一一班上学年工作计划"_s).ok);
    school.closeDb();
}

} // namespace

class TestTemplateWindow : public QObject {
    Q_OBJECT

private slots:
    void emptyLibrary_data();
    void emptyLibrary();
    void pickAddAndRevise();
    void closingAsksAboutTypedText();
    void readOnlyTextIsCopied();
    void oneWindowOfEachKind();
    void lockedLibraryIsReported();
    void shot();
};

// Each row gives the window name, the kind letter its rows carry, the heading it shows and the
// prompt for editing with nothing chosen.
void TestTemplateWindow::emptyLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("noRow");
    QTest::newRow("计划模板") << QString::fromUtf16(kPlanTemplateWindow) << u"J"_s << u"班主任工作计划模板"_s
                          << u"请选择要修改的计划内容"_s;
    QTest::newRow("总结模板") << QString::fromUtf16(kSummaryTemplateWindow) << u"G"_s << u"班主任工作总结模板"_s
                          << u"请选择要修改的总结内容"_s;
}

// With no rows of its kind, the window opens with an empty, read-only picker and text, refuses an
// edit and an empty save, and then takes a first template.
void TestTemplateWindow::emptyLibrary()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, noRow);
    TestSchool school;
    seed(school, kind, {});
    WindowHarness h(school);
    auto *w = h.open<TemplateWindow>(name);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), name);
    QCOMPARE(ui::headingLabel(w)->text(), title);
    QCOMPARE(ui::templateCombo(w)->count(), 0);
    QVERIFY(ui::templateBox(w)->toPlainText().isEmpty());
    QVERIFY(ui::templateBox(w)->isReadOnly());
    QCOMPARE(ui::updateButton(w)->text(), u"更新(&U)"_s);
    QCOMPARE(ui::refreshButton(w)->text(), u"刷新(&R)"_s);

    // With the picker empty there is nothing to revise, so the only message shown is the kind's
    // own prompt under 提示.
    ui::editButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{noRow});
    QCOMPARE(h.responder.last().title, u"提示"_s);

    // Saving an empty text is refused and stays adding.
    ui::addButton(w)->click();
    // Adding locks the picker, so the choice can't change under the text being typed, and makes
    // the text writable.
    QVERIFY(!ui::templateCombo(w)->isEnabled());
    QVERIFY(!ui::templateBox(w)->isReadOnly());
    ui::updateButton(w)->click();
    QCOMPARE(h.responder.last().text, u"请填加新的内容后再保存"_s);
    // The refused save leaves the window adding, and the update button still reads as a save
    // button.
    QCOMPARE(ui::updateButton(w)->text(), u"保存(&U)"_s);

    ui::templateBox(w)->setPlainText(u"第一条\n第二行"_s);
    ui::updateButton(w)->click();
    // Entries are labelled by position, 模板内容 n, never by their text, so the first template is 模板内容
    // 1 and becomes the current one.
    QCOMPARE(itemTexts(ui::templateCombo(w)), QStringList{u"模板内容 1"_s});
    QCOMPARE(ui::templateCombo(w)->currentIndex(), 0);
    QVERIFY(ui::templateBox(w)->isReadOnly());
    QVERIFY(ui::templateCombo(w)->isEnabled());
    // The two seeded rows hold IDs 1 and 2, so the new template is ID 3 with the kind's letter,
    // its two lines kept whole, and a null last column because no third value was given.
    QCOMPARE(school.dump(u"班主任"_s).last(), u"3|"_s + kind + u"|第一条\n第二行|<null>"_s);
}

void TestTemplateWindow::pickAddAndRevise()
{
    TestSchool school;
    seed(school, u"J"_s, {u"甲模板"_s, u"乙模板"_s, u"丙模板"_s});
    WindowHarness h(school);
    auto *w = h.open<PlanTemplateWindow>(kPlanTemplateWindow);
    QVERIFY(w);
    // Only the three J templates are listed, in ID order; the G row and the class plan stay out.
    QCOMPARE(itemTexts(ui::templateCombo(w)), (QStringList{u"模板内容 1"_s, u"模板内容 2"_s, u"模板内容 3"_s}));
    QCOMPARE(ui::templateCombo(w)->currentText(), u"模板内容 1"_s);
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"甲模板"_s);
    choose(ui::templateCombo(w), u"模板内容 2"_s);
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"乙模板"_s);

    // A new template is the fourth entry and is shown at once.
    ui::addButton(w)->click();
    QVERIFY(ui::templateBox(w)->toPlainText().isEmpty());
    ui::templateBox(w)->setPlainText(u"丁模板"_s);
    ui::updateButton(w)->click();
    // Saving an add appends a fourth entry and selects it.
    QCOMPARE(ui::templateCombo(w)->count(), 4);
    QCOMPARE(ui::templateCombo(w)->currentText(), u"模板内容 4"_s);
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"丁模板"_s);
    // After a save the two buttons carry these swapped labels: 刷新 on the U button and 更新 on the R
    // button.
    QCOMPARE(ui::updateButton(w)->text(), u"刷新(&U)"_s);
    QCOMPARE(ui::refreshButton(w)->text(), u"更新(&R)"_s);

    // A cancelled add shows the last template, not the one shown before.
    choose(ui::templateCombo(w), u"模板内容 1"_s);
    ui::addButton(w)->click();
    ui::templateBox(w)->setPlainText(u"不要了"_s);
    ui::refreshButton(w)->click();
    // Although entry 1 was chosen before adding, the cancel shows the last entry, 4, and its
    // stored text.
    QCOMPARE(ui::templateCombo(w)->currentText(), u"模板内容 4"_s);
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"丁模板"_s);

    // Revising: a cancelled edit shows the stored text; a saved one replaces it.
    choose(ui::templateCombo(w), u"模板内容 2"_s);
    // The answer is queued for the confirmation that the edit button asks, and the question quotes
    // the chosen template's text.
    h.responder.answer(true);
    ui::editButton(w)->click();
    QCOMPARE(h.responder.last().text, u"确定要修改(乙模板...)内容吗?"_s);
    ui::templateBox(w)->setPlainText(u"改了没存"_s);
    // Refreshing during an edit throws the typed text away and reloads 乙模板 from the library.
    ui::refreshButton(w)->click();
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"乙模板"_s);
    h.responder.answer(true);
    ui::editButton(w)->click();
    ui::templateBox(w)->setPlainText(u"乙模板（修订）"_s);
    ui::updateButton(w)->click();
    QCOMPARE(ui::templateCombo(w)->currentText(), u"模板内容 2"_s);
    QCOMPARE(ui::templateCombo(w)->count(), 4);
    // Offset 1 in ID order is the second J row, so the revision is written over that row in place
    // rather than added.
    QCOMPARE(school.value(uR"(select "内容" from "班主任" where "类别"='J' order by "ID" limit 1 offset 1)"_s).toString(),
             u"乙模板（修订）"_s);
    // Four J rows, the same as before the revision, so saving an edit writes no new row.
    QCOMPARE(school.count(uR"(select count(*) from "班主任" where "类别"='J')"_s), 4);
    school.closeDb();
}

void TestTemplateWindow::closingAsksAboutTypedText()
{
    TestSchool school;
    seed(school, u"J"_s, {u"甲模板"_s});
    WindowHarness h(school);
    auto *w = h.open<PlanTemplateWindow>(kPlanTemplateWindow);
    QVERIFY(w);
    const QString question = u"模板内容还没有保存，要先保存吗?"_s;
    // Counts the J rows and then closes the fixture's connection again, the same way seed leaves
    // it.
    const auto stored = [&] {
        const int n = school.count(uR"(select count(*) from "班主任" where "类别"='J')"_s);
        school.closeDb();
        return n;
    };

    // Cancel keeps the window with the typed text; No closes it and writes nothing.
    ui::addButton(w)->click();
    ui::templateBox(w)->setPlainText(u"关窗前"_s);
    // Cancel keeps the window, its add mode and the typed text.
    h.responder.answer(Answer::Cancel);
    ui::closeButton(w)->click();
    QCOMPARE(h.responder.texts(), QStringList{question});
    QVERIFY(h.isOpen(kPlanTemplateWindow));
    QVERIFY(w->editor()->inMode());
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"关窗前"_s);
    h.responder.answer(Answer::No);
    ui::closeButton(w)->click();
    // No closes the window without saving, so the row count stays at the single seeded template.
    QTRY_VERIFY(!h.isOpen(kPlanTemplateWindow));
    QCOMPARE(stored(), 1);

    // The program's end asks too; Yes saves the revision before it ends.
    w = h.open<PlanTemplateWindow>(kPlanTemplateWindow);
    h.responder.answer(true);
    ui::editButton(w)->click();
    ui::templateBox(w)->setPlainText(u"甲模板（修订）"_s);
    int quits = 0;
    // The harness calls this in place of really ending the program, so the test counts the quits.
    h.main.setQuitHandler([&] { ++quits; });
    // Clearing the responder first means the count below covers only the two questions asked while
    // quitting.
    h.responder.clear();
    h.responder.answer(Answer::Cancel);
    h.trigger(u"tuichu"_s);
    // Cancel stops the quit: nothing is counted and the template window stays open.
    QCOMPARE(quits, 0);
    QVERIFY(h.isOpen(kPlanTemplateWindow));
    h.responder.answer(Answer::Yes);
    h.trigger(u"tuichu"_s);
    QCOMPARE(quits, 1);
    // Both tries asked the same unsaved-text question, and the Yes stored the revision before the
    // quit went through.
    QCOMPARE(h.responder.texts(), QStringList(2, question));
    // The seed put in only one J row, so this select without ORDER BY can return only the revised
    // text.
    QCOMPARE(school.value(uR"(select "内容" from "班主任" where "类别"='J')"_s).toString(), u"甲模板（修订）"_s);
    school.closeDb();

    // Nothing typed: closing asks nothing.
    QTRY_VERIFY(!h.isOpen(kPlanTemplateWindow));
    w = h.open<PlanTemplateWindow>(kPlanTemplateWindow);
    // Adding with nothing typed leaves no unsaved text, so closing must close at once without
    // asking.
    ui::addButton(w)->click();
    h.responder.clear();
    ui::closeButton(w)->click();
    QTRY_VERIFY(!h.isOpen(kPlanTemplateWindow));
    QVERIFY(h.responder.shown().isEmpty());
}

void TestTemplateWindow::readOnlyTextIsCopied()
{
    TestSchool school;
    seed(school, u"G"_s, {u"总结的第一段。\n总结的第二段。"_s});
    WindowHarness h(school);
    auto *w = h.open<SummaryTemplateWindow>(kSummaryTemplateWindow);
    QVERIFY(w);
    QVERIFY(ui::templateBox(w)->isReadOnly());
    // Clearing the clipboard first means a leftover text from earlier can't make the comparison
    // pass.
    QGuiApplication::clipboard()->clear();
    ui::templateBox(w)->setFocus();
    QTest::keySequence(ui::templateBox(w), QKeySequence::SelectAll);
    QTest::keySequence(ui::templateBox(w), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"总结的第一段。\n总结的第二段。"_s);
    // Typing while browsing changes nothing.
    QTest::keyClicks(ui::templateBox(w), u"x"_s);
    QCOMPARE(ui::templateBox(w)->toPlainText(), u"总结的第一段。\n总结的第二段。"_s);
}

void TestTemplateWindow::oneWindowOfEachKind()
{
    TestSchool school;
    seed(school, u"J"_s, {u"甲模板"_s});
    // The class gets 王老师 as its teacher, and the harness signs in as that person, so the editing
    // panel unlocks once the class is chosen.
    school.addGradeGroup(u"初一年级组"_s);
    school.addClass(u"初一年级组"_s, u"一班"_s, u"王老师"_s, u"111"_s);
    school.closeDb();
    WindowHarness h(school, {.signedIn = u"王老师"_s});
    h.trigger(u"nianchu"_s);
    h.trigger(u"nianzhong"_s);
    auto *plan = h.openWindow<PlanWindow>(kPlanWindow);
    auto *summary = h.openWindow<SummaryWindow>(kSummaryWindow);
    QVERIFY(plan && summary);
    // 打开模板 lies in the editing panel: usable once the class's head teacher is signed in.
    QVERIFY(!doc::openTemplatesButton(plan)->isEnabled());
    // The plan and summary windows share the ClassDocumentWindow base, so one loop checks both for
    // the same unlocking.
    for (ClassDocumentWindow *w : {static_cast<ClassDocumentWindow *>(plan), static_cast<ClassDocumentWindow *>(summary)}) {
        choose(doc::gradeGroupCombo(w), u"初一年级组"_s);
        choose(doc::classCombo(w), u"一班"_s);
        QVERIFY(doc::openTemplatesButton(w)->isEnabled());
    }
    doc::openTemplatesButton(plan)->click();
    auto *library = h.openWindow<PlanTemplateWindow>(kPlanTemplateWindow);
    QVERIFY(library);
    choose(ui::templateCombo(library), u"模板内容 1"_s);
    // Putting the library into add mode gives a state that a fresh window would not have.
    ui::addButton(library)->click();
    doc::openTemplatesButton(plan)->click();
    // A second click brings back the same window rather than opening another one.
    QCOMPARE(h.openWindow<PlanTemplateWindow>(kPlanTemplateWindow), library);
    QVERIFY(library->editor()->inMode());   // the same window, with its state
    doc::openTemplatesButton(summary)->click();
    auto *summaries = h.openWindow<SummaryTemplateWindow>(kSummaryTemplateWindow);
    QVERIFY(summaries);
    QVERIFY(h.isOpen(kPlanWindow) && h.isOpen(kSummaryWindow) && h.isOpen(kPlanTemplateWindow));
    // 计划模板 lies in the main window's work area; 总结模板 is a window of its own.
    QVERIFY(qobject_cast<QMdiSubWindow *>(library->parentWidget()));
    QVERIFY(summaries->isWindow());
    QVERIFY(summaries->isVisible());
    QCOMPARE(summaries->windowModality(), Qt::NonModal);
}

void TestTemplateWindow::lockedLibraryIsReported()
{
    // 50 passed to the scope; the other connection keeps its exclusive lock until the window has
    // opened.
    const BusyTimeoutScope failFast(50);   // the lock is held throughout: fail fast
    TestSchool school;
    seed(school, u"J"_s, {u"模板一"_s});
    WindowHarness h(school);
    db::Connection other(school.dbPath());
    // The exclusive transaction blocks the window's read of the library while it opens.
    QVERIFY(other.exec(u"begin exclusive"_s));
    auto *w = h.open<TemplateWindow>(QString::fromUtf16(kPlanTemplateWindow));
    // The lock is released only after opening, so the message and the empty picker come from the
    // failed load and the library is not read again.
    QVERIFY(other.exec(u"rollback"_s));
    QVERIFY(w);
    QCOMPARE(h.responder.texts(),
             QStringList{u"数据错误事件命中错误：数据库正被其他用户使用，暂时不能读写，请稍后再试。"_s});
    QCOMPARE(ui::templateCombo(w)->count(), 0);
}

void TestTemplateWindow::shot()
{
    // The program's font, so the picture shows what a user sees.
    ProgramFontScope font;
    TestSchool school;
    // A long multi-line template together with a short second one fills the text box and the
    // picker for the picture.
    seed(school, u"J"_s,
         {u"一、指导思想\n以学校工作计划为指导，加强班级管理，培养学生良好的学习和生活习惯。\n二、工作目标\n"
          u"1. 建立团结向上的班集体。\n2. 提高学生的学习成绩。"_s,
          u"乙模板"_s});
    WindowHarness h(school, {.realSize = true});
    auto *w = h.open<PlanTemplateWindow>(kPlanTemplateWindow);
    QVERIFY(w);
    // Lets pending layout and paint events run before the grab.
    QCoreApplication::processEvents();
    saveShot(w->grab().toImage(), u"plan_template_window"_s);
    // The usage note is at least as tall as its text needs at its width, so its wrapped text is
    // not cut off.
    QVERIFY(ui::usageNote(w)->height() >= ui::usageNote(w)->heightForWidth(ui::usageNote(w)->width()));
}

QTEST_MAIN(TestTemplateWindow)
#include "tst_template_window.moc"
