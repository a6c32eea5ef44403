// 打印通知书: the page with its scroll range, the settings panel and the picture
// chooser.
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "organisation/admission_notice_window.h"
#include "widgets/file_chooser.h"
#include "widgets/units.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;
namespace ui = tessaly::test::admission_notice;

namespace {

// The main window large enough for the page's designed size.
AdmissionNoticeWindow *openOnLargeMain(WindowHarness &h)
{
    // A 1000×760 main window gives the notice window the room its design positions need.
    // lowWindowKeepsThePageBottomReachable uses a shorter one instead.
    h.main.resize(1000, 760);
    return h.open<AdmissionNoticeWindow>(kAdmissionNoticeWindow);
}

} // namespace

// Every slot opens its own school and harness, so no state passes from one slot to the next.
class TestAdmissionNoticeWindow : public QObject {
    Q_OBJECT

private slots:
    void opensWithPageAndHiddenPanel()
    {
        TestSchool school;
        WindowHarness h(school);
        auto *w = openOnLargeMain(h);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"打印入学通知书"_s);
        QCOMPARE(windowFrame(w)->pos(), QPoint(0, 0));
        QCOMPARE(ui::noticeHeading(w)->text(), u"录取通知书"_s);
        QCOMPARE(ui::noticeText(w)->text(), u"正在编程中……"_s);
        QVERIFY(ui::noticePanel(w)->isVisible());
        QVERIFY(!ui::settingsFrame(w)->isVisible());
        QVERIFY(!ui::paper32kOption(w)->isChecked());
        QVERIFY(!ui::paper16kOption(w)->isChecked());
        // The page panel sits 120 twips from the top left and is 11265 by 19800 twips, each value
        // converted to pixels on its own.
        QCOMPARE(ui::noticePanel(w)->geometry(), QRect(twipsToPixels(120), twipsToPixels(120), twipsToPixels(11265),
                                                twipsToPixels(19800)));
        QCOMPARE(ui::noticeScroll(w)->height(), twipsToPixels(6855));
        // The scroll bar ends at the window's right edge and the button panel at its bottom edge.
        QCOMPARE(ui::noticeScroll(w)->geometry().right(), w->width() - 1);
        QCOMPARE(ui::buttonPanel(w)->geometry().bottom(), w->height() - 1);
        QVERIFY(h.responder.shown().isEmpty());
        saveShot(h.main.grab().toImage(), u"admission_notice"_s);
    }

    void scrollRangeAndPage()
    {
        TestSchool school;
        WindowHarness h(school);
        auto *w = openOnLargeMain(h);
        QCOMPARE(ui::noticeScroll(w)->minimum(), -50);
        // The range is 19800 page twips minus the 6855-twip bar plus 100: 19800 − 6855 + 100 =
        // 13045. The minimum of −50 lets the page move 50 twips down.
        QCOMPARE(ui::noticeScroll(w)->maximum(), 13045);
        QCOMPARE(ui::noticeScroll(w)->value(), 0);
        // Before any scroll the page sits at its design top of 120 twips, even though the value is
        // 0.
        QCOMPARE(w->pageTopTwips(), 120);   // the design position until the first scroll

        ui::noticeScroll(w)->setValue(ui::noticeScroll(w)->minimum());
        // After a scroll the page top is minus the value, held in whole pixels. −50 gives 50
        // twips, which reads back as 45. Later, 0 gives 0, not 120.
        QCOMPARE(w->pageTopTwips(), 45);   // 50 twips, to the nearest pixel
        ui::noticeScroll(w)->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(ui::noticePanel(w)->y(), twipsToPixels(-13045));
        // The page's bottom lies 100 twips above the scroll bar's.
        QCOMPARE(ui::noticePanel(w)->y() + ui::noticePanel(w)->height(), ui::noticeScroll(w)->height() - twipsToPixels(100));
        ui::noticeScroll(w)->setValue(0);
        QCOMPARE(w->pageTopTwips(), 0);
    }

    void lowWindowKeepsThePageBottomReachable()
    {
        TestSchool school;
        WindowHarness h(school);
        h.main.resize(900, 420);
        auto *w = h.open<AdmissionNoticeWindow>(kAdmissionNoticeWindow);
        // The 420-pixel main window must leave the notice window shorter than this height, so the
        // bar's height is cut down.
        QVERIFY(w->height() < twipsToPixels(6840 + 1095));
        QCOMPARE(ui::noticeScroll(w)->geometry().bottom(), ui::buttonPanel(w)->y());   // 15 twips under the bar, as designed
        // The maximum follows the bar's actual height, converted back to twips, by the same rule
        // as in scrollRangeAndPage.
        QCOMPARE(ui::noticeScroll(w)->maximum(), 19800 - pixelsToTwips(ui::noticeScroll(w)->height()) + 100);
        ui::noticeScroll(w)->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(ui::noticePanel(w)->geometry().bottom() < ui::buttonPanel(w)->y());
    }

    void settingsPanel()
    {
        TestSchool school;
        WindowHarness h(school);
        auto *w = openOnLargeMain(h);
        QTest::mouseClick(ui::settingsButton(w), Qt::LeftButton);
        QVERIFY(ui::settingsFrame(w)->isVisible());
        QCOMPARE(ui::settingsFrame(w)->pos(), QPoint(twipsToPixels(3480), twipsToPixels(1920)));
        saveShot(h.main.grab().toImage(), u"admission_notice_settings"_s);
        // Choices change nothing but their own marks; 打印 and the second 浏览 nothing at all.
        ScriptedFileChooser chooser;
        QTest::mouseClick(ui::paper16kOption(w), Qt::LeftButton);
        QVERIFY(ui::paper16kOption(w)->isChecked());
        QTest::mouseClick(ui::browseStudentListButton(w), Qt::LeftButton);
        QTest::mouseClick(ui::printButton(w), Qt::LeftButton);
        QVERIFY(chooser.requests().isEmpty());
        QCOMPARE(ui::pictureBox(w)->text(), QString());
        QCOMPARE(ui::studentListBox(w)->text(), QString());
        QVERIFY(ui::settingsFrame(w)->isVisible());
        QTest::mouseClick(ui::confirmSettingsButton(w), Qt::LeftButton);
        QVERIFY(!ui::settingsFrame(w)->isVisible());
        QTest::mouseClick(ui::settingsButton(w), Qt::LeftButton);
        QTest::mouseClick(ui::cancelSettingsButton(w), Qt::LeftButton);
        QVERIFY(!ui::settingsFrame(w)->isVisible());
        // Neither 确定 nor 取消 resets the 16k mark; each only hides the panel.
        QVERIFY(ui::paper16kOption(w)->isChecked());   // neither applies nor discards
        QVERIFY(h.responder.shown().isEmpty());

        QTest::mouseClick(ui::closeButton(w), Qt::LeftButton);
        // QTRY_VERIFY keeps polling, so a close that completes on a later event still passes.
        QTRY_VERIFY(!h.isOpen(kAdmissionNoticeWindow));
    }

    void pictureChooser()
    {
        TestSchool school;
        WindowHarness h(school);
        auto *w = openOnLargeMain(h);
        QTest::mouseClick(ui::settingsButton(w), Qt::LeftButton);
        ScriptedFileChooser chooser;

        // A first cancel leaves the box as it is.
        ui::pictureBox(w)->setText(u"手写的路径"_s);
        // cancel and answer script the reply to the next request the chooser gets.
        chooser.cancel();
        QTest::mouseClick(ui::browsePictureButton(w), Qt::LeftButton);
        QCOMPARE(ui::pictureBox(w)->text(), u"手写的路径"_s);
        QCOMPARE(chooser.requests().size(), 1);
        QCOMPARE(chooser.requests()[0].title, u"打开"_s);
        QStringList filters;
        for (const FileFilter &f : chooser.requests()[0].filters)
            filters << f.text();
        // The four picture filters are joined with ;; in the order the dialog offers them.
        QCOMPARE(filters.join(u";;"_s), u"bmp文件 (*.bmp);;jpg文件 (*.jpg);;jpeg文件 (*.jpeg);;gif文件 (*.gif)"_s);

        chooser.answer(u"/图片/校园.jpg"_s);
        QTest::mouseClick(ui::browsePictureButton(w), Qt::LeftButton);
        QCOMPARE(ui::pictureBox(w)->text(), u"/图片/校园.jpg"_s);

        // The dialog keeps the last name: a later cancel puts it back.
        ui::pictureBox(w)->setText(u"改过的"_s);
        chooser.cancel();
        QTest::mouseClick(ui::browsePictureButton(w), Qt::LeftButton);
        // A cancel after an earlier answer puts that answer back over the hand-edited text, unlike
        // the first cancel, which left the box alone.
        QCOMPARE(ui::pictureBox(w)->text(), u"/图片/校园.jpg"_s);
    }
};

QTEST_MAIN(TestAdmissionNoticeWindow)
#include "tst_admission_notice_window.moc"
