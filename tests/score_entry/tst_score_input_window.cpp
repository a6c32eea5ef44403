// The three ways of typing scores into 任课教师录入成绩, with their key sounds,
// the statistics panel, the save and the question before unsaved scores go.
// 三班 of 初二年级组 has 25 students: seats 01 to 24 and 30; seat 23 is 张小三,
// seat 03 has 66 stored in the mid-term.
#include "fixtures/sign_in_steps.h"
#include "fixtures/test_school.h"
#include "fixtures/ui_helpers.h"
#include "fixtures/window_controls.h"
#include "fixtures/window_harness.h"
#include "kit/window_names.h"
#include "widgets/flex_grid.h"
#include "os/key_sound.h"
#include "widgets/messages.h"
#include "score_entry/score_entry_window.h"
#include "school/score_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::test;
using namespace Qt::StringLiterals;

namespace {

const QString kJunior = u"初中"_s;
const QString kGrade = u"初二年级组"_s;
const QString kMidTerm = u"Z25S语文250915"_s;
const QString kQuiz = u"C一单元语文251001"_s;
const QString kMidTermShown = u"25-26(上)语文期中成绩"_s;
const QString kQuizShown = u"一单元语文成绩"_s;

QString seatName(int seat)
{
    return seat == 23 ? u"张小三"_s : u"学生%1"_s.arg(seat, 2, 10, QLatin1Char('0'));
}

struct School {
    TestSchool school;
    QMap<int, int> ids;   // seat -> ID
    School()
    {
        school.addGradeGroup(kGrade);
        school.addClass(kGrade, u"三班"_s, u"王芳"_s, u"w1"_s, u"实验"_s);
        school.addTeaching(kGrade, u"三班"_s, u"语文"_s, u"李明"_s, u"l1"_s);
        school.addExamColumn(kJunior, kMidTerm);
        school.addExamColumn(kJunior, kQuiz);
        for (int seat = 1; seat <= 30; ++seat) {
            if (seat > 24 && seat < 30)
                continue;
            ids[seat] = school.addStudent(kJunior, u"202403%1"_s.arg(seat, 2, 10, QLatin1Char('0')), seatName(seat));
        }
        school.setScore(kJunior, ids[3], kMidTerm, 66);
        school.closeDb();
    }
    QVariant stored(int seat, const QString &exam = kMidTerm)
    {
        return school.value(u"SELECT \"%1\" FROM 初中 WHERE ID = ?"_s.arg(exam), {ids[seat]});
    }
};

// The grid row of a seat: seats 01 to 24 are rows 1 to 24, seat 30 row 25.
int rowOf(int seat)
{
    return seat == 30 ? 25 : seat;
}

struct Entry {
    School s;
    WindowHarness h{s.school, {.signedIn = u"李明"_s, .shown = true, .today = QDate(2025, 10, 15)}};
    SoundRecorder sounds;
    ScoreEntryWindow *w = nullptr;
    explicit Entry(const QString &exam = kMidTermShown)
    {
        w = h.open<ScoreEntryWindow>(kScoreEntryWindow);
        choose(gradeGroupCombo(w), kGrade);
        choose(classCombo(w), u"三班"_s);
        choose(subjectCombo(w), u"语文"_s);
        choose(examCombo(w), exam);
        h.responder.clear();
    }
    QStringList shownSeats() const
    {
        QStringList seats;
        for (int r = 1; r < scoreGrid(w)->Rows(); ++r)
            if (scoreGrid(w)->RowHeight(r) > 0)
                seats << scoreGrid(w)->TextMatrix(r, school::kColShownId).right(2);
        return seats;
    }
    QString scoreOf(int seat) const { return scoreGrid(w)->TextMatrix(rowOf(seat), school::kColScore); }
    QString stateOf(int seat) const { return w->sheet().rows()[rowOf(seat) - 1].state; }
    void enter(QLineEdit *box, const QString &keys)
    {
        box->setFocus();
        typeKeys(box, keys);
    }
    void pressEnter(QWidget *box) { QTest::keyClick(box, Qt::Key_Return); }
};

} // namespace

class TestScoreInputWindow : public QObject {
    Q_OBJECT
private slots:
    void seatBoxSearchesWithSounds();
    void seatNobodyHasIsSaid_data();
    void seatNobodyHasIsSaid();
    void separateEntryConfirms();
    void nameBoxFindsTheTarget();
    void nameEntryKeepsTheScore_data();
    void nameEntryKeepsTheScore();
    void mixedEntryForASeatNotHeld();
    void mixedBoxStores_data();
    void mixedBoxStores();
    void mixedBoxRefuses_data();
    void mixedBoxRefuses();
    void pastedTextIsChecked_data();
    void pastedTextIsChecked();
    void gridEntryMovesDownPastHiddenRows();
    void lastRowKeepsTheScore_data();
    void lastRowKeepsTheScore();
    void correctingAScoreReplacesIt();
    void mouseCorrectionReplacesTheScore_data();
    void mouseCorrectionReplacesTheScore();
    void aboveFullMarkKeepsNothingTyped_data();
    void aboveFullMarkKeepsNothingTyped();
    void viewOptionsSetRowHeights();
    void statisticsPanelAndRanks();
    void statisticsWithoutScores();
    void saveWritesTheMarkedRows();
    void failedSaveKeepsTheMarks();
    void saveWithoutAnOpenExam();
    void saveNamesStudentsThatWereGone_data();
    void saveNamesStudentsThatWereGone();
    void newExamShowsTheFirstRow();
    void entryEndsWithTheSignIn();
    void boxesWriteWhileTheEditorStandsOnARow_data();
    void boxesWriteWhileTheEditorStandsOnARow();
    void unsavedScoresAsk_data();
    void unsavedScoresAsk();
    void otherExamAsksFirst();
};

void TestScoreInputWindow::seatBoxSearchesWithSounds()
{
    Entry e;
    e.enter(seatBox(e.w), u"2"_s);
    QCOMPARE(e.sounds.played(), QList<int>{2});
    QCOMPARE(e.shownSeats(), (QStringList{u"20"_s, u"21"_s, u"22"_s, u"23"_s, u"24"_s}));
    QCOMPARE(nameBox(e.w)->text(), QString());
    typeKeys(seatBox(e.w), u"3"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{2, 3}));
    QCOMPARE(e.shownSeats(), QStringList{u"23"_s});
    QCOMPARE(nameBox(e.w)->text(), u"张小三"_s);
    QCOMPARE(QApplication::focusWidget(), scoreBox(e.w));

    // A third key past the full mark empties the score box with the error sound.
    e.sounds.clear();
    typeKeys(scoreBox(e.w), u"101"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{1, 0, 1, 12}));
    QCOMPARE(scoreBox(e.w)->text(), QString());
    // "。" is a point; a leading point, a second point and a letter are dropped.
    e.sounds.clear();
    typeKeys(scoreBox(e.w), u".9。5.x"_s);
    QCOMPARE(scoreBox(e.w)->text(), u"9.5"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{9, 10, 5}));

    // A seat nobody has: the error sound, the box emptied, every row back.
    scoreBox(e.w)->clear();
    seatBox(e.w)->clear();
    e.sounds.clear();
    e.enter(seatBox(e.w), u"9"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{9, 12}));
    QCOMPARE(seatBox(e.w)->text(), QString());
    QCOMPARE(e.shownSeats().size(), 25);

    // One digit and Enter: 3 becomes 03, with the slash sound, and the score box is next.
    e.sounds.clear();
    typeKeys(seatBox(e.w), u"3"_s);
    e.pressEnter(seatBox(e.w));
    QCOMPARE(seatBox(e.w)->text(), u"03"_s);
    QCOMPARE(e.shownSeats(), QStringList{u"03"_s});
    QCOMPARE(nameBox(e.w)->text(), u"学生03"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{3, 11}));
    QCOMPARE(QApplication::focusWidget(), scoreBox(e.w));
}

void TestScoreInputWindow::seatNobodyHasIsSaid_data()
{
    QTest::addColumn<bool>("mixed");   // typed into the mixed box, else the seat-number box
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("notice");
    // The class holds seats 01 to 24 and 30.
    QTest::newRow("no seat begins with 9") << false << u"9"_s << u"没有学号以9开头的学生。"_s;
    QTest::newRow("seat 27 not held") << false << u"27"_s << u"没有27号学生。"_s;
    // The mixed box says so itself when its entry is confirmed.
    QTest::newRow("seat 27 through the mixed box") << true << u"27"_s << QString();
}

// A seat number that finds nobody: the error sound and the words, the box emptied
// and nothing entered.
void TestScoreInputWindow::seatNobodyHasIsSaid()
{
    QFETCH(bool, mixed);
    QFETCH(QString, keys);
    QFETCH(QString, notice);
    Entry e;
    e.enter(mixed ? mixedBox(e.w) : seatBox(e.w), keys);
    QCOMPARE(e.sounds.played().last(), 12);
    QCOMPARE(e.h.responder.texts(), notice.isEmpty() ? QStringList{} : QStringList{notice});
    if (!notice.isEmpty()) {
        QVERIFY(!e.h.responder.last().isQuestion);
        QCOMPARE(e.h.responder.last().title, u"提示"_s);
    }
    QCOMPARE(seatBox(e.w)->text(), QString());
    QCOMPARE(nameBox(e.w)->text(), QString());
    QCOMPARE(e.shownSeats().size(), 25);
    QVERIFY(!e.w->sheet().hasUnsaved());
}

void TestScoreInputWindow::separateEntryConfirms()
{
    Entry e;
    e.enter(seatBox(e.w), u"23"_s);
    typeKeys(scoreBox(e.w), u"79.5"_s);
    e.h.responder.answer(false);
    e.pressEnter(scoreBox(e.w));
    QCOMPARE(e.h.responder.last().text, u"(张小三)得分(79.5)对吗?"_s);
    QCOMPARE(e.h.responder.last().title, u"提示"_s);
    QCOMPARE(e.scoreOf(23), QString());   // No: nothing changes
    QCOMPARE(e.stateOf(23), QString());

    e.h.responder.answer(true);
    e.pressEnter(scoreBox(e.w));
    QCOMPARE(e.scoreOf(23), u"79.5"_s);
    QCOMPARE(e.stateOf(23), u"1"_s);
    QVERIFY(e.w->scoreRows()[22].score == 79.5f);
    QCOMPARE(seatBox(e.w)->text(), QString());
    QCOMPARE(nameBox(e.w)->text(), QString());
    QCOMPARE(scoreBox(e.w)->text(), QString());
    QCOMPARE(QApplication::focusWidget(), nameBox(e.w));
    QCOMPARE(e.shownSeats().size(), 25);
    // Enter on an empty score box goes back to the name box and asks nothing.
    e.h.responder.clear();
    e.pressEnter(scoreBox(e.w));
    QVERIFY(e.h.responder.shown().isEmpty());
}

void TestScoreInputWindow::nameBoxFindsTheTarget()
{
    Entry e;
    e.enter(nameBox(e.w), u"学生1"_s);
    QCOMPARE(e.shownSeats().size(), 10);   // 学生10 … 学生19
    QCOMPARE(seatBox(e.w)->text(), QString());
    typeKeys(nameBox(e.w), u"7"_s);
    QCOMPARE(e.shownSeats(), QStringList{u"17"_s});
    QCOMPARE(seatBox(e.w)->text(), u"20240317"_s);
    QCOMPARE(QApplication::focusWidget(), scoreBox(e.w));
    QVERIFY(e.sounds.played().isEmpty());   // names play no sound
    typeKeys(scoreBox(e.w), u"88"_s);
    e.h.responder.answer(true);
    e.pressEnter(scoreBox(e.w));
    QCOMPARE(e.scoreOf(17), u"88"_s);
    QCOMPARE(e.stateOf(17), u"1"_s);

    // The question names the student found, not the text typed, and the score read.
    e.enter(nameBox(e.w), u"张"_s);
    QCOMPARE(seatBox(e.w)->text(), u"20240323"_s);
    typeKeys(scoreBox(e.w), u"079"_s);
    e.h.responder.answer(false);
    e.pressEnter(scoreBox(e.w));
    QCOMPARE(e.h.responder.last().text, u"(张小三)得分(79)对吗?"_s);
}

// The score a teacher types after finding a student by name or seat number
// reaches that student, whichever box the typing lands in: an Enter given to the
// name or seat number after the search has moved on keeps the score box, and a
// score typed on into the name box goes to the score box. Digits that find
// no one are said, never dropped silently.
void TestScoreInputWindow::nameEntryKeepsTheScore_data()
{
    QTest::addColumn<QString>("box");         // the box the teacher starts in
    QTest::addColumn<QString>("keys");        // typed where the focus is, "\r" for Enter
    QTest::addColumn<QString>("committed");   // then committed at once into the name box
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<double>("stored");       // seat 23's score after the save; -1 none
    const QString asked = u"(张小三)得分(89)对吗?"_s;
    QTest::newRow("Enter after the name") << u"Text3"_s << u"张\r89\r"_s << QString() << QStringList{asked} << 89.0;
    QTest::newRow("Enter after the seat number")
        << u"Text2"_s << u"23\r89\r"_s << QString() << QStringList{asked} << 89.0;
    QTest::newRow("score committed with the name")
        << u"Text3"_s << QString() << u"张小三89"_s << QStringList{asked} << 89.0;
    QTest::newRow("digits that find no one")
        << u"Text3"_s << QString() << u"89"_s << QStringList{u"没有姓名中含有“89”的学生。"_s} << -1.0;
}

void TestScoreInputWindow::nameEntryKeepsTheScore()
{
    QFETCH(QString, box);
    QFETCH(QString, keys);
    QFETCH(QString, committed);
    QFETCH(QStringList, said);
    QFETCH(double, stored);
    Entry e;
    e.h.responder.answer(true);
    QTest::mouseClick(e.w->findChild<QLineEdit *>(box), Qt::LeftButton);
    const QStringList parts = keys.split(u"\r"_s);
    for (int i = 0; i < parts.size(); ++i) {
        typeKeys(QApplication::focusWidget(), parts[i]);
        if (i + 1 < parts.size())
            e.pressEnter(QApplication::focusWidget());
    }
    if (!committed.isEmpty()) {
        commitText(nameBox(e.w), committed);
        if (stored < 0) {
            QVERIFY(e.sounds.played().contains(12));
        } else {
            // The name stays; the score waits in the score box for its Enter.
            QCOMPARE(nameBox(e.w)->text(), u"张小三"_s);
            QCOMPARE(scoreBox(e.w)->text(), u"89"_s);
            QCOMPARE(QApplication::focusWidget(), scoreBox(e.w));
            e.pressEnter(scoreBox(e.w));
        }
    }
    QCOMPARE(e.h.responder.texts(), said);
    QTest::mouseClick(saveButton(e.w), Qt::LeftButton);
    if (stored < 0)
        QVERIFY(e.s.stored(23).isNull());
    else
        QCOMPARE(e.s.stored(23).toDouble(), stored);
}

// Seat 27 is not in the class (its seats run to 30): the entry stays in the box,
// the window says why, and nothing is entered.
void TestScoreInputWindow::mixedEntryForASeatNotHeld()
{
    Entry e;
    QTest::mouseClick(mixedBox(e.w), Qt::LeftButton);
    typeKeys(mixedBox(e.w), u"27/80"_s);
    e.pressEnter(mixedBox(e.w));
    QCOMPARE(e.h.responder.texts(), QStringList{u"没有27号学生，成绩没有输入。"_s});
    QCOMPARE(e.h.responder.last().title, u"提示"_s);
    QCOMPARE(mixedBox(e.w)->text(), u"27/80"_s);
    QCOMPARE(QApplication::focusWidget(), mixedBox(e.w));
    QVERIFY(!e.w->sheet().hasUnsaved());
    // Corrected to seat 24, it is entered.
    mixedBox(e.w)->selectAll();
    typeKeys(mixedBox(e.w), u"24/80"_s);
    e.h.responder.clear();
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    QCOMPARE(e.h.responder.texts(), QStringList{u"(学生24)得分(80)对吗?"_s});
    QTest::mouseClick(saveButton(e.w), Qt::LeftButton);
    QCOMPARE(e.s.stored(24).toDouble(), 80.0);
    QCOMPARE(e.s.school.count(u"SELECT count(*) FROM 初中 WHERE \"%1\" IS NOT NULL"_s.arg(kMidTerm)), 2);
}

void TestScoreInputWindow::mixedBoxStores_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<int>>("sounds");
    QTest::newRow("23/79") << u"23/79"_s << u"(张小三)得分(79)对吗?"_s << QList<int>{2, 3, 11, 7, 9};
    QTest::newRow("23/079") << u"23/079"_s << u"(张小三)得分(79)对吗?"_s << QList<int>{2, 3, 11, 0, 7, 9};
    QTest::newRow("slash first dropped") << u"/23/79"_s << u"(张小三)得分(79)对吗?"_s << QList<int>{2, 3, 11, 7, 9};
    QTest::newRow("points dropped before and after the slash")
        << u"23./.79。5"_s << u"(张小三)得分(79.5)对吗?"_s << QList<int>{2, 3, 11, 7, 9, 10, 5};
}

void TestScoreInputWindow::mixedBoxStores()
{
    QFETCH(QString, keys);
    QFETCH(QString, question);
    QFETCH(QList<int>, sounds);
    Entry e;
    e.enter(mixedBox(e.w), keys);
    QCOMPARE(e.sounds.played(), sounds);
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    QCOMPARE(e.h.responder.texts(), QStringList{question});
    QCOMPARE(e.scoreOf(23), question.section(u'(', 2).section(u')', 0, 0));
    QCOMPARE(e.stateOf(23), u"1"_s);
    QCOMPARE(mixedBox(e.w)->text(), QString());
    QCOMPARE(scoreBox(e.w)->text(), QString());
    QCOMPARE(QApplication::focusWidget(), mixedBox(e.w));
    QCOMPARE(e.shownSeats().size(), 25);
}

void TestScoreInputWindow::mixedBoxRefuses_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("message");
    // The largest seat is 30, though the class has 25 students.
    QTest::newRow("seat 30 exists") << u"30"_s << u"30"_s << QString();
    QTest::newRow("first key 4") << u"4"_s << QString() << u"你的学籍中,不可能有这么大的学号"_s;
    QTest::newRow("31") << u"31"_s << QString() << u"你的学籍中,不可能有这么大的学号"_s;
    QTest::newRow("04") << u"04"_s << u"04"_s << QString();
    QTest::newRow("101 of 100") << u"23/101"_s << u"23/"_s << u"你输入的分比满分还多呢"_s;
    QTest::newRow("100.5 of 100, as numbers") << u"23/100.5"_s << u"23/"_s << u"你输入的分比满分还多呢"_s;
}

void TestScoreInputWindow::mixedBoxRefuses()
{
    QFETCH(QString, keys);
    QFETCH(QString, left);
    QFETCH(QString, message);
    Entry e;
    e.enter(mixedBox(e.w), keys);
    QCOMPARE(mixedBox(e.w)->text(), left);
    QCOMPARE(e.h.responder.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(e.sounds.played().contains(12), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(e.h.responder.last().title, u"提示"_s);
    if (left == u"30"_s) {
        QCOMPARE(seatBox(e.w)->text(), u"30"_s);
        QCOMPARE(nameBox(e.w)->text(), u"学生30"_s);
        QCOMPARE(QApplication::focusWidget(), mixedBox(e.w));
    }
}

void TestScoreInputWindow::pastedTextIsChecked_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("score box: words") << u"Text4"_s << u"七十九"_s << QString();
    QTest::newRow("score box: a sign") << u"Text4"_s << u"-5"_s << QString();
    QTest::newRow("score box: a number") << u"Text4"_s << u"79"_s << u"79"_s;
    QTest::newRow("score box: full-width stop") << u"Text4"_s << u"79。5"_s << u"79.5"_s;
    QTest::newRow("score box: above the full mark") << u"Text4"_s << u"150"_s << QString();
    QTest::newRow("mixed box: two slashes") << u"Text5"_s << u"2/3/4"_s << QString();
    QTest::newRow("seat box: letters") << u"Text2"_s << u"ab"_s << QString();
    QTest::newRow("cell editor: words") << u"Text1"_s << u"abc"_s << QString();
    QTest::newRow("cell editor: above the full mark") << u"Text1"_s << u"1000"_s << QString();
    QTest::newRow("cell editor: a number") << u"Text1"_s << u"55"_s << u"55"_s;
}

void TestScoreInputWindow::pastedTextIsChecked()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    Entry e;
    if (box == u"Text1"_s)
        clickCell(scoreGrid(e.w), 1, school::kColScore);
    auto *edit = e.w->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    commitText(edit, text);
    QCOMPARE(edit->text(), kept);
    if (box == u"Text1"_s) {
        scoreGrid(e.w)->setFocus();   // leaving the editor writes it back
        QCOMPARE(e.scoreOf(1), kept);
        QCOMPARE(e.stateOf(1), kept.isEmpty() ? QString() : u"1"_s);
    }
}

void TestScoreInputWindow::gridEntryMovesDownPastHiddenRows()
{
    Entry e;
    showUnscoredOption(e.w)->click();   // only unscored students: seat 03 is hidden
    QCOMPARE(scoreGrid(e.w)->RowHeight(3), 0);
    clickCell(scoreGrid(e.w), 2, school::kColScore);
    QVERIFY(cellEditorBox(e.w)->isVisible());
    typeKeys(cellEditorBox(e.w), u"8。5"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{8, 10, 5}));
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
    QCOMPARE(e.scoreOf(2), u"8.5"_s);
    QCOMPARE(e.stateOf(2), u"1"_s);
    QCOMPARE(scoreGrid(e.w)->RowHeight(2), 0);   // scored: hidden
    QCOMPARE(scoreGrid(e.w)->Row(), 4);           // past the hidden seat 03
    QVERIFY(cellEditorBox(e.w)->isVisible());

    // Leaving right after a move keeps the editor where it is; a typed key first ends that.
    scoreGrid(e.w)->setFocus();
    QVERIFY(cellEditorBox(e.w)->isVisible());
    QCOMPARE(e.stateOf(4), QString());

    // Up passes over the hidden rows 03 and 02 to 01; a key that takes the score above
    // the full mark is refused with the error sound and the message, and nothing
    // of the typed score is kept.
    clickCell(scoreGrid(e.w), 4, school::kColScore);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Up);
    QCOMPARE(scoreGrid(e.w)->Row(), 1);
    e.sounds.clear();
    e.h.responder.clear();
    typeKeys(cellEditorBox(e.w), u"120"_s);
    QCOMPARE(cellEditorBox(e.w)->text(), QString());
    QCOMPARE(e.sounds.played(), (QList<int>{1, 2, 0, 12}));
    QCOMPARE(e.h.responder.texts(), QStringList{u"你输入的分比满分还多呢"_s});

    // Down on the last row writes nothing and stays.
    clickCell(scoreGrid(e.w), 25, school::kColScore);
    typeKeys(cellEditorBox(e.w), u"7"_s);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Down);
    QCOMPARE(scoreGrid(e.w)->Row(), 25);
    QCOMPARE(e.stateOf(30), QString());
}

// Enter or Down on the last student moves nowhere; the score typed there is kept
// and saved, out of a full mark of 120 as of 100.
void TestScoreInputWindow::lastRowKeepsTheScore_data()
{
    QTest::addColumn<QString>("fullMark");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("118 of 120, Enter") << u"120"_s << u"118"_s << int(Qt::Key_Return);
    QTest::newRow("118 of 120, Down") << u"120"_s << u"118"_s << int(Qt::Key_Down);
    QTest::newRow("97 of 100, Enter") << u"100"_s << u"97"_s << int(Qt::Key_Return);
}

void TestScoreInputWindow::lastRowKeepsTheScore()
{
    QFETCH(QString, fullMark);
    QFETCH(QString, typed);
    QFETCH(int, key);
    Entry e;
    fullMarkBox(e.w)->setFocus();
    fullMarkBox(e.w)->selectAll();
    typeKeys(fullMarkBox(e.w), fullMark);
    QTest::keyClick(fullMarkBox(e.w), Qt::Key_Tab);
    QCOMPARE(fullMarkBox(e.w)->text(), fullMark);

    clickCell(scoreGrid(e.w), rowOf(30), school::kColScore);
    QVERIFY(cellEditorBox(e.w)->isVisible());
    // The view lays itself out again, as a shown window does: the editor stays
    // open over its cell.
    QTest::qWait(50);
    QVERIFY(cellEditorBox(e.w)->isVisible());
    QCOMPARE(cellEditorBox(e.w)->geometry().topLeft(), scoreGrid(e.w)->cellRect(rowOf(30), school::kColScore).topLeft());
    typeKeys(cellEditorBox(e.w), typed);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key(key));
    QTest::qWait(50);
    QCOMPARE(scoreGrid(e.w)->Row(), rowOf(30));
    QVERIFY(cellEditorBox(e.w)->isVisible());
    QCOMPARE(cellEditorBox(e.w)->text(), typed);
    QVERIFY(e.h.responder.shown().isEmpty());

    e.h.responder.clear();
    saveButton(e.w)->click();
    QCOMPARE(e.h.responder.shown().size(), 1);
    QVERIFY(e.h.responder.last().text.startsWith(u"已经保存了1个学生的成绩。"_s));
    QCOMPARE(e.scoreOf(30), typed);
    QCOMPARE(e.s.stored(30).toString(), typed);
}

// A teacher correcting a column: the editor opens on the stored score selected,
// so the typed score replaces it; one above the full mark never empties the cell.
void TestScoreInputWindow::correctingAScoreReplacesIt()
{
    Entry e;
    clickCell(scoreGrid(e.w), 3, school::kColScore);   // 66 stored
    QCOMPARE(cellEditorBox(e.w)->selectedText(), u"66"_s);
    typeKeys(cellEditorBox(e.w), u"85"_s);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);   // on to seat 04
    QCOMPARE(e.scoreOf(3), u"85"_s);
    typeKeys(cellEditorBox(e.w), u"92"_s);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Up);       // back to seat 03: its 85 selected
    QCOMPARE(cellEditorBox(e.w)->selectedText(), u"85"_s);
    typeKeys(cellEditorBox(e.w), u"90"_s);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Down);
    QCOMPARE(e.scoreOf(3), u"90"_s);
    QCOMPARE(e.scoreOf(4), u"92"_s);

    // 92 then 8: 928 is refused and said so; the cell's 92 comes back selected, so
    // the next score typed replaces it.
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_End);
    e.sounds.clear();
    e.h.responder.clear();
    typeKeys(cellEditorBox(e.w), u"8"_s);
    QCOMPARE(cellEditorBox(e.w)->text(), u"92"_s);
    QCOMPARE(cellEditorBox(e.w)->selectedText(), u"92"_s);
    QCOMPARE(e.sounds.played(), (QList<int>{8, 12}));
    QCOMPARE(e.h.responder.texts(), QStringList{u"你输入的分比满分还多呢"_s});
    QCOMPARE(e.h.responder.last().title, u"提示"_s);
    typeKeys(cellEditorBox(e.w), u"92.5"_s);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
    QCOMPARE(e.scoreOf(4), u"92.5"_s);
}

// Click, type, Enter, click the next row: the click lands on the editor that Enter
// moved there, which selects the score as a click on the cell does, so the typed
// score replaces it rather than being appended to it.
void TestScoreInputWindow::mouseCorrectionReplacesTheScore_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("typed");
    QTest::newRow("8 corrected to 85") << 2 << u"8"_s << u"85"_s;
    QTest::newRow("97 corrected to 88") << 4 << u"97"_s << u"88"_s;
    QTest::newRow("66 stored, corrected to 7") << 3 << u"66"_s << u"7"_s;
}

void TestScoreInputWindow::mouseCorrectionReplacesTheScore()
{
    QFETCH(int, seat);
    QFETCH(QString, old);
    QFETCH(QString, typed);
    Entry e;
    if (old != e.scoreOf(seat)) {
        clickCell(scoreGrid(e.w), rowOf(seat), school::kColScore);
        typeKeys(cellEditorBox(e.w), old);
        QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
        QCOMPARE(e.scoreOf(seat), old);
    }
    // Enter on the row above moves the editor onto the seat, its score selected.
    clickCell(scoreGrid(e.w), rowOf(seat) - 1, school::kColScore);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
    QCOMPARE(scoreGrid(e.w)->Row(), rowOf(seat));
    QCOMPARE(cellEditorBox(e.w)->selectedText(), old);

    // The teacher clicks the seat's score: the editor lies over it.
    QTest::mouseClick(cellEditorBox(e.w), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cellEditorBox(e.w)->width() - 2, cellEditorBox(e.w)->height() / 2));
    e.h.responder.clear();
    typeKeys(cellEditorBox(e.w), typed);
    QCOMPARE(cellEditorBox(e.w)->text(), typed);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
    QCOMPARE(e.scoreOf(seat), typed);
    QVERIFY(e.h.responder.shown().isEmpty());

    saveButton(e.w)->click();
    QCOMPARE(e.s.stored(seat).toDouble(), typed.toDouble());
}

// A score above the full mark is told in the window, and no part of it is stored:
// the cell keeps its score, whatever was typed before the refused key.
void TestScoreInputWindow::aboveFullMarkKeepsNothingTyped_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("110 into an empty cell") << 1 << u"110"_s << QString();
    QTest::newRow("105 over a selected 66") << 3 << u"105"_s << u"66"_s;
    QTest::newRow("1000 into an empty cell") << 2 << u"1000"_s << QString();
    QTest::newRow("100.6 over 66") << 3 << u"100.6"_s << u"66"_s;
}

void TestScoreInputWindow::aboveFullMarkKeepsNothingTyped()
{
    QFETCH(int, seat);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Entry e;
    QCOMPARE(fullMarkBox(e.w)->text(), u"100"_s);
    clickCell(scoreGrid(e.w), rowOf(seat), school::kColScore);
    typeKeys(cellEditorBox(e.w), typed);
    QCOMPARE(e.h.responder.texts(), QStringList{u"你输入的分比满分还多呢"_s});
    QCOMPARE(cellEditorBox(e.w)->text(), kept);
    QCOMPARE(cellEditorBox(e.w)->selectedText(), kept);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
    QCOMPARE(e.scoreOf(seat), kept);
    QCOMPARE(e.stateOf(seat), QString());

    // The score box refuses it the same way.
    e.h.responder.clear();
    e.enter(scoreBox(e.w), typed);
    QCOMPARE(scoreBox(e.w)->text(), QString());
    QCOMPARE(e.h.responder.texts(), QStringList{u"你输入的分比满分还多呢"_s});

    saveButton(e.w)->click();
    QCOMPARE(e.s.stored(seat).isNull(), kept.isEmpty());
    if (!kept.isEmpty())
        QCOMPARE(e.s.stored(seat).toString(), kept);
}

void TestScoreInputWindow::viewOptionsSetRowHeights()
{
    Entry e;
    const FlexGrid *g = scoreGrid(e.w);
    showUnscoredOption(e.w)->click();
    QCOMPARE(g->RowHeight(rowOf(3)), 0);
    QVERIFY(g->RowHeight(1) >= 255);
    const int unscored = g->RowHeight(1);
    showAllOption(e.w)->click();
    QVERIFY(g->RowHeight(rowOf(3)) >= 225);
    QVERIFY(g->RowHeight(1) <= unscored);
    QCOMPARE(g->RowHeight(1), g->RowHeight(rowOf(3)));
}

void TestScoreInputWindow::statisticsPanelAndRanks()
{
    Entry e;
    QVERIFY(statisticsPanel(e.w)->isHidden());
    for (const QString &pair : {u"1/95"_s, u"2/88"_s, u"3/70"_s}) {
        e.enter(mixedBox(e.w), pair);
        e.h.responder.answer(true);
        e.pressEnter(mixedBox(e.w));
    }
    statisticsButton(e.w)->click();
    QVERIFY(statisticsPanel(e.w)->isVisible());
    QCOMPARE(statisticsLabel(e.w)->text(),
             u"\r\n　　　本次考试情况统计如下\r\n\r\n参试人数:3人\r\n试题满分:100分\r\n优秀人数(≥90分):1人\r\n优 秀 率:33.33%\r\n"
             "优良人数:2人\r\n优 良 率:66.67%\r\n及格人数:3人\r\n及 格 率:100.00%\r\n总    分:253.00分\r\n平 均 分:84.33分"_s);
    QCOMPARE(gridColumn(scoreGrid(e.w), school::kColRank).mid(0, 4), (QStringList{u"1"_s, u"2"_s, u"3"_s, QString()}));
    closeStatisticsButton(e.w)->click();
    QVERIFY(statisticsPanel(e.w)->isHidden());

    // The top score cleared: counted again, that row shows no rank.
    clickCell(scoreGrid(e.w), 1, school::kColScore);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Backspace);
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Return);
    QCOMPARE(e.scoreOf(1), QString());
    statisticsButton(e.w)->click();
    QCOMPARE(gridColumn(scoreGrid(e.w), school::kColRank).mid(0, 4), (QStringList{QString(), u"1"_s, u"2"_s, QString()}));
    QCOMPARE(e.w->scoreRows().first().rank, QString());
}

void TestScoreInputWindow::statisticsWithoutScores()
{
    Entry e(kQuizShown);
    statisticsButton(e.w)->click();
    QCOMPARE(e.h.responder.texts(), QStringList{u"学生成绩还没有添入,请添入后再进行分析"_s});
    QCOMPARE(e.h.responder.last().title, u"提示……"_s);
    QVERIFY(statisticsPanel(e.w)->isHidden());
}

void TestScoreInputWindow::saveWritesTheMarkedRows()
{
    Entry e;
    for (const QString &pair : {u"1/95"_s, u"23/0"_s}) {
        e.enter(mixedBox(e.w), pair);
        e.h.responder.answer(true);
        e.pressEnter(mixedBox(e.w));
    }
    // Seat 03's stored 66 is emptied in the grid.
    clickCell(scoreGrid(e.w), 3, school::kColScore);
    cellEditorBox(e.w)->selectAll();
    QTest::keyClick(cellEditorBox(e.w), Qt::Key_Backspace);
    scoreGrid(e.w)->setFocus();
    QCOMPARE(e.stateOf(3), u"1"_s);
    e.h.responder.clear();

    saveButton(e.w)->click();
    // Two scores stored, one emptied: each said as it is.
    QCOMPARE(e.h.responder.texts(), QStringList{u"已经保存了2个学生的成绩。\r删去了1个学生的成绩。"_s});
    QCOMPARE(e.s.stored(1).toDouble(), 95.0);
    QCOMPARE(e.s.stored(23).toDouble(), 0.0);
    QVERIFY(!e.s.stored(23).isNull());
    QVERIFY(e.s.stored(3).isNull());
    QVERIFY(e.s.stored(2).isNull());
    QVERIFY(e.s.stored(1, kQuiz).isNull());
    QCOMPARE(e.stateOf(1), QString());   // marks cleared: closing asks nothing
    e.h.responder.clear();
    closeButton(e.w)->click();
    QTRY_VERIFY(!e.h.isOpen(kScoreEntryWindow));
    QVERIFY(e.h.responder.shown().isEmpty());
}

void TestScoreInputWindow::failedSaveKeepsTheMarks()
{
    Entry e;
    e.enter(mixedBox(e.w), u"1/95"_s);
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    e.enter(mixedBox(e.w), u"2/90"_s);
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    QVERIFY(e.s.school.db().exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON 初中 WHEN NEW.ID = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s.arg(e.s.ids[2])));
    e.s.school.closeDb();
    const QStringList before = e.s.school.dump(kJunior);
    e.s.school.closeDb();
    e.h.responder.clear();
    saveButton(e.w)->click();
    QVERIFY(e.h.responder.last().text.startsWith(u"成绩没有保存："_s));
    QCOMPARE(e.s.school.dump(kJunior), before);
    e.s.school.closeDb();
    QCOMPARE(e.stateOf(1), u"1"_s);
    QCOMPARE(e.stateOf(2), u"1"_s);
    QCOMPARE(e.scoreOf(2), u"90"_s);
}

// Scores are saved only under the teacher signed in: a save checks it when it
// runs, and another account's sign-in ends this window's at once.
void TestScoreInputWindow::entryEndsWithTheSignIn()
{
    Entry e;
    e.enter(mixedBox(e.w), u"1/95"_s);
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    QCOMPARE(e.stateOf(1), u"1"_s);
    const QString refusal = u"任课教师(李明)没有登陆，成绩没有保存。请登陆后再保存。"_s;

    // denglu changed with the window not yet told.
    e.h.signIn(u"王芳"_s);
    e.h.responder.clear();
    saveButton(e.w)->click();
    QCOMPARE(e.h.responder.texts(), QStringList{refusal});
    QVERIFY(e.s.stored(1).isNull());
    QCOMPARE(signInButton(e.w)->text(), u"请任课教师 登陆(&K)"_s);
    QVERIFY(!entryFrame(e.w)->isEnabled());
    QVERIFY(!saveButton(e.w)->isEnabled());
    QCOMPARE(e.stateOf(1), u"1"_s);

    // Signed in again here, then another account signs in elsewhere.
    QVERIFY(signInThrough(signInButton(e.w), u"l1"_s));
    QVERIFY(saveButton(e.w)->isEnabled());
    QVERIFY(signInElsewhere(e.h.main, u"王芳"_s, u"w1"_s));
    QCOMPARE(signInButton(e.w)->text(), u"请任课教师 登陆(&K)"_s);
    QVERIFY(!entryFrame(e.w)->isEnabled());
    QVERIFY(!saveButton(e.w)->isEnabled());
    QCOMPARE(statusLabel(e.w)->text(), u"任课教师(李明)退出了登陆，不可以再输入成绩了。"_s);
    e.h.responder.clear();
    e.h.responder.answer(true);   // save first: refused, the window stays with the scores
    QVERIFY(!e.w->parentWidget()->close());
    QCOMPARE(e.h.responder.texts(), (QStringList{u"录入的成绩还没有保存，要先保存吗?"_s, refusal}));
    QVERIFY(e.s.stored(1).isNull());
}

// Before an exam is open nothing takes a score: the grid's cells open no
// editor, the entry boxes wait, and a hint says where to start; a save tells
// that no exam is open.
void TestScoreInputWindow::saveWithoutAnOpenExam()
{
    Entry e;
    QVERIFY(examHint(e.w)->isHidden());
    choose(subjectCombo(e.w), u"语文"_s);   // the subject again: no exam open
    QVERIFY(!examHint(e.w)->isHidden());
    QVERIFY(examHint(e.w)->text().contains(u"创建新的考试"_s));
    for (QLineEdit *box : {seatBox(e.w), nameBox(e.w), scoreBox(e.w), mixedBox(e.w), fullMarkBox(e.w)})
        QVERIFY(!box->isEnabled());
    clickCell(scoreGrid(e.w), 1, school::kColScore);
    QVERIFY(!cellEditorBox(e.w)->isVisible());
    typeKeys(scoreGrid(e.w), u"80"_s);
    QCOMPARE(e.scoreOf(1), QString());
    QCOMPARE(e.stateOf(1), QString());
    const QStringList before = e.s.school.dump(kJunior);
    e.s.school.closeDb();
    e.h.responder.clear();
    saveButton(e.w)->click();
    QCOMPARE(e.h.responder.texts(),
             QStringList{u"还没有打开或创建考试，成绩没有保存。请先选择已有的考试或创建新的考试。"_s});
    QCOMPARE(e.s.school.dump(kJunior), before);

    // Creating an exam asks nothing about scores: there are none to settle.
    e.h.responder.clear();
    e.h.responder.answer(true);
    newExamButton(e.w)->click();
    finalOption(e.w)->click();
    createExamButton(e.w)->click();
    QCOMPARE(e.h.responder.texts(), (QStringList{u"尊敬的李明老师,您要添加（25-26(下)语文期末成绩，满分100分）吗?"_s,
                                                 u"本次考试还没添写过任何人的成绩。"_s}));
    QVERIFY(examHint(e.w)->isHidden());
    QVERIFY(mixedBox(e.w)->isEnabled());
}

void TestScoreInputWindow::saveNamesStudentsThatWereGone_data()
{
    QTest::addColumn<bool>("moved");   // 张小三 moved to another class rather than deleted
    QTest::newRow("both deleted") << false;
    QTest::newRow("one moved to another class") << true;
}

// Another computer deleted a student or moved him to another class meanwhile:
// only the rows written count, and the message names the students whose scores
// found no row of the class.
void TestScoreInputWindow::saveNamesStudentsThatWereGone()
{
    QFETCH(bool, moved);
    Entry e;
    for (const QString &pair : {u"1/95"_s, u"2/90"_s, u"23/80"_s}) {
        e.enter(mixedBox(e.w), pair);
        e.h.responder.answer(true);
        e.pressEnter(mixedBox(e.w));
    }
    QVERIFY(e.s.school.db().exec(u"DELETE FROM 初中 WHERE ID = ?"_s, {e.s.ids[2]}));
    QVERIFY(e.s.school.db().exec(moved ? uR"(UPDATE 初中 SET "学籍号" = substr("学籍号", 1, 4) || '09' || substr("学籍号", 7) WHERE ID = ?)"_s
                                       : u"DELETE FROM 初中 WHERE ID = ?"_s,
                                 {e.s.ids[23]}));
    e.s.school.closeDb();
    e.h.responder.clear();
    saveButton(e.w)->click();
    QCOMPARE(e.h.responder.texts(),
             QStringList{u"已经保存了1个学生的成绩。\r学生02、张小三已不在本班(可能已被别的电脑删除或转班)，成绩没有保存。"_s});
    QCOMPARE(e.s.stored(1).toDouble(), 95.0);
    QCOMPARE(e.s.school.count(u"SELECT count(*) FROM 初中"_s), moved ? 24 : 23);
    if (moved)
        QVERIFY(e.s.stored(23).isNull());
}

// The grid was scrolled down to the last seats: a new exam shows seat 01 first.
void TestScoreInputWindow::newExamShowsTheFirstRow()
{
    Entry e;
    QScrollBar *bar = scoreGrid(e.w)->verticalScrollBar();
    QApplication::processEvents();
    QVERIFY2(bar->maximum() > 0, qPrintable(QString::number(scoreGrid(e.w)->height())));
    bar->setValue(bar->maximum());
    e.h.responder.answer(true);
    newExamButton(e.w)->click();
    finalOption(e.w)->click();
    newFullMarkBox(e.w)->setText(u"100"_s);
    createExamButton(e.w)->click();
    QCOMPARE(examCombo(e.w)->currentText(), u"25-26(下)语文期末成绩"_s);
    QApplication::processEvents();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(gridCaption(e.w)->text(), u"录入初二三班(实验)25-26(下)语文期末成绩 任课教师:李明"_s);
}

void TestScoreInputWindow::boxesWriteWhileTheEditorStandsOnARow_data()
{
    QTest::addColumn<QString>("then");   // what the teacher does next
    QTest::newRow("scroll") << u"scroll"_s;
    QTest::newRow("click on another cell") << u"click"_s;
    QTest::newRow("只显示未输分者") << u"unscored"_s;
    QTest::newRow("显示全部学生") << u"all"_s;
}

// The grid's editor, moved by Enter onto seat 02, stays open while the teacher
// turns to the boxes: the separate and the mixed entry for seat 02, a mixed
// entry for seat 05, and after another Enter a mixed correction of seat 03's 66
// where the editor stands. Whatever the teacher does next, every score stays,
// and the save counts and stores them.
void TestScoreInputWindow::boxesWriteWhileTheEditorStandsOnARow()
{
    QFETCH(QString, then);
    Entry e;
    QLineEdit *editor = control<QLineEdit>(e.w, "Text1");
    auto *grid = control<FlexGrid>(e.w, "Grid1");
    const auto mixed = [&](const QString &keys) {
        QTest::mouseClick(mixedBox(e.w), Qt::LeftButton);
        typeKeys(mixedBox(e.w), keys);
        e.h.responder.answer(true);
        e.pressEnter(mixedBox(e.w));
    };
    clickCell(grid, 1, school::kColScore);
    typeKeys(editor, u"71"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->Row(), 2);
    QVERIFY(editor->isVisible());

    QTest::mouseClick(seatBox(e.w), Qt::LeftButton);
    typeKeys(seatBox(e.w), u"02"_s);
    typeKeys(scoreBox(e.w), u"72"_s);
    e.h.responder.answer(true);
    e.pressEnter(scoreBox(e.w));
    QCOMPARE(e.scoreOf(2), u"72"_s);
    mixed(u"02/73"_s);
    mixed(u"05/75"_s);
    QCOMPARE(e.h.responder.texts(), (QStringList{u"(学生02)得分(72)对吗?"_s, u"(学生02)得分(73)对吗?"_s,
                                                 u"(学生05)得分(75)对吗?"_s}));
    // No editor is left drawn over a row it does not edit.
    QVERIFY(!editor->isVisible() || editor->geometry() == grid->cellRect(grid->Row(), school::kColScore));

    clickCell(grid, 2, school::kColScore);
    QTest::keyClick(editor, Qt::Key_Return);   // on to seat 03, its 66 in the editor
    QCOMPARE(grid->Row(), 3);
    mixed(u"03/90"_s);
    QCOMPARE(e.scoreOf(3), u"90"_s);

    if (then == u"scroll"_s) {
        QScrollBar *bar = grid->verticalScrollBar();
        QApplication::processEvents();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        bar->setValue(0);
    } else if (then == u"click"_s) {
        clickCell(grid, 10, school::kColScore);
        grid->setFocus();
    } else if (then == u"unscored"_s) {
        QTest::mouseClick(control<QRadioButton>(e.w, "Option4"), Qt::LeftButton);
    } else {
        QTest::mouseClick(control<QRadioButton>(e.w, "Option5"), Qt::LeftButton);
    }
    QApplication::processEvents();
    for (const auto &[seat, score] : {std::pair{1, u"71"_s}, {2, u"73"_s}, {3, u"90"_s}, {5, u"75"_s}}) {
        QCOMPARE(e.scoreOf(seat), score);
        QCOMPARE(e.stateOf(seat), u"1"_s);
    }
    QTest::mouseClick(control<QRadioButton>(e.w, "Option4"), Qt::LeftButton);
    QVERIFY(!e.shownSeats().contains(u"02"_s));
    QVERIFY(!e.shownSeats().contains(u"05"_s));
    QCOMPARE(e.shownSeats().size(), 21);

    e.h.responder.clear();
    QTest::mouseClick(control<QPushButton>(e.w, "Command8"), Qt::LeftButton);
    QCOMPARE(e.h.responder.texts(), QStringList{u"已经保存了4个学生的成绩。"_s});
    QCOMPARE(e.s.stored(1).toDouble(), 71.0);
    QCOMPARE(e.s.stored(2).toDouble(), 73.0);
    QCOMPARE(e.s.stored(3).toDouble(), 90.0);
    QCOMPARE(e.s.stored(5).toDouble(), 75.0);
    QCOMPARE(e.s.school.count(u"SELECT count(*) FROM 初中 WHERE \"%1\" IS NOT NULL"_s.arg(kMidTerm)), 4);
}

void TestScoreInputWindow::unsavedScoresAsk_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("saved");
    QTest::newRow("cancel stays") << int(Answer::Cancel) << true << false;
    QTest::newRow("no drops") << int(Answer::No) << false << false;
    QTest::newRow("yes saves") << int(Answer::Yes) << false << true;
}

void TestScoreInputWindow::unsavedScoresAsk()
{
    QFETCH(int, answer);
    QFETCH(bool, open);
    QFETCH(bool, saved);
    Entry e;
    e.enter(mixedBox(e.w), u"05/60"_s);
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    e.h.responder.clear();
    e.h.responder.answer(Answer(answer));
    closeButton(e.w)->click();
    QCOMPARE(e.h.responder.shown().first().text, u"录入的成绩还没有保存，要先保存吗?"_s);
    QVERIFY(e.h.responder.shown().first().hasCancel);
    if (open)
        QVERIFY(e.h.isOpen(kScoreEntryWindow));
    else
        QTRY_VERIFY(!e.h.isOpen(kScoreEntryWindow));
    QCOMPARE(e.s.stored(5).isNull(), !saved);
    if (open)
        QCOMPARE(e.stateOf(5), u"1"_s);
}

void TestScoreInputWindow::otherExamAsksFirst()
{
    Entry e;
    e.enter(mixedBox(e.w), u"05/60"_s);
    e.h.responder.answer(true);
    e.pressEnter(mixedBox(e.w));
    e.h.responder.clear();
    e.h.responder.answer(Answer::Cancel);
    choose(examCombo(e.w), kQuizShown);
    QCOMPARE(e.h.responder.texts(), QStringList{u"录入的成绩还没有保存，要先保存吗?"_s});
    QCOMPARE(examCombo(e.w)->currentText(), kMidTermShown);
    QCOMPARE(e.scoreOf(5), u"60"_s);
    QCOMPARE(e.stateOf(5), u"1"_s);
    // No: the other exam opens and the scores are gone.
    e.h.responder.answer(Answer::No);
    choose(examCombo(e.w), kQuizShown);
    QCOMPARE(e.scoreOf(5), QString());
    QVERIFY(e.s.stored(5).isNull());
}

QTEST_MAIN(TestScoreInputWindow)
#include "tst_score_input_window.moc"
