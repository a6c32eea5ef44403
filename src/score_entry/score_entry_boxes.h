#pragma once
// The entry frame of 任课教师录入成绩 (Frame1): the open exam's full mark
// (fullMark box Text9), the buttons for a new exam and the statistics, and two
// ways of typing scores into the sheet: the name, seat-number and score boxes
// (Text3, Text2, Text4) and the mixed box Text5 ("23/79"). Every accepted key
// plays its key sound (score_input.h). The boxes search the sheet's rows and
// say which grid rows to show; a confirmed score goes into the sheet and its row
// is named to the window, which shows the grid.
#include <QGroupBox>
#include <QList>
#include <functional>

class QEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace tessaly {

namespace score {
class ScoreEntrySheet;
}

// Gives the box a validator that refuses any text (typed, pasted or committed by
// an input method) the rule does not allow; the program's own setText() is not checked.
void refuseTextsOutside(QLineEdit *box, std::function<bool(const QString &)> rule);

class ScoreEntryBoxes : public QGroupBox {
    Q_OBJECT
public:
    // Row heights in twips: shown by a search or an entry, and unscored rows while
    // only those are shown.
    static constexpr int kShownRowHeight = 225;
    static constexpr int kUnscoredRowHeight = 255;

    ScoreEntryBoxes(score::ScoreEntrySheet &sheet, QWidget *parent);

    // While only unscored students are shown, a scored row stays hidden. The
    // boxes hold this view choice; the window's grid editor asks it.
    void setOnlyUnscored(bool only) { m_onlyUnscored = only; }
    bool onlyUnscored() const { return m_onlyUnscored; }
    // The boxes take entries while an exam is open and not locked.
    void setEditable(bool editable);
    // The sheet's rows changed: no row is the separate entry's target, and the
    // name, seat-number, score and mixed boxes show none.
    void forgetTarget();
    // The sheet's full mark in the full-mark box.
    void showFullMark();
    // Sound 12 and the message for a score above the full mark.
    void tellAboveFullMark();

signals:
    void newExamAsked();
    void statisticsAsked();
    // A search's grid row heights in twips, one a sheet row (0 hides the row).
    void rowHeightsChosen(const QList<int> &twips);
    // A confirmed score is about to go into the sheet: the grid's editor ends first.
    void enteringScore();
    // A score entered into the sheet: its grid row shows it again, or hides it.
    void scoreEntered(int index, bool hide);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fullMarkEdited();
    void seatBoxChanged();    // seat-number search
    void nameBoxChanged();    // name search
    // The rows whose name contains the text, in order.
    QList<int> rowsNamed(const QString &text) const;
    // A name that finds no one but ends in a score after a name that finds one
    // student: the score goes to the score box; false when the text is no such.
    bool takeScoreAfterName(const QString &text);
    // A search found one student: the score box is next.
    void jumpToScoreBox();
    void scoreBoxChanged();   // score box check
    void mixedBoxChanged();   // mixed-box rule
    void seatBoxEntered();
    void scoreBoxEntered();   // separate-entry confirm
    void mixedBoxEntered();   // mixed-box confirm
    bool boxKey(QLineEdit *box, QKeyEvent *event);
    // Enters a confirmed score into the sheet; false when the sheet refused it (told).
    bool enterScore(int index, double score, bool hide);
    // The grid row height of a row while no search narrows the rows.
    int viewHeight(int index) const;
    QList<int> viewHeights() const;
    // A typed key found no student: the error sound, the notice, and the box
    // keeps the focus.
    void tellNoOneFound(QLineEdit *box, const QString &notice);
    // Writes into the name or seat-number box without starting its search.
    static void quietSet(QLineEdit *box, const QString &text);
    void clearSeatBox();

    score::ScoreEntrySheet &m_sheet;
    QPushButton *m_newExamButton = nullptr;
    QPushButton *m_statisticsButton = nullptr;
    QLineEdit *m_fullMarkBox = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QLineEdit *m_seatBox = nullptr;
    QLineEdit *m_scoreBox = nullptr;
    QLineEdit *m_mixedBox = nullptr;
    int m_target = -1;   // row (index into the sheet's rows) a separate-entry score goes to
    bool m_onlyUnscored = false;
    // A search has just moved the focus to the empty score box: the Enter typed
    // for the name or seat number keeps it there.
    bool m_enterAfterJump = false;
    // The mixed box writes the seat-number box: it tells of a seat not held itself.
    bool m_seatFromMixedBox = false;
};

// Return or the keypad's Enter: both end a box's entry.
bool isEnterKey(const QKeyEvent *event);

} // namespace tessaly
