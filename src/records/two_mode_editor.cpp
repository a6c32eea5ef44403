/*
 * Drives the two-mode editor behind a window's buttons: the constructor routes the add, edit,
 * update, refresh and optional delete buttons to the slots. add and edit go through enter, which
 * locks the buttons and the window's locked widgets and records the editor's text as the baseline
 * for unsaved-change checks. save and cancel end in leave, which clears the edited row, lets the
 * window reload its list through Steps::reload and unlocks everything. remove writes without
 * changing mode. While a mode is open, followSignIn and unlockToggle keep only the sign-in toggle
 * usable when the account signs out.
 */
#include "records/two_mode_editor.h"

#include "db/row_update.h"
#include "kit/save_report.h"
#include "kit/sign_in_toggle.h"
#include "kit/unsaved_changes.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tessaly::records {

namespace {

QString quote(const QString &text, int quoteLength)
{
    // The quote always ends in "..." even when the text is shorter than quoteLength; with
    // quoteLength 4, "今天班会讨论纪律" gives "(今天班会...)内容吗?".
    return QLatin1Char('(') + text.left(quoteLength) + QStringLiteral("...)内容吗?");
}

} // namespace

TwoModeEditor::TwoModeEditor(ConnectionSource connection, const Config &config, QWidget *window)
    : QObject(window), m_connection(std::move(connection)), m_config(config), m_window(window)
{
    const Buttons &b = m_config.buttons;
    connect(b.add, &QAbstractButton::clicked, this, &TwoModeEditor::add);
    connect(b.edit, &QAbstractButton::clicked, this, &TwoModeEditor::edit);
    connect(b.update, &QAbstractButton::clicked, this, &TwoModeEditor::save);
    connect(b.refresh, &QAbstractButton::clicked, this, &TwoModeEditor::cancel);
    if (b.remove)
        connect(b.remove, &QAbstractButton::clicked, this, &TwoModeEditor::remove);
    setCaptions();
    // The editor starts in Browsing, so it is read-only unless the window turned
    // readOnlyWhileBrowsing off.
    setWritable(!m_config.readOnlyWhileBrowsing);
}

QString TwoModeEditor::editQuestion(const QString &text, int quoteLength)
{
    return QStringLiteral("确定要修改") + quote(text, quoteLength);
}

QString TwoModeEditor::deleteQuestion(const QString &text, int quoteLength)
{
    return QStringLiteral("确实要删除") + quote(text, quoteLength);
}

void TwoModeEditor::setCaptions()
{
    QString update, refresh;
    switch (m_mode) {
    case Mode::Adding:
        update = QStringLiteral("保存(&U)");
        refresh = QStringLiteral("不存(&R)");
        break;
    case Mode::Editing:
        update = QStringLiteral("保存(&B)");
        refresh = QStringLiteral("不改(&R)");
        break;
    case Mode::Browsing:
        // m_left is set by the first leave and never cleared, so once swapped the browsing
        // captions stay swapped for the window's lifetime.
        update = m_left ? QStringLiteral("刷新(&U)") : QStringLiteral("更新(&U)");
        refresh = m_left ? QStringLiteral("更新(&R)") : QStringLiteral("刷新(&R)");
        break;
    }
    m_config.buttons.update->setText(update);
    m_config.buttons.refresh->setText(refresh);
}

// Any other widget type, or no editor, reads as empty text, so save would stop at the empty-text
// notice.
QString TwoModeEditor::text() const
{
    if (auto *line = qobject_cast<QLineEdit *>(m_config.editor))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_config.editor))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(m_config.editor))
        return rich->toPlainText();
    return QString();
}

void TwoModeEditor::setText(const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(m_config.editor))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(m_config.editor))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(m_config.editor))
        rich->setPlainText(text);
}

void TwoModeEditor::setWritable(bool writable)
{
    if (auto *line = qobject_cast<QLineEdit *>(m_config.editor))
        line->setReadOnly(!writable);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(m_config.editor))
        plain->setReadOnly(!writable);
    else if (auto *rich = qobject_cast<QTextEdit *>(m_config.editor))
        rich->setReadOnly(!writable);
}

void TwoModeEditor::focusEditor()
{
    if (m_config.editor)
        m_config.editor->setFocus();
}

void TwoModeEditor::setSignIn(SignInToggle *toggle)
{
    m_signIn = toggle;
    connect(toggle, &SignInToggle::stateShown, this, &TwoModeEditor::followSignIn);
}

bool TwoModeEditor::signedIn(const QString &refusal)
{
    return !m_signIn || m_signIn->confirmSignedIn(refusal);
}

void TwoModeEditor::followSignIn(bool signedIn)
{
    if (inMode())
        unlockToggle(!signedIn);
}

void TwoModeEditor::unlockToggle(bool unlock)
{
    QAbstractButton *button = m_signIn ? m_signIn->button() : nullptr;
    if (!button)
        return;
    // True for the toggle itself and for every widget it lies inside.
    const auto holdsToggle = [button](const QWidget *w) { return w == button || w->isAncestorOf(button); };
    // Signed in again: the containers of the toggle are disabled as a whole again, and the widgets
    // disabled one by one around the toggle get their own enabled flag back, which leaves them
    // disabled through their parent until leave enables it.
    if (!unlock) {
        for (QWidget *w : m_config.locked)
            if (w && holdsToggle(w))
                w->setEnabled(false);
        restoreAroundToggle();
        return;
    }
    // A locked widget that holds the toggle is enabled again with everything in
    // it but the toggle (and the widgets it lies in) disabled.
    for (QWidget *w : m_config.locked) {
        if (!w || !holdsToggle(w))
            continue;
        w->setEnabled(true);
        for (QWidget *inside : w->findChildren<QWidget *>()) {
            // Only siblings along the path to the toggle are disabled, since their children follow
            // them. Widgets already disabled are skipped so that a later restore does not enable
            // what was off before.
            if (holdsToggle(inside) || !holdsToggle(inside->parentWidget()) || !inside->isEnabledTo(w))
                continue;
            inside->setEnabled(false);
            m_lockedAroundToggle << inside;
        }
    }
    // Enabled last and explicitly, after the containers on its path were enabled.
    button->setEnabled(true);
}

void TwoModeEditor::restoreAroundToggle()
{
    for (const QPointer<QWidget> &w : std::as_const(m_lockedAroundToggle))
        if (w)
            w->setEnabled(true);
    m_lockedAroundToggle.clear();
}

bool TwoModeEditor::refused(const std::function<bool()> &test, const QString &message)
{
    // A window that gives no test never refuses.
    if (!test || test())
        return false;
    showNotice(m_window, message, kTitleHint);
    return true;
}

void TwoModeEditor::enter(Mode mode)
{
    m_mode = mode;
    const Buttons &b = m_config.buttons;
    // remove is null in the template windows and is skipped.
    for (QWidget *w : {static_cast<QWidget *>(b.add), static_cast<QWidget *>(b.edit), static_cast<QWidget *>(b.remove)})
        if (w)
            w->setEnabled(false);
    for (QWidget *w : m_config.locked)
        if (w)
            w->setEnabled(false);
    setCaptions();
    setWritable(true);
    // Taken after edit loaded the row's text or add cleared the box, so hasUnsavedText compares
    // with what the mode started from, not with an empty string.
    m_enteredText = text();
    if (m_steps.modeChanged)
        m_steps.modeChanged(mode);
    focusEditor();
}

void TwoModeEditor::leave(const Leave &how)
{
    // Runs before the locked widgets are enabled, so no widget stays disabled by the sign-out
    // handling.
    restoreAroundToggle();
    m_mode = Mode::Browsing;
    m_left = true;
    m_edited.reset();
    // reload runs while the buttons are still disabled and after m_edited is cleared; the window
    // sees the mode as Browsing already.
    if (m_steps.reload)
        m_steps.reload(how);
    setCaptions();
    const Buttons &b = m_config.buttons;
    for (QWidget *w : m_config.locked)
        if (w)
            w->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(b.add), static_cast<QWidget *>(b.edit), static_cast<QWidget *>(b.remove)})
        if (w)
            w->setEnabled(true);
    setWritable(!m_config.readOnlyWhileBrowsing);
    if (m_steps.modeChanged)
        m_steps.modeChanged(Mode::Browsing);
}

void TwoModeEditor::add()
{
    // A click during a mode is ignored; mayAdd returning false leaves the editor browsing with its
    // text untouched.
    if (inMode() || (m_steps.mayAdd && !m_steps.mayAdd()))
        return;
    // Without emptyOnAdd the text already in the editor becomes the starting text and the
    // baseline.
    if (m_config.emptyOnAdd)
        setText(QString());
    enter(Mode::Adding);
}

void TwoModeEditor::edit()
{
    // hasChoice is tested before current, so a window with no list entry chosen gets
    // editWithoutChoice rather than editWithoutRow.
    if (inMode() || refused(m_steps.hasChoice, m_config.messages.editWithoutChoice))
        return;
    const std::optional<Document> row = m_steps.current ? m_steps.current() : std::nullopt;
    if (!row) {
        showNotice(m_window, m_config.messages.editWithoutRow, kTitleHint);
        return;
    }
    if (!askYesNo(m_window, editQuestion(row->text, m_config.quoteLength), kTitleHint))
        return;
    // Kept for the whole mode: save and cancel take its id, and the update receives the row as it
    // was read.
    m_edited = row;
    setText(row->text);
    enter(Mode::Editing);
}

void TwoModeEditor::save()
{
    const auto current = [this]() -> std::optional<qint64> {
        const std::optional<Document> row = m_steps.current ? m_steps.current() : std::nullopt;
        return row ? std::optional<qint64>(row->id) : std::nullopt;
    };
    // While browsing, the update button writes nothing; it only asks the window to reload and keep
    // the current row.
    if (m_mode == Mode::Browsing) {
        leave({Mode::Browsing, true, current()});
        return;
    }
    const QString typed = text();
    // Tested before the window's add checks and the sign-in, so an empty box never reaches them;
    // whitespace counts as text.
    if (typed.isEmpty()) {
        showNotice(m_window, m_config.messages.emptyText, kTitleHint);
        focusEditor();
        return;
    }
    if (m_mode == Mode::Adding) {
        const std::optional<NewDocument> row = m_steps.newRow ? m_steps.newRow(typed) : std::nullopt;
        if (!row)
            return;
        // Checked after newRow, so the window's own refusals come first; a missing sign-in keeps
        // the mode and the typed text.
        if (!signedIn()) {
            focusEditor();
            return;
        }
        const InsertOutcome r = db::saveWith<InsertOutcome>(m_connection(), [&](db::Connection &c) {
            return insertDocument(c, row->kind, typed, row->displayName, row->duplicateOf);
        });
        if (!r.ok) {
            reportSaveFailure(m_window, QStringLiteral("没有保存："), r.error, kTitleHint);
            focusEditor();
            return;
        }
        // The inserted row's id becomes the row the window makes current.
        leave({Mode::Adding, true, r.id});
        return;
    }
    if (!signedIn()) {
        focusEditor();
        return;
    }
    // Editing is entered only from edit, which set m_edited first.
    const qint64 id = m_edited->id;
    const db::SaveOutcome r = db::saveWith<db::SaveOutcome>(m_connection(), [&](db::Connection &c) {
        // The description quotes the row's old text, for example "这条内容(今天班会讨论...)" with
        // quoteLength 6.
        return updateDocumentText(c, *m_edited, typed,
                                  QStringLiteral("这条内容(%1...)").arg(m_edited->text.left(m_config.quoteLength)));
    });
    if (!r.ok) {
        reportSaveFailure(m_window, QStringLiteral("没有保存："), r.error, kTitleHint);
        focusEditor();
        return;
    }
    leave({Mode::Editing, true, id});
}

void TwoModeEditor::cancel()
{
    std::optional<qint64> row;
    // After cancelling an add no row is named; after cancelling an edit the edited row stays
    // current.
    if (m_mode == Mode::Editing) {
        row = m_edited->id;
    } else if (m_mode == Mode::Browsing && m_steps.current) {
        if (const std::optional<Document> d = m_steps.current())
            row = d->id;
    }
    leave({m_mode, false, row});
}

bool TwoModeEditor::settle()
{
    if (!inMode())
        return true;
    // Unchanged text skips the question. A save that stays in the mode makes the lambda report
    // failure.
    if (hasUnsavedText()
        && !settleUnsavedChanges(m_window, m_config.messages.unsaved, [this] {
               save();
               return !inMode();
           }))
        return false;
    // Reached after the text was dropped or the save did not end the mode, so cancel discards
    // whatever the editor still holds.
    if (inMode())
        cancel();
    return true;
}

void TwoModeEditor::remove()
{
    // Deleting is refused during a mode, as are add and edit.
    if (inMode() || refused(m_steps.hasChoice, m_config.messages.deleteWithoutChoice))
        return;
    const std::optional<Document> row = m_steps.current ? m_steps.current() : std::nullopt;
    if (!row) {
        showNotice(m_window, m_config.messages.deleteWithoutRow, kTitleHint);
        return;
    }
    // The question comes before the sign-in check, so a signed-out user is told only after
    // answering Yes.
    if (!askYesNo(m_window, deleteQuestion(row->text, m_config.quoteLength), kTitleHint)
        || !signedIn(QStringLiteral("班主任(%1)没有登陆，没有删除。请登陆后再删除。")))
        return;
    const db::SaveOutcome r = db::saveWith<db::SaveOutcome>(m_connection(), [&](db::Connection &c) {
        return deleteDocument(c, *row, QStringLiteral("这条内容(%1...)").arg(row->text.left(m_config.quoteLength)));
    });
    if (!r.ok) {
        reportSaveFailure(m_window, QStringLiteral("没有删除："), r.error, kTitleHint);
        // Changed elsewhere: the list shows the row as stored now.
        if (r.error.number == db::kErrRowChanged && m_steps.reload)
            m_steps.reload({Mode::Browsing, false, row->id});
        return;
    }
    // The mode was Browsing and stays so; captions and m_left are left as they were, and no row is
    // named because the deleted one is gone.
    if (m_steps.reload)
        m_steps.reload({Mode::Browsing, false, std::nullopt, true});
}

} // namespace tessaly::records
