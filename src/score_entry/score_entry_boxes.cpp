/*
 * Builds the score-entry group box and drives its two ways of entering scores into a
 * ScoreEntrySheet held by reference. Text changes in the name and seat boxes search the sheet's
 * rows and emit rowHeightsChosen to show or hide grid rows. On a single match, a search quietly
 * fills the other box, records the row in m_target and moves to the score box. An event filter on
 * the four entry boxes sends each key through the score_input rules, which give the character to
 * insert and its sound, and sends Enter to the confirm steps. Each confirm step asks the teacher,
 * emits enteringScore, stores the score through the sheet and emits scoreEntered. The mixed box
 * reuses the seat search by writing its seat part into the seat box and its score part into the
 * score box.
 */
#include "score_entry/score_entry_boxes.h"

#include "kit/cell_editor.h"
#include "kit/window_base.h"
#include "os/key_sound.h"
#include "school/score_sheet.h"
#include "score_entry/score_entry_sheet.h"
#include "score_entry/score_input.h"
#include "widgets/messages.h"
#include "base/format.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tessaly {

namespace {

const QString kAboveFullMark = QStringLiteral("你输入的分比满分还多呢");
const QString kSeatTooLarge = QStringLiteral("你的学籍中,不可能有这么大的学号");

// The question before a score is entered: the student found and the score read.
QString scoreQuestion(const QString &name, double score)
{
    // The score is cast to float before formatSingle turns it into text.
    return QStringLiteral("(%1)得分(%2)对吗?").arg(name, formatSingle(float(score)));
}

// Answers only Acceptable or Invalid, never Intermediate, so the line edit refuses every edit
// whose resulting text fails the rule. An empty text passes only if the rule allows it.
class RuleValidator : public QValidator {
public:
    RuleValidator(std::function<bool(const QString &)> rule, QObject *parent)
        : QValidator(parent), m_rule(std::move(rule))
    {
    }
    // The cursor position is ignored; only the whole text is judged.
    State validate(QString &input, int &) const override { return m_rule(input) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString &)> m_rule;
};

bool isDigits(const QString &text)
{
    // Only ASCII 0 to 9 count, unlike QChar::isDigit. An empty text passes, so the seat box can
    // always be emptied.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

void refuseTextsOutside(QLineEdit *box, std::function<bool(const QString &)> rule)
{
    // The validator is parented to the box, so it is deleted with it.
    box->setValidator(new RuleValidator(std::move(rule), box));
}

ScoreEntryBoxes::ScoreEntryBoxes(score::ScoreEntrySheet &sheet, QWidget *parent)
    : QGroupBox(QStringLiteral("任课教师录入成绩"), parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("Frame1"));
    build();
    connect(m_newExamButton, &QPushButton::clicked, this, &ScoreEntryBoxes::newExamAsked);
    connect(m_statisticsButton, &QPushButton::clicked, this, &ScoreEntryBoxes::statisticsAsked);
    connect(m_fullMarkBox, &QLineEdit::editingFinished, this, &ScoreEntryBoxes::fullMarkEdited);
    connect(m_seatBox, &QLineEdit::textChanged, this, &ScoreEntryBoxes::seatBoxChanged);
    connect(m_nameBox, &QLineEdit::textChanged, this, &ScoreEntryBoxes::nameBoxChanged);
    connect(m_scoreBox, &QLineEdit::textChanged, this, &ScoreEntryBoxes::scoreBoxChanged);
    connect(m_mixedBox, &QLineEdit::textChanged, this, &ScoreEntryBoxes::mixedBoxChanged);
    // The filter sees the keys, focus changes and input-method events of these four boxes before
    // the boxes do; the full-mark box is not filtered.
    for (QLineEdit *box : {m_seatBox, m_nameBox, m_scoreBox, m_mixedBox})
        box->installEventFilter(this);
}

void ScoreEntryBoxes::build()
{
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    const auto wrapped = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setWordWrap(true);
        return l;
    };
    m_newExamButton = named(new QPushButton(QStringLiteral("创建新的考试(&K)"), this), "Command1");
    m_statisticsButton = named(new QPushButton(QStringLiteral("成绩统计(&E)"), this), "Command4");
    m_fullMarkBox = named(new QLineEdit(this), "Text9");
    QLabel *caption = named(label(QStringLiteral("录入学生成绩")), "Label3_1");
    m_nameBox = named(new QLineEdit(this), "Text3");
    m_seatBox = named(new QLineEdit(this), "Text2");
    m_scoreBox = named(new QLineEdit(this), "Text4");
    m_mixedBox = named(new QLineEdit(this), "Text5");
    refuseTextsOutside(m_seatBox, isDigits);
    refuseTextsOutside(m_scoreBox, score::isScoreText);
    refuseTextsOutside(m_mixedBox, score::isMixedText);

    auto *exam = new QGridLayout;
    exam->addWidget(caption, 0, 0, 1, 2, Qt::AlignHCenter);
    exam->addWidget(m_newExamButton, 1, 0, 1, 2);
    exam->addWidget(m_statisticsButton, 2, 0, 1, 2);
    exam->addWidget(label(QStringLiteral("满分:")), 3, 0);
    exam->addWidget(m_fullMarkBox, 3, 1);
    // The stretch row under the full mark keeps the exam column packed at the top.
    exam->setRowStretch(4, 1);

    auto *separate = new QGridLayout;
    separate->addWidget(label(QStringLiteral("分别输入方式:")), 0, 0, 1, 2);
    separate->addWidget(label(QStringLiteral("输入  姓名:")), 1, 0);
    separate->addWidget(m_nameBox, 1, 1);
    separate->addWidget(label(QStringLiteral("输入学籍号:")), 2, 0);
    separate->addWidget(m_seatBox, 2, 1);
    separate->addWidget(label(QStringLiteral("输入  分数:")), 3, 0);
    separate->addWidget(m_scoreBox, 3, 1);
    separate->addWidget(wrapped(QStringLiteral("(只输入学号后两位 输入完成后回车)")), 4, 0, 1, 2);

    auto *mixed = new QVBoxLayout;
    mixed->addWidget(label(QStringLiteral("混合输入方式:")));
    mixed->addWidget(m_mixedBox);
    mixed->addWidget(wrapped(QStringLiteral("(学号后两位+/+分数 如(23号学生得了79分,可输入23/79)回车输入)")));
    mixed->addWidget(label(QStringLiteral("点击左表直接输入方式:")));
    mixed->addWidget(label(QStringLiteral("可使用↑、↓与回车键移动")));
    mixed->addStretch();

    auto *ways = new QHBoxLayout;
    ways->addLayout(exam);
    ways->addSpacing(12);
    // The two entry columns share the spare width equally; the exam column keeps its natural
    // width.
    ways->addLayout(separate, 1);
    ways->addSpacing(12);
    ways->addLayout(mixed, 1);
    auto *entry = new QVBoxLayout(this);
    entry->addLayout(ways);
}

void ScoreEntryBoxes::setEditable(bool editable)
{
    // Scores and a full mark belong to an exam: the boxes wait for one.
    for (QLineEdit *box : {m_seatBox, m_nameBox, m_scoreBox, m_mixedBox, m_fullMarkBox})
        box->setEnabled(editable);
}

void ScoreEntryBoxes::showFullMark()
{
    m_fullMarkBox->setText(m_sheet.fullMarkText());
}

void ScoreEntryBoxes::fullMarkEdited()
{
    // Scores are checked against the full mark: only a sensible mark replaces it,
    // and none below a score the class has.
    if (m_fullMarkBox->text().trimmed() == m_sheet.fullMarkText())
        return;
    // A non-negative aboveRow names a row whose score exceeds the typed mark; in that case the
    // mark is reported and left unchanged.
    const score::ScoreEntrySheet::FullMarkChange change = m_sheet.changeFullMark(m_fullMarkBox->text());
    if (change.aboveRow >= 0) {
        const school::ScoreRow &row = m_sheet.rows()[change.aboveRow];
        // The typed text is read before showFullMark puts back the sheet's mark, so the notice
        // quotes what the teacher typed.
        const QString typed = m_fullMarkBox->text().trimmed();
        showFullMark();
        showNotice(this, QStringLiteral("满分%1分比%2的成绩%3分还少，满分没有改。")
                             .arg(typed, row.name, school::shownScoreText(row.score)), kTitleHint);
        return;
    }
    // Either way, the box ends up showing the sheet's own text for its current mark.
    showFullMark();
}

void ScoreEntryBoxes::tellAboveFullMark()
{
    PlayKeySound(score::kSoundError);
    showNotice(this, kAboveFullMark, kTitleHint);
}

int ScoreEntryBoxes::viewHeight(int index) const
{
    // A scored row gets height 0 only while only unscored students are shown; every other row gets
    // kShownRowHeight.
    return m_sheet.rows()[index].score && m_onlyUnscored ? 0 : kShownRowHeight;
}

QList<int> ScoreEntryBoxes::viewHeights() const
{
    QList<int> twips;
    for (int i = 0; i < m_sheet.rows().size(); ++i)
        twips << viewHeight(i);
    return twips;
}

void ScoreEntryBoxes::tellNoOneFound(QLineEdit *box, const QString &notice)
{
    PlayKeySound(score::kSoundError);
    showNotice(this, notice, kTitleHint);
    box->setFocus();
}

void ScoreEntryBoxes::quietSet(QLineEdit *box, const QString &text)
{
    // Blocks textChanged until the end of the scope, so no search or check runs on text the code
    // itself writes.
    const QSignalBlocker quiet(box);
    box->setText(text);
}

void ScoreEntryBoxes::forgetTarget()
{
    m_target = -1;
    m_enterAfterJump = false;
    for (QLineEdit *box : {m_nameBox, m_seatBox, m_scoreBox, m_mixedBox})
        quietSet(box, QString());
}

// clear() on an already empty box changes no text and emits no textChanged, so in that case the
// search is run directly.
void ScoreEntryBoxes::clearSeatBox()
{
    // An empty box searches too: every row back at its view height.
    if (m_seatBox->text().isEmpty())
        seatBoxChanged();
    else
        m_seatBox->clear();
}

bool ScoreEntryBoxes::enterScore(int index, double score, bool hide)
{
    // Emitted before the sheet changes, so the grid's editor is closed first.
    emit enteringScore();
    if (m_sheet.enter(index, score) == score::ScoreEntrySheet::Entry::Refused) {
        tellAboveFullMark();   // the boxes refuse any other entry before asking
        return false;
    }
    emit scoreEntered(index, hide);
    return true;
}

void ScoreEntryBoxes::seatBoxChanged()
{
    const QString text = m_seatBox->text();
    int matches = 0;
    QString name;
    const QList<school::ScoreRow> &rows = m_sheet.rows();
    QList<int> twips;
    for (int i = 0; i < rows.size(); ++i) {
        const QString seat = score::seatOf(rows[i]);
        // A seat search uses at most two characters, so a longer text matches no row. Each row
        // gets one height, keeping the list the same length as the rows.
        if (text.size() > 2 || !seat.startsWith(text)) {
            twips << 0;
            continue;
        }
        // A scored row stays hidden while only unscored rows are shown, unless its seat is typed
        // in full. It still counts as a match, so the count can exceed the rows shown.
        const bool onlyUnscored = rows[i].score && m_onlyUnscored && seat != text;
        twips << (onlyUnscored ? 0 : kShownRowHeight);
        // The first matching row becomes the target. When it is the only match, it is the student.
        if (matches++ == 0) {
            m_target = i;
            name = rows[i].name;
        }
    }
    emit rowHeightsChosen(twips);
    if (matches == 0) {
        // No match sends the unsearched view right after the all-zero heights, so the grid is
        // never left empty.
        emit rowHeightsChosen(viewHeights());
        m_seatBox->setFocus();
        if (text.isEmpty())
            return;
        m_seatBox->clear();
        // Text coming from the mixed box gets only the error sound. Typed text gets a notice: one
        // character is reported as a seat prefix, longer text as a whole seat number.
        if (m_seatFromMixedBox)
            PlayKeySound(score::kSoundError);
        else
            tellNoOneFound(m_seatBox, text.size() < 2 ? QStringLiteral("没有学号以%1开头的学生。").arg(text)
                                                      : QStringLiteral("没有%1号学生。").arg(text));
    } else if (matches == 1) {
        // quietSet keeps the name search from running on the name it fills in.
        quietSet(m_nameBox, name);
        jumpToScoreBox();
    } else if (!m_nameBox->text().isEmpty()) {
        // With several matches, a name left over from an earlier single match no longer fits the
        // target, so it is emptied.
        quietSet(m_nameBox, QString());
    }
}

QList<int> ScoreEntryBoxes::rowsNamed(const QString &text) const
{
    QList<int> found;
    const QList<school::ScoreRow> &rows = m_sheet.rows();
    for (int i = 0; i < rows.size(); ++i) {
        // Empty names never match, and an empty text matches every named row.
        if (!rows[i].name.isEmpty() && rows[i].name.contains(text))
            found << i;
    }
    return found;
}

void ScoreEntryBoxes::nameBoxChanged()
{
    const QString text = m_nameBox->text();
    const QList<int> found = rowsNamed(text);
    // A text that finds no one may be a name followed by a score; when that split succeeds, its
    // own setText calls have already done the search.
    if (found.isEmpty() && takeScoreAfterName(text))
        return;
    // Found rows get their view height and all others 0; the first found row becomes the target.
    QList<int> twips(m_sheet.rows().size(), 0);
    for (const int i : found)
        twips[i] = viewHeight(i);
    if (!found.isEmpty())
        m_target = found.first();
    emit rowHeightsChosen(twips);
    if (found.isEmpty()) {
        // A text with no match is dropped and the view restored; only a text holding a digit
        // brings a notice.
        quietSet(m_nameBox, QString());
        m_nameBox->setFocus();
        emit rowHeightsChosen(viewHeights());
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
            tellNoOneFound(m_nameBox, QStringLiteral("没有姓名中含有“%1”的学生。").arg(text));
    } else if (found.size() == 1) {
        // The single student's shownId fills the seat box quietly, so the seat search does not run
        // again.
        quietSet(m_seatBox, m_sheet.rows()[m_target].shownId);
        jumpToScoreBox();
    } else if (!m_seatBox->text().isEmpty()) {
        quietSet(m_seatBox, QString());
    }
}

bool ScoreEntryBoxes::takeScoreAfterName(const QString &text)
{
    // A score typed straight after a name that finds one student belongs in the
    // score box: the name stays and finds the student again.
    // Names may hold digits too: the longest name that finds one student counts.
    for (qsizetype start = text.size() - 1; start > 0 && (text[start].isDigit() || text[start] == u'.'); --start) {
        const QString name = text.left(start);
        const QString score = text.mid(start);
        if (!score::isScoreText(score) || rowsNamed(name).size() != 1)
            continue;
        m_nameBox->setText(name);   // its search finds the student and moves to the score box
        // Setting the score runs scoreBoxChanged, which checks it against the full mark and clears
        // the flag jumpToScoreBox just set, so the next Enter confirms this score.
        m_scoreBox->setText(score);
        // Moves the caret to the end without selecting, so further digits are appended.
        m_scoreBox->end(false);
        return true;
    }
    return false;
}

void ScoreEntryBoxes::jumpToScoreBox()
{
    m_scoreBox->setFocus();
    // scoreBoxEntered uses this flag to swallow the Enter that finished the name or seat.
    m_enterAfterJump = true;
}

void ScoreEntryBoxes::scoreBoxChanged()
{
    // Any change to the score means the next Enter is for the score, not a leftover from the
    // search.
    m_enterAfterJump = false;
    if (!m_sheet.isAboveFullMark(m_scoreBox->text()))
        return;
    // A score above the full mark is removed at once, so scoreBoxEntered never sees one.
    m_scoreBox->clear();
    tellAboveFullMark();
    m_scoreBox->setFocus();
}

void ScoreEntryBoxes::mixedBoxChanged()
{
    const QString text = m_mixedBox->text();
    // Emptying the mixed box empties the seat, name and score boxes too and restores the grid
    // view.
    if (text.isEmpty()) {
        clearSeatBox();
        quietSet(m_nameBox, QString());
        m_scoreBox->clear();
        m_mixedBox->setFocus();
        return;
    }
    // After the slash, the score part goes to the score box, cut to three characters: "23/79" puts
    // "79" there. The seat part was already searched while it was typed. A score above the full
    // mark is cut back to "23/".
    const int slash = text.indexOf(u'/');
    if (slash >= 0) {
        const QString score = text.mid(slash + 1);
        if (!score.isEmpty() && m_sheet.isAboveFullMark(score)) {
            tellAboveFullMark();
            m_mixedBox->setText(text.left(slash + 1));
        } else {
            m_scoreBox->setText(score.left(3));
        }
        m_mixedBox->end(false);
        m_mixedBox->setFocus();
        return;
    }
    // A seat number beyond the largest in the class is reported here, so the seat search never
    // sees it.
    if (score::seatBeyondClass(text, score::largestSeat(m_sheet.rows()))) {
        tellNoOneFound(m_mixedBox, kSeatTooLarge);
        m_mixedBox->clear();
        return;
    }
    {
        // Set only while the seat search runs, so that search gives just the error sound; the old
        // value is restored after.
        const QScopedValueRollback fromMixedBox(m_seatFromMixedBox, true);
        m_seatBox->setText(text);
    }
    // A single-match seat search moves focus to the score box, so focus and caret are brought back
    // to the mixed box.
    m_mixedBox->end(false);
    m_mixedBox->setFocus();
}

void ScoreEntryBoxes::seatBoxEntered()
{
    // A one-digit seat is padded, so "7" becomes "07", and its setText runs the search again for
    // that exact seat.
    if (m_seatBox->text().size() == 1)
        m_seatBox->setText(QLatin1Char('0') + m_seatBox->text());
    PlayKeySound(score::kSoundSlash);
    m_scoreBox->setFocus();
    m_enterAfterJump = false;   // the teacher's Enter came already
}

void ScoreEntryBoxes::scoreBoxEntered()
{
    if (m_scoreBox->text().isEmpty()) {
        // The Enter a teacher gives a name or seat number lands here once the
        // search has moved on: the score box waits for the score.
        if (std::exchange(m_enterAfterJump, false))
            return;
        // Enter on an empty score box, with no search just done, goes back to the name box to
        // start over.
        m_nameBox->setFocus();
        return;
    }
    // A single match fills both the name and seat boxes, so both must be filled and the target in
    // range before anything is entered.
    if (m_seatBox->text().isEmpty() || m_nameBox->text().isEmpty() || m_target < 0 || m_target >= m_sheet.rows().size())
        return;
    const std::optional<double> score = score::scoreValue(m_scoreBox->text());
    if (!score)
        return;
    // The separate entry never hides the row. On No or a refusal the boxes keep what was typed.
    if (!askYesNo(this, scoreQuestion(m_sheet.rows()[m_target].name, *score), kTitleHint)
        || !enterScore(m_target, *score, false))
        return;
    // Clearing the seat box runs its search on empty text, which restores the grid view.
    m_seatBox->clear();
    quietSet(m_nameBox, QString());
    m_scoreBox->clear();
    m_nameBox->setFocus();
}

void ScoreEntryBoxes::mixedBoxEntered()
{
    // mixedBoxChanged fills the score box only from a slash part, so an empty score box means no
    // score was given.
    if (m_scoreBox->text().isEmpty() || m_mixedBox->text().isEmpty())
        return;
    const std::optional<score::MixedEntry> entry = score::parseMixedEntry(m_mixedBox->text());
    if (!entry)
        return;   // no seat/score pair: nothing to store
    const int index = score::rowOfSeat(m_sheet.rows(), entry->seat);
    if (index < 0) {
        // The text stays for the teacher to correct: nothing is entered.
        tellNoOneFound(m_mixedBox, QStringLiteral("没有%1号学生，成绩没有输入。").arg(entry->seat.toInt()));
        return;
    }
    // While only unscored rows are shown, the newly scored row is hidden.
    if (!askYesNo(this, scoreQuestion(m_sheet.rows()[index].name, entry->score), kTitleHint)
        || !enterScore(index, entry->score, m_onlyUnscored))
        return;
    // Emptying the box runs mixedBoxChanged's empty branch, which also clears the seat, name and
    // score boxes.
    m_mixedBox->clear();
    m_mixedBox->setFocus();
}

bool ScoreEntryBoxes::boxKey(QLineEdit *box, QKeyEvent *event)
{
    // Enter is always consumed here. In the name box it only moves focus to the seat box, since
    // the name search has already run.
    if (isEnterKey(event)) {
        if (box == m_nameBox)
            m_seatBox->setFocus();
        else if (box == m_seatBox)
            seatBoxEntered();
        else if (box == m_scoreBox)
            scoreBoxEntered();
        else if (box == m_mixedBox)
            mixedBoxEntered();
        return true;
    }
    if (box == m_nameBox)
        return false;   // names are typed as they are, without a sound
    const QChar typed = typedCharacter(event);
    if (typed.isNull())
        return false;   // caret keys, Delete, shortcuts: the box's own
    // Each box has its own key rule; the score and mixed rules also see the text so far.
    const score::KeyOutcome r = box == m_seatBox ? score::seatKey(typed)
                              : box == m_scoreBox ? score::ScoreKeyFilter(typed, box->text())
                                                  : score::mixedKey(typed, box->text());
    // A null result swallows the key without a sound.
    if (r.accepted.isNull())
        return true;
    PlayKeySound(r.sound);
    // When the rule keeps the key as typed, the box inserts it itself, and its validator still
    // judges the result.
    if (r.accepted == typed)
        return false;
    box->insert(QString(r.accepted));   // "。" typed as "."
    return true;
}

bool ScoreEntryBoxes::eventFilter(QObject *watched, QEvent *event)
{
    // Only line edits are watched, so anything else goes to the base filter.
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return QGroupBox::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return boxKey(box, static_cast<QKeyEvent *>(event));
    // Once focus leaves the score box, a later Enter there is meant for the score.
    if (event->type() == QEvent::FocusOut && box == m_scoreBox)
        m_enterAfterJump = false;
    if (event->type() == QEvent::InputMethod && (box == m_scoreBox || box == m_mixedBox)) {
        // A full-width full stop from an input method is a point as well; the
        // box's validator refuses whatever else is no score.
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (im->commitString().contains(QChar(0x3002))) {
            QString commit = im->commitString();
            commit.replace(QChar(0x3002), u'.');
            // Rebuilds the event with the same preedit text and attributes and only the commit
            // text changed.
            QInputMethodEvent mapped(im->preeditString(), im->attributes());
            mapped.setCommitString(commit, im->replacementStart(), im->replacementLength());
            // The filter is removed while the event is resent, so the mapped event goes straight
            // to the box instead of back through this filter. The original event is then dropped.
            box->removeEventFilter(this);
            QCoreApplication::sendEvent(box, &mapped);
            box->installEventFilter(this);
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace tessaly
