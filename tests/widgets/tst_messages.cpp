/*
 * Tests the message helpers: the line-break cleanup done by displayText, the ScriptedResponder
 * that records every message and answers questions from a queue, responders installed by hand, and
 * the real QMessageBox shown when no responder is installed. A real-box test calls whenBoxOpens
 * before showNotice or askYesNo. Its zero-delay timer then fires inside the box's modal loop,
 * copies what the box shows into a SeenBox and closes the box, and the test checks that record
 * once the call returns. The nesting test and cleanup rely on a ScriptedResponder being installed
 * while it lives and putting the previous responder back when destroyed. cleanup requires every
 * test to end with no responder installed.
 */
#include "widgets/messages.h"
#include "fixtures/ui_helpers.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace tessaly;
using tessaly::test::saveShot;

// Lets Answer be a QTest data column, as realQuestion_data needs.
Q_DECLARE_METATYPE(tessaly::Answer)

namespace {

// What a real message box showed, read while it was open.
struct SeenBox {
    // Stays false if the timer callback never found a message box before the call under test
    // returned.
    bool found = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    // Checked in realBoxFrame for the close, minimise and maximise hints.
    Qt::WindowFlags flags;
    // Compared with the title's measured width plus a margin, using the font recorded below.
    int width = 0;
    QFont font;
};

// Waits for the next modal message box, records it, then lets `act` close it.
void whenBoxOpens(SeenBox *seen, std::function<void(QMessageBox *)> act)
{
    // A zero-delay single shot runs on the next event-loop pass. When armed before the box is
    // shown, that pass happens inside the box's own modal loop.
    QTimer::singleShot(0, [seen, act] {
        // activeModalWidget may be some other modal window or none at all. qobject_cast then gives
        // null, and the callback re-arms itself to look again on a later pass.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            whenBoxOpens(seen, act);
            return;
        }
        seen->found = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->format = box->textFormat();
        seen->icon = box->icon();
        // Texts are recorded in the order buttons() returns them. realQuestion sorts both lists,
        // so button order never matters to its check.
        for (QAbstractButton *b : box->buttons())
            seen->buttons.append(b->text());
        if (box->defaultButton())
            seen->defaultButton = box->defaultButton()->text();
        seen->flags = box->windowFlags();
        seen->width = box->width();
        seen->font = box->font();
        // act runs only after every field is copied, because closing the box may change what it
        // reports. act must end the box's loop, or the call under test never returns.
        act(box);
    });
}

// Match is exact, including any "&" mnemonic marker. Returns nullptr when no button carries the
// text.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A responder of a test's own, to see what the entry points hand over.
class Recorder : public MessageResponder {
public:
    // The title each call was given, in call order. This is the title as passed on by the entry
    // points, after their default titles are applied.
    QStringList titles;
    void notice(QWidget *, const QString &, const QString &title) override { titles << title; }
    bool question(QWidget *, const QString &, const QString &title) override
    {
        titles << title;
        return true;
    }
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after every test function and after every data row.
    // installMessageResponder(nullptr) must return nullptr, so a test fails here if it leaves any
    // responder installed, and the call leaves none installed for the next test.
    void cleanup()
    {
        // Every test leaves the real boxes in place.
        QCOMPARE(installMessageResponder(nullptr), nullptr);
    }

    // CR, CR LF and LF each become one LF. "\r\r\n" is a lone CR and then a CR LF, so it gives two
    // breaks. "\n\r" is an LF and then a lone CR, also two, because CR LF is only matched in that
    // order. Blanks are never trimmed.
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR") << "第一行\r第二行" << "第一行\n第二行";
        QTest::newRow("CR LF") << "第一行\r\n第二行" << "第一行\n第二行";
        QTest::newRow("LF") << "第一行\n第二行" << "第一行\n第二行";
        QTest::newRow("CR then CR LF: two breaks") << "a\r\r\nb" << "a\n\nb";
        QTest::newRow("LF CR: two breaks") << "a\n\rb" << "a\n\nb";
        QTest::newRow("trailing CR") << "完成\r" << "完成\n";
        QTest::newRow("full-width blanks kept")
            << "恭喜！恭喜！\r　　服务器数据连接正确,下载数据成功。"
            << "恭喜！恭喜！\n　　服务器数据连接正确,下载数据成功。";
        QTest::newRow("ordinary blanks kept") << "  确 实 要 删 除 " << "  确 实 要 删 除 ";
        QTest::newRow("empty") << "" << "";
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(tessaly::displayText(text), shown);
    }

    // useDefaultTitle picks the overload without a title argument. Its default differs by kind:
    // kProgramTitle for a notice, kTitleHintDots for a question. An explicitly empty title becomes
    // kProgramTitle for both kinds.
    void scriptedRecordsTextAndShownTitle_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("useDefaultTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("notice, no title") << false << true << QString() << kProgramTitle;
        QTest::newRow("notice, empty title") << false << false << QString() << kProgramTitle;
        QTest::newRow("notice, 提示") << false << false << kTitleHint << kTitleHint;
        QTest::newRow("notice, 登录") << false << false << kTitleSignIn << kTitleSignIn;
        QTest::newRow("question, default title") << true << true << QString() << kTitleHintDots;
        QTest::newRow("question, empty title") << true << false << QString() << kProgramTitle;
        QTest::newRow("question, 提示信息……") << true << false << kTitleHintInfo << kTitleHintInfo;
    }
    void scriptedRecordsTextAndShownTitle()
    {
        QFETCH(bool, question);
        QFETCH(bool, useDefaultTitle);
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        // Holds a CR, leading full-width blanks and a trailing blank, so the check shows the
        // responder gets the raw text, not displayText's version.
        const QString text = QStringLiteral("　　数据没能下载,\r请以后再试。 ");

        // Constructed before the calls so that it receives them instead of a real box.
        ScriptedResponder responder;
        if (question && useDefaultTitle)
            askYesNo(nullptr, text);
        else if (question)
            askYesNo(nullptr, text, title);
        else if (useDefaultTitle)
            showNotice(nullptr, text);
        else
            showNotice(nullptr, text, title);

        QCOMPARE(responder.shown().size(), 1);
        QCOMPARE(responder.last().text, text);   // as passed: CR and blanks kept
        QCOMPARE(responder.last().title, shownTitle);
        QCOMPARE(responder.last().isQuestion, question);
        QCOMPARE(responder.texts(), QStringList{text});
    }

    // The queue is used only by questions, in order; the notice in between takes nothing. After
    // three answers the queue is empty, so questions four and five get No.
    void scriptedAnswersFromQueueThenNo()
    {
        ScriptedResponder responder;
        responder.answer(true);
        responder.answer(false);
        responder.answer(true);

        QVERIFY(askYesNo(nullptr, QStringLiteral("一")));
        showNotice(nullptr, QStringLiteral("通知"));   // takes no answer
        QVERIFY(!askYesNo(nullptr, QStringLiteral("二")));
        QVERIFY(askYesNo(nullptr, QStringLiteral("三")));
        QVERIFY(!askYesNo(nullptr, QStringLiteral("四")));   // queue empty: No
        QVERIFY(!askYesNo(nullptr, QStringLiteral("五")));

        QCOMPARE(responder.texts(),
                 (QStringList{"一", "通知", "二", "三", "四", "五"}));
        // Once cleared, last() gives an empty record rather than failing.
        responder.clear();
        QVERIFY(responder.shown().isEmpty());
        QCOMPARE(responder.last().text, QString());
    }

    // Bools and Answers go into one queue. A Yes/No question reads Cancel as No. An empty queue
    // gives Cancel to a three-way question but No to a Yes/No one.
    void scriptedThreeWayShareTheQueue()
    {
        ScriptedResponder responder;
        responder.answer(Answer::No);
        responder.answer(true);
        responder.answer(Answer::Cancel);
        responder.answer(Answer::Yes);

        QCOMPARE(askYesNoCancel(nullptr, QStringLiteral("一")), Answer::No);
        QVERIFY(askYesNo(nullptr, QStringLiteral("二")));
        QVERIFY(!askYesNo(nullptr, QStringLiteral("三")));   // a Cancel answers a Yes/No question No
        QCOMPARE(askYesNoCancel(nullptr, QStringLiteral("四")), Answer::Yes);
        QCOMPARE(askYesNoCancel(nullptr, QStringLiteral("五")), Answer::Cancel);   // queue empty
        QVERIFY(!askYesNo(nullptr, QStringLiteral("六")));

        QCOMPARE(responder.texts(), (QStringList{"一", "二", "三", "四", "五", "六"}));
        QList<bool> cancels;
        for (const ScriptedResponder::Shown &shown : responder.shown()) {
            QVERIFY(shown.isQuestion);
            QCOMPARE(shown.title, kTitleHintDots);
            cancels << shown.hasCancel;
        }
        // Questions one, four and five were asked with askYesNoCancel, so only their records have
        // hasCancel set.
        QCOMPARE(cancels, (QList<bool>{true, false, false, true, true, false}));

        // A responder of its own without a Cancel answers through its Yes/No.
        Recorder recorder;
        installMessageResponder(&recorder);
        // The empty title is passed on as kProgramTitle. The Recorder's question returns true,
        // which becomes Yes.
        QCOMPARE(askYesNoCancel(nullptr, QStringLiteral("七"), QString()), Answer::Yes);
        installMessageResponder(&responder);
        QCOMPARE(recorder.titles, QStringList{kProgramTitle});
    }

    // inner, created while outer is installed, takes the message. When inner is destroyed, outer
    // receives messages again.
    void scriptedNestsAndRestores()
    {
        ScriptedResponder outer;
        {
            ScriptedResponder inner;
            showNotice(nullptr, QStringLiteral("里"));
            QCOMPARE(inner.texts(), QStringList{"里"});
        }
        showNotice(nullptr, QStringLiteral("外"));
        QCOMPARE(outer.texts(), QStringList{"外"});
    }

    // Each install returns the responder it replaced, so first is displaced and gets nothing.
    // second records the notice's default title, then askYesNo's default, then the empty title
    // turned into kProgramTitle.
    void installReturnsPreviousAndPassesShownTitle()
    {
        Recorder first;
        Recorder second;
        QCOMPARE(installMessageResponder(&first), nullptr);
        QCOMPARE(installMessageResponder(&second), &first);
        showNotice(nullptr, QStringLiteral("x"));
        QVERIFY(askYesNo(nullptr, QStringLiteral("y")));
        askYesNo(nullptr, QStringLiteral("z"), QString());
        // Uninstalling hands back second and leaves nothing installed, as cleanup demands.
        QCOMPARE(installMessageResponder(nullptr), &second);
        QVERIFY(first.titles.isEmpty());
        QCOMPARE(second.titles, (QStringList{kProgramTitle, kTitleHintDots, kProgramTitle}));
    }

    // No responder is installed here, so a real box opens. The lone CR in the text reaches the box
    // as an LF; the text is shown as plain text, with no icon and a single button.
    void realNotice()
    {
        SeenBox seen;
        QPixmap picture;
        whenBoxOpens(&seen, [&picture](QMessageBox *box) {
            picture = box->grab();
            box->accept();
        });
        // This call blocks in the box's modal loop until the callback accepts the box.
        showNotice(nullptr, QStringLiteral("恭喜！恭喜！\r　　服务器数据连接正确,下载数据成功。"));

        QVERIFY(seen.found);
        QCOMPARE(seen.title, kProgramTitle);
        QCOMPARE(seen.text, QStringLiteral("恭喜！恭喜！\n　　服务器数据连接正确,下载数据成功。"));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QStringList{"确定"});
        QVERIFY(!picture.isNull());
        saveShot(picture.toImage(), QStringLiteral("notice"));
    }

    // A short notice keeps room for its whole title and its frame's close button,
    // and offers nothing to minimise or maximise.
    void realBoxFrame_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("question");
        QTest::newRow("hint") << kTitleHint << false;
        QTest::newRow("hint info") << kTitleHintInfo << false;
        QTest::newRow("question") << kTitleHintDots << true;
    }
    void realBoxFrame()
    {
        QFETCH(QString, title);
        QFETCH(bool, question);
        SeenBox seen;
        QPixmap picture;
        whenBoxOpens(&seen, [&picture](QMessageBox *box) {
            picture = box->grab();
            // Closed through the frame rather than a button, to show the box can end that way.
            box->close();
        });
        if (question)
            askYesNo(nullptr, QStringLiteral("好吗？"), title);
        else
            showNotice(nullptr, QStringLiteral("好。"), title);
        QVERIFY(seen.found);
        QVERIFY(seen.flags & Qt::WindowCloseButtonHint);
        QVERIFY(seen.flags & Qt::CustomizeWindowHint);
        QVERIFY(!(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The title, an icon and a close button of a usual frame side by side.
        const int need = QFontMetrics(seen.font).horizontalAdvance(title) + 100;
        QVERIFY2(seen.width >= need, qPrintable(QStringLiteral("%1 < %2").arg(seen.width).arg(need)));
        // The data tag, with spaces made underscores, names the grab.
        saveShot(picture.toImage(), QStringLiteral("box_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // Markup reaches the box unchanged and shows as literal characters, because the box uses
    // plain-text format.
    void realNoticeKeepsMarkupAsText()
    {
        SeenBox seen;
        whenBoxOpens(&seen, [](QMessageBox *box) { box->accept(); });
        showNotice(nullptr, QStringLiteral("<b>一班</b>"), kTitleHint);
        QCOMPARE(seen.title, kTitleHint);
        QCOMPARE(seen.text, QStringLiteral("<b>一班</b>"));
        QCOMPARE(seen.format, Qt::PlainText);
    }

    // Closing the box counts as No for askYesNo and as Cancel for askYesNoCancel. Button texts
    // carry their "&" mnemonics, which buttonWithText must match.
    void realQuestion_data()
    {
        QTest::addColumn<bool>("withCancel");   // askYesNoCancel, else askYesNo
        QTest::addColumn<QString>("click");     // button text, or empty to close the box
        QTest::addColumn<Answer>("answer");
        QTest::newRow("是") << false << QStringLiteral("是(&Y)") << Answer::Yes;
        QTest::newRow("否") << false << QStringLiteral("否(&N)") << Answer::No;
        QTest::newRow("closed") << false << QString() << Answer::No;
        QTest::newRow("with Cancel: 是") << true << QStringLiteral("是(&Y)") << Answer::Yes;
        QTest::newRow("with Cancel: 否") << true << QStringLiteral("否(&N)") << Answer::No;
        QTest::newRow("with Cancel: 取消") << true << QStringLiteral("取消") << Answer::Cancel;
        QTest::newRow("with Cancel: closed") << true << QString() << Answer::Cancel;
    }
    void realQuestion()
    {
        QFETCH(bool, withCancel);
        QFETCH(QString, click);
        QFETCH(Answer, answer);
        SeenBox seen;
        QPixmap picture;
        whenBoxOpens(&seen, [click, &picture](QMessageBox *box) {
            picture = box->grab();
            if (click.isEmpty()) {
                box->close();
            } else {
                // A missing button closes the box; the checks below then fail.
                if (QAbstractButton *b = buttonWithText(box, click))
                    b->click();
                else
                    box->close();
            }
        });
        const QString text = QStringLiteral(" 确 实 要 删 除 (期中考试) 这 一 记 录 ？");
        // askYesNo's bool is mapped onto Answer so both kinds of question compare against one data
        // column.
        const Answer given = withCancel ? askYesNoCancel(nullptr, text)
                                        : (askYesNo(nullptr, text) ? Answer::Yes : Answer::No);

        QVERIFY(seen.found);
        QCOMPARE(given, answer);
        QCOMPARE(seen.title, kTitleHintDots);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.icon, QMessageBox::Question);
        QStringList buttons{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
        if (withCancel)
            buttons << QStringLiteral("取消");
        // Both lists are sorted so the check ignores the order of the buttons.
        buttons.sort();
        seen.buttons.sort();
        QCOMPARE(seen.buttons, buttons);
        // Yes is the default button with or without Cancel.
        QCOMPARE(seen.defaultButton, QStringLiteral("是(&Y)"));
        // Only the rows that close the box save a picture, giving one picture for each kind of
        // question.
        if (click.isEmpty())
            saveShot(picture.toImage(), withCancel ? QStringLiteral("question_with_cancel") : QStringLiteral("question"));
    }
};

// QTEST_MAIN starts a full QApplication, which the real message boxes need.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
