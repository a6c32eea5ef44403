// A school's first day, driven through the main window's menus on a fresh program
// folder with the delivered database: the school name, the administrator's setup
// of grade group, classes, subjects and passwords, the head teacher's roster
// import and edit, the subject teacher's mid-term, and the program started again
// on the same folder showing all of it.
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "organisation/class_setup_window.h"
#include "organisation/grade_group_window.h"
#include "organisation/subject_setup_window.h"
#include "widgets/file_chooser.h"
#include "widgets/flex_grid.h"
#include "register/register_grid.h"
#include "register/register_import.h"
#include "register/register_window.h"
#include "score_entry/score_entry_window.h"
#include "school/score_sheet.h"
#include "shell/password_admin_window.h"
#include "shell/school_name_window.h"
#include "shell/sign_in_dialog.h"
#include "kit/cell_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

// The school name typed into 学校名称设置 at the first start; startProgram then expects the caption to
// be this name with "Tessaly" appended, in both runs.
const QString kSchool = u"青山中学"_s;
// The grade group the administrator ticks and every later window chooses; class setup, subject
// setup and both password categories are all filled for this group alone.
const QString kGrade = u"初一年级组"_s;
// Name of the table that holds this grade's students: the roster import writes to it, and the
// exam's new score column is found by comparing its columns before and after.
const QString kJunior = u"初中"_s;
const QDate kToday(2025, 10, 15);   // 初一年级组 is the cohort 2025: 一班 is 202501
// Prefix of every 学籍号 in the first class: storedStudents matches it with like "prefix%", and the
// import numbers the 45 students as this prefix plus 01 to 45.
const QString kClassCode = u"202501"_s;
// The sheet chosen in the workbook's sheet list after browsing; it must exist in both the xlsx and
// the xls roster.
const QString kRosterSheet = u"初一(1)班"_s;
// Folder of the roster workbooks, fixed at build time; it ends in a slash so the data row's file
// name can be appended directly.
const QString kRosters = QStringLiteral(TESSALY_WORKBOOKS "/rosters/");

// One planned class. Its position in kClasses matters: entry k is typed into grid row k + 1 in
// class setup and in the 班主任 passwords.
struct ClassPlan {
    QString name, headTeacher, password;
};
// Entry 0 is the class whose head teacher imports the roster and whose 数学 gets the mid-term
// scores.
const QList<ClassPlan> kClasses{{u"一班"_s, u"王老师"_s, u"w1"_s}, {u"二班"_s, u"李老师"_s, u"l2"_s}};
// One planned subject with its teacher and that teacher's password; the teacher teaches the
// subject in both classes.
struct SubjectPlan {
    QString subject, teacher, password;
};
// Entry 1 is 数学, the subject whose teacher creates the exam; entry order also fixes the teacher
// grid's row order in subject setup.
const QList<SubjectPlan> kSubjects{{u"语文"_s, u"张老师"_s, u"z3"_s}, {u"数学"_s, u"赵老师"_s, u"s4"_s}};
// Replaces the delivered empty administrator password; the second run signs in with it to prove it
// was stored.
const QString kAdminPassword = u"root"_s;

// The roster's headers in binding order (the import's field order).
const QStringList kRosterHeaders{u"姓名"_s,   u"性别"_s, u"民族"_s,   u"出生日期"_s, u"原毕业学校"_s, u"联系电话"_s,
                                 u"家庭住址"_s, u"家长姓名"_s, u"家长单位"_s, u"住宿"_s,     u"备注"_s,       u"特长"_s,
                                 u"政治面貌"_s, u"户口性质"_s, u"籍贯"_s,   u"与生关系"_s};

// Harness options for both runs: the window is not shown until startProgram shows it, and the
// clock is fixed to kToday so the exam name and column come out the same on every run.
WindowHarness::Options day() { return {.shown = false, .today = kToday, .realSize = true}; }

// Answers the next 登陆: checks the account it shows and types the password.
void whenSigningIn(const QString &account, const QString &password, bool *shown)
{
    *shown = false;
    // The handler runs when the next modal window appears, inside the click that opens it. A
    // failed QVERIFY or QCOMPARE returns from this lambda only, so *shown stays false and the
    // caller's QVERIFY on it reports the failure.
    whenModal([=](QWidget *w) {
        // qobject_cast yields null when the modal is any other window, which the QVERIFY2 turns
        // into a failure.
        auto *d = qobject_cast<SignInDialog *>(w);
        QVERIFY2(d, "登陆 is not shown");
        // The dialog comes with the account already filled in; only the password is typed.
        QCOMPARE(sign_in::accountBox(d)->text(), account);
        typeKeys(sign_in::passwordBox(d), password);
        sign_in::okButton(d)->click();
        *shown = true;
    });
}

// The program's start-up: 学校名称设置 answered with kSchool when it is asked for,
// the caption checked, the main window shown. Returns whether the name was asked.
bool startProgram(WindowHarness &h)
{
    // Set only when the school-name window is the modal; any other modal is ignored by the early
    // return below.
    bool asked = false;
    whenModal([&](QWidget *w) {
        auto *window = qobject_cast<SchoolNameWindow *>(w);
        if (!window)
            return;
        asked = true;
        // The name is set directly rather than typed; the OK click saves it and closes the modal
        // so MDIForm_Load can go on.
        school_name::nameBox(window)->setText(kSchool);
        school_name::okButton(window)->click();
    });
    // MDIForm_Load runs the start-up; when no name is stored it shows 学校名称设置 modally, which the
    // handler above answers.
    h.main.MDIForm_Load();
    // Lets events queued during the load be delivered before the caption is read.
    QCoreApplication::processEvents();
    // The checks run in a lambda called at once because QCOMPARE and QVERIFY need a void function
    // to return from, while startProgram returns bool.
    [&] {
        QCOMPARE(h.main.windowTitle(), kSchool + u"Tessaly"_s);
        h.main.show();
        // Later clicks and key presses go to the active window, so the test waits until the main
        // window has become active.
        QVERIFY(QTest::qWaitForWindowActive(&h.main));
    }();
    return asked;
}

// 任课教师录入成绩 from its menu item, on 一班's 数学.
ScoreEntryWindow *openMathsOfClass1(WindowHarness &h)
{
    // The window is opened from its menu item and then fetched by its registry name; openWindow
    // gives null when it did not open.
    h.trigger(u"luru"_s);
    auto *entry = h.openWindow<ScoreEntryWindow>(kScoreEntryWindow);
    // Grade group, class and subject are chosen in that order; a null window is returned as is for
    // the caller's QVERIFY.
    if (entry) {
        choose(gradeGroupCombo(entry), kGrade);
        choose(classCombo(entry), kClasses[0].name);
        choose(subjectCombo(entry), kSubjects[1].subject);
    }
    return entry;
}

// The main window active again after a dialog, as the user's next click makes it.
void backToMain(WindowHarness &h)
{
    // After a modal sign-in closes, the main window is activated explicitly so the next key
    // presses and clicks reach it.
    h.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.main));
}

// Types into a grid cell through its editor and commits with Enter.
void typeCell(FlexGrid *grid, QLineEdit *editor, int row, int col, const QString &text)
{
    // clickCell opens the grid's cell editor at that cell; the QVERIFY stops the helper when no
    // editor opened.
    clickCell(grid, row, col);
    QVERIFY(editor->isVisible());
    // Selecting all makes the typed text replace what the cell held instead of being added to it.
    editor->selectAll();
    // Chinese comes from the input method as committed text; passwords are keyed.
    bool latin = true;
    // latin is true only when every character is below 128; "w1" is keyed, a teacher's name is
    // committed through the input method path.
    for (QChar c : text)
        latin = latin && c.unicode() < 128;
    if (latin)
        typeKeys(editor, text);
    else
        commitText(editor, text);
    // Return commits the editor, and the grid must then hold exactly the given text.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->TextMatrix(row, col), text);
}

QString password(TestSchool &school, const QString &name)
{
    // Reads the 密码 of the 教导处 row whose 名称 is the given name; used for the administrator before
    // and after the password change.
    return school.value(u"select \"密码\" from \"教导处\" where \"名称\"=?"_s, {name}).toString();
}

// The stored students of 一班, "学籍号 姓名" in number order.
QStringList storedStudents(TestSchool &school)
{
    QStringList out;
    // The rows are counted first, then fetched one per offset in 学籍号 order, so the list comes out
    // sorted by number; each entry is joined in SQL as number, space, name.
    const int n = school.count(u"select count(*) from \"初中\" where \"学籍号\" like ?"_s, {kClassCode + u'%'});
    for (int i = 0; i < n; ++i)
        out << school
                   .value(u"select \"学籍号\" || ' ' || \"姓名\" from \"初中\" where \"学籍号\" like ? "
                          "order by \"学籍号\" limit 1 offset ?"_s,
                          {kClassCode + u'%', i})
                   .toString();
    return out;
}

// Visible rows of the register grid, "学籍号|姓名|联系电话".
QStringList registerRows(RegisterWindow *w)
{
    QStringList out;
    // Row 0 is the header, so reading starts at row 1; rows shrunk to height 0 are hidden and left
    // out.
    for (int r = 1; r < registerGrid(w)->Rows(); ++r) {
        if (registerGrid(w)->RowHeight(r) == 0)
            continue;
        out << QStringList{registerGrid(w)->TextMatrix(r, reg::kColStudentNumber), registerGrid(w)->TextMatrix(r, reg::kColName),
                           registerGrid(w)->TextMatrix(r, reg::kColPhone)}
                   .join(u'|');
    }
    return out;
}

} // namespace

// The whole day runs as one test function, once per roster workbook format.
class TestFirstDay : public QObject {
    Q_OBJECT
private slots:
    void firstDay_data();
    void firstDay();
};

void TestFirstDay::firstDay_data()
{
    // The same roster in two workbook formats; each must import all 45 students with the same
    // numbering.
    QTest::addColumn<QString>("roster");
    QTest::newRow("xlsx") << u"roster-45.xlsx"_s;
    QTest::newRow("xls") << u"roster-45.xls"_s;
}

// Two runs on one school folder: the first harness lives in the inner block and is destroyed
// before the second is built, so the second run sees only what the first stored.
void TestFirstDay::firstDay()
{
    QFETCH(QString, roster);
    // A new school folder holding the delivered database.
    TestSchool school;
    QVERIFY(school.isValid());
    // Before anything is set up the delivered 教导处 table holds only the administrator, with an
    // empty password.
    QCOMPARE(school.count(u"select count(*) from \"教导处\""_s), 1);   // the delivered administrator only
    QCOMPARE(password(school, WindowHarness::kAdmin), QString());
    // closeDb is called after each direct database check, before the windows work on the file
    // again.
    school.closeDb();

    QStringList students;            // what the import and edit left, "学籍号 姓名"
    QString editedNumber;            // the student whose phone was edited
    const QString editedPhone = u"13900001111"_s;
    QMap<int, QString> scores;       // seat -> score entered
    QString examShown;               // the mid-term as the exam list shows it
    QString examColumn;              // and its column

    {
        // The first run, scoped so its windows and main window are gone before the second start.
        WindowHarness h(school, day());
        // The responder records the message boxes shown; it is cleared before each save so texts()
        // and last() hold only that save's messages.
        ScriptedResponder &responder = h.responder;

        // Start-up asks for the school name.
        QVERIFY(startProgram(h));   // asks for the school name

        // The administrator signs in with the delivered empty password and sets the grade group.
        h.trigger(u"nianjizu"_s);
        // The grade-group window opens with save disabled until the administrator signs in.
        auto *grades = h.openWindow<GradeGroupWindow>(kGradeGroupWindow);
        QVERIFY(grades);
        QVERIFY(!grade_group::saveButton(grades)->isEnabled());
        bool signedIn = false;
        // The sign-in hook is installed before the click because the click runs the modal 登陆 and
        // returns only after it is answered.
        whenSigningIn(WindowHarness::kAdmin, QString(), &signedIn);
        grade_group::signInButton(grades)->click();
        QVERIFY(signedIn);
        backToMain(h);
        // After signing in the same button becomes the sign-out button, and the harness session
        // records the administrator's account.
        QCOMPARE(grade_group::signInButton(grades)->text(), u"管理员退出登陆(&K)"_s);
        QCOMPARE(h.session().denglu, WindowHarness::kAdmin);
        tick(grade_group::gradeGroupList(grades), kGrade);
        responder.clear();
        grade_group::saveButton(grades)->click();
        QCOMPARE(responder.last().text, u"年级组设置已经保存。"_s);
        // Saving adds exactly one 年级组名 row in 教导处 for the ticked group.
        QCOMPARE(school.count(u"select count(*) from \"教导处\" where \"类别\"='年级组名' and \"名称\"=?"_s, {kGrade}), 1);
        school.closeDb();

        // Classes and their head teachers.
        h.trigger(u"banji"_s);
        auto *classes = h.openWindow<ClassSetupWindow>(kClassSetupWindow);
        QVERIFY(classes);
        // Save is enabled here without a second sign-in: the administrator's sign-in is held in
        // the session shared by all windows.
        choose(class_setup::gradeGroupCombo(classes), kGrade);
        QVERIFY(class_setup::saveButton(classes)->isEnabled());
        // Ticking the two classes gives grid rows 1 and 2 in kClasses order; column 3 takes each
        // head teacher.
        for (const ClassPlan &c : kClasses)
            tick(class_setup::classList(classes), c.name);
        for (int k = 0; k < kClasses.size(); ++k)
            typeCell(class_setup::classGrid(classes), class_setup::cellEditorBox(classes), k + 1, 3, kClasses[k].headTeacher);
        responder.clear();
        class_setup::saveButton(classes)->click();
        QCOMPARE(responder.texts(), QStringList{u"您设置的初一年级组所有班级,已经保存。"_s});
        // Each class row holds the grade group in 对应内容, the class in 名称 and its head teacher in
        // 其次.
        for (const ClassPlan &c : kClasses)
            QCOMPARE(school.value(u"select \"其次\" from \"教导处\" where \"类别\"='班级名' and \"对应内容\"=? and \"名称\"=?"_s,
                                  {kGrade, c.name})
                         .toString(),
                     c.headTeacher);
        school.closeDb();

        // Subjects and their teachers, for both classes.
        h.trigger(u"XKSZ"_s);
        auto *subjects = h.openWindow<SubjectSetupWindow>(kSubjectSetupWindow);
        QVERIFY(subjects);
        // Both classes go through the same window: grade group and class are chosen again on each
        // pass.
        for (const ClassPlan &c : kClasses) {
            choose(subject_setup::gradeGroupCombo(subjects), kGrade);
            choose(subject_setup::classCombo(subjects), c.name);
            // Every subject already ticked is unticked first, so each class ends with exactly the
            // two planned subjects.
            for (const QString &t : ticked(subject_setup::subjectList(subjects)))
                tick(subject_setup::subjectList(subjects), t, false);
            for (const SubjectPlan &p : kSubjects)
                tick(subject_setup::subjectList(subjects), p.subject);
            // The teacher grid lists the ticked subjects in kSubjects order, so row k + 1 takes
            // kSubjects[k]'s teacher.
            QCOMPARE(gridColumn(subject_setup::teacherGrid(subjects), SubjectSetupWindow::kColSubject),
                     (QStringList{kSubjects[0].subject, kSubjects[1].subject}));
            for (int k = 0; k < kSubjects.size(); ++k)
                typeCell(subject_setup::teacherGrid(subjects), subject_setup::cellEditorBox(subjects), k + 1, SubjectSetupWindow::kColTeacher,
                         kSubjects[k].teacher);
            responder.clear();
            subject_setup::saveButton(subjects)->click();
            QCOMPARE(responder.texts(),
                     QStringList{u"您设置的初一年级组%1的所有任课教师,已经保存完毕。"_s.arg(c.name)});
        }
        // Two subjects in each of two classes give 4 任课 rows.
        QCOMPARE(school.count(u"select count(*) from \"教导处\" where \"类别\"='任课' and \"其次\" in ('语文','数学')"_s), 4);
        school.closeDb();

        // Passwords: head teachers, subject teachers, the administrator's own.
        h.trigger(u"xitong"_s);
        auto *passwords = h.openWindow<PasswordAdminWindow>(kPasswordAdminWindow);
        QVERIFY(passwords);
        // Save is enabled at once because the administrator is still signed in.
        QVERIFY(password_admin::saveButton(passwords)->isEnabled());
        choose(password_admin::categoryCombo(passwords), u"班主任"_s);
        choose(password_admin::gradeGroupCombo(passwords), kGrade);
        // The 班主任 grid shows each class's head teacher in column 3; the password goes into the
        // last column.
        QCOMPARE(gridColumn(password_admin::passwordGrid(passwords), 3), (QStringList{kClasses[0].headTeacher, kClasses[1].headTeacher}));
        for (int k = 0; k < kClasses.size(); ++k)
            typeCell(password_admin::passwordGrid(passwords), password_admin::cellEditorBox(passwords), k + 1, password_admin::passwordGrid(passwords)->Cols() - 1, kClasses[k].password);
        responder.clear();
        password_admin::saveButton(passwords)->click();
        QCOMPARE(responder.texts(), QStringList{u"设定的密码,已经保存。"_s});

        choose(password_admin::categoryCombo(passwords), u"任课教师"_s);
        choose(password_admin::gradeGroupCombo(passwords), kGrade);
        // The 任课教师 grid has one row per class and subject, 2 × 2 = 4; their order is not relied
        // on, so each row's teacher is looked up in kSubjects for its password.
        const int teacherCol = 3;
        QCOMPARE(password_admin::passwordGrid(passwords)->Rows() - 1, 4);
        for (int r = 1; r < password_admin::passwordGrid(passwords)->Rows(); ++r) {
            const QString teacher = password_admin::passwordGrid(passwords)->TextMatrix(r, teacherCol);
            const auto plan = std::find_if(kSubjects.begin(), kSubjects.end(),
                                           [&](const SubjectPlan &p) { return p.teacher == teacher; });
            // An unplanned teacher name fails the test and is printed.
            QVERIFY2(plan != kSubjects.end(), qPrintable(teacher));
            typeCell(password_admin::passwordGrid(passwords), password_admin::cellEditorBox(passwords), r, password_admin::passwordGrid(passwords)->Cols() - 1, plan->password);
        }
        responder.clear();
        password_admin::saveButton(passwords)->click();
        QCOMPARE(responder.texts(), QStringList{u"设定的密码,已经保存。"_s});

        // The 管理员 category shows the administrator alone, in row 1; its save message is not
        // checked.
        choose(password_admin::categoryCombo(passwords), u"管理员"_s);
        typeCell(password_admin::passwordGrid(passwords), password_admin::cellEditorBox(passwords), 1, password_admin::passwordGrid(passwords)->Cols() - 1, kAdminPassword);
        password_admin::saveButton(passwords)->click();
        // Head-teacher passwords are stored on the 班级名 rows, found here by class name.
        for (const ClassPlan &c : kClasses)
            QCOMPARE(school.value(u"select \"密码\" from \"教导处\" where \"类别\"='班级名' and \"名称\"=?"_s,
                                  {c.name})
                         .toString(),
                     c.password);
        // Each subject teacher's password is stored on both of that teacher's 任课 rows, one per
        // class, hence 2.
        for (const SubjectPlan &p : kSubjects)
            QCOMPARE(school.count(u"select count(*) from \"教导处\" where \"类别\"='任课' and \"名称\"=? and \"密码\"=?"_s,
                                  {p.teacher, p.password}),
                     2);
        QCOMPARE(password(school, WindowHarness::kAdmin), kAdminPassword);
        school.closeDb();

        // The administrator signs out.
        password_admin::signInButton(passwords)->click();
        QCOMPARE(h.session().denglu, QString());

        // The head teacher of 一班 imports the roster, edits a student and saves.
        ScriptedFileChooser chooser;
        h.trigger(u"xueji"_s);
        auto *reg = h.openWindow<RegisterWindow>(kRegisterWindow);
        QVERIFY(reg);
        choose(gradeGroupCombo(reg), kGrade);
        choose(classCombo(reg), kClasses[0].name);
        // A class without students shows the header row only.
        QCOMPARE(registerGrid(reg)->Rows(), 1);
        // The head teacher signs in with the password the administrator just saved.
        whenSigningIn(kClasses[0].headTeacher, kClasses[0].password, &signedIn);
        signInButton(reg)->click();
        QVERIFY(signedIn);
        backToMain(h);
        QCOMPARE(statusLabel(reg)->text(), u"班主任(王老师)登陆成功，可以修改学籍内容。"_s);
        responder.clear();
        importButton(reg)->click();
        chooser.answer(kRosters + roster);
        browseButton(reg)->click();
        choose(sheetCombo(reg), kRosterSheet);
        // For each import field in binding order, its option is clicked and then the sheet header
        // kRosterHeaders[f], which binds that field to that column.
        for (int f = 0; f < reg::kImportFieldCount; ++f) {
            fieldOption(reg, f)->click();
            const QList<QListWidgetItem *> items = sheetHeaderList(reg)->findItems(kRosterHeaders[f], Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(kRosterHeaders[f]));
            // The item is scrolled into view first because the click lands at its visual
            // rectangle's centre, which must lie inside the viewport.
            sheetHeaderList(reg)->scrollToItem(items.first());
            QTest::mouseClick(sheetHeaderList(reg)->viewport(), Qt::LeftButton, {},
                              sheetHeaderList(reg)->visualItemRect(items.first()).center());
        }
        QVERIFY(importModeOption(reg, 0)->isChecked());   // preset for a class without students
        importModeOption(reg, 0)->click();                // and chosen again
        QVERIFY(importModeOption(reg, 0)->isChecked());
        startImportButton(reg)->click();
        // On failure the message shows the import report and any message-box texts joined by "/".
        QVERIFY2(importReportBox(reg)->toPlainText().contains(u"学生人数共：45人,全部导入"_s),
                 qPrintable(importReportBox(reg)->toPlainText() + responder.texts().join(u'/')));
        QVERIFY(importReportBox(reg)->toPlainText().contains(u"学生人数共：45人,全部导入"_s));
        closeReportButton(reg)->click();
        // The grid now shows all 45 students; row k's number is the class code with k as two
        // digits, e.g. k = 7 gives "20250107|".
        QStringList shown = registerRows(reg);
        QCOMPARE(shown.size(), 45);
        QCOMPARE(shown.first().section(u'|', 0, 1), kClassCode + u"01|杜英"_s);
        for (int k = 1; k <= 45; ++k)
            QVERIFY(shown[k - 1].startsWith(kClassCode + u"%1|"_s.arg(k, 2, 10, QLatin1Char('0'))));

        // One student's phone changes.
        const int editRow = 3;
        clickCell(registerGrid(reg), editRow, reg::kColPhone);
        QVERIFY(reg->cellEditor()->isOpen());
        // The cursor goes to the end without selecting, then one Backspace per character clears
        // the cell through key events before the new phone is keyed.
        cellEditorBox(reg)->end(false);
        for (int i = cellEditorBox(reg)->text().size(); i > 0; --i)
            QTest::keyClick(cellEditorBox(reg), Qt::Key_Backspace);
        typeKeys(cellEditorBox(reg), editedPhone);
        QTest::keyClick(cellEditorBox(reg), Qt::Key_Return);
        QCOMPARE(registerGrid(reg)->TextMatrix(editRow, reg::kColPhone), editedPhone);
        // The number is kept so the second run finds the edited student by 学籍号 rather than by row.
        editedNumber = registerGrid(reg)->TextMatrix(editRow, reg::kColStudentNumber);
        responder.clear();
        saveButton(reg)->click();
        QVERIFY(responder.shown().isEmpty());   // a save that works says nothing
        // The grid's rows as "学籍号 姓名" must equal the stored rows in number order, so the grid
        // shows the students sorted by number.
        for (const QString &row : registerRows(reg))
            students << row.section(u'|', 0, 0) + u' ' + row.section(u'|', 1, 1);
        QCOMPARE(storedStudents(school), students);
        QCOMPARE(school.value(u"select \"联系电话\" from \"初中\" where \"学籍号\"=?"_s, {editedNumber}).toString(),
                 editedPhone);
        school.closeDb();
        // Signing out here means the 数学 teacher must sign in to the score-entry window.
        signInButton(reg)->click();   // signs out
        QCOMPARE(h.session().denglu, QString());

        // The 数学 teacher creates a mid-term and enters scores three ways.
        auto *entry = openMathsOfClass1(h);
        QVERIFY(entry);
        whenSigningIn(kSubjects[1].teacher, kSubjects[1].password, &signedIn);
        signInButton(entry)->click();
        QVERIFY(signedIn);
        backToMain(h);
        QCOMPARE(signInButton(entry)->text(), u"任课教师退出登陆(&K)"_s);
        // One score row per imported student.
        QCOMPARE(scoreGrid(entry)->Rows() - 1, 45);
        // Columns before the exam is created; the difference afterwards is the exam's new column.
        const QStringList columnsBefore = school.columns(kJunior);
        school.closeDb();
        newExamButton(entry)->click();
        midTermOption(entry)->click();
        // Choosing the mid-term fills the exam name and the draft column from the fixed day and
        // the chosen subject.
        QCOMPARE(examNameBox(entry)->text(), u"25-26(上)数学期中成绩"_s);
        QCOMPARE(entry->newExamDraft().column, u"Z25S数学251015"_s);
        newFullMarkBox(entry)->setText(u"100"_s);
        responder.clear();
        // answer(true) says yes to the confirmation; the notice that no score is entered yet
        // follows it.
        responder.answer(true);
        createExamButton(entry)->click();
        QCOMPARE(responder.texts(), (QStringList{u"尊敬的赵老师,您要添加（25-26(上)数学期中成绩，满分100分）吗?"_s,
                                                 u"本次考试还没添写过任何人的成绩。"_s}));
        QStringList added = school.columns(kJunior);
        school.closeDb();
        // removeOne of every old column leaves only the columns the exam added, which must be
        // exactly one.
        for (const QString &c : columnsBefore)
            added.removeOne(c);
        QCOMPARE(added, QStringList{u"Z25S数学251015"_s});
        // The column name is used in SQL for the scores; the shown name finds the exam again after
        // the restart.
        examColumn = added.first();
        examShown = examCombo(entry)->currentText();
        QCOMPARE(examShown, u"25-26(上)数学期中成绩"_s);
        QCOMPARE(fullMarkBox(entry)->text(), u"100"_s);

        // Separate boxes: seat, then score, confirmed.
        seatBox(entry)->setFocus();
        // Typing seat "01" fills the name box with the first student's name from the grid.
        typeKeys(seatBox(entry), u"01"_s);
        QCOMPARE(nameBox(entry)->text(), shown[0].section(u'|', 1, 1));
        typeKeys(scoreBox(entry), u"95"_s);
        // The Return that confirms the score asks a question, answered yes by this queued answer.
        responder.answer(true);
        QTest::keyClick(scoreBox(entry), Qt::Key_Return);
        scores[1] = u"95"_s;
        // The mixed box: seat/score.
        mixedBox(entry)->setFocus();
        // The mixed box takes "seat/score": "2/88" puts 88 on seat 2.
        typeKeys(mixedBox(entry), u"2/88"_s);
        responder.answer(true);
        QTest::keyClick(mixedBox(entry), Qt::Key_Return);
        scores[2] = u"88"_s;
        // The grid.
        clickCell(scoreGrid(entry), 3, school::kColScore);
        QVERIFY(cellEditorBox(entry)->isVisible());
        typeKeys(cellEditorBox(entry), u"59.5"_s);
        QTest::keyClick(cellEditorBox(entry), Qt::Key_Return);
        scores[3] = u"59.5"_s;
        // Each seat's score is in the grid at row seat, and its sheet row, at seat - 1, is marked
        // "1".
        for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
            QCOMPARE(scoreGrid(entry)->TextMatrix(it.key(), school::kColScore), it.value());
            QCOMPARE(entry->sheet().rows()[it.key() - 1].state, u"1"_s);
        }
        responder.clear();
        saveButton(entry)->click();
        QCOMPARE(responder.texts(), QStringList{u"已经保存了3个学生的成绩。"_s});
        // Compared as numbers, so a stored 95.0 matches the entered "95".
        for (auto it = scores.cbegin(); it != scores.cend(); ++it)
            QCOMPARE(school.value(u"select \"%1\" from \"初中\" where \"学籍号\"=?"_s.arg(examColumn),
                                  {shown[it.key() - 1].section(u'|', 0, 0)})
                         .toDouble(),
                     it.value().toDouble());
        // Exactly three students have a score in the new column; no other row was touched.
        QCOMPARE(school.count(u"select count(*) from \"初中\" where \"%1\" is not null"_s.arg(examColumn)), 3);
        school.closeDb();

        statisticsButton(entry)->click();
        QVERIFY(statisticsPanel(entry)->isVisible());
        // From the scores 95, 88 and 59.5: one at or above 90 gives 1/3 = 33.33%; 95 and 88 count
        // as 优良 and as 及格 (2/3 = 66.67%); total 242.50, average 242.5 / 3 = 80.83.
        QCOMPARE(statisticsLabel(entry)->text(),
                 u"\r\n　　　本次考试情况统计如下\r\n\r\n参试人数:3人\r\n试题满分:100分\r\n优秀人数(≥90分):1人\r\n优 秀 率:33.33%\r\n"
                 "优良人数:2人\r\n优 良 率:66.67%\r\n及格人数:2人\r\n及 格 率:66.67%\r\n总    分:242.50分\r\n平 均 分:80.83分"_s);
        closeStatisticsButton(entry)->click();
    }

    // The program started again on the same folder.
    WindowHarness h(school, day());
    QVERIFY(!startProgram(h));   // the name is known

    // The administrator's new password is the one 登陆 asks for.
    h.trigger(u"xitong"_s);
    auto *passwords = h.openWindow<PasswordAdminWindow>(kPasswordAdminWindow);
    QVERIFY(passwords);
    bool signedIn = false;
    // The administrator's sign-in now needs the password set in the first run.
    whenSigningIn(WindowHarness::kAdmin, kAdminPassword, &signedIn);
    password_admin::signInButton(passwords)->click();
    QVERIFY(signedIn);
    backToMain(h);
    QCOMPARE(h.session().denglu, WindowHarness::kAdmin);
    choose(password_admin::categoryCombo(passwords), u"班主任"_s);
    choose(password_admin::gradeGroupCombo(passwords), kGrade);
    // Rows are read from row 1, column 1 through the last column, joined by "|"; each class shows
    // its head teacher and saved password.
    QCOMPARE(gridRows(password_admin::passwordGrid(passwords), 1, password_admin::passwordGrid(passwords)->Cols() - 1),
             (QStringList{u"一班||王老师|w1"_s, u"二班||李老师|l2"_s}));
    choose(password_admin::categoryCombo(passwords), u"任课教师"_s);
    choose(password_admin::gradeGroupCombo(passwords), kGrade);
    // The 任课 rows are sorted before comparing since their order is not relied on; each teacher
    // appears once per class with the same password.
    QStringList teachers = gridRows(password_admin::passwordGrid(passwords), 1, password_admin::passwordGrid(passwords)->Cols() - 1);
    teachers.sort();
    QCOMPARE(teachers, (QStringList{u"一班|数学|赵老师|s4"_s, u"一班|语文|张老师|z3"_s, u"二班|数学|赵老师|s4"_s,
                                    u"二班|语文|张老师|z3"_s}));
    password_admin::signInButton(passwords)->click();   // signs out

    // The class, its roster and the edit.
    h.trigger(u"xueji"_s);
    auto *reg = h.openWindow<RegisterWindow>(kRegisterWindow);
    QVERIFY(reg);
    choose(gradeGroupCombo(reg), kGrade);
    choose(classCombo(reg), kClasses[0].name);
    // The register shows the same students in the same order as the first run left them.
    const QStringList rows = registerRows(reg);
    QStringList shownStudents;
    for (const QString &row : rows)
        shownStudents << row.section(u'|', 0, 0) + u' ' + row.section(u'|', 1, 1);
    QCOMPARE(shownStudents, students);
    // The edited student is found by number and still has the new phone.
    QCOMPARE(registerGrid(reg)->TextMatrix(findRow(registerGrid(reg), reg::kColStudentNumber, editedNumber), reg::kColPhone),
             editedPhone);

    // The mid-term and its scores; the teacher's password still signs in.
    auto *entry = openMathsOfClass1(h);
    QVERIFY(entry);
    // The exam list holds the mid-term, and choosing it shows its full mark and the three scores
    // before any sign-in.
    QVERIFY(itemTexts(examCombo(entry)).contains(examShown));
    choose(examCombo(entry), examShown);
    QCOMPARE(fullMarkBox(entry)->text(), u"100"_s);
    for (auto it = scores.cbegin(); it != scores.cend(); ++it)
        QCOMPARE(scoreGrid(entry)->TextMatrix(it.key(), school::kColScore), it.value());
    // The 数学 teacher's stored password still signs in after the restart.
    whenSigningIn(kSubjects[1].teacher, kSubjects[1].password, &signedIn);
    signInButton(entry)->click();
    QVERIFY(signedIn);
    backToMain(h);
    QCOMPARE(signInButton(entry)->text(), u"任课教师退出登陆(&K)"_s);
}

// QTEST_MAIN builds the application and runs TestFirstDay; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFirstDay)
#include "tst_first_day.moc"

