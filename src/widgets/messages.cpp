/*
 * Sends every notice and question either to the installed MessageResponder or to a real modal
 * QMessageBox. Each public entry point first resolves the shown title, so a responder and a real
 * box both get a non-empty title. On the real path, makeBox builds the box, the real* function
 * adds icon and buttons, and execBox widens the box and runs it. g_responder is the only shared
 * state: installMessageResponder swaps it, and ScriptedResponder installs itself on construction,
 * restores its predecessor on destruction, records each message and answers from a queue.
 */
#include "widgets/messages.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <memory>

namespace tessaly {

namespace {

// Shared by every entry point below; null means real boxes are shown.
MessageResponder *g_responder = nullptr;

QString shownTitle(const QString &title)
{
    // An empty title becomes kProgramTitle, so "" shows "Tessaly".
    return title.isEmpty() ? kProgramTitle : title;
}

QMessageBox *makeBox(QWidget *parent, const QString &text, const QString &title)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title);
    // Applied before the box is ever shown, so the flag change cannot hide it.
    useDialogFrame(box);
    // Plain text: a '<' in a name must not switch the box to rich text, and blanks
    // at the start of a line stay where they are.
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(text));
    return box;
}

// Shows the box once it is set up (an icon lays the box out anew). A box
// narrower than its title bar needs shows the title cut short ("提…"): a spacer
// across the box's grid keeps it wide enough.
void execBox(QMessageBox &box)
{
    // Only for a grid layout: a new bottom row spans every column with a spacer of the width the
    // title needs.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle(), box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Blocks until the box closes; callers then read clickedButton().
    box.exec();
}

void realNotice(QWidget *parent, const QString &text, const QString &title)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent, text, title));
    box->setIcon(QMessageBox::NoIcon);
    QPushButton *ok = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    // OK is both default and escape button, so Enter, Esc and closing all end the notice the same
    // way.
    box->setEscapeButton(ok);
    execBox(*box);
}

bool realQuestion(QWidget *parent, const QString &text, const QString &title, bool defaultNo = false)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent, text, title));
    box->setIcon(QMessageBox::Question);
    QPushButton *yes = box->addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    box->setDefaultButton(defaultNo ? no : yes);
    // Closing the box or pressing Esc answers No.
    box->setEscapeButton(no);
    execBox(*box);
    // Anything but a click on Yes (No, Esc, closing) gives false.
    return box->clickedButton() == yes;
}

Answer realQuestionWithCancel(QWidget *parent, const QString &text, const QString &title)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent, text, title));
    box->setIcon(QMessageBox::Question);
    QPushButton *yes = box->addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    QPushButton *cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(cancel);
    execBox(*box);
    if (box->clickedButton() == yes)
        return Answer::Yes;
    // After Esc or closing, clickedButton() is the escape button, so anything other than Yes or No
    // becomes Cancel.
    return box->clickedButton() == no ? Answer::No : Answer::Cancel;
}

} // namespace

void useDialogFrame(QWidget *window)
{
    // Keeps the hint bits and clears only the window type, so the type can be set to Dialog.
    Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowType_Mask;
    flags |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
             | Qt::WindowCloseButtonHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint
               | Qt::WindowContextHelpButtonHint | Qt::FramelessWindowHint);
    // setWindowFlags hides a shown window, so it is called only when the flags differ.
    if (window->windowFlags() != flags)
        window->setWindowFlags(flags);
}

int titleBarWidth(const QString &title, const QFont &font)
{
    // The frame's icon and close button, and room on either side of the title.
    constexpr int kFrameButtons = 120;
    // A title 40 px wide in the box's font needs 160 px.
    return QFontMetrics(font).horizontalAdvance(title) + kFrameButtons;
}

QString displayText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // A lone CR and a CR LF pair each become one LF; "a\r\nb\rc" gives "a\nb\nc".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            // Skips the LF of a CR LF pair so the pair gives one break, not two.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

void showNotice(QWidget *parent, const QString &text, const QString &title)
{
    const QString shown = shownTitle(title);
    if (g_responder)
        g_responder->notice(parent, text, shown);
    else
        realNotice(parent, text, shown);
}

bool askYesNo(QWidget *parent, const QString &text, const QString &title)
{
    const QString shown = shownTitle(title);
    if (g_responder)
        return g_responder->question(parent, text, shown);
    return realQuestion(parent, text, shown);
}

bool askYesNoDefaultNo(QWidget *parent, const QString &text, const QString &title)
{
    const QString shown = shownTitle(title);
    if (g_responder)
        return g_responder->questionDefaultNo(parent, text, shown);
    // true makes No the default button.
    return realQuestion(parent, text, shown, true);
}

Answer askYesNoCancel(QWidget *parent, const QString &text, const QString &title)
{
    const QString shown = shownTitle(title);
    if (g_responder)
        return g_responder->questionWithCancel(parent, text, shown);
    return realQuestionWithCancel(parent, text, shown);
}

MessageResponder *installMessageResponder(MessageResponder *responder)
{
    MessageResponder *previous = g_responder;
    g_responder = responder;
    return previous;
}

// Installs itself in the initialiser and keeps the responder it replaced, for the destructor to
// restore.
ScriptedResponder::ScriptedResponder()
    : m_previous(installMessageResponder(this))
{
}

ScriptedResponder::~ScriptedResponder()
{
    // Restore only when still installed, so a responder destroyed out of order
    // does not reinstate one that is already gone.
    if (g_responder == this)
        installMessageResponder(m_previous);
}

QStringList ScriptedResponder::texts() const
{
    QStringList out;
    out.reserve(m_shown.size());
    for (const Shown &s : m_shown)
        out.append(s.text);
    return out;
}

void ScriptedResponder::notice(QWidget *, const QString &text, const QString &title)
{
    // A notice takes no answer from the queue.
    m_shown.append({text, shownTitle(title), false});
}

bool ScriptedResponder::question(QWidget *, const QString &text, const QString &title)
{
    m_shown.append({text, shownTitle(title), true});
    // Each question takes one queued answer; an empty queue, a queued No or a queued Cancel gives
    // false.
    return !m_answers.isEmpty() && m_answers.takeFirst() == Answer::Yes;
}

bool ScriptedResponder::questionDefaultNo(QWidget *, const QString &text, const QString &title)
{
    Shown shown{text, shownTitle(title), true};
    shown.defaultNo = true;
    m_shown.append(shown);
    return !m_answers.isEmpty() && m_answers.takeFirst() == Answer::Yes;
}

Answer ScriptedResponder::questionWithCancel(QWidget *, const QString &text, const QString &title)
{
    m_shown.append({text, shownTitle(title), true, true});
    // A queued answer is returned as it is; an empty queue gives Cancel.
    return m_answers.isEmpty() ? Answer::Cancel : m_answers.takeFirst();
}

} // namespace tessaly
