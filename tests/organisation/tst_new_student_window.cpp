// 新生分班 through its controls: the step buttons and panels, the import panel on the
// shared roster and a small score list, the manual set-up, the cell editor's column
// rules, the placement with its class count, and the outputs.
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "fixtures/xlsx_file.h"
#include "widgets/messages.h"
#include "kit/window_names.h"
#include "organisation/new_student_window.h"
#include "workbook/export_workbook.h"
#include "widgets/file_chooser.h"
#include "widgets/flex_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace tessaly;
using namespace tessaly::organisation;
using namespace tessaly::test;
namespace ui = tessaly::test::new_students;

namespace {

// The shared roster workbooks sit under the TESSALY_WORKBOOKS build path; roster-45 is opened from
// here in both .xls and .xlsx form.
const QString kRosters = QStringLiteral(TESSALY_WORKBOOKS "/rosters/");
// The face a step button takes while its step is the current one.
const QColor kGreen(0, 255, 0);

QColor buttonColour(QPushButton *b)
{
    // Reads the Button role from the current colour group, which is the face the step button is
    // painted with.
    return b->palette().color(QPalette::Button);
}

// The contrast ratio of two colours (1 to 21); 4.5 reads as body text.
double contrast(const QColor &a, const QColor &b)
{
    // Each sRGB channel is linearised and weighted into a relative luminance. The ratio is
    // (lighter + 0.05) / (darker + 0.05): black on white gives 1.05 / 0.05 = 21, and a colour
    // against itself gives 1.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The text of a highlighted step against its face, with the step panel disabled as it
// is while the step's panel is open.
double stepContrast(QPushButton *b)
{
    // Read from the Disabled group, since the steps frame is disabled while a step's panel is
    // open, and the highlighted button is then drawn in those colours.
    const QPalette p = b->palette();
    return contrast(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Disabled, QPalette::Button));
}

bool barFull(const QProgressBar *bar)
{
    // A bar whose maximum is 0 has value equal to maximum without ever having run, so it is not
    // counted as full.
    return bar->value() == bar->maximum() && bar->maximum() > 0;
}

void clickHeader(NewStudentWindow *w, QRadioButton *option, const QString &header)
{
    // The option clicked first decides which binding the header click fills. The item is scrolled
    // into view and clicked at its centre with a real mouse press, so the window's own click
    // handling runs. A QVERIFY2 failure here ends only this helper, with the failure recorded.
    option->click();
    const QList<QListWidgetItem *> items = ui::sheetHeaderList(w)->findItems(header, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(header));
    ui::sheetHeaderList(w)->scrollToItem(items.first());
    QTest::mouseClick(ui::sheetHeaderList(w)->viewport(), Qt::LeftButton, {}, ui::sheetHeaderList(w)->visualItemRect(items.first()).center());
}

// The import panel opened on a workbook and one of its sheets.
void openSheet(NewStudentWindow *w, ScriptedFileChooser &chooser, const QString &path, const QString &sheet)
{
    // The chooser's answer is queued before 浏览 is clicked, so the scripted chooser answers the
    // file dialog with path.
    ui::importButton(w)->click();
    chooser.answer(path);
    ui::browseButton(w)->click();
    choose(ui::sheetCombo(w), sheet);
}

// The sheet 新生 of the workbook read with 代码, 姓名, 性别 and 总分 bound.
void importList(NewStudentWindow *w, ScriptedFileChooser &chooser, const QString &path)
{
    openSheet(w, chooser, path, u"新生"_s);
    clickHeader(w, ui::codeOption(w), u"代码"_s);
    clickHeader(w, ui::nameOption(w), u"姓名"_s);
    clickHeader(w, ui::sexOption(w), u"性别"_s);
    clickHeader(w, ui::scoreOption(w), u"总分"_s);
    ui::startImportButton(w)->click();
}

// The roster's class sheet read with 序号 as 代码, 姓名 and 性别 bound.
void importRoster(NewStudentWindow *w, ScriptedFileChooser &chooser, const QString &file)
{
    // No score column is bound here, so the grid's 总分 comes out as 0.
    openSheet(w, chooser, kRosters + file, u"初一(1)班"_s);
    clickHeader(w, ui::codeOption(w), u"序号"_s);
    clickHeader(w, ui::nameOption(w), u"姓名"_s);
    clickHeader(w, ui::sexOption(w), u"性别"_s);
    ui::startImportButton(w)->click();
}

// Places the list into `classes` classes (继续分班 answered 是).
void placeInto(WindowHarness &h, NewStudentWindow *w, int classes)
{
    // The placement first asks 是否继续分班？; the queued 是 lets it open the class-count panel.
    h.responder.answer(true);
    ui::placeButton(w)->click();
    ui::classCountBox(w)->setText(QString::number(classes));
    ui::confirmClassCountButton(w)->click();
}

// Places the list into 2 classes and writes the classes back into its worksheet.
void placeInTwoAndWriteBack(WindowHarness &h, NewStudentWindow *w)
{
    placeInto(h, w, 2);
    ui::saveResultButton(w)->click();
    // Writing back puts each student's class into the workbook the list was read from; the slots
    // then reopen that file to check it.
    ui::writeBackOption(w)->click();
    ui::confirmOutputButton(w)->click();
    QVERIFY2(h.responder.last().text.contains(u"分班结果已经存入"_s), qPrintable(h.responder.last().text));
}

// A small list: 代码, 姓名, 性别 and 23 score columns 科1 … 科23.
QString writeScoreList(const QTemporaryDir &dir)
{
    // The caption " 性别" keeps its leading space to check that headers are listed as stored, and 23
    // score columns are one more than may be bound. Codes run from 40 down to 37, and every score
    // in row r is 90 − 10r, so 甲 has 90 in each column; 丁's "男生" is not an accepted sex.
    const QString path = dir.filePath(u"scores.xlsx"_s);
    ExportWorkbook out;
    ExportSheet &s = out.addSheet(u"新生"_s);
    s.setText(1, 1, u"代码"_s);
    s.setText(1, 2, u"姓名"_s);
    s.setText(1, 3, u" 性别"_s);
    for (int k = 1; k <= 23; ++k)
        s.setText(1, 3 + k, u"科%1"_s.arg(k));
    const QStringList names{u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s};
    const QStringList sexes{u"男"_s, u"女"_s, u"女"_s, u"男生"_s};
    for (int r = 0; r < names.size(); ++r) {
        s.setText(r + 2, 1, QString::number(40 - r));
        s.setText(r + 2, 2, names[r]);
        s.setText(r + 2, 3, sexes[r]);
        for (int k = 1; k <= 23; ++k)
            s.setNumber(r + 2, 3 + k, 90 - 10 * r);
    }
    // An empty path tells the caller that the workbook could not be written.
    if (!out.saveAs(path))
        return QString();
    return path;
}

} // namespace

class TestNewStudentWindow : public QObject {
    Q_OBJECT

private slots:
    void opensWithItsSteps()
    {
        TestSchool school;
        // Opened through the action named fengban, at real size as the screenshots need. Every
        // step panel starts hidden.
        WindowHarness h(school, {.realSize = true});
        h.trigger(u"fengban"_s);
        auto *w = h.openWindow<NewStudentWindow>(kNewStudentWindow);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"新生分班"_s);
        QCOMPARE(buttonColour(ui::importButton(w)), QColor(192, 192, 192));
        saveShot(h.main.grab().toImage(), u"新生分班-打开"_s);
        // The empty grid already has 4 rows and its captions: 代码, 姓名, 分班, 择班, 性别, 总分, then the
        // score columns.
        QCOMPARE(ui::studentGrid(w)->Rows(), 4);
        QCOMPARE(gridRow(ui::studentGrid(w), 0).mid(0, 8),
                 (QStringList{u"代码"_s, u"姓  名 "_s, u"分班"_s, u"择班"_s, u"性别"_s, u"总分"_s, u"成绩1"_s,
                              u"成绩2"_s}));
        for (QFrame *panel : {ui::importFrame(w), ui::reportFrame(w), ui::classCountFrame(w), ui::manualFrame(w), ui::outputFrame(w)})
            QVERIFY(panel->isHidden());

        // Manual entry opens its panel and disables the steps and the error filter. Only its own
        // button turns green, the others share one face, and its disabled text must still reach a
        // contrast of 4.5 against the green.
        ui::manualEntryButton(w)->click();
        QVERIFY(!ui::manualFrame(w)->isHidden());
        QVERIFY(!ui::stepsFrame(w)->isEnabled() && !ui::showErrorsButton(w)->isEnabled());
        QCOMPARE(buttonColour(ui::manualEntryButton(w)), kGreen);
        QCOMPARE(buttonColour(ui::importButton(w)), buttonColour(ui::checkButton(w)));
        QVERIFY2(stepContrast(ui::manualEntryButton(w)) >= 4.5, qPrintable(QString::number(stepContrast(ui::manualEntryButton(w)))));
        saveShot(ui::stepsFrame(w)->grab().toImage(), u"新生分班-步骤"_s);
        // Cancelling hides the panel and enables the steps and 显示全部情况 again.
        ui::cancelManualButton(w)->click();
        QVERIFY(ui::manualFrame(w)->isHidden() && ui::stepsFrame(w)->isEnabled() && ui::showAllButton(w)->isEnabled());

        // The priority list moves its items and nothing else.
        ui::priorityList(w)->setCurrentRow(2);
        ui::priorityUpButton(w)->click();
        QCOMPARE(itemTexts(ui::priorityList(w)),
                 (QStringList{u"保证择班生"_s, u"总分均衡"_s, u"男女生均衡"_s, u"单科成绩均衡"_s}));
        ui::priorityUpButton(w)->click();
        ui::priorityUpButton(w)->click();
        QCOMPARE(ui::priorityList(w)->currentRow(), 0);
        QCOMPARE(ui::priorityList(w)->item(0)->text(), u"总分均衡"_s);

        // Nothing to check, place or output yet.
        for (QPushButton *b : {ui::checkButton(w), ui::saveResultButton(w)}) {
            h.responder.clear();
            b->click();
            QCOMPARE(h.responder.last().text, kNoStudents);
            QCOMPARE(h.responder.last().title, u"提示……"_s);
        }
        QVERIFY(ui::outputFrame(w)->isHidden());
    }

    // The shared roster (.xls) through the panel: sheets, headers as stored, mapping,
    // the import summary; the mapping message when 性别 is not mapped.
    void importsTheRoster()
    {
        TestSchool school;
        WindowHarness h(school, {.realSize = true});
        ScriptedFileChooser chooser;
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        // The .xls roster lists two sheets and 17 captions, and the grid is hidden while the
        // import panel is open.
        openSheet(w, chooser, kRosters + u"roster-45.xls"_s, u"初一(1)班"_s);
        QCOMPARE(chooser.requests().first().title, u"打开"_s);
        QVERIFY(ui::studentGrid(w)->isHidden());
        QCOMPARE(itemTexts(ui::sheetCombo(w)), (QStringList{u"初一(1)班"_s, u"说明"_s}));
        QCOMPARE(ui::sheetHeaderList(w)->count(), 17);
        clickHeader(w, ui::codeOption(w), u"序号"_s);
        // Posted layout requests are delivered first, so the panel's geometry is final before its
        // height is compared with its size hint and the screenshot is taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveShot(h.main.grab().toImage(), u"新生分班-导入"_s);
        QCOMPARE(ui::importFrame(w)->height() >= ui::importFrame(w)->minimumSizeHint().height(), true);
        clickHeader(w, ui::nameOption(w), u"姓名"_s);
        // With only 代码 and 姓名 bound the import is refused and the panel stays open, because 性别 is
        // required too.
        ui::startImportButton(w)->click();
        QCOMPARE(h.responder.last().text, u"没有新生分班所需要的全部信息，请按要求设置好全部内容。"_s);
        QVERIFY(!ui::importFrame(w)->isHidden());

        clickHeader(w, ui::sexOption(w), u"性别"_s);
        QCOMPARE(ui::codeColumnLabel(w)->text(), u"序号"_s);
        QCOMPARE(ui::sexColumnLabel(w)->text(), u"性别"_s);
        // A complete mapping closes the panel and shows the grid, the enabled steps and the
        // report. The 46 rows are the caption row and 45 students. The 7 columns are the six fixed
        // ones and the error column, since no score is bound; for the same reason 总分 reads 0.
        ui::startImportButton(w)->click();
        QVERIFY(ui::importFrame(w)->isHidden() && !ui::studentGrid(w)->isHidden() && ui::stepsFrame(w)->isEnabled());
        QVERIFY(!ui::reportFrame(w)->isHidden());
        QCOMPARE(itemTexts(ui::importResultList(w)), (QStringList{u"代码→序号"_s, u"姓名→姓名"_s, u"性别→性别"_s}));
        QCOMPARE(ui::studentGrid(w)->Rows(), 46);
        QCOMPARE(gridRow(ui::studentGrid(w), 1).mid(0, 6), (QStringList{u"1"_s, u"杜英"_s, u""_s, u""_s, u"男"_s, u"0"_s}));
        QCOMPARE(ui::studentGrid(w)->Cols(), 7);
        QCOMPARE(ui::reportBox(w)->toPlainText(), u"\n恭喜您！\n\n　　新生人数共：45人,无任何数据错误。"_s);
        QCOMPARE(ui::progressLabel(w)->text(), u"总计45人现45人"_s);
        QVERIFY(barFull(ui::reportProgress(w)));

        // 重填 clears the mapping; choosing the sheet again clears it too.
        ui::importButton(w)->click();
        ui::resetImportButton(w)->click();
        QCOMPARE(ui::codeColumnLabel(w)->text(), QString());
        QVERIFY(ui::codeOption(w)->isChecked());
    }

    // Headers listed as stored; the 23rd score column is refused; the placement written
    // back beside each student.
    void scoreMappingAndWriteBack()
    {
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString path = writeScoreList(dir);
        QVERIFY(!path.isEmpty());
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        openSheet(w, chooser, path, u"新生"_s);
        // The header list shows " 性别" with its leading space, and the binding below uses it
        // exactly as stored.
        QCOMPARE(ui::sheetHeaderList(w)->item(2)->text(), u" 性别"_s);
        clickHeader(w, ui::codeOption(w), u"代码"_s);
        clickHeader(w, ui::nameOption(w), u"姓名"_s);
        clickHeader(w, ui::sexOption(w), u" 性别"_s);
        for (int k = 1; k <= 22; ++k)
            clickHeader(w, ui::scoreOption(w), u"科%1"_s.arg(k));
        QCOMPARE(ui::scoreColumnList(w)->count(), 22);
        // 22 score columns may be bound. Clicking 科23 leaves the list at 22 and shows one message
        // naming the limit.
        h.responder.clear();
        clickHeader(w, ui::scoreOption(w), u"科23"_s);
        QCOMPARE(ui::scoreColumnList(w)->count(), 22);
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY(h.responder.last().text.contains(u"22"_s));
        ui::startImportButton(w)->click();
        // Scores start at grid column 6, after 代码, 姓名, 分班, 择班, 性别 and 总分, so 科22 sits at 27 and
        // the error column follows at 28. 甲's 总分 is 22 × 90 = 1980, because the unbound 科23 does
        // not count.
        QCOMPARE(w->sheet().table().scoreCount(), 22);
        QCOMPARE(ui::studentGrid(w)->TextMatrix(0, 27), u"科22"_s);
        QCOMPARE(ui::studentGrid(w)->TextMatrix(4, 28), u"无性别 "_s);   // "男生" is no sex
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, 5), u"1980"_s);

        // Placed, then written back: the classes land beside the students.
        placeInTwoAndWriteBack(h, w);
        QString error;
        auto reread = ImportWorkbook::open(path, &error);
        QVERIFY(reread && reread->selectSheet(0));
        QCOMPARE(reread->cell(1, 27), u"分班结果"_s);
        for (int r = 2; r <= 5; ++r) {
            const int row = findRow(ui::studentGrid(w), kColCode, reread->cell(r, 1));
            QVERIFY(row > 0);
            QCOMPARE(reread->cell(r, 27), ui::studentGrid(w)->TextMatrix(row, kColPlaced));
        }

    }

    // A list with a title above its captions: the captions come from their row (the
    // panel says so), the students from the rows below, and the placement is written
    // back beside them with its caption in the caption row.
    void listWithATitleRow()
    {
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"titled.xlsx"_s);
        {
            ExportWorkbook out;
            ExportSheet &s = out.addSheet(u"新生"_s);
            // Row 1 holds a title and row 2 the captions; the three students follow from row 3.
            s.setText(1, 1, u"2025级新生名单"_s);
            s.setText(2, 1, u"代码"_s);
            s.setText(2, 2, u"姓 名"_s);
            s.setText(2, 3, u"性别"_s);
            s.setText(2, 4, u"总分"_s);
            const QStringList names{u"甲"_s, u"乙"_s, u"丙"_s};
            for (int r = 0; r < names.size(); ++r) {
                s.setText(r + 3, 1, QString::number(r + 1));
                s.setText(r + 3, 2, names[r]);
                s.setText(r + 3, 3, r % 2 ? u"女"_s : u"男"_s);
                s.setNumber(r + 3, 4, 500 - r);
            }
            QVERIFY(out.saveAs(path));
        }
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        openSheet(w, chooser, path, u"新生"_s);
        QCOMPARE(itemTexts(ui::sheetHeaderList(w)), (QStringList{u"代码"_s, u"姓 名"_s, u"性别"_s, u"总分"_s}));
        // The caption-row label tells the user which row was taken as captions and where the
        // students start.
        QVERIFY(ui::captionRowLabel(w)->isVisible());
        QCOMPARE(ui::captionRowLabel(w)->text(), u"表的第1行不是列名：已把第2行作为列名行，学生资料从第3行读起。"_s);
        clickHeader(w, ui::codeOption(w), u"代码"_s);
        clickHeader(w, ui::nameOption(w), u"姓 名"_s);
        clickHeader(w, ui::sexOption(w), u"性别"_s);
        clickHeader(w, ui::scoreOption(w), u"总分"_s);
        // Because the caption row survives 重填, binding again still reads the students from row 3.
        ui::resetImportButton(w)->click();   // 重填: the bindings go, the caption row stays
        clickHeader(w, ui::codeOption(w), u"代码"_s);
        clickHeader(w, ui::nameOption(w), u"姓 名"_s);
        clickHeader(w, ui::sexOption(w), u"性别"_s);
        clickHeader(w, ui::scoreOption(w), u"总分"_s);
        ui::startImportButton(w)->click();
        QCOMPARE(w->sheet().table().rows.size(), 3);
        QCOMPARE(w->sheet().table().rows.first().name, u"甲"_s);
        // Each student keeps its sheet row (3 for 甲), which the write-back uses to put its class
        // beside it.
        QCOMPARE(w->sheet().table().rows.first().sheetRow, 3);

        placeInTwoAndWriteBack(h, w);
        QString error;
        auto reread = ImportWorkbook::open(path, &error);
        QVERIFY(reread && reread->selectSheet(0));
        // Four columns were used, so 分班结果 goes into column 5 of caption row 2, and the title row's
        // column 5 stays empty.
        QCOMPARE(reread->cell(1, 5), QString());
        QCOMPARE(reread->cell(2, 5), u"分班结果"_s);
        for (int r = 3; r <= 5; ++r) {
            const int row = findRow(ui::studentGrid(w), kColCode, reread->cell(r, 1));
            QVERIFY(row > 0);
            QCOMPARE(reread->cell(r, 5), ui::studentGrid(w)->TextMatrix(row, kColPlaced));
        }
    }

    // A grade list as schools keep it: right of column A, below a title, a required mark
    // on 姓名, a two-row header and a blank 姓名 inside. The list stops there and the
    // report names the row and the students left out; a sheet of captions only is
    // refused and the list read before stays.
    void gradeListAsSchoolsKeepIt()
    {
        TestSchool school;
        WindowHarness h(school, {.realSize = true});
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"grade.xlsx"_s);
        // Column A is blank throughout. Row 1 is a title, row 2 holds the captions with * marks
        // and 中考成绩 over two columns, and row 3 holds its sub-captions 语文 and 数学. Students fill
        // rows 4 to 9, and student 5 (sheet row 8) has no name.
        QList<QStringList> rows{{QString(), u"2025级新生名单"_s},
                                {QString(), u"代码"_s, u"姓名*"_s, u"性别*"_s, u"中考成绩"_s, QString()},
                                {QString(), QString(), QString(), QString(), u"语文"_s, u"数学"_s}};
        for (int i = 1; i <= 6; ++i)
            rows << QStringList{QString(), QString::number(i), i == 5 ? QString() : u"生%1"_s.arg(i),
                                i % 2 ? u"男"_s : u"女"_s, u"90"_s, u"80"_s};
        writeWorkbook(path, {{u"全年级"_s, rows}, {u"模板"_s, {{u"代码"_s, u"姓名"_s, u"性别"_s}}}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        openSheet(w, chooser, path, u"全年级"_s);
        // The two caption rows are joined, 中考成绩 over 语文 giving 中考成绩语文, and the * marks stay part
        // of the captions.
        QCOMPARE(itemTexts(ui::sheetHeaderList(w)),
                 (QStringList{u"代码"_s, u"姓名*"_s, u"性别*"_s, u"中考成绩语文"_s, u"中考成绩数学"_s}));
        QCOMPARE(ui::captionRowLabel(w)->text(), u"表的第1行不是列名：已把第2行作为列名行（从第2列起），学生资料从第4行读起。"_s);
        clickHeader(w, ui::codeOption(w), u"代码"_s);
        clickHeader(w, ui::nameOption(w), u"姓名*"_s);
        clickHeader(w, ui::sexOption(w), u"性别*"_s);
        clickHeader(w, ui::scoreOption(w), u"中考成绩语文"_s);
        saveShot(h.main.grab().toImage(), u"新生分班-两行列名"_s);
        ui::startImportButton(w)->click();
        // Reading stops at the empty 姓名 in row 8. Students 1 to 4 come in, each with only the one
        // score that was bound.
        QCOMPARE(w->sheet().table().rows.size(), 4);
        QCOMPARE(w->sheet().table().rows.first().name, u"生1"_s);
        QCOMPARE(w->sheet().table().rows.first().scores, QStringList{u"90"_s});
        const QString report = ui::reportBox(w)->toPlainText();
        QVERIFY2(!report.contains(u"恭喜您"_s), qPrintable(report));
        // The report leaves out the congratulation and names the stopping row and the student left
        // below it: 生6 in row 9.
        QVERIFY2(report.contains(u"表中第8行的姓名是空的，导入到此为止，下面1行没有导入：第9行生6。"_s), qPrintable(report));
        saveShot(h.main.grab().toImage(), u"新生分班-名单中断"_s);

        // Captions only: refused, nothing changes.
        ui::importButton(w)->click();
        choose(ui::sheetCombo(w), u"模板"_s);
        clickHeader(w, ui::codeOption(w), u"代码"_s);
        clickHeader(w, ui::nameOption(w), u"姓名"_s);
        clickHeader(w, ui::sexOption(w), u"性别"_s);
        h.responder.clear();
        ui::startImportButton(w)->click();
        QCOMPARE(h.responder.shown().size(), 1);
        QVERIFY2(h.responder.last().text.startsWith(u"所选的表中，对应为姓名的“姓名”列下面没有学生姓名，导入没有进行，新生名单没有改动。"_s),
                 qPrintable(h.responder.last().text));
        QVERIFY(!ui::importFrame(w)->isHidden());
        QCOMPARE(w->sheet().table().rows.size(), 4);
        QCOMPARE(ui::reportBox(w)->toPlainText(), report);
    }

    // The same sheet chosen again keeps its bindings; names below an empty 姓名 are
    // offered, 否 stops at the gap, 是 reads them too and the report says so.
    // Another workbook opened: nothing is imported until a sheet of it is chosen and its
    // captions bound.
    void anotherWorkbookNeedsItsSheet()
    {
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString other = dir.filePath(u"other.xlsx"_s);
        writeWorkbook(other, {{u"说明"_s, {{u"填表说明"_s}}},
                              {u"外班"_s, {{u"编号"_s, u"姓名"_s, u"性别"_s}, {u"1"_s, u"外人"_s, u"男"_s}}}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        importRoster(w, chooser, u"roster-45.xls"_s);
        QCOMPARE(w->sheet().table().rows.size(), 45);

        // Browsing to another workbook does not choose a sheet of it, so starting the import is
        // refused and the 45 roster students stay.
        ui::importButton(w)->click();
        chooser.answer(other);
        ui::browseButton(w)->click();
        h.responder.clear();
        ui::startImportButton(w)->click();
        QCOMPARE(h.responder.texts(), QStringList{u"没有新生分班所需要的全部信息，请按要求设置好全部内容。"_s});
        QVERIFY(!ui::importFrame(w)->isHidden());
        QCOMPARE(w->sheet().table().rows.size(), 45);
        QCOMPARE(w->sheet().table().rows.first().name, u"杜英"_s);

        // On 外班 the 代码 binding is emptied because 序号 is not among its captions. 姓名 and 性别 are
        // captions of both sheets, and binding only 编号 is enough to import, so those two bindings
        // carried over.
        choose(ui::sheetCombo(w), u"外班"_s);
        QCOMPARE(ui::codeColumnLabel(w)->text(), QString());   // 序号 is not among its captions
        clickHeader(w, ui::codeOption(w), u"编号"_s);
        ui::startImportButton(w)->click();
        QCOMPARE(w->sheet().table().rows.size(), 1);
        QCOMPARE(w->sheet().table().rows.first().name, u"外人"_s);
    }

    void sameSheetAgainAndNamesBelowAGap()
    {
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gap.xlsx"_s);
        // Captions are in row 1, 生1 to 生3 in rows 2 to 4, row 5 is empty, then 生4 and 生5 are in
        // rows 6 and 7.
        QList<QStringList> rows{{u"代码"_s, u"姓名"_s, u"性别"_s, u"总分"_s}};
        for (int i = 1; i <= 5; ++i) {
            if (i == 4)
                rows << QStringList{};
            rows << QStringList{QString::number(i), u"生%1"_s.arg(i), i % 2 ? u"男"_s : u"女"_s, u"500"_s};
        }
        writeWorkbook(path, {{u"新生"_s, rows}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        // The question about the two names below the gap defaults to 否. The queued 否 keeps the
        // import to the three above the gap, and the report lists the rows left out.
        h.responder.answer(false);
        importList(w, chooser, path);
        QCOMPARE(h.responder.last().text, u"表中第5行的姓名是空的，下面还有2名学生（第6行“生4”、第7行“生5”），要一起导入吗?"_s);
        QVERIFY(h.responder.last().defaultNo);
        QCOMPARE(w->sheet().table().rows.size(), 3);
        QVERIFY2(ui::reportBox(w)->toPlainText().contains(u"下面2行没有导入：第6行生4、第7行生5。"_s),
                 qPrintable(ui::reportBox(w)->toPlainText()));

        // Choosing the same sheet again restores all four bindings, so the import can start at
        // once. Answered 是, all five students come in and the report says so.
        ui::importButton(w)->click();
        choose(ui::sheetCombo(w), u"新生"_s);
        QCOMPARE(ui::codeColumnLabel(w)->text(), u"代码"_s);
        QCOMPARE(ui::nameColumnLabel(w)->text(), u"姓名"_s);
        QCOMPARE(ui::sexColumnLabel(w)->text(), u"性别"_s);
        QCOMPARE(itemTexts(ui::scoreColumnList(w)), QStringList{u"总分"_s});
        h.responder.answer(true);
        ui::startImportButton(w)->click();
        QCOMPARE(w->sheet().table().rows.size(), 5);
        QCOMPARE(w->sheet().table().rows.last().name, u"生5"_s);
        const QString report = ui::reportBox(w)->toPlainText();
        QVERIFY2(report.contains(u"新生人数共：5人"_s), qPrintable(report));
        QVERIFY2(!report.contains(u"导入没有完成"_s), qPrintable(report));
        QVERIFY2(report.contains(u"表中第5行的姓名是空的，下面的2名学生也一起导入了。"_s), qPrintable(report));
    }

    void manualEntryAndEditor()
    {
        TestSchool school;
        WindowHarness h(school);
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        ui::manualEntryButton(w)->click();
        // Subjects are separated by *, giving 语文 and 数学. With no student count the set-up is
        // refused and the panel stays open.
        ui::subjectsBox(w)->setText(u"语文*数学*"_s);
        ui::confirmManualButton(w)->click();
        QCOMPARE(h.responder.last().text, u"请输入所需要内容"_s);
        QVERIFY(!ui::manualFrame(w)->isHidden());
        // The count box drops the letter and keeps 3.
        typeKeys(ui::studentCountBox(w), u"3a"_s);
        QCOMPARE(ui::studentCountBox(w)->text(), u"3"_s);
        ui::confirmManualButton(w)->click();
        QVERIFY(ui::manualFrame(w)->isHidden());
        // Three rows are numbered 1 to 3; the two subjects take columns 6 and 7, and the error
        // column follows at 8.
        QCOMPARE(gridColumn(ui::studentGrid(w), kColCode), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(gridRow(ui::studentGrid(w), 0).mid(6), (QStringList{u"语文"_s, u"数学"_s, u"　　　　数   据   错   误　　　　"_s}));

        // Right after the set-up there is no name: nothing to check.
        ui::checkButton(w)->click();
        QCOMPARE(h.responder.last().text, kNoStudents);

        // 代码 and the error column open no editor.
        clickCell(ui::studentGrid(w), 1, kColCode);
        QVERIFY(ui::cellEditorBox(w)->isHidden());
        clickCell(ui::studentGrid(w), 1, 8);
        QVERIFY(ui::cellEditorBox(w)->isHidden());

        // Types into a cell and leaves it; the editor's text as typed ("<closed>" when
        // no editor opened).
        auto type = [&](int row, int col, const QString &keys) -> QString {
            clickCell(ui::studentGrid(w), row, col);
            if (!ui::cellEditorBox(w)->isVisible())
                return u"<closed>"_s;
            ui::cellEditorBox(w)->selectAll();
            typeKeys(ui::cellEditorBox(w), keys);
            const QString shown = ui::cellEditorBox(w)->text();
            // Giving the grid the focus closes the editor, and the zero wait lets that finish
            // before the next cell is clicked.
            ui::studentGrid(w)->setFocus();
            QTest::qWait(0);
            return shown;
        };
        type(1, kColName, u"张三"_s);
        type(1, kColSex, u"女"_s);
        type(2, kColName, u"李四"_s);
        // A sex outside the accepted ones is not kept: "x" leaves the cell empty.
        type(2, kColSex, u"x"_s);
        QCOMPARE(ui::studentGrid(w)->TextMatrix(2, kColSex), QString());
        // In a score cell the full-width 。 becomes a decimal point and the letter is dropped, so
        // "8。5a" shows as 8.5.
        QCOMPARE(type(1, 6, u"8。5a"_s), u"8.5"_s);
        type(2, 6, u"90"_s);
        // The editor lets "8.5.5" through, but it is no score. The check below empties column 7,
        // and 张三's total of 8.5 comes from column 6 alone.
        type(1, 7, u"8.5.5"_s);
        // With 2 in the class-count box, 择班 refuses "3", keeps the "2" of "2x", and the value
        // reaches the sheet's row.
        ui::classCountBox(w)->setText(u"2"_s);
        QCOMPARE(type(1, kColChosen, u"3"_s), QString());
        QCOMPARE(type(1, kColChosen, u"2x"_s), u"2"_s);
        QCOMPARE(w->sheet().table().rows[0].chosen, u"2"_s);
        QCOMPARE(w->sheet().table().rows[0].name, u"张三"_s);

        // The check turns its button green and fills the bar. Row 1 lacks a score, row 2 a sex and
        // a score, and row 3 its name, sex and scores, so all 3 rows have errors.
        ui::checkButton(w)->click();
        QCOMPARE(buttonColour(ui::checkButton(w)), kGreen);
        QVERIFY(barFull(ui::reportProgress(w)));
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, 7), QString());
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, kColTotal), u"8.5"_s);
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, 8), u"缺成绩 "_s);
        QCOMPARE(ui::studentGrid(w)->TextMatrix(3, 8), u"无姓名 无性别 缺成绩 "_s);
        QVERIFY(ui::reportBox(w)->toPlainText().startsWith(u"新生人数共：3人,其中（3）人数据错误"_s));

        // The row filter hides the rows without errors; 显示全部情况 shows them again.
        type(2, kColSex, u"男"_s);
        type(2, 7, u"80"_s);
        ui::checkButton(w)->click();
        ui::showErrorsButton(w)->click();
        QCOMPARE(ui::studentGrid(w)->RowHeight(2), 0);
        QVERIFY(ui::studentGrid(w)->RowHeight(1) > 0);
        ui::showAllButton(w)->click();
        QVERIFY(ui::studentGrid(w)->RowHeight(2) > 0);
    }

    // More classes than students: every student is placed, the classes left over stay
    // empty and the report says so.
    void moreClassesThanStudents()
    {
        TestSchool school;
        WindowHarness h(school, {.realSize = true});
        ScriptedFileChooser chooser;
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        importRoster(w, chooser, u"roster-45.xlsx"_s);
        h.responder.answer(true);
        ui::placeButton(w)->click();
        QVERIFY(!ui::classCountFrame(w)->isHidden());
        h.responder.clear();
        // 46 classes for 45 students is accepted without a message. Class 46 is reported with 0
        // students and nobody is placed in it, while every student gets a class.
        ui::classCountBox(w)->setText(u"46"_s);
        ui::confirmClassCountButton(w)->click();
        QVERIFY(h.responder.texts().isEmpty());
        QVERIFY(ui::classCountFrame(w)->isHidden() && !ui::reportFrame(w)->isHidden());
        const QString report = ui::reportBox(w)->toPlainText();
        QVERIFY(report.startsWith(u"新生人数共：45人"_s));
        const QString lastClass = report.mid(report.indexOf(u"46班情况："_s));
        QVERIFY2(lastClass.contains(u"班内总人数：0(男0 女0 不详0人)"_s), qPrintable(lastClass));
        const QStringList placed = gridColumn(ui::studentGrid(w), kColPlaced).mid(0, 45);
        QVERIFY(!placed.contains(QString()));
        QVERIFY(!placed.contains(u"46"_s));
    }

    // Step ⑤: the check, the question, the class count (a count below 1 is refused
    // like a non-number), the placement; then the class lists handed to the user.
    void placesAndWritesClassLists()
    {
        TestSchool school;
        WindowHarness h(school, {.realSize = true});
        ScriptedFileChooser chooser;
        QTemporaryDir exports;
        ExportsFolder folder(exports.path());
        RecordingWorkbookOpener opener;
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        openSheet(w, chooser, kRosters + u"roster-45.xlsx"_s, u"初一(1)班"_s);
        clickHeader(w, ui::codeOption(w), u"序号"_s);
        clickHeader(w, ui::nameOption(w), u"姓名"_s);
        clickHeader(w, ui::sexOption(w), u"性别"_s);
        // 序号 is bound as the score too, giving the list one numeric score column.
        clickHeader(w, ui::scoreOption(w), u"序号"_s);
        ui::startImportButton(w)->click();

        ui::placeButton(w)->click();   // No: nothing more
        QCOMPARE(h.responder.last().text, u"是否继续分班？"_s);
        QVERIFY(ui::classCountFrame(w)->isHidden() && ui::reportFrame(w)->isHidden());
        // Answered 是, the class-count panel opens and 进行分班 turns green.
        h.responder.answer(true);
        ui::placeButton(w)->click();
        QVERIFY(!ui::classCountFrame(w)->isHidden());
        QCOMPARE(buttonColour(ui::placeButton(w)), kGreen);

        // A fraction and a non-number both get 请输入数字 under the application title. The box is
        // emptied, the panel stays open and nobody is placed.
        for (const QString &bad : {u"0.4"_s, u"两"_s}) {
            ui::classCountBox(w)->setText(bad);
            ui::confirmClassCountButton(w)->click();
            QCOMPARE(h.responder.last().text, u"请输入数字"_s);
            QCOMPARE(h.responder.last().title, u"Tessaly"_s);
            QCOMPARE(ui::classCountBox(w)->text(), QString());
            QVERIFY(!ui::classCountFrame(w)->isHidden());
        }
        QCOMPARE(gridColumn(ui::studentGrid(w), kColPlaced).first(), QString());
        // Four classes place all 45 students, and the grid's codes then run from 1 to 45.
        ui::classCountBox(w)->setText(u"4"_s);
        ui::confirmClassCountButton(w)->click();
        QVERIFY(ui::classCountFrame(w)->isHidden() && !ui::reportFrame(w)->isHidden());
        QVERIFY(ui::reportBox(w)->toPlainText().startsWith(u"新生人数共：45人"_s));
        QVERIFY(barFull(ui::reportProgress(w)));
        QStringList codes = gridColumn(ui::studentGrid(w), kColCode);
        QCOMPARE(codes.first(), u"1"_s);
        QCOMPARE(codes.last(), u"45"_s);
        QVERIFY(!gridColumn(ui::studentGrid(w), kColPlaced).contains(QString()));
        saveShot(h.main.grab().toImage(), u"新生分班-分班"_s);

        // The output panel disables the steps. 按班 is the default and gives one workbook, handed to
        // the opener, with a sheet per class from 第1班 to 第4班.
        ui::saveResultButton(w)->click();
        QVERIFY(!ui::outputFrame(w)->isHidden() && !ui::stepsFrame(w)->isEnabled());
        QVERIFY(ui::byClassOption(w)->isChecked());
        ui::confirmOutputButton(w)->click();
        QVERIFY(ui::outputFrame(w)->isHidden() && ui::stepsFrame(w)->isEnabled());
        QCOMPARE(opener.paths().size(), 1);
        XlsxFile x(opener.paths().first());
        QCOMPARE(x.sheetNames(), (QStringList{u"第1班"_s, u"第2班"_s, u"第3班"_s, u"第4班"_s}));

        // A class count above the number of students, typed after the placement, is not
        // used: the lists follow the classes placed.
        ui::classCountBox(w)->setText(u"46"_s);
        ui::saveResultButton(w)->click();
        QVERIFY(ui::byClassOption(w)->isChecked());
        ui::confirmOutputButton(w)->click();
        QCOMPARE(opener.paths().size(), 2);
        QCOMPARE(XlsxFile(opener.paths().last()).sheetNames(), x.sheetNames());

        // In original order the list is a single sheet of 46 rows (the captions and 45 students)
        // and 7 columns.
        ui::saveResultButton(w)->click();
        ui::originalOrderOption(w)->click();
        ui::confirmOutputButton(w)->click();
        QCOMPARE(opener.paths().size(), 3);
        QString error;
        auto list = ImportWorkbook::open(opener.paths().last(), &error);
        QVERIFY(list && list->selectSheet(0));
        QCOMPARE(list->usedRows(), 46);
        QCOMPARE(list->usedCols(), 7);

        // A look at another workbook leaves the list tied to its own, its classes unsaved
        // (the question before it answered 否, the import then cancelled).
        h.responder.answer(Answer::No);
        ui::importButton(w)->click();
        chooser.answer(kRosters + u"roster-45.xls"_s);
        ui::browseButton(w)->click();
        ui::cancelImportButton(w)->click();
        QVERIFY(w->sheet().listFromBook());
        QVERIFY(w->sheet().hasUnsaved());
    }

    // A student without 代码 stands first after the placement: the list can still be
    // checked and output. The class lists follow the placement made, not a class count
    // typed into the box since.
    void codelessStudentAndLaterClassCount()
    {
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        ExportsFolder folder(dir.path());
        RecordingWorkbookOpener opener;
        const QString path = dir.filePath(u"six.xlsx"_s);
        const QStringList names{u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s, u"戊"_s, u"己"_s};
        // Codes run from 101 upward except for 丁 (i = 3), who has none; totals fall by 20 from
        // 600.
        QList<QStringList> rows{{u"代码"_s, u"姓名"_s, u"性别"_s, u"总分"_s}};
        for (int i = 0; i < names.size(); ++i)
            rows << QStringList{i == 3 ? QString() : QString::number(101 + i), names[i], i % 2 ? u"女"_s : u"男"_s,
                                QString::number(600 - 20 * i)};
        writeWorkbook(path, {{u"新生"_s, rows}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        importList(w, chooser, path);
        placeInto(h, w, 3);
        // After placing into 3 classes, the codeless 丁 is the grid's first row.
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, kColCode), QString());
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, kColName), u"丁"_s);

        h.responder.clear();
        // The check runs without a message and its report counts all six students.
        ui::checkButton(w)->click();
        QVERIFY(h.responder.shown().isEmpty());
        QVERIFY(ui::reportBox(w)->toPlainText().contains(u"新生人数共：6人"_s));

        // 进行分班 again, 2 typed into the box, then 取消: the placement into 3 stands.
        h.responder.answer(true);
        ui::placeButton(w)->click();
        QCOMPARE(h.responder.last().text, u"是否继续分班？"_s);
        QVERIFY(!ui::classCountFrame(w)->isHidden());
        ui::classCountBox(w)->setText(u"2"_s);
        ui::cancelClassCountButton(w)->click();

        h.responder.clear();
        // The output opens without a message and writes three class sheets, 3 being the count
        // actually placed.
        ui::saveResultButton(w)->click();
        QVERIFY(h.responder.shown().isEmpty());
        QVERIFY(!ui::outputFrame(w)->isHidden());
        ui::confirmOutputButton(w)->click();
        QCOMPARE(opener.paths().size(), 1);
        QString error;
        auto lists = ImportWorkbook::open(opener.paths().first(), &error);
        QVERIFY2(lists, qPrintable(error));
        QCOMPARE(lists->sheetNames(), (QStringList{u"第1班"_s, u"第2班"_s, u"第3班"_s}));
        QStringList listed;
        for (int c = 0; c < 3; ++c) {
            QVERIFY(lists->selectSheet(c));
            // Reading each sheet from row 3 while column 2 or 3 holds text, the names across the
            // three sheets, sorted, equal the six names, so every student, 丁 included, is listed
            // once.
            for (int r = 3; !lists->cell(r, 2).isEmpty() || !lists->cell(r, 3).isEmpty(); ++r)
                listed << lists->cell(r, 3);
        }
        listed.sort();
        QStringList all = names;
        all.sort();
        QCOMPARE(listed, all);
    }

    // The window works on its sheet: the class count typed, a class typed into the grid,
    // the placement and the write-back reach it, and the grid shows what it kept.
    void worksOnItsSheet()
    {
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"four.xlsx"_s);
        writeWorkbook(path, {{u"新生"_s,
                              {{u"代码"_s, u"姓名"_s, u"性别"_s, u"总分"_s},
                               {u"1"_s, u"甲"_s, u"男"_s, u"600"_s},
                               {u"2"_s, u"乙"_s, u"女"_s, u"580"_s},
                               {u"3"_s, u"丙"_s, u"男"_s, u"560"_s},
                               {u"4"_s, u"丁"_s, u"女"_s, u"540"_s}}}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        openSheet(w, chooser, path, u"新生"_s);
        // The sheet object holds the captions that were read.
        QCOMPARE(w->sheet().sheetHeaders(), (QStringList{u"代码"_s, u"姓名"_s, u"性别"_s, u"总分"_s}));
        clickHeader(w, ui::codeOption(w), u"代码"_s);
        clickHeader(w, ui::nameOption(w), u"姓名"_s);
        clickHeader(w, ui::sexOption(w), u"性别"_s);
        clickHeader(w, ui::scoreOption(w), u"总分"_s);
        ui::startImportButton(w)->click();
        // Just imported from a workbook, the list is tied to it and nothing is unsaved.
        QVERIFY(w->sheet().listFromBook());
        QVERIFY(!w->sheet().hasUnsaved());

        h.responder.answer(true);
        ui::placeButton(w)->click();
        ui::classCountBox(w)->setText(u"2"_s);
        // The count typed into the box reaches the sheet at once, before 确定 is clicked.
        QCOMPARE(w->sheet().classCount(), std::optional<int>(2));
        ui::confirmClassCountButton(w)->click();
        // After placing, the sheet records 2 classes and an unsaved placement, and the grid's 分班
        // column mirrors each row's placed value.
        QCOMPARE(w->sheet().placedClasses(), 2);
        QVERIFY(w->sheet().hasUnsaved());
        for (int r = 0; r < 4; ++r)
            QCOMPARE(ui::studentGrid(w)->TextMatrix(r + 1, kColPlaced), w->sheet().table().rows[r].placed);

        ui::saveResultButton(w)->click();
        ui::writeBackOption(w)->click();
        ui::confirmOutputButton(w)->click();
        QVERIFY2(h.responder.last().text.contains(u"分班结果已经存入"_s), qPrintable(h.responder.last().text));
        // Writing back clears the unsaved state.
        QVERIFY(!w->sheet().hasUnsaved());

        // A class typed into 分班 goes to the sheet and waits for the next write-back.
        const QString other = w->sheet().table().rows[0].placed == u"1"_s ? u"2"_s : u"1"_s;
        clickCell(ui::studentGrid(w), 1, kColPlaced);
        QVERIFY(ui::cellEditorBox(w)->isVisible());
        ui::cellEditorBox(w)->selectAll();
        typeKeys(ui::cellEditorBox(w), other);
        ui::studentGrid(w)->setFocus();
        QTest::qWait(0);
        // The typed class reaches both the sheet row and the grid, and makes the sheet unsaved
        // again.
        QCOMPARE(w->sheet().table().rows[0].placed, other);
        QCOMPARE(ui::studentGrid(w)->TextMatrix(1, kColPlaced), other);
        QVERIFY(w->sheet().hasUnsaved());
    }

    // Another list read or set up over classes typed by hand and not written back asks
    // first, as closing does: 是 writes them back, 否 goes on, 取消 stays with them.
    void anotherListAsksFirst_data()
    {
        QTest::addColumn<bool>("typed");   // 手工输入 taken, else 导入
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("panelOpen");
        QTest::addColumn<bool>("unsaved");
        // 是 writes the classes back, then opens the import panel with nothing unsaved. 否 opens the
        // panel and keeps the classes unsaved. 取消 on 手工输入 opens nothing.
        QTest::newRow("导入, 是") << false << int(Answer::Yes) << true << false;
        QTest::newRow("导入, 否") << false << int(Answer::No) << true << true;
        QTest::newRow("手工输入, 取消") << true << int(Answer::Cancel) << false << true;
    }
    void anotherListAsksFirst()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, panelOpen);
        QFETCH(bool, unsaved);
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"two.xlsx"_s);
        writeWorkbook(path, {{u"新生"_s,
                              {{u"代码"_s, u"姓名"_s, u"性别"_s, u"总分"_s},
                               {u"1"_s, u"甲"_s, u"男"_s, u"600"_s},
                               {u"2"_s, u"乙"_s, u"女"_s, u"580"_s}}}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        importList(w, chooser, path);
        clickCell(ui::studentGrid(w), 1, kColPlaced);
        typeKeys(ui::cellEditorBox(w), u"2"_s);   // a hand correction, still in the editor
        h.responder.clear();
        h.responder.answer(Answer(answer));
        (typed ? ui::manualEntryButton(w) : ui::importButton(w))->click();
        QVERIFY(!h.responder.shown().isEmpty());
        QCOMPARE(h.responder.shown().first().text, u"新生名单/分班结果还没有保存，要先保存吗?"_s);
        QVERIFY(h.responder.shown().first().hasCancel);
        QCOMPARE((typed ? ui::manualFrame(w) : ui::importFrame(w))->isVisible(), panelOpen);
        QCOMPARE(w->sheet().hasUnsaved(), unsaved);
        // In every case, the edit still sitting in the editor reached the sheet before the
        // question was asked.
        QCOMPARE(w->sheet().table().rows[0].placed, u"2"_s);
        // With 是 the source holds 分班结果 in column 5, and 甲's class there is the 2 typed.
        if (answer == int(Answer::Yes)) {
            QString error;
            auto book = ImportWorkbook::open(path, &error);
            QVERIFY2(book && book->selectSheet(0), qPrintable(error));
            QCOMPARE(book->cell(1, 5), u"分班结果"_s);   // the classes written beside the students
            QCOMPARE(book->cell(2, 5), u"2"_s);
        }
    }

    // Closing asks before a typed list or a placement not written back is dropped:
    // 是 saves (the plain list, or the classes into the source), 否 drops, 取消 stays.
    void closingAsksAboutUnsavedWork_data()
    {
        QTest::addColumn<QString>("list");   // none, typed, read
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("exports");
        QTest::addColumn<bool>("writtenBack");
        const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
        // With nothing set up, closing asks nothing. A typed list answered 是 is saved as one plain
        // export, 否 drops it, and 取消 keeps the window open. Once the list is written out, closing
        // asks nothing. A read and placed list answered 是 is written back into its source, with no
        // export.
        QTest::newRow("nothing typed") << u"none"_s << yes << false << false << 0 << false;
        QTest::newRow("typed, 是") << u"typed"_s << yes << true << false << 1 << false;
        QTest::newRow("typed, 否") << u"typed"_s << no << true << false << 0 << false;
        QTest::newRow("typed, 取消") << u"typed"_s << cancel << true << true << 0 << false;
        QTest::newRow("typed, written out") << u"written"_s << yes << false << false << 1 << false;
        QTest::newRow("read and placed, 是") << u"read"_s << yes << true << false << 0 << true;
        QTest::newRow("read and placed, 否") << u"read"_s << no << true << false << 0 << false;
        // A look at another file through 浏览, then 取消: the list keeps its workbook.
        QTest::newRow("read, placed, another workbook looked at, 是") << u"browsed"_s << yes << true << false << 0 << true;
        QTest::newRow("read, placed, no workbook looked at, 是") << u"not a workbook"_s << yes << true << false << 0 << true;
        // An .xls takes no write-back: 是 saves the placement as the plain list.
        QTest::newRow("read from an .xls and placed, 是") << u"xls"_s << yes << true << false << 1 << false;
    }
    void closingAsksAboutUnsavedWork()
    {
        QFETCH(QString, list);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, staysOpen);
        QFETCH(int, exports);
        QFETCH(bool, writtenBack);
        TestSchool school;
        WindowHarness h(school);
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        // Exports go to a subfolder, and the opener records each path it is given, so exports
        // counts the files handed to the user.
        ExportsFolder folder(dir.filePath(u"exports"_s));
        RecordingWorkbookOpener opener;
        const QString path = dir.filePath(u"two.xlsx"_s);
        writeWorkbook(path, {{u"新生"_s,
                              {{u"代码"_s, u"姓名"_s, u"性别"_s, u"总分"_s},
                               {u"1"_s, u"甲"_s, u"男"_s, u"600"_s},
                               {u"2"_s, u"乙"_s, u"女"_s, u"580"_s}}}});
        auto *w = h.open<NewStudentWindow>(kNewStudentWindow);
        if (list == u"typed"_s || list == u"written"_s) {
            ui::manualEntryButton(w)->click();
            ui::studentCountBox(w)->setText(u"2"_s);
            ui::subjectsBox(w)->setText(u"语文"_s);
            ui::confirmManualButton(w)->click();
            clickCell(ui::studentGrid(w), 1, kColName);
            QVERIFY(ui::cellEditorBox(w)->isVisible());
            typeKeys(ui::cellEditorBox(w), u"张三"_s);   // still in the editor when closing
            if (list == u"written"_s) {
                ui::saveResultButton(w)->click();
                ui::originalOrderOption(w)->click();
                ui::confirmOutputButton(w)->click();
                QCOMPARE(opener.paths().size(), 1);
            }
        } else if (list == u"xls"_s) {
            importRoster(w, chooser, u"roster-45.xls"_s);
            placeInto(h, w, 2);
            QCOMPARE(w->sheet().placedClasses(), 2);
        } else if (list != u"none"_s) {
            importList(w, chooser, path);
            placeInto(h, w, 2);
            QCOMPARE(w->sheet().placedClasses(), 2);
        }
        // After the placement, another file is browsed and the import cancelled, with 否 to the
        // question about unsaved work. Whether or not that file is a workbook, the list must stay
        // tied to its own source.
        if (list == u"browsed"_s || list == u"not a workbook"_s) {
            const QString other = dir.filePath(list == u"browsed"_s ? u"other.xlsx"_s : u"notes.xlsx"_s);
            if (list == u"browsed"_s) {
                writeWorkbook(other, {{u"别的"_s, {{u"姓名"_s}, {u"丙"_s}}}});
            } else {
                QFile notes(other);
                QVERIFY(notes.open(QIODevice::WriteOnly));
                notes.write("not a workbook");
            }
            h.responder.answer(Answer::No);   // asked before another list: looked at only
            ui::importButton(w)->click();
            chooser.answer(other);
            ui::browseButton(w)->click();
            ui::cancelImportButton(w)->click();
        }
        h.responder.clear();
        // The answer queued for the closing question.
        h.responder.answer(Answer(answer));
        ui::closeButton(w)->click();
        // asked holds only when a question is the first dialog shown.
        QCOMPARE(!h.responder.shown().isEmpty() && h.responder.shown().first().isQuestion, asked);
        if (asked)
            QCOMPARE(h.responder.shown().first().text, u"新生名单/分班结果还没有保存，要先保存吗?"_s);
        if (staysOpen) {
            QCoreApplication::processEvents();
            QVERIFY(h.isOpen(kNewStudentWindow));
            // A window that stays keeps the name that was still in the editor, now committed to
            // the sheet.
            QCOMPARE(w->sheet().table().rows[0].name, u"张三"_s);
        } else {
            QTRY_VERIFY(!h.isOpen(kNewStudentWindow));
        }
        QCOMPARE(opener.paths().size(), exports);
        if (list == u"typed"_s && exports > 0) {
            QString error;
            auto saved = ImportWorkbook::open(opener.paths().last(), &error);
            QVERIFY2(saved && saved->selectSheet(0), qPrintable(error));
            // Sheet columns count from 1 and grid columns from 0, so the name sits one column past
            // kColName, in row 2 below the captions.
            QCOMPARE(saved->cell(2, kColName + 1), u"张三"_s);
        }
        QString error;
        auto source = ImportWorkbook::open(path, &error);
        QVERIFY2(source && source->selectSheet(0), qPrintable(error));
        // The source used four columns, so a write-back puts kResultHeader in column 5 of row 1;
        // whether it is there must equal writtenBack.
        QCOMPARE(source->cell(1, 5) == kResultHeader, writtenBack);
    }
};

QTEST_MAIN(TestNewStudentWindow)
#include "tst_new_student_window.moc"
