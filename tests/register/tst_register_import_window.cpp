// 学籍管理's import panel and export, driven through their controls on a TestSchool
// with a fixed day (15 October 2005: 初一年级组 is the cohort 2005, 一班 the class
// code 200501): the shared 45-student rosters, small workbooks for odd cases, and the
// register sheet read back from the exported file.
#include "fixtures/files.h"
#include "fixtures/paint_counter.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "fixtures/xlsx_file.h"
#include "kit/window_names.h"
#include "workbook/export_workbook.h"
#include "widgets/file_chooser.h"
#include "widgets/flex_grid.h"
#include "workbook/import_workbook.h"
#include "register/register_grid.h"
#include "register/register_import.h"
#include "register/register_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::reg;

namespace {

// School-level table name: students are stored in a table of this name, as stored() queries it.
const QString kJunior = QStringLiteral("初中");
const QString kGrade1 = QStringLiteral("初一年级组");
const QString kClass1 = QStringLiteral("一班");
const QString kClass2 = QStringLiteral("二班");
const QString kEmptyClass = QStringLiteral("三班");
const QString kWang = QStringLiteral("王老师");
// The day the harness reports as today, fixed so the grade group and class codes come out the same
// on every run.
const QDate kToday(2005, 10, 15);
// Folder of the shared roster workbooks, given at build time through TESSALY_WORKBOOKS.
const QString kRosters = QStringLiteral(TESSALY_WORKBOOKS "/rosters/");
// The student sheet in the shared rosters; each roster also holds a 说明 sheet.
const QString kRosterSheet = QStringLiteral("初一(1)班");

// The header of each field in the rosters, in binding order.
const QStringList kRosterHeaders{
    QStringLiteral("姓名"),     QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("出生日期"),
    QStringLiteral("原毕业学校"), QStringLiteral("联系电话"), QStringLiteral("家庭住址"), QStringLiteral("家长姓名"),
    QStringLiteral("家长单位"), QStringLiteral("住宿"),     QStringLiteral("备注"),     QStringLiteral("特长"),
    QStringLiteral("政治面貌"), QStringLiteral("户口性质"), QStringLiteral("籍贯"),     QStringLiteral("与生关系")};

// 初一年级组 一班 (王老师, t123): 01 张三, 02 李四, 03 杜英 (a roster name);
// 二班 (李老师): 01 钱七; 三班 (赵老师): nobody.
struct School {
    // The school database every window in a slot opens; it is built once per slot and reset by the
    // next.
    TestSchool school;
    // Database ids of the four students, used to check afterwards which rows a save deleted or
    // wrote.
    int zhang = 0, li = 0, du = 0, qian = 0;
    School()
    {
        // One grade group with three classes: 一班 and 三班 share the signed-in teacher, 二班 has
        // another.
        school.addGradeGroup(kGrade1);
        school.addClass(kGrade1, kClass1, kWang, QStringLiteral("t123"));
        school.addClass(kGrade1, kClass2, QStringLiteral("李老师"), QStringLiteral("l456"));
        school.addClass(kGrade1, kEmptyClass, kWang, QStringLiteral("t123"));
        // 学籍号 200501xx puts the student in 一班 and 200502xx in 二班; stored() selects by that prefix.
        zhang = school.addStudent(kJunior, QStringLiteral("20050101"), QStringLiteral("张三"));
        li = school.addStudent(kJunior, QStringLiteral("20050102"), QStringLiteral("李四"));
        // 杜英 is the only stored student with 性别 set, so imports that change it show against 女.
        du = school.addStudent(kJunior, QStringLiteral("20050103"), QStringLiteral("杜英"),
                               {{QStringLiteral("性别"), QStringLiteral("女")}});
        qian = school.addStudent(kJunior, QStringLiteral("20050201"), QStringLiteral("钱七"));
        // Closes the connection once setup is done; stored() does the same after each read.
        school.closeDb();
    }
    // The class's stored students, "学籍号 姓名" in number order.
    QStringList stored(const QString &code = QStringLiteral("200501"))
    {
        // Counts the class's rows first, then reads them one at a time in 学籍号 order with limit 1
        // offset i, since value() returns a single value.
        QStringList out;
        const int n = school.count(QStringLiteral("select count(*) from \"初中\" where \"学籍号\" like ?"),
                                   {code + QLatin1Char('%')});
        for (int i = 0; i < n; ++i)
            out << school
                       .value(QStringLiteral("select \"学籍号\" || ' ' || \"姓名\" from \"初中\" where \"学籍号\" like ? "
                                             "order by \"学籍号\" limit 1 offset ?"),
                              {code + QLatin1Char('%'), i})
                       .toString();
        // Closed here as in the constructor.
        school.closeDb();
        return out;
    }
};

// Harness options: the signed-in teacher, the fixed day and windows at their real size. An empty
// name opens the window with nobody signed in.
WindowHarness::Options at(const QString &signedIn = kWang)
{
    return {.signedIn = signedIn, .today = kToday, .realSize = true};
}

// Opens the register window and chooses grade and class; a null window skips the choices and is
// returned as is.
RegisterWindow *openClass(WindowHarness &h, const QString &klass = kClass1)
{
    // h.open may return null, so both choices depend on it.
    auto *w = h.open<RegisterWindow>(kRegisterWindow);
    if (w) {
        choose(gradeGroupCombo(w), kGrade1);
        choose(classCombo(w), klass);
    }
    return w;
}

// Opens the workbook through 浏览 and the chooser.
void browse(RegisterWindow *w, ScriptedFileChooser &chooser, const QString &path)
{
    // The answer is queued before the click, since the button asks the chooser during the click.
    chooser.answer(path);
    browseButton(w)->click();
}

// Binds a field: its option, then a click on the header.
void bindField(RegisterWindow *w, int field, const QString &header)
{
    // The checked field option decides which field the next header click binds.
    fieldOption(w, field)->click();
    const QList<QListWidgetItem *> items = sheetHeaderList(w)->findItems(header, Qt::MatchExactly);
    // A QVERIFY here ends only this helper, not the slot calling it.
    QVERIFY2(!items.isEmpty(), qPrintable(header));
    // Without scrolling, an item below the visible part would have a rect outside the viewport and
    // the click would miss it.
    sheetHeaderList(w)->scrollToItem(items.first());
    QTest::mouseClick(sheetHeaderList(w)->viewport(), Qt::LeftButton, {}, sheetHeaderList(w)->visualItemRect(items.first()).center());
}

// Opens the panel, the workbook and its sheet, and binds the fields named.
void prepare(RegisterWindow *w, ScriptedFileChooser &chooser, const QString &path, const QString &sheet,
             const QList<int> &fields)
{
    // Opens the import panel first, since browse and the sheet combo belong to it.
    importButton(w)->click();
    browse(w, chooser, path);
    choose(sheetCombo(w), sheet);
    // kRosterHeaders is in binding order, so field f binds to the roster caption at index f.
    for (int f : fields)
        bindField(w, f, kRosterHeaders[f]);
}

// Binding numbers 0..kImportFieldCount-1, binding every roster column.
QList<int> allFields()
{
    QList<int> all;
    for (int f = 0; f < kImportFieldCount; ++f)
        all << f;
    return all;
}

bool rowHidden(RegisterWindow *w, int row)
{
    // A hidden grid row has height 0.
    return registerGrid(w)->RowHeight(row) == 0;
}

// The shown grid rows, columns 编号 … 性别 and the row's state ("" unchanged, 1 new,
// 2 changed): "1|20050101|杜英|男|1".
QStringList shownRows(RegisterWindow *w)
{
    QStringList out;
    // Row 0 is the caption row, so grid rows start at 1.
    for (int r = 1; r < registerGrid(w)->Rows(); ++r) {
        if (rowHidden(w, r))
            continue;
        // Unchanged prints as an empty text, so an untouched row ends in a bare '|'.
        const RowState state = stateOf(w, r);
        out << QStringList{registerGrid(w)->TextMatrix(r, kColNumber), registerGrid(w)->TextMatrix(r, kColStudentNumber),
                           registerGrid(w)->TextMatrix(r, kColName), registerGrid(w)->TextMatrix(r, kColSex),
                           state == RowState::Unchanged ? QString() : QString::number(int(state))}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// Every grid row's texts with the ID and state of the row it shows: what a refused
// import leaves as it was.
QStringList gridWithStates(RegisterWindow *w)
{
    // out[r - 1] is grid row r, so the loop pairs each text row with the ID and state of that grid
    // row.
    QStringList out = gridRows(registerGrid(w), 0, kColRemarks);
    for (int r = 1; r <= int(out.size()); ++r)
        out[r - 1] += QLatin1Char('|') + idOf(w, r) + QLatin1Char('|') + QString::number(int(stateOf(w, r)));
    return out;
}

// Every text, row height and column width of a grid.
struct GridLook {
    QList<QStringList> texts;
    QList<int> heights, widths;
    // The defaulted comparison lets QCOMPARE compare two looks field by field.
    bool operator==(const GridLook &) const = default;
};
// QCOMPARE prints a GridLook through this overload on failure; QTest frees the text with delete[],
// hence qstrdup.
char *toString(const GridLook &look)
{
    QStringList rows;
    for (int r = 0; r < look.texts.size(); ++r)
        rows << QString::number(look.heights.value(r)) + QLatin1Char(':') + look.texts[r].join(QLatin1Char('|'));
    QStringList widths;
    for (int w : look.widths)
        widths << QString::number(w);
    // First line: the column widths; then one line per row with its height before its texts.
    return qstrdup(qPrintable(widths.join(QLatin1Char(',')) + QLatin1Char('\n') + rows.join(QLatin1Char('\n'))));
}
GridLook lookOf(FlexGrid *grid)
{
    GridLook look;
    // Every row, caption row included, with all columns and its height.
    for (int r = 0; r < grid->Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->Cols(); ++c)
            row << grid->TextMatrix(r, c);
        look.texts << row;
        look.heights << grid->RowHeight(r);
    }
    for (int c = 0; c < grid->Cols(); ++c)
        look.widths << grid->ColWidth(c);
    return look;
}

} // namespace

// Drives the register window through its controls: each slot builds its own school, harness and
// chooser, so no state passes between slots.
class TestRegisterImportWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers each written workbook so the names never clash within m_dir.
    int m_files = 0;

    // Writes several sheets at once, each given by name and rows.
    QString workbook(const QList<TestSheet> &sheets)
    {
        const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++m_files));
        writeWorkbook(path, sheets);
        return path;
    }

private slots:
    // Every workbook written by a slot lives in m_dir.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void panelOpensAndCloses()
    {
        // School opens its own database; each slot starts from the same three students.
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // Signed in as the class teacher, editing is on before the panel opens.
        QVERIFY(editFrame(w)->isEnabled());
        importButton(w)->click();
        QVERIFY(importFrame(w)->isVisible());
        // While the panel is open, editing, class choice, sign-in and export are all off.
        for (QWidget *off : {static_cast<QWidget *>(editFrame(w)), static_cast<QWidget *>(choiceFrame(w)),
                             static_cast<QWidget *>(signInButton(w)), static_cast<QWidget *>(exportButton(w))})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QCOMPARE(importModeOption(w, 0)->text(), kFreshImportCaption);
        QCOMPARE(importModeOption(w, 1)->text(), kByNameImportCaption);
        // Neither mode is preset before a sheet is chosen.
        QVERIFY(!importModeOption(w, 0)->isChecked() && !importModeOption(w, 1)->isChecked());

        // 浏览 offers .xlsx and .xls together first; a cancel changes nothing.
        chooser.cancel();
        // The chooser cancels this time; the click must leave the panel as it was.
        browseButton(w)->click();
        // One request, titled 打开, whose first filter offers both workbook formats.
        QCOMPARE(chooser.requests().size(), 1);
        QCOMPARE(chooser.requests().first().title, QStringLiteral("打开"));
        QCOMPARE(chooser.requests().first().filters.first().patterns,
                 (QStringList{QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}));
        // A cancel leaves neither a path in the box nor an open workbook.
        QCOMPARE(workbookPathBox(w)->text(), QString());
        QVERIFY(!w->importWorkbook());

        // Once opened, the roster's two sheets are offered.
        browse(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"));
        QCOMPARE(itemTexts(sheetCombo(w)), (QStringList{kRosterSheet, QStringLiteral("说明")}));
        // No sheet is chosen for the user, so the header list stays empty.
        QCOMPARE(sheetCombo(w)->currentIndex(), -1);
        QCOMPARE(sheetHeaderList(w)->count(), 0);
        // Cancelling closes the panel and turns every control switched off above back on.
        cancelImportButton(w)->click();
        QVERIFY(!importFrame(w)->isVisible());
        for (QWidget *on : {static_cast<QWidget *>(editFrame(w)), static_cast<QWidget *>(choiceFrame(w)),
                            static_cast<QWidget *>(signInButton(w)), static_cast<QWidget *>(exportButton(w))})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        // Reopened, the panel still holds the workbook.
        importButton(w)->click();
        // Both of the roster's sheets are still offered.
        QCOMPARE(sheetCombo(w)->count(), 2);
        // Nothing in this sequence asked or told the user anything.
        QVERIFY(h.responder.shown().isEmpty());
    }

    // Each text of the panel is said once: the import by name's note is its caption.
    void panelTextsSaidOnce()
    {
        School s;
        WindowHarness h(s.school, at());
        RegisterWindow *w = openClass(h);
        importButton(w)->click();
        // "Frame5" is the import panel's group box; only its visible labels and buttons count.
        const QWidget *panel = control<QGroupBox>(w, "Frame5");
        QStringList shown;
        for (const QLabel *label : panel->findChildren<QLabel *>())
            if (label->isVisible())
                shown << label->text();
        for (const QAbstractButton *button : panel->findChildren<QAbstractButton *>())
            if (button->isVisible())
                shown << button->text();
        // The 根据姓名 note occurs once across all visible texts, inside the option caption checked
        // next.
        QCOMPARE(shown.join(u'|').count(QStringLiteral("根据姓名")), 1);
        QCOMPARE(importModeOption(w, 1)->text(), QStringLiteral("导入学籍内容 (根据姓名,从Excel中导入相应学籍资料)"));
    }

    // A long caption bound keeps its label's width, elided with the whole caption
    // as its tooltip: the header list stays where the next click goes.
    void longCaptionKeepsTheListInPlace()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        const QString name = QStringLiteral("学生姓名（与户口簿一致）");
        const QString address = QStringLiteral("家庭详细住址及邮政编码");
        // One sheet whose name and address captions are longer than a binding label can show.
        const QString path = workbook({{QStringLiteral("花名册"),
                                        {{name, QStringLiteral("性别"), address},
                                         {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("某地")}}}});
        importButton(w)->click();
        browse(w, chooser, path);
        choose(sheetCombo(w), QStringLiteral("花名册"));
        // Lets the layout settle so the list's place is measured after the panel is laid out.
        QApplication::processEvents();
        // The list's place in window coordinates, taken before any long caption is bound.
        const QRect listPlace(sheetHeaderList(w)->mapTo(w, QPoint()), sheetHeaderList(w)->size());
        bindField(w, kFieldName, name);
        bindField(w, 6, address);
        QApplication::processEvents();
        // Binding the long captions must not move or resize the list.
        QCOMPARE(QRect(sheetHeaderList(w)->mapTo(w, QPoint()), sheetHeaderList(w)->size()), listPlace);
        // Field 6 is 家庭住址 in binding order.
        for (const auto &[field, caption] : {std::pair{kFieldName, name}, {6, address}}) {
            const QLabel *label = control<QLabel>(w, importFields()[std::size_t(field)].label);
            QCOMPARE(label->toolTip(), caption);
            // U+2026 is the ellipsis: the label shows less than the whole caption.
            QVERIFY2(label->text().contains(QChar(0x2026)) && label->text().size() < caption.size(),
                     qPrintable(label->text()));
            // The mapping keeps the caption whole whatever the label shows.
            QCOMPARE(w->sheet().importMapping()[std::size_t(field)].label, caption);
        }
        // A short caption shows whole.
        bindField(w, kFieldSex, QStringLiteral("性别"));
        QCOMPARE(control<QLabel>(w, importFields()[kFieldSex].label)->text(), QStringLiteral("性别"));
    }

    // The captions of a two-row header share their first part: bound, they still
    // read apart, each whole in its tooltip.
    void twoRowCaptionsReadApart()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        importButton(w)->click();
        // Row 2's sub-captions under the caption 家庭情况, which spans columns C..F in row 1.
        const QStringList parts{QStringLiteral("联系电话"), QStringLiteral("家庭住址"), QStringLiteral("家长姓名"),
                                QStringLiteral("与生关系")};
        // Row 1 names 家庭情况 once with empty cells after it; row 2 starts with two empty cells, then
        // the sub-captions.
        browse(w, chooser,
               workbook({{QStringLiteral("花名册"),
                          {{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("家庭情况"), QString(), QString(),
                            QString()},
                           QStringList{QString(), QString()} + parts,
                           {QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("139"), QStringLiteral("某地"),
                            QStringLiteral("张父"), QStringLiteral("父子")}}}}));
        choose(sheetCombo(w), QStringLiteral("花名册"));
        // The binding numbers of the four sub-captions, in the order of parts.
        const QList<int> fields{5, 6, 7, 15};   // 联系电话, 家庭住址, 家长姓名, 与生关系
        QStringList shown;
        for (int i = 0; i < fields.size(); ++i) {
            // A two-row caption is the row 1 caption followed by its row 2 sub-caption.
            const QString caption = QStringLiteral("家庭情况") + parts[i];
            bindField(w, fields[i], caption);
            const QLabel *label = bindingLabel(w, fields[i]);
            QCOMPARE(label->toolTip(), caption);
            // Each label must end with the last two characters of its sub-caption.
            QVERIFY2(label->text().endsWith(parts[i].right(2)), qPrintable(label->text()));
            // No two labels may read alike, though every caption starts with 家庭情况.
            QVERIFY2(!shown.contains(label->text()), qPrintable(label->text()));
            shown << label->text();
        }
    }

    // The sheet's headers up to the first empty cell; a new sheet resets every
    // binding, 性别 too; the mode is preset without a message.
    void sheetChoiceListsHeadersAndResetsBindings()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // 花名册's 性别 caption carries blanks; 第二表 has a gap in column C before 电话.
        const QString path = workbook(
            {{QStringLiteral("花名册"), {{QStringLiteral("姓名"), QStringLiteral(" 性别 "), QStringLiteral("民族")},
                                          {QStringLiteral("张三"), QStringLiteral("男")}}},
             {QStringLiteral("第二表"), {{QStringLiteral("学生"), QStringLiteral("性别"), QString(), QStringLiteral("电话")},
                                          {QStringLiteral("张三"), QStringLiteral("女"), QString(), QStringLiteral("1")}}}});
        importButton(w)->click();
        browse(w, chooser, path);
        QCOMPARE(itemTexts(sheetCombo(w)), (QStringList{QStringLiteral("花名册"), QStringLiteral("第二表")}));
        choose(sheetCombo(w), QStringLiteral("花名册"));
        QCOMPARE(itemTexts(sheetHeaderList(w)), (QStringList{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族")}));
        // Choosing a sheet presets the 姓名 field option.
        QVERIFY(fieldOption(w, kFieldName)->isChecked());
        // With three students in the class, by name is the preset mode.
        QVERIFY(importModeOption(w, 1)->isChecked());   // the class has students
        bindField(w, kFieldName, QStringLiteral("姓名"));
        bindField(w, kFieldSex, QStringLiteral("性别"));
        bindField(w, 2, QStringLiteral("性别"));   // two fields may share a header
        bindField(w, 2, QStringLiteral("民族"));   // and a field is rebound
        QCOMPARE(bindingLabel(w, kFieldName)->text(), QStringLiteral("姓名"));
        QCOMPARE(bindingLabel(w, kFieldSex)->text(), QStringLiteral("性别"));
        QCOMPARE(bindingLabel(w, 2)->text(), QStringLiteral("民族"));
        // 民族 is the third caption, so sheet column 3.
        QCOMPARE(w->sheet().importMapping()[2].sheetColumn(), 3);

        // Switching sheets must reset the bindings made on 花名册.
        choose(sheetCombo(w), QStringLiteral("第二表"));
        // 第二表's list stops at the empty column C, so 电话 is not offered.
        QCOMPARE(itemTexts(sheetHeaderList(w)), (QStringList{QStringLiteral("学生"), QStringLiteral("性别")}));
        // Every binding but 性别's is emptied; 性别 keeps its label and position.
        for (int f = 0; f < kImportFieldCount; ++f) {
            QCOMPARE(bindingLabel(w, f)->text(), f == kFieldSex ? QStringLiteral("性别") : QString());
            QCOMPARE(w->sheet().importMapping()[std::size_t(f)].isBound(), f == kFieldSex);
        }
        // 性别 is in column 2 of both sheets.
        QCOMPARE(w->sheet().importMapping()[kFieldSex].sheetColumn(), 2);
        QVERIFY(h.responder.shown().isEmpty());

        // Without the name bound the import does not start.
        const QStringList before = gridWithStates(w);
        startImportButton(w)->click();
        // The first sheet's 姓名 binding was reset by the switch, so the refusal text is the
        // unbound-name message.
        QCOMPARE(h.responder.texts(),
                 QStringList{QStringLiteral("需要导入学生学籍内容，至少要求把Excel文件中含有本班学生姓名的列对应起来。")});
        QCOMPARE(h.responder.last().title, QStringLiteral("提示……"));
        // The panel stays open and no report appears.
        QVERIFY(importFrame(w)->isVisible());
        QVERIFY(!importReportFrame(w)->isVisible());
        QCOMPARE(gridWithStates(w), before);
    }

    void modeMessages()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // The first click after the panel opens is silent; later ones speak.
        importButton(w)->click();
        // The first click after the panel opens shows nothing.
        importModeOption(w, 0)->click();
        QVERIFY(h.responder.shown().isEmpty());
        // The same option clicked again shows the fresh warning, counting the class's 3 students.
        importModeOption(w, 0)->click();
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY(h.responder.last().text.startsWith(QStringLiteral("发现(初一年级组一班)学籍表中已有(3)名学生,\r\r")));
        QCOMPARE(h.responder.last().title, QStringLiteral("Tessaly"));
        // Switching to by name shows its plain note.
        importModeOption(w, 1)->click();
        QCOMPARE(h.responder.last().text,
                 QStringLiteral("您好,您使用这种操作,会从你打开的Excel文件中找到你班每个学生的相应学籍内容导入进来。"));
        cancelImportButton(w)->click();

        // A class without students: fresh preset silently; by name is refused.
        h.responder.clear();
        // 三班 has no students.
        choose(classCombo(w), kEmptyClass);
        importButton(w)->click();
        browse(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"));
        choose(sheetCombo(w), kRosterSheet);
        // For a class without students, choosing a sheet presets fresh.
        QVERIFY(importModeOption(w, 0)->isChecked());
        QVERIFY(h.responder.shown().isEmpty());
        // By name is refused with one notice and the choice stays on fresh.
        importModeOption(w, 1)->click();
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY(h.responder.last().text.startsWith(QStringLiteral("您好,您的班级中还没有学生名单")));
        QVERIFY(importModeOption(w, 0)->isChecked());
        // Clicking fresh when the class has no students shows nothing: the notice count stays at
        // one.
        importModeOption(w, 0)->click();   // fresh on nobody says nothing
        QCOMPARE(h.responder.shown().size(), 1);
        importModeOption(w, 0)->click();   // a click on the chosen mode keeps it
        QVERIFY(importModeOption(w, 0)->isChecked());
    }

    // The 45 students replace the class: seats 01 … 45, state 1, the old rows hidden
    // and marked; the save leaves exactly them in the class.
    void freshImportOfTheRoster_data()
    {
        // The same 45 students as an .xlsx, as an .xls and as a messy .xlsx; the messy one holds a
        // rejected 性别 and blank-padded names.
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << QStringLiteral("roster-45.xlsx");
        QTest::newRow("xls") << QStringLiteral("roster-45.xls");
        QTest::newRow("messy") << QStringLiteral("roster-45-messy.xlsx");
    }
    void freshImportOfTheRoster()
    {
        QFETCH(QString, file);
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // Signed in, adding a student is allowed.
        QVERIFY(addStudentButton(w)->isEnabled());
        addStudentButton(w)->click();   // a new student, never saved: dropped by the import
        // Binds every roster field, then the mode is switched to fresh from the by-name preset.
        prepare(w, chooser, kRosters + file, kRosterSheet, allFields());
        importModeOption(w, 0)->click();
        QCOMPARE(h.responder.shown().size(), 1);   // the warning over 3 students
        // The import runs during this click; the checks below read its finished state.
        startImportButton(w)->click();
        QVERIFY(!importFrame(w)->isVisible());
        QVERIFY(importReportFrame(w)->isVisible());
        // While the report is shown, editing, class choice and export stay off.
        QVERIFY(!editFrame(w)->isEnabled() && !choiceFrame(w)->isEnabled() && !exportButton(w)->isEnabled());
        QVERIFY(importReportBox(w)->toPlainText().contains(QStringLiteral("学生人数共：45人,全部导入")));
        // The progress bar ends at its maximum.
        QCOMPARE(importProgress(w)->value(), importProgress(w)->maximum());
        QCOMPARE(progressLabel(w)->text(), QStringLiteral("总计45人 现45人"));

        // One caption row, the three stored rows, the unsaved new row and the 45 imported rows.
        QCOMPARE(registerGrid(w)->Rows(), 1 + 4 + 45);
        // The four old rows are hidden rather than removed until a save.
        for (int r = 1; r <= 4; ++r)
            QVERIFY(rowHidden(w, r));
        // The three stored rows are Deleted; the new unsaved row is only dropped and stays
        // Unchanged.
        QCOMPARE(states(w).mid(0, 4),
                 (QList<RowState>{RowState::Deleted, RowState::Deleted, RowState::Deleted, RowState::Unchanged}));
        const QStringList shown = shownRows(w);
        QCOMPARE(shown.size(), 45);
        // The roster's first student takes seat 1 with the roster's 男, though the stored 杜英 holds
        // 女.
        QCOMPARE(shown.first(), QStringLiteral("1|20050101|杜英|男|1"));
        for (int k = 1; k <= 45; ++k)
            QVERIFY(shown[k - 1].startsWith(QStringLiteral("%1|200501%2|").arg(k).arg(k, 2, 10, QLatin1Char('0'))));
        // Grid row 5: after the caption row and the four old rows.
        const int du = 5;   // the first imported row
        QCOMPARE(registerGrid(w)->TextMatrix(du, kColName), QStringLiteral("杜英"));
        QCOMPARE(registerGrid(w)->TextMatrix(du, kColPhone), QStringLiteral("13868106871"));
        QCOMPARE(registerGrid(w)->TextMatrix(du, kColBirthDate), QStringLiteral("2013-07-31"));
        QCOMPARE(registerGrid(w)->TextMatrix(du, kColBoarding), QStringLiteral("是"));
        if (file.contains(QStringLiteral("messy"))) {
            // The messy roster's 44th student has a rejected 性别, the 45th has blanks trimmed.
            QCOMPARE(shown[43], QStringLiteral("44|20050144|邱一||1"));       // 未知 is no 性别
            QCOMPARE(shown[44], QStringLiteral("45|20050145|邹建明|男|1"));   // blanks trimmed
        }
        // Exactly the 45 imported numbers count as taken; the deleted rows' numbers do not add to
        // them.
        QCOMPARE(w->sheet().takenNumbers().size(), 45);

        closeReportButton(w)->click();
        QVERIFY(!importReportFrame(w)->isVisible());
        QVERIFY(editFrame(w)->isEnabled() && choiceFrame(w)->isEnabled() && exportButton(w)->isEnabled());
        // Closing the report also empties its text.
        QCOMPARE(importReportBox(w)->toPlainText(), QString());
        // The save takes out the replaced rows and writes what changed; it fills nothing again.
        QSignalSpy inserted(registerGrid(w)->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(registerGrid(w)->model(), &QAbstractItemModel::modelReset);
        QVERIFY(w->SaveRegister());
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(reset.size(), 0);
        // The three deleted rows and the dropped new row are gone after the save, leaving the 45.
        QCOMPARE(registerGrid(w)->Rows(), 1 + 45);
        // Every saved row is Unchanged again.
        for (int r = 1; r <= 45; ++r)
            QCOMPARE(stateOf(w, r), RowState::Unchanged);
        // The grid as a fill from the stored class shows it: texts, heights, widths.
        const GridLook saved = lookOf(registerGrid(w));
        // A fresh fill from the database must look exactly like the grid the save left: texts,
        // heights and widths.
        w->ChooseClass();
        QCOMPARE(lookOf(registerGrid(w)), saved);
        // "学籍号 姓名" from the shown rows, the format stored() returns.
        QStringList names;
        for (const QString &row : shown)
            names << row.section(QLatin1Char('|'), 1, 1) + QLatin1Char(' ') + row.section(QLatin1Char('|'), 2, 2);
        QCOMPARE(s.stored(), names);
        // 二班 is untouched.
        QCOMPARE(s.stored(QStringLiteral("200502")), QStringList{QStringLiteral("20050201 钱七")});
        // The three replaced students' ids no longer exist in the table.
        QCOMPARE(s.school.count(QStringLiteral("select count(*) from \"初中\" where \"ID\" in (?,?,?)"),
                                {s.zhang, s.li, s.du}),
                 0);
    }

    // An import draws nothing while it runs short of a frame: the window, its
    // report and the full bar are painted together once the click is over.
    void importPaintsOnceItsClickIsOver_data()
    {
        QTest::addColumn<int>("mode");
        // Each case is the mode option index clicked before starting.
        QTest::newRow("fresh") << 0;
        QTest::newRow("by name") << 1;
    }
    void importPaintsOnceItsClickIsOver()
    {
        QFETCH(int, mode);
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        prepare(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"), kRosterSheet, allFields());
        importModeOption(w, mode)->click();
        // Clears the mode notice so later counts start from zero.
        h.responder.clear();
        // Lets pending paints run before counting begins.
        QCoreApplication::processEvents();
        // Counts paints from here on.
        PaintCounter painted;
        startImportButton(w)->click();
        // No paint may happen while the click is still running.
        QCOMPARE(painted.count(), 0);
        QCoreApplication::processEvents();
        // Once events run, the progress bar is among the widgets painted.
        QVERIFY(painted.count(importProgress(w)) > 0);
        QCOMPARE(importProgress(w)->value(), importProgress(w)->maximum());
    }

    // By name: bound fields of matched students come in, saved rows turn "2".
    void importByNameFillsBoundFields()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // Binding number 5 is 联系电话 in the rosters.
        prepare(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"), kRosterSheet, {kFieldName, kFieldSex, 5});
        QVERIFY(importModeOption(w, 1)->isChecked());
        startImportButton(w)->click();
        // By name on a class with students starts without any notice.
        QVERIFY(h.responder.shown().isEmpty());
        // The roster holds 杜英 only: the two others are named, nothing says 全部导入.
        const QString report = importReportBox(w)->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("本班学生3人，在表中找到1人并导入了他们的学籍内容。")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("以下2名学生在表中没有找到，学籍内容没有导入：张三、李四。")), qPrintable(report));
        QVERIFY2(!report.contains(QStringLiteral("全部导入")), qPrintable(report));
        // 张三 and 李四 have no 性别 stored and are not in the roster, so they stay untouched; 杜英 takes
        // the roster's 男 and turns Changed (2).
        QCOMPARE(shownRows(w), (QStringList{QStringLiteral("1|20050101|张三||"), QStringLiteral("2|20050102|李四||"),
                                            QStringLiteral("3|20050103|杜英|男|2")}));
        QCOMPARE(registerGrid(w)->TextMatrix(3, kColPhone), QStringLiteral("13868106871"));
        // Column 4, 民族, stays empty because its field was not bound.
        QCOMPARE(registerGrid(w)->TextMatrix(3, 4), QString());   // 民族 unbound
        closeReportButton(w)->click();
        QVERIFY(w->SaveRegister());
        // The save writes the phone and 性别 to 杜英's database row, read back as one concatenated
        // text.
        QCOMPARE(s.school.value(QStringLiteral("select \"联系电话\" || \"性别\" from \"初中\" where \"ID\"=?"), {s.du})
                     .toString(),
                 QStringLiteral("13868106871男"));
    }

    // A fresh import, then an import by name: rows the fresh import replaced stay
    // hidden and marked as they were.
    void freshThenByNameRevivesNothing()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // The new row takes seat 04 and is never saved.
        addStudentButton(w)->click();   // 04, never saved
        // The sheet names one stored student and one newcomer, with a phone column left unbound in
        // this first import.
        const QList<QStringList> rows{{QStringLiteral("姓名"), QStringLiteral("电话")},
                                      {QStringLiteral("张三"), QStringLiteral("111")},
                                      {QStringLiteral("王五"), QStringLiteral("222")}};
        const QString fresh = workbook({{QStringLiteral("名单"), rows}});
        importButton(w)->click();
        browse(w, chooser, fresh);
        choose(sheetCombo(w), QStringLiteral("名单"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        // Fresh, although the class has students: the click overrides the by-name preset.
        importModeOption(w, 0)->click();
        startImportButton(w)->click();
        closeReportButton(w)->click();
        // Only the two imported rows are shown, both New.
        QCOMPARE(shownRows(w), (QStringList{QStringLiteral("1|20050101|张三||1"), QStringLiteral("2|20050102|王五||1")}));

        // By name, with the old 李四 and the dropped new row (no name) in the sheet.
        const QString byName = workbook({{QStringLiteral("名单"),
                                          {{QStringLiteral("姓名"), QStringLiteral("电话")},
                                           {QStringLiteral("李四"), QStringLiteral("333")},
                                           {QStringLiteral("张三"), QStringLiteral("444")}}}});
        importButton(w)->click();
        browse(w, chooser, byName);
        choose(sheetCombo(w), QStringLiteral("名单"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        bindField(w, 5, QStringLiteral("电话"));
        // The class shows students again after the fresh import, so by name is preset.
        QVERIFY(importModeOption(w, 1)->isChecked());
        startImportButton(w)->click();
        // Of the 2 shown students only 张三 is in this sheet; the deleted 李四 does not count.
        QVERIFY2(importReportBox(w)->toPlainText().contains(QStringLiteral("本班学生2人，在表中找到1人")),
                 qPrintable(importReportBox(w)->toPlainText()));
        QVERIFY(importReportBox(w)->toPlainText().contains(QStringLiteral("没有找到，学籍内容没有导入：王五。")));
        closeReportButton(w)->click();
        // Grid row 2 is the stored 李四 the fresh import replaced: still hidden, still Deleted, and
        // its phone not taken from the sheet.
        QCOMPARE(registerGrid(w)->TextMatrix(2, kColName), QStringLiteral("李四"));
        QVERIFY(rowHidden(w, 2));
        QCOMPARE(stateOf(w, 2), RowState::Deleted);
        QCOMPARE(registerGrid(w)->TextMatrix(2, kColPhone), QString());
        // Row 4, the new row the fresh import dropped, stays Unchanged and hidden.
        QCOMPARE(stateOf(w, 4), RowState::Unchanged);
        QVERIFY(rowHidden(w, 4));
        // Row 5 is the imported 张三, whose phone came from the by-name sheet.
        QCOMPARE(registerGrid(w)->TextMatrix(5, kColPhone), QStringLiteral("444"));
        QVERIFY(w->SaveRegister());
        // After the save the class holds exactly the two fresh-imported students.
        QCOMPARE(s.stored(), (QStringList{QStringLiteral("20050101 张三"), QStringLiteral("20050102 王五")}));
    }

    // By name: a sheet that names nobody of the class says so; a gap in the list is
    // reported with the rows it left out, and 性别 not taken only for the class.
    void byNameReports()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        importButton(w)->click();
        // 别班 holds only 钱七 of another class; 本班 holds an outsider, 张三 with a rejected 性别, an empty
        // row, and 杜英 below it.
        browse(w, chooser, workbook({{QStringLiteral("别班"),
                                      {{QStringLiteral("姓名"), QStringLiteral("性别")},
                                       {QStringLiteral("钱七"), QStringLiteral("未知")}}},
                                     {QStringLiteral("本班"),
                                      {{QStringLiteral("姓名"), QStringLiteral("性别")},
                                       {QStringLiteral("外班生"), QStringLiteral("不详")},
                                       {QStringLiteral("张三"), QStringLiteral("男孩")},
                                       {},
                                       {QStringLiteral("杜英"), QStringLiteral("男")}}}}));
        choose(sheetCombo(w), QStringLiteral("别班"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        bindField(w, kFieldSex, QStringLiteral("性别"));
        // With 3 students in the class, by name is preset.
        QVERIFY(importModeOption(w, 1)->isChecked());
        startImportButton(w)->click();
        QString report = importReportBox(w)->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("本班3名学生的姓名在所选表的“姓名”列中一个也没有找到，学籍表没有改动。")),
                 qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("导入成功")));
        // 钱七 is no student of this class, so his rejected 性别 is not reported.
        QVERIFY(!report.contains(QStringLiteral("钱七")));
        closeReportButton(w)->click();
        // Finding nobody leaves nothing unsaved.
        QVERIFY(!w->hasUnsavedChanges());

        // The panel still holds the workbook, so only the sheet is chosen again.
        importButton(w)->click();
        choose(sheetCombo(w), QStringLiteral("本班"));
        // The sheet switch reset 姓名, but 性别 keeps its binding, which is why 男孩 is reported below.
        bindField(w, kFieldName, QStringLiteral("姓名"));
        startImportButton(w)->click();
        report = importReportBox(w)->toPlainText();
        QVERIFY2(!report.contains(QStringLiteral("全部导入")), qPrintable(report));
        // Reading stops at the empty row 4, so 杜英 in row 5 is left out; 张三 is the one student
        // found.
        QVERIFY2(report.contains(QStringLiteral("本班学生3人，在表中找到1人并导入了他们的学籍内容。表中第4行的姓名是空的，"
                                                "导入到此为止，下面1行没有导入：第5行杜英。")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("以下1人的性别不是“男”或“女”，没有导入，请在表格中填上：张三（男孩）")),
                 qPrintable(report));
        // The outsider's rejected 性别 is not named, since only students of the class are reported.
        QVERIFY(!report.contains(QStringLiteral("外班生")));
        closeReportButton(w)->click();
        // Grid row 3 is 杜英, whose stored 女 survives because row 5 was never read.
        QCOMPARE(registerGrid(w)->TextMatrix(3, kColSex), QStringLiteral("女"));   // 杜英 below the gap: untouched

        // A sheet without 杜英 and without a gap: the student not found is named.
        importButton(w)->click();
        // No gap, and 杜英 absent: a plain partial match.
        browse(w, chooser, workbook({{QStringLiteral("部分"),
                                      {{QStringLiteral("姓名"), QStringLiteral("性别")},
                                       {QStringLiteral("张三"), QStringLiteral("男")},
                                       {QStringLiteral("李四"), QStringLiteral("男")}}}}));
        choose(sheetCombo(w), QStringLiteral("部分"));
        // The captions 姓名 and 性别 are unchanged, so the bindings carry over and no rebinding is
        // needed.
        startImportButton(w)->click();
        report = importReportBox(w)->toPlainText();
        QVERIFY2(!report.contains(QStringLiteral("全部导入")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("本班学生3人，在表中找到2人并导入了他们的学籍内容。")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("以下1名学生在表中没有找到，学籍内容没有导入：杜英。")), qPrintable(report));
        closeReportButton(w)->click();
        // 张三 in grid row 1 takes the sheet's valid 男.
        QCOMPARE(registerGrid(w)->TextMatrix(1, kColSex), QStringLiteral("男"));
    }

    // Names below an empty 姓名 are offered: 是 imports them with the gap named, 否 stops
    // at the gap as ever; a note under the list is no student either way.
    void namesBelowAnEmptyRow_data()
    {
        // Each case gives the answer to the question, the class's stored students afterwards and a
        // text the report must contain.
        QTest::addColumn<bool>("take");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("said");
        // 是: 赵六 below the gap is imported as the third student; the note in row 7 is not.
        QTest::newRow("是") << true
                           << QStringList{QStringLiteral("20050301 王小明"), QStringLiteral("20050302 李红"),
                                          QStringLiteral("20050303 赵六")}
                           << QStringLiteral("表中第4行的姓名是空的，下面的1名学生也一起导入了。");
        // 否: stops at row 4 and lists both rows below it, the note included.
        QTest::newRow("否") << false << QStringList{QStringLiteral("20050301 王小明"), QStringLiteral("20050302 李红")}
                           << QStringLiteral("表中第4行的姓名是空的，导入到此为止，下面2行没有导入：第5行赵六、第7行制表人：王老师。");
    }
    void namesBelowAnEmptyRow()
    {
        QFETCH(bool, take);
        QFETCH(QStringList, stored);
        QFETCH(QString, said);
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        // 三班 has no students, so fresh is preset and its seats use class code 200503.
        RegisterWindow *w = openClass(h, kEmptyClass);
        importButton(w)->click();
        // Rows: 1 captions, 2..3 students, 4 empty, 5 赵六, 6 empty, 7 a note.
        browse(w, chooser, workbook({{QStringLiteral("花名册"),
                                      {{QStringLiteral("姓名"), QStringLiteral("性别")},
                                       {QStringLiteral("王小明"), QStringLiteral("男")},
                                       {QStringLiteral("李红"), QStringLiteral("女")},
                                       {},
                                       {QStringLiteral("赵六"), QStringLiteral("男")},
                                       {},
                                       {QStringLiteral("制表人：王老师")}}}}));
        choose(sheetCombo(w), QStringLiteral("花名册"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        bindField(w, kFieldSex, QStringLiteral("性别"));
        h.responder.clear();
        // The queued answer is given to the question the start asks.
        h.responder.answer(take);
        startImportButton(w)->click();
        // The question counts only 赵六; the note below the second empty row is not offered as a
        // student.
        QCOMPARE(h.responder.texts(),
                 QStringList{QStringLiteral("表中第4行的姓名是空的，下面还有1名学生（第5行“赵六”），要一起导入吗?")});
        // A question whose default is 否.
        QVERIFY(h.responder.last().isQuestion && h.responder.last().defaultNo);
        const QString report = importReportBox(w)->toPlainText();
        QVERIFY2(report.contains(said), qPrintable(report));
        // 全部导入 appears only when the names below the gap were taken.
        QCOMPARE(report.contains(QStringLiteral("全部导入")), take);
        closeReportButton(w)->click();
        saveButton(w)->click();
        // Stored rows of 三班, read from the database after the save.
        QCOMPARE(s.stored(QStringLiteral("200503")), stored);
    }

    // The corrected workbook chosen again: the bindings of the captions it still holds
    // stay (wherever the columns now stand), and the import runs at once.
    void correctedWorkbookKeepsItsBindings()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h, kEmptyClass);
        // A fixed name so the same file can be written again and chosen anew.
        const QString path = m_dir.filePath(QStringLiteral("corrected.xlsx"));
        // One student, an empty row, then 李红.
        writeWorkbook(path, {{QStringLiteral("花名册"),
                              {{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族")},
                               {QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("汉")},
                               {},
                               {QStringLiteral("李红"), QStringLiteral("女"), QStringLiteral("回")}}}});
        importButton(w)->click();
        browse(w, chooser, path);
        choose(sheetCombo(w), QStringLiteral("花名册"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        bindField(w, kFieldSex, QStringLiteral("性别"));
        bindField(w, 2, QStringLiteral("民族"));
        startImportButton(w)->click();   // 否: up to the gap
        closeReportButton(w)->click();

        // Corrected: the empty row taken out, a column of numbers put in front.
        writeWorkbook(path, {{QStringLiteral("花名册"),
                              {{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族")},
                               {QStringLiteral("1"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("汉")},
                               {QStringLiteral("2"), QStringLiteral("李红"), QStringLiteral("女"), QStringLiteral("回")}}}});
        importButton(w)->click();
        // The same path chosen again opens the rewritten file.
        browse(w, chooser, path);
        choose(sheetCombo(w), QStringLiteral("花名册"));
        // The bindings follow their captions to the new columns, as the tooltips show.
        QCOMPARE(bindingLabel(w, kFieldName)->toolTip(), QStringLiteral("姓名"));
        QCOMPARE(bindingLabel(w, 2)->toolTip(), QStringLiteral("民族"));
        // Fresh replaces the class's 王小明 from the first import with both students.
        importModeOption(w, 0)->click();   // the class now shows 王小明: fresh again
        startImportButton(w)->click();
        QVERIFY2(importReportBox(w)->toPlainText().contains(QStringLiteral("学生人数共：2人,全部导入")),
                 qPrintable(importReportBox(w)->toPlainText()));
        closeReportButton(w)->click();
        QCOMPARE(shownRows(w), (QStringList{QStringLiteral("1|20050301|王小明|男|1"), QStringLiteral("2|20050302|李红|女|1")}));
        // Looks the row up by name, since the hidden rows from the first import sit above it.
        const int li = findRow(registerGrid(w), kColName, QStringLiteral("李红"));
        // Column 4, 民族, comes from the column that moved from C to D.
        QCOMPARE(registerGrid(w)->TextMatrix(li, 4), QStringLiteral("回"));   // 民族
    }

    // A roster with a title above its captions: the captions are read from their row,
    // the panel says so, and the students below them come in.
    void rosterWithATitleRow()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h, kEmptyClass);
        importButton(w)->click();
        // 花名册 has a title in row 1 and captions in row 2; 普通 has its caption in row 1.
        browse(w, chooser, workbook({{QStringLiteral("花名册"),
                                      {{QStringLiteral("初一(3)班学生花名册")},
                                       {QStringLiteral("序号"), QStringLiteral("姓  名"), QStringLiteral("性别")},
                                       {QStringLiteral("1"), QStringLiteral("王小明"), QStringLiteral("男")},
                                       {QStringLiteral("2"), QStringLiteral("李红"), QStringLiteral("女")}}},
                                     {QStringLiteral("普通"),
                                      {{QStringLiteral("姓名")}, {QStringLiteral("赵六")}}}}));
        choose(sheetCombo(w), QStringLiteral("花名册"));
        // The caption keeps its inner blanks in the list.
        QCOMPARE(itemTexts(sheetHeaderList(w)), (QStringList{QStringLiteral("序号"), QStringLiteral("姓  名"), QStringLiteral("性别")}));
        // The note saying where the captions were found is visible.
        QVERIFY(captionRowLabel(w)->isVisible());
        QCOMPARE(captionRowLabel(w)->text(),
                 QStringLiteral("表的第1行不是列名：已把第2行作为列名行，学生资料从第3行读起。"));
        bindField(w, kFieldName, QStringLiteral("姓  名"));
        bindField(w, kFieldSex, QStringLiteral("性别"));
        // 三班 has no students, so fresh is preset.
        QVERIFY(importModeOption(w, 0)->isChecked());
        startImportButton(w)->click();
        QVERIFY2(importReportBox(w)->toPlainText().contains(QStringLiteral("学生人数共：2人,全部导入")), qPrintable(importReportBox(w)->toPlainText()));
        closeReportButton(w)->click();
        QCOMPARE(shownRows(w), (QStringList{QStringLiteral("1|20050301|王小明|男|1"), QStringLiteral("2|20050302|李红|女|1")}));

        // A sheet with its captions in row 1 reads as ever, and the note goes.
        importButton(w)->click();
        // The same workbook, another sheet.
        choose(sheetCombo(w), QStringLiteral("普通"));
        QCOMPARE(itemTexts(sheetHeaderList(w)), QStringList{QStringLiteral("姓名")});
        QVERIFY(!captionRowLabel(w)->isVisible());
        // Choosing 普通 resets the caption row to 1.
        QCOMPARE(w->sheet().importMapping().captionRow, 1);
    }

    // A roster as schools keep it: a title, a blank column A, marked captions over a row
    // of sub-captions, and its captions repeated further down. The panel says where the
    // list is, the students come in, the repeated row is named.
    void rosterAsSchoolsKeepIt()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h, kEmptyClass);
        importButton(w)->click();
        // Column A empty; rows 1 title, 2 captions from B with 联系方式 over E and F, 3 sub-captions,
        // 4 王小明, 5 the captions repeated, 6 李红.
        browse(w, chooser,
               workbook({{QStringLiteral("花名册"),
                          {{QString(), QStringLiteral("初一(3)班学生花名册")},
                           {QString(), QStringLiteral("序号"), QStringLiteral("＊姓名"), QStringLiteral("性别(必填)"),
                            QStringLiteral("联系方式"), QString()},
                           {QString(), QString(), QString(), QString(), QStringLiteral("家长"), QStringLiteral("本人")},
                           {QString(), QStringLiteral("1"), QStringLiteral("王小明"), QStringLiteral("男"),
                            QStringLiteral("139"), QStringLiteral("138")},
                           {QString(), QStringLiteral("序号"), QStringLiteral("＊姓名"), QStringLiteral("性别(必填)")},
                           {QString(), QStringLiteral("2"), QStringLiteral("李红"), QStringLiteral("女"),
                            QStringLiteral("137"), QStringLiteral("136")}}}}));
        choose(sheetCombo(w), QStringLiteral("花名册"));
        // The empty F cell of row 2 takes the caption to its left, so both sub-captions read with
        // 联系方式 in front.
        QCOMPARE(itemTexts(sheetHeaderList(w)),
                 (QStringList{QStringLiteral("序号"), QStringLiteral("＊姓名"), QStringLiteral("性别(必填)"),
                              QStringLiteral("联系方式家长"), QStringLiteral("联系方式本人")}));
        // The note gives the caption row, the column the captions start in and the first data row.
        QCOMPARE(captionRowLabel(w)->text(),
                 QStringLiteral("表的第1行不是列名：已把第2行作为列名行（从第2列起），学生资料从第4行读起。"));
        bindField(w, kFieldName, QStringLiteral("＊姓名"));
        bindField(w, kFieldSex, QStringLiteral("性别(必填)"));
        // Saves a grab of the main window under this name once the two-row captions are bound.
        saveShot(h.main.grab().toImage(), QStringLiteral("学籍管理-两行列名"));
        // Binding number 5 goes to column F.
        bindField(w, 5, QStringLiteral("联系方式本人"));   // 联系电话
        startImportButton(w)->click();
        const QString report = importReportBox(w)->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("学生人数共：2人,全部导入")), qPrintable(report));
        // Row 5 repeats the captions: it is named and skipped, and reading goes on to row 6.
        QVERIFY2(report.contains(QStringLiteral("表中第5行是列名或字段名，不是学生，没有导入。")), qPrintable(report));
        closeReportButton(w)->click();
        QCOMPARE(shownRows(w), (QStringList{QStringLiteral("1|20050301|王小明|男|1"), QStringLiteral("2|20050302|李红|女|1")}));
        // Grid row 2, 李红, takes 136 from column F.
        QCOMPARE(registerGrid(w)->TextMatrix(2, kColPhone), QStringLiteral("136"));
    }

    // An import by name leaves a name two students of the sheet share alone and says so.
    void byNameLeavesSameNamesAlone()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        importButton(w)->click();
        // 张三 appears twice with different phones; 李四 once.
        browse(w, chooser, workbook({{QStringLiteral("本班"),
                                      {{QStringLiteral("姓名"), QStringLiteral("联系电话")},
                                       {QStringLiteral("张三"), QStringLiteral("111")},
                                       {QStringLiteral("李四"), QStringLiteral("222")},
                                       {QStringLiteral("张三"), QStringLiteral("333")}}}}));
        choose(sheetCombo(w), QStringLiteral("本班"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        bindField(w, 5, QStringLiteral("联系电话"));
        QVERIFY(importModeOption(w, 1)->isChecked());
        startImportButton(w)->click();
        const QString report = importReportBox(w)->toPlainText();
        // A name left unmatched means the report is no success.
        QVERIFY2(!report.contains(QStringLiteral("导入成功")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("以下学生重名，没有按姓名导入，请手工核对：张三。")), qPrintable(report));
        closeReportButton(w)->click();
        const int zhang = findRow(registerGrid(w), kColName, QStringLiteral("张三"));
        const int li = findRow(registerGrid(w), kColName, QStringLiteral("李四"));
        // Neither of the two sheet 张三s is used: no phone, and the row stays Unchanged.
        QCOMPARE(registerGrid(w)->TextMatrix(zhang, kColPhone), QString());
        QCOMPARE(stateOf(w, zhang), RowState::Unchanged);
        // 李四, named once, takes its phone.
        QCOMPARE(registerGrid(w)->TextMatrix(li, kColPhone), QStringLiteral("222"));
    }

    // A fresh import of more than 99 students, or of none (it would empty the class),
    // is refused before the grid is touched.
    void freshImportRefused_data()
    {
        // Each case gives the sheet's student count and the start of the refusal text.
        QTest::addColumn<int>("students");
        QTest::addColumn<QString>("message");
        QTest::newRow("100 students") << 100 << QStringLiteral("所选的表中有100名学生");
        QTest::newRow("no student") << 0
                                    << QStringLiteral("所选的表中，对应为学生姓名的“姓名”列下面没有学生姓名，"
                                                      "全新导入没有进行，本班学生没有改动。");
    }
    void freshImportRefused()
    {
        QFETCH(int, students);
        QFETCH(QString, message);
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // A caption row, then one student per row with only a name.
        QList<QStringList> rows{{QStringLiteral("姓名"), QStringLiteral("性别")}};
        for (int i = 1; i <= students; ++i)
            rows << QStringList{QStringLiteral("学生%1").arg(i)};
        importButton(w)->click();
        browse(w, chooser, workbook({{QStringLiteral("全校"), rows}}));
        choose(sheetCombo(w), QStringLiteral("全校"));
        bindField(w, kFieldName, QStringLiteral("姓名"));
        // Fresh chosen explicitly over the by-name preset.
        importModeOption(w, 0)->click();
        // Clears the fresh warning, so only the refusal is counted.
        h.responder.clear();
        const QStringList before = gridWithStates(w);
        startImportButton(w)->click();
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY2(h.responder.last().text.startsWith(message), qPrintable(h.responder.last().text));
        QCOMPARE(h.responder.last().title, QStringLiteral("提示……"));
        // Refused before the grid is touched: texts, ids and states as before.
        QCOMPARE(gridWithStates(w), before);
        QVERIFY(importFrame(w)->isVisible());
        QVERIFY(!importReportFrame(w)->isVisible());
        // Nothing unsaved, and the database still holds the class's three students.
        QVERIFY(!w->hasUnsavedChanges());
        QCOMPARE(s.stored().size(), 3);
    }

    // A file that cannot be read says why; the panel stays usable, the grid as it was.
    void unreadableWorkbook_data()
    {
        // Each case gives the bytes to write and the file name, whose extension may disagree with
        // the contents.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QByteArray roster = fileBytes(kRosters + QStringLiteral("roster-45.xlsx"));
        // The first half of a real roster: a cut-off file.
        QTest::newRow("damaged") << roster.left(roster.size() / 2) << QStringLiteral("damaged.xlsx");
        QByteArray noise(4096, '\0');
        // A fixed seed gives the same bytes on every run.
        QRandomGenerator gen(12);
        for (char &c : noise)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << noise << QStringLiteral("noise.xls");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("empty.xlsx");
        // Comma-separated text under an .xls name.
        QTest::newRow("text") << QByteArray("姓名,性别\n张三,男\n") << QStringLiteral("list.xls");
    }
    void unreadableWorkbook()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h);
        // A readable roster is open and bound first, so the failure must release it.
        prepare(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"), kRosterSheet, {kFieldName});
        const QStringList before = gridWithStates(w);
        const QString path = m_dir.filePath(name);
        putFile(path, bytes);
        h.responder.clear();
        browse(w, chooser, path);
        QCOMPARE(h.responder.shown().size(), 1);
        // The message names the failed file with native separators.
        QVERIFY2(h.responder.last().text.contains(QDir::toNativeSeparators(path)), qPrintable(h.responder.last().text));
        QCOMPARE(h.responder.last().title, QStringLiteral("提示……"));
        // The failed open drops the roster opened before rather than keeping it.
        QVERIFY(!w->importWorkbook());   // the roster opened before is released
        QCOMPARE(sheetCombo(w)->count(), 0);
        QCOMPARE(workbookPathBox(w)->text(), QString());
        // The released roster's headers are no longer there to bind.
        QCOMPARE(sheetHeaderList(w)->count(), 0);
        // Starting now refuses; the grid is as it was.
        startImportButton(w)->click();
        // A second notice: starting without a workbook is refused with a request to browse first.
        QCOMPARE(h.responder.shown().size(), 2);
        QVERIFY(h.responder.last().text.startsWith(QStringLiteral("请先点击<浏览>")));
        QCOMPARE(gridWithStates(w), before);
        // The panel stays open and usable after both refusals.
        QVERIFY(importFrame(w)->isVisible() && browseButton(w)->isEnabled() && cancelImportButton(w)->isEnabled());
        // Another file opens as before.
        browse(w, chooser, kRosters + QStringLiteral("roster-45.xls"));
        // The .xls roster offers its two sheets again.
        QCOMPARE(sheetCombo(w)->count(), 2);
        QCOMPARE(sheetHeaderList(w)->count(), 0);   // none until a worksheet is chosen
    }

    // Another workbook opened: nothing is imported until a sheet of it is chosen, and
    // then through the bindings its captions keep.
    void anotherWorkbookNeedsItsSheet()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        RegisterWindow *w = openClass(h, kEmptyClass);
        // 姓名 and 性别 are bound on the roster before another workbook is chosen.
        prepare(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"), kRosterSheet, {kFieldName, kFieldSex});
        // The new workbook's first sheet holds only a note, the second names its student under
        // 学生姓名.
        browse(w, chooser,
               workbook({{QStringLiteral("说明"), {{QStringLiteral("填表说明")}}},
                         {QStringLiteral("外班"), {{QStringLiteral("序号"), QStringLiteral("学生姓名")},
                                                   {QStringLiteral("1"), QStringLiteral("外人")}}}}));
        const QStringList before = gridWithStates(w);
        h.responder.clear();
        // No sheet of the new workbook is chosen yet, so starting is refused.
        startImportButton(w)->click();
        QCOMPARE(h.responder.texts().size(), 1);
        QVERIFY2(h.responder.last().text.startsWith(QStringLiteral("请先点击<浏览>")), qPrintable(h.responder.last().text));
        QVERIFY(importFrame(w)->isVisible() && !importReportFrame(w)->isVisible());
        QCOMPARE(gridWithStates(w), before);

        choose(sheetCombo(w), QStringLiteral("外班"));
        // Choosing the sheet drops the 姓名 binding made on the roster.
        QVERIFY(!w->sheet().importMapping()[kFieldName].isBound());   // 姓名 is not among its captions
        bindField(w, kFieldName, QStringLiteral("学生姓名"));
        startImportButton(w)->click();
        // The student comes in on seat 1 of 三班 with an empty 性别, since the sheet has no 性别 column.
        QCOMPARE(shownRows(w), QStringList{QStringLiteral("1|20050301|外人||1")});
    }

    // The register sheet through the export stand-in: after a fresh import and
    // before the save, exactly the imported students.
    void exportWritesTheShownRows()
    {
        School s;
        WindowHarness h(s.school, at());
        ScriptedFileChooser chooser;
        QTemporaryDir exports;
        // Exports go to the temporary folder while this object lives.
        ExportsFolder folder(exports.path());
        // Records the path of each exported file.
        RecordingWorkbookOpener opener;
        RegisterWindow *w = openClass(h);
        prepare(w, chooser, kRosters + QStringLiteral("roster-45.xlsx"), kRosterSheet, allFields());
        importModeOption(w, 0)->click();
        startImportButton(w)->click();
        closeReportButton(w)->click();
        exportButton(w)->click();
        // The export writes one file.
        QCOMPARE(opener.paths().size(), 1);
        QVERIFY(editFrame(w)->isEnabled() && choiceFrame(w)->isEnabled());

        XlsxFile x(opener.paths().first());
        QVERIFY(x.isOpen());
        // The register sheet first, then the three sheets of a new workbook.
        QCOMPARE(x.sheetNames(), (QStringList{QStringLiteral("一班学籍表"), QStringLiteral("Sheet1"),
                                              QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}));
        QCOMPARE(x.orientation(0), QStringLiteral("landscape"));
        QCOMPARE(x.mergeRefs(0), QStringList{QStringLiteral("A1:R1")});
        QCOMPARE(x.value(0, "A1"), QStringLiteral("初一年级组一班学生学籍表"));
        QString error;
        auto book = ImportWorkbook::open(opener.paths().first(), &error);
        QVERIFY2(book && book->selectSheet(0), qPrintable(error));
        QStringList header;
        for (int c = 1; c <= 18; ++c)
            header << book->cell(2, c);
        // The sheet's header row matches the grid's caption row over the 18 written columns.
        QCOMPARE(header, gridRow(registerGrid(w), 0).mid(0, 18));
        QCOMPARE(book->usedCols(), 18);
        // Title row, header row and the 45 imported students: the hidden rows are not written
        // although nothing is saved yet.
        QCOMPARE(book->usedRows(), 2 + 45);
        // Row 3 is the first shown student.
        QCOMPARE(book->cell(3, 3), QStringLiteral("杜英"));
        QCOMPARE(book->cell(3, 11), QStringLiteral("13868106871"));
        // Row 47 is the last student, seat 45.
        QCOMPARE(book->cell(47, 2), QStringLiteral("20050145"));
        QVERIFY(h.responder.shown().size() == 1);   // only the mode warning
    }

    // Without sign-in the export runs and the edit buttons stay off; a file that
    // cannot be written says so, and the frames come back.
    void exportOutsideSignInAndFailure()
    {
        School s;
        // Opened with nobody signed in.
        WindowHarness h(s.school, at(QString()));
        QTemporaryDir exports;
        RecordingWorkbookOpener opener;
        RegisterWindow *w = openClass(h);
        QVERIFY(!editFrame(w)->isEnabled());
        {
            // The folder is redirected only for the first export, inside this scope.
            ExportsFolder folder(exports.path());
            exportButton(w)->click();
        }
        // The export ran: one file recorded, no notice shown.
        QCOMPARE(opener.paths().size(), 1);
        QVERIFY(!editFrame(w)->isEnabled());
        QVERIFY(choiceFrame(w)->isEnabled());
        QVERIFY(h.responder.shown().isEmpty());

        // A file where the export folder should be, so the write fails.
        const QString blocked = exports.filePath(QStringLiteral("不是文件夹"));
        putFile(blocked, "x");
        ExportsFolder folder(blocked);
        exportButton(w)->click();
        // No new path is recorded, and one notice with some text is shown.
        QCOMPARE(opener.paths().size(), 1);
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY(!h.responder.last().text.isEmpty());
        // Class choice is back on after the failure; editing stays off without sign-in.
        QVERIFY(choiceFrame(w)->isEnabled());
        QVERIFY(!editFrame(w)->isEnabled());
    }
};

// The slots open windows, so a full GUI application is needed.
QTEST_MAIN(TestRegisterImportWindow)
#include "tst_register_import_window.moc"
