// 打印: the print hand-off, the title beside the text, the set-up panel with its
// digit filter, and printing the box's text into a PDF file.
#include "fixtures/controls/app.h"
#include "fixtures/controls/shell.h"
#include "fixtures/pdf.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_harness.h"
#include "kit/text_box.h"
#include "kit/window_names.h"
#include "widgets/messages.h"
#include "widgets/text_printer.h"
#include "shell/print_layout.h"
#include "shell/print_page.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

// A document of a title and n numbered lines "第k行 line k", lines ending CR LF.
QString document(const QString &title, int n)
{
    QString out = title + u"\r\n"_s;
    for (int k = 1; k <= n; ++k)
        out += u"第%1行 line %1\r\n"_s.arg(k);
    return out;
}

} // namespace

class TestPrintPage : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves every test and data row, so each PDF gets its own name or is
    // removed before use; initTestCase fails the run when the folder could not be made.
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Passes the text to the main window's print hand-off and returns the print page window that
    // is then open, or null when none is open, which callers check with QVERIFY.
    static PrintPage *handOver(WindowHarness &h, const QString &text)
    {
        h.main.handToPrintPage(text);
        return h.openWindow<PrintPage>(kPrintPage);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void handOffShowsTextAndTitle()
    {
        TestSchool school;
        WindowHarness h(school);
        // The first line starts with seven ASCII blanks and seven full-width blanks before the
        // title, so the checks below can tell which blanks the title keeps.
        const QString report = u"       　　　　　　　各年级组班主任分工表\r\n初一年级组:\r\n"_s;
        PrintPage *page = handOver(h, report);
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), u"打印页面"_s);
        QCOMPARE(page->wenben, report);
        QCOMPARE(boxText(print_page::documentBox(page)), report);
        // The title label drops the leading ASCII blanks but keeps the seven full-width ones.
        QCOMPARE(print_page::titleShadow(page)->text(), u"　　　　　　　各年级组班主任分工表"_s);
        QCOMPARE(print_page::titleText(page)->text(), print_page::titleShadow(page)->text());
        QVERIFY(!print_page::setupPanel(page)->isVisible());
        QVERIFY(print_page::a4Option(page)->isChecked());
        // The page's sub-window is expected at the top-left corner of the MDI area.
        QCOMPARE(page->parentWidget()->pos(), QPoint(0, 0));
        QVERIFY(h.responder.shown().isEmpty());
        // The long title stands whole in its column, every character inside the page.
        for (QLabel *title : {print_page::titleShadow(page), print_page::titleText(page)}) {
            // The vertical layout gives one entry per shown character and leaves out the
            // full-width blanks, so joining them gives the bare title. Its height check is
            // characters times line height, which must fit within the label.
            const VerticalTitle t = fitVerticalTitle(title->text(), title->font(), title->size());
            QCOMPARE(t.characters.join(QString()), u"各年级组班主任分工表"_s);
            QVERIFY(t.characters.size() * t.lineHeight <= title->height());
            QVERIFY(page->rect().contains(QRect(title->mapTo(page, QPoint(0, 0)), title->size())));
        }
        // Saves a picture of the whole main window for inspection, not for comparison.
        saveShot(h.main.grab().toImage(), u"print_page"_s);
    }

    void secondHandOffReplacesTextAndTitle()
    {
        TestSchool school;
        WindowHarness h(school);
        PrintPage *page = handOver(h, u"第一份\r\n内容一\r\n"_s);
        // A user edit to the box must be thrown away by the next hand-off.
        print_page::documentBox(page)->appendPlainText(u"用户改过"_s);
        // With another window active, the second hand-off must bring the same page back to the
        // front, as the activeSubWindow check below shows.
        h.main.showWindow(kRegisterWindow);   // another window in front
        PrintPage *again = handOver(h, u"第二份\r\n内容二"_s);
        QCOMPARE(again, page);
        const QList<QMdiSubWindow *> subs = main_window::mdiArea(&h.main)->subWindowList();
        // Exactly one sub-window may hold a PrintPage: the hand-off reuses the open page and does
        // not make a second one.
        QCOMPARE(std::count_if(subs.begin(), subs.end(),
                               [](QMdiSubWindow *s) { return qobject_cast<PrintPage *>(s->widget()); }),
                 1);
        QCOMPARE(main_window::mdiArea(&h.main)->activeSubWindow()->widget(), page);
        QCOMPARE(boxText(print_page::documentBox(page)), u"第二份\r\n内容二"_s);
        QCOMPARE(print_page::titleShadow(page)->text(), u"第二份"_s);
        QCOMPARE(print_page::titleText(page)->text(), u"第二份"_s);
        // Without a line end there is no title, and the whole text is shown.
        handOver(h, u"只有一行"_s);
        QCOMPARE(print_page::titleShadow(page)->text(), QString());
        QCOMPARE(boxText(print_page::documentBox(page)), u"只有一行"_s);
    }

    void panelOpensAndCloses()
    {
        TestSchool school;
        WindowHarness h(school);
        PrintPage *page = handOver(h, document(u"标题"_s, 3));
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        QVERIFY(print_page::setupPanel(page)->isVisible());
        // QTRY_VERIFY retries until its timeout, so focus that arrives through the event loop
        // after the click still passes.
        QTRY_VERIFY(print_page::b5TopBox(page)->hasFocus());
        const QStringList boxes = {print_page::b5TopBox(page)->text(), print_page::b5LinesBox(page)->text(), print_page::b5LeftBox(page)->text(),
                                   print_page::b5CharsBox(page)->text(), print_page::a4TopBox(page)->text(), print_page::a4LinesBox(page)->text(),
                                   print_page::a4LeftBox(page)->text(), print_page::a4CharsBox(page)->text()};
        // The defaults are four values for B5 and four for A4, in the same order: top, lines,
        // left, characters.
        QCOMPARE(boxes, (QStringList{u"1400"_s, u"59"_s, u"1100"_s, u"80"_s, u"1600"_s, u"70"_s,
                                     u"1300"_s, u"96"_s}));
        // The maximum lengths match the widths of the defaults: four digits for the top margin and
        // two for the character count.
        QCOMPARE(print_page::b5TopBox(page)->maxLength(), 4);
        QCOMPARE(print_page::a4CharsBox(page)->maxLength(), 2);
        saveShot(h.main.grab().toImage(), u"print_page_setup"_s);
        QTest::mouseClick(print_page::cancelPrintButton(page), Qt::LeftButton);
        QVERIFY(!print_page::setupPanel(page)->isVisible());
    }

    // Each row gives what is typed, whether it comes as an input-method commit or as key presses,
    // the box text that results and how many warnings appear. For "1x2" only the x is refused,
    // which leaves "12" and one warning.
    void setupBoxesTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byInputMethod");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("messages");
        QTest::newRow("digits") << u"7"_s << false << u"7"_s << 0;
        QTest::newRow("a letter") << u"a"_s << false << QString() << 1;
        QTest::newRow("digit, letter, digit") << u"1x2"_s << false << u"12"_s << 1;
        QTest::newRow("blank") << u" "_s << false << QString() << 1;
        QTest::newRow("full-width digit key") << u"５"_s << false << QString() << 1;
        QTest::newRow("Chinese from an input method") << u"七十"_s << true << QString() << 1;
        QTest::newRow("digits from an input method") << u"70"_s << true << u"70"_s << 0;
    }
    void setupBoxesTakeDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byInputMethod);
        QFETCH(QString, box);
        QFETCH(int, messages);
        TestSchool school;
        WindowHarness h(school);
        PrintPage *page = handOver(h, document(u"标题"_s, 1));
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        // The box is emptied first, so the resulting text is only what the filter let through.
        print_page::a4LinesBox(page)->clear();
        print_page::a4LinesBox(page)->setFocus();
        if (byInputMethod)
            commitText(print_page::a4LinesBox(page), typed);
        else
            typeKeys(print_page::a4LinesBox(page), typed);
        QCOMPARE(print_page::a4LinesBox(page)->text(), box);
        QCOMPARE(h.responder.shown().size(), messages);
        // Every warning shown must carry the same text and title, whatever was refused.
        for (const ScriptedResponder::Shown &m : h.responder.shown()) {
            QCOMPARE(m.text, u"你改成“半角的数字”输入，否则累死你，也输不上新字符，嘿嘿……。"_s);
            QCOMPARE(m.title, u"提示"_s);
        }
        // Backspace is no typing to refuse.
        h.responder.clear();
        // The cursor is put at the end, so Backspace removes the last digit: "70" becomes "7" with
        // no warning.
        print_page::a4LinesBox(page)->setText(u"70"_s);
        print_page::a4LinesBox(page)->end(false);
        QTest::keyClick(print_page::a4LinesBox(page), Qt::Key_Backspace);
        QCOMPARE(print_page::a4LinesBox(page)->text(), u"7"_s);
        QVERIFY(h.responder.shown().isEmpty());
    }

    void printsTheBoxTextWithThePreset_data()
    {
        QTest::addColumn<bool>("b5");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QString>("firstOfPage2");
        // 1 title line, 140 numbered lines and the user's line: 142 lines.
        QTest::newRow("A4: 70 lines a page") << false << 3 << QPageSize::A4 << u"第70行 line 70"_s;
        QTest::newRow("B5: 59 lines a page") << true << 3 << QPageSize::B5 << u"第59行 line 59"_s;
    }
    void printsTheBoxTextWithThePreset()
    {
        QFETCH(bool, b5);
        QFETCH(int, pages);
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QString, firstOfPage2);
        TestSchool school;
        WindowHarness h(school);
        // The file name depends on the row, so the A4 and B5 rows write separate files in the
        // shared folder.
        const QString pdf = file(u"%1.pdf"_s.arg(b5 ? u"b5"_s : u"a4"_s));
        PdfPrinterChooser chooser(pdf);
        // Seven ASCII blanks go before the document, whose title itself starts with two full-width
        // blanks; the word position check at the end depends on all nine.
        PrintPage *page = handOver(h, u"       "_s + document(u"　　打印测试"_s, 140));
        print_page::documentBox(page)->appendPlainText(u"用户加的一行"_s);
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        // The margin boxes are not read.
        print_page::b5TopBox(page)->setText(u"1"_s);
        print_page::a4TopBox(page)->setText(u"9999"_s);
        (b5 ? print_page::b5Option(page) : print_page::a4Option(page))->click();
        QTest::mouseClick(print_page::confirmPrintButton(page), Qt::LeftButton);

        QVERIFY(h.responder.shown().isEmpty());
        // The printer chooser must run exactly once and be given the paper size of the chosen
        // preset.
        QCOMPARE(chooser.runs(), 1);
        QCOMPARE(chooser.lastPaper(), paper);
        QVERIFY(!print_page::setupPanel(page)->isVisible());
        QCOMPARE(pdfPageCount(pdf), pages);
        const QStringList text = pdfPages(pdf);
        QCOMPARE(text.size(), pages);
        QVERIFY2(text[0].contains(u"打印测试"_s), qPrintable(text[0].left(80)));
        // Page 2's first line shows that the line count of the chosen preset was used to break the
        // pages.
        QVERIFY2(text[1].trimmed().startsWith(firstOfPage2), qPrintable(text[1].left(80)));
        QVERIFY2(text[2].contains(u"第140行 line 140"_s), qPrintable(text[2]));
        // The user's appended line ends the last page, so the printout comes from the box as
        // edited, not from the text that was handed over.
        QVERIFY2(text[2].trimmed().endsWith(u"用户加的一行"_s), qPrintable(text[2]));
        // The first line keeps its blanks: the title stands right of the margin.
        const QList<QRectF> words = pdfWordBoxes(pdf);
        QVERIFY(!words.isEmpty());
        QVERIFY2(qAbs(words[0].top() - 70) < 0.5, qPrintable(QString::number(words[0].top())));
        // The expected left is 55 plus 7 widths of 5 and 2 widths of 10, one for each of the nine
        // leading blanks: 55 + 35 + 20 = 110.
        QVERIFY2(qAbs(words[0].left() - (55 + 7 * 5 + 2 * 10)) < 0.5,
                 qPrintable(QString::number(words[0].left())));
    }

    void countsOfTheChosenPresetAreChecked_data()
    {
        QTest::addColumn<bool>("b5");
        // Text9 is A4 characters, Text7 is A4 lines, Text5 is B5 characters and Text3 is B5 lines,
        // going by the row names. The last two rows put a bad value into the preset that is not
        // chosen, and printing must go ahead.
        QTest::addColumn<QString>("box");   // object name of the box changed
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("A4 characters 0") << false << u"Text9"_s << u"0"_s << true;
        QTest::newRow("A4 lines empty") << false << u"Text7"_s << QString() << true;
        QTest::newRow("A4 lines 0") << false << u"Text7"_s << u"0"_s << true;
        QTest::newRow("B5 characters empty") << true << u"Text5"_s << QString() << true;
        QTest::newRow("B5 lines pasted letters") << true << u"Text3"_s << u"5x"_s << true;
        QTest::newRow("B5's box empty, A4 chosen") << false << u"Text3"_s << QString() << false;
        QTest::newRow("A4's box 0, B5 chosen") << true << u"Text9"_s << u"0"_s << false;
    }
    void countsOfTheChosenPresetAreChecked()
    {
        QFETCH(bool, b5);
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        TestSchool school;
        WindowHarness h(school);
        const QString pdf = file(u"count.pdf"_s);
        // Every row writes count.pdf in the shared folder, so an earlier row's file is removed
        // before the existence check runs.
        QFile::remove(pdf);
        PdfPrinterChooser chooser(pdf);
        PrintPage *page = handOver(h, document(u"标题"_s, 3));
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        (b5 ? print_page::b5Option(page) : print_page::a4Option(page))->click();
        // setText skips the key filter, so values such as "5x" or an empty box reach the check
        // made at confirm time.
        page->findChild<QLineEdit *>(box)->setText(value);   // as pasted
        QTest::mouseClick(print_page::confirmPrintButton(page), Qt::LeftButton);
        if (refused) {
            QCOMPARE(h.responder.texts(), QStringList{PrintPage::kCountRefusedMessage});
            QCOMPARE(h.responder.last().title, u"提示信息……"_s);
            QCOMPARE(chooser.runs(), 0);
            // A refused count must stop before the chooser runs, so no file is written and the
            // panel stays open for correction.
            QVERIFY(!QFile::exists(pdf));
            QVERIFY(print_page::setupPanel(page)->isVisible());
        } else {
            QVERIFY(h.responder.shown().isEmpty());
            QCOMPARE(pdfPageCount(pdf), 1);
        }
    }

    void cancellingTheDialogSaysNothing()
    {
        TestSchool school;
        WindowHarness h(school);
        const QString pdf = file(u"cancel.pdf"_s);
        PdfPrinterChooser chooser(pdf);
        // The chooser returns as if the user cancelled: it ran once, yet no message appears, no
        // file is written and the panel stays open.
        chooser.setCancel(true);
        PrintPage *page = handOver(h, document(u"标题"_s, 3));
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        QTest::mouseClick(print_page::confirmPrintButton(page), Qt::LeftButton);
        QCOMPARE(chooser.runs(), 1);
        QVERIFY(h.responder.shown().isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(print_page::setupPanel(page)->isVisible());
    }

    void aFailedPrintIsShown()
    {
        TestSchool school;
        WindowHarness h(school);
        // The folder does not exist, so writing fails; the message must include the full path it
        // tried.
        const QString pdf = file(u"no/such/folder/out.pdf"_s);
        PdfPrinterChooser chooser(pdf);
        PrintPage *page = handOver(h, document(u"标题"_s, 3));
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        QTest::mouseClick(print_page::confirmPrintButton(page), Qt::LeftButton);
        QCOMPARE(h.responder.shown().size(), 1);
        QCOMPARE(h.responder.last().title, u"提示信息……"_s);
        QVERIFY2(h.responder.last().text.contains(pdf), qPrintable(h.responder.last().text));
        QVERIFY(print_page::setupPanel(page)->isVisible());
    }

    void reopeningStartsFromTheDefaults()
    {
        TestSchool school;
        WindowHarness h(school);
        PrintPage *page = handOver(h, document(u"标题"_s, 1));
        QTest::mouseClick(print_page::startPrintButton(page), Qt::LeftButton);
        print_page::b5Option(page)->click();
        print_page::a4LinesBox(page)->setText(u"9"_s);
        // Closing the window discards it. The next hand-off opens a fresh page, with the default
        // preset, a hidden panel and the default 70 lines.
        QTest::mouseClick(print_page::closeButton(page), Qt::LeftButton);
        QTRY_VERIFY(!h.isOpen(kPrintPage));
        page = handOver(h, u"新的\r\n"_s);
        QVERIFY(page);
        QCOMPARE(print_page::a4LinesBox(page)->text(), u"70"_s);
        QVERIFY(print_page::a4Option(page)->isChecked());
        QVERIFY(!print_page::setupPanel(page)->isVisible());
        QCOMPARE(print_page::titleShadow(page)->text(), u"新的"_s);
    }
};

QTEST_MAIN(TestPrintPage)
#include "tst_print_page.moc"
