/*
 * Drives an in-place QLineEdit over a FlexGrid cell through event filters on both widgets and
 * through grid signals. A grid click runs BeginCellEdit, which writes back any open edit; openAt
 * then moves the grid's current cell, places the editor over it and fills it from the cell. Key
 * presses try move first, then the key rule, and input-method text passes the same rule one
 * character at a time. Focus loss and, when configured, a scroll end the edit through
 * CommitCellEdit, whose writeBack applies commitText and row marking and emits cellWritten.
 * m_quiet is set while this code itself moves focus or scrolls, so those events start no
 * write-back.
 */
#include "kit/cell_editor.h"

#include "widgets/flex_grid.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace tessaly {

namespace {

// Both the main Return key and the keypad Enter count, so either one ends or moves an edit the
// same way.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Any Control, Alt or Meta chord types nothing, so shortcuts are left alone. Backspace is tested
// before the text because its control character would fail the printable test below; a text of
// several characters, or a non-printable one, also types nothing.
QChar typedCharacter(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    if (event->key() == Qt::Key_Backspace)
        return QChar(8);
    const QString text = event->text();
    if (text.size() != 1 || !text[0].isPrint())
        return QChar();
    return text[0];
}

CellEditor::CellEditor(FlexGrid *grid, CellEditorConfig config, QLineEdit *editor)
    : QObject(grid), m_grid(grid), m_editor(editor)
{
    // Only an editor made here is kept in m_ownEditor, so the destructor deletes that one and
    // leaves a passed-in editor to its owner.
    if (!m_editor) {
        m_editor = new QLineEdit(grid);
        m_editor->setObjectName(QStringLiteral("Text1"));
        m_ownEditor = m_editor;
    }
    m_editor->setFrame(false);
    m_editor->setFont(grid->font());
    m_editor->hide();
    setConfig(std::move(config));

    // The grid's own item editors are switched off, so this editor is the only in-place way to
    // change a cell.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both filters lead to eventFilter: on the grid it swallows typed keys; on the editor it
    // routes mouse, key, input-method and focus-out events.
    m_grid->installEventFilter(this);
    m_editor->installEventFilter(this);

    // Opens at the grid's current cell after the click; BeginCellEdit refuses cells outside
    // canEdit.
    connect(m_grid, &FlexGrid::Click, this, [this] { BeginCellEdit(m_grid->Row(), m_grid->Col()); });
    // Scrolls caused by openAt or hideEditor (m_quiet) are ignored. Without commitOnScroll the
    // editor only follows its cell; with scrollClearsSkip the skip mark is dropped first, so the
    // commit below really writes back.
    connect(m_grid, &FlexGrid::Scroll, this, [this] {
        if (m_quiet || !isOpen())
            return;
        if (!m_config.commitOnScroll) {
            place();
            return;
        }
        if (m_config.scrollClearsSkip)
            m_skip = false;
        CommitCellEdit();
    });
    // The view laying itself out again moves the cells under the editor: it follows.
    connect(m_grid, &FlexGrid::ScrollRebound, this, [this] {
        if (isOpen())
            place();
    });
    // textEdited fires only for user changes, not for setText, so fills by fillFromCell or by the
    // checks neither set the pending mark nor run the check again.
    connect(m_editor, &QLineEdit::textEdited, this, [this] {
        m_pending = true;
        applyTextCheck();
    });
}

CellEditor::~CellEditor()
{
    // QPointer reads null once the grid has already deleted its child editor, and deleting null
    // does nothing.
    delete m_ownEditor.data();
}

void CellEditor::setConfig(CellEditorConfig config)
{
    m_config = std::move(config);
    // A maxLength of 0 or below means no limit, given as 32767, the QLineEdit default.
    m_editor->setMaxLength(m_config.maxLength > 0 ? m_config.maxLength : 32767);
}

bool CellEditor::isOpen() const
{
    return !m_editor->isHidden();
}

int CellEditor::resolveCol(int col) const
{
    // Negative columns count from the end: with 10 columns, -1 gives 9 and -2 gives 8. Other
    // values pass unchanged, even past the last column.
    return col < 0 ? m_grid->Cols() + col : col;
}

int CellEditor::firstDataRow() const
{
    return m_grid->FixedRows();
}

bool CellEditor::canEdit(int row, int col) const
{
    // An unset mayEdit allows editing; a set one is asked again on every check.
    if (m_config.mayEdit && !m_config.mayEdit())
        return false;
    if (row < firstDataRow() || row >= m_grid->Rows())
        return false;
    // The configured range and the grid bounds both apply; e.g. firstColumn 1 and lastColumn -1 on
    // 5 columns allow columns 1 to 4.
    return col >= resolveCol(m_config.firstColumn) && col <= resolveCol(m_config.lastColumn)
        && col >= 0 && col < m_grid->Cols();
}

bool CellEditor::BeginCellEdit(int row, int col)
{
    if (!canEdit(row, col))
        return false;
    // The open editor's text goes into its cell first, whether or not the editor
    // still has the focus (a message box may have taken it and not given it back).
    if (isOpen())
        writeBack();
    openAt(row, col);
    return true;
}

void CellEditor::openAt(int row, int col)
{
    m_quiet = true;   // moving the current cell may scroll the grid
    m_editRow = row;
    m_editCol = col;
    m_grid->setRow(row);
    m_grid->setCol(col);
    // scrollTo brings the cell into view before place reads its rectangle, so the geometry fits
    // the scrolled position.
    m_grid->scrollTo(m_grid->model()->index(row, col));
    m_quiet = false;

    place();
    fillFromCell();
    m_editor->show();
    // raise keeps the editor above its sibling widgets, such as the grid's viewport.
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void CellEditor::fillFromCell()
{
    m_editor->setText(m_grid->TextMatrix(m_editRow, m_editCol));
    // The cell's text is selected: typing replaces it rather than appending to it.
    m_editor->selectAll();
    // m_checkedText starts as the cell's text so a textCheck can restore it. m_pending is cleared
    // because nothing has been typed yet, which also lets a click on the editor reselect the text.
    m_checkedText = m_editor->text();
    m_pending = false;
}

void CellEditor::place()
{
    // cellRect is in grid coordinates; for an editor with another parent the point is mapped
    // through global coordinates so it still lands on the cell.
    const QRect cell = m_grid->cellRect(m_editRow, m_editCol);
    QWidget *parent = m_editor->parentWidget();
    QPoint topLeft = cell.topLeft();
    if (parent && parent != m_grid)
        topLeft = parent->mapFromGlobal(m_grid->mapToGlobal(topLeft));
    m_editor->setGeometry(QRect(topLeft, cell.size()));
}

void CellEditor::hideEditor()
{
    // m_quiet keeps the focus-out caused by moving focus to the grid from starting a second
    // commit. Focus moves only when the editor holds it, so hiding takes no focus from another
    // widget.
    m_quiet = true;
    if (m_editor->hasFocus())
        m_grid->setFocus(Qt::OtherFocusReason);
    m_editor->hide();
    m_quiet = false;
}

bool CellEditor::writeBack()
{
    const int row = m_editRow;
    const int col = m_editCol;
    // Bounds are checked again because rows may have gone since the editor opened. Row 0 before
    // the first opening also fails here whenever the grid has fixed rows.
    if (row < firstDataRow() || row >= m_grid->Rows() || col < 0 || col >= m_grid->Cols())
        return false;
    const QString text = m_config.commitText ? m_config.commitText(col, m_editor->text()) : m_editor->text();
    // The text after commitText is compared, so a commitText that maps the input to the cell's
    // current text counts as unchanged.
    const bool changed = text != m_grid->TextMatrix(row, col);
    if (!changed && !m_config.writeUnchanged)
        return false;
    m_grid->setTextMatrix(row, col, text);
    // m_pending clears only when the cell is written; an unchanged text leaves the mark as it is.
    m_pending = false;
    // The state cell is filled only when the text really changed and the cell is empty, so a
    // writeUnchanged write or an existing mark leaves it alone.
    if (changed && m_config.rowStateColumn != CellEditorConfig::kNoRowState) {
        const int stateCol = resolveCol(m_config.rowStateColumn);
        if (stateCol >= 0 && stateCol < m_grid->Cols() && m_grid->TextMatrix(row, stateCol).isEmpty())
            m_grid->setTextMatrix(row, stateCol, m_config.changedState);
    }
    emit cellWritten(row, col);
    return true;
}

void CellEditor::CommitCellEdit()
{
    if (!isOpen())
        return;
    // The skip mark costs one commit: it is cleared, and the editor stays open with its text
    // unwritten.
    if (m_skip) {
        m_skip = false;
        return;
    }
    writeBack();
    m_editor->end(false);
    hideEditor();
}

void CellEditor::CloseCellEditor()
{
    // A pending edit is written here even while the skip mark is set, unlike in CommitCellEdit;
    // hideEditor's m_quiet then stops the focus loss from writing again.
    if (m_pending) {
        writeBack();
        m_pending = false;
    }
    if (isOpen()) {
        m_editor->end(false);
        hideEditor();
    }
}

void CellEditor::cancel()
{
    // Clearing m_pending without a write-back means a later CloseCellEditor writes nothing.
    m_pending = false;
    if (isOpen())
        hideEditor();
}

void CellEditor::rowsChanged()
{
    if (!isOpen())
        return;
    // A row now past the end or of height 0 closes the edit; for a removed row, CloseCellEditor's
    // writeBack fails its bounds check and writes nothing.
    if (m_editRow < m_grid->Rows() && m_grid->RowHeight(m_editRow) > 0)
        place();
    else
        CloseCellEditor();
}

void CellEditor::applyTextCheck()
{
    // m_inCheck stops a check from starting while another one is running.
    if ((!m_config.textCheck && !m_config.refuses) || m_inCheck)
        return;
    m_inCheck = true;
    QString text = m_editor->text();
    if (m_config.textCheck)
        m_config.textCheck(m_editCol, text);
    if (m_config.refuses && m_config.refuses(m_editCol, text)) {
        // A refused text is replaced by the cell's text, selected again. m_inCheck is already
        // clear when refused runs.
        fillFromCell();
        m_inCheck = false;
        if (m_config.refused)
            m_config.refused(m_editCol);
        return;
    }
    // The text is set back only when the check changed it, so the caret stays where the user typed
    // when the check leaves the text alone.
    if (text != m_editor->text())
        m_editor->setText(text);
    m_checkedText = m_editor->text();
    m_inCheck = false;
}

bool CellEditor::move(int key)
{
    // A selection counts by its start for Left and by its end for Right, so a
    // freshly opened cell (all of it selected) moves either way at once.
    const bool selected = m_editor->hasSelectedText();
    const int pos = selected ? m_editor->selectionStart() : m_editor->cursorPosition();
    const int end = selected ? m_editor->selectionEnd() : m_editor->cursorPosition();
    int dr = 0;
    int dc = 0;
    // Up and Down ignore the caret. Left moves only from position 0, and Right only when the caret
    // or selection reaches the end: in "abc" with the caret at 2, Right stays in the line edit.
    const int keys = m_config.moveKeys;
    if (key == Qt::Key_Left) {
        if (!(keys & CellEditorConfig::MoveLeft) || pos != 0)
            return false;
        dc = -1;
    } else if (key == Qt::Key_Right) {
        if (!(keys & CellEditorConfig::MoveRight) || end != m_editor->text().size())
            return false;
        dc = 1;
    } else if (key == Qt::Key_Up) {
        if (!(keys & CellEditorConfig::MoveUp))
            return false;
        dr = -1;
    } else if (key == Qt::Key_Down || (isEnter(key) && m_config.enterMovesDown)) {
        // Enter with enterMovesDown moves down even when MoveDown is not in moveKeys.
        if (!(keys & CellEditorConfig::MoveDown) && !isEnter(key))
            return false;
        dr = 1;
    } else {
        return false;
    }

    // Limits: the data rows and the editable columns. At a limit nothing happens.
    const int lastRow = m_grid->Rows() - 1;
    // An edit cell outside the data rows still takes the key, so the line edit never sees it.
    if (m_editRow < firstDataRow() || m_editRow > lastRow)
        return true;
    if ((dc < 0 && m_editCol <= resolveCol(m_config.firstColumn))
        || (dc > 0 && m_editCol >= resolveCol(m_config.lastColumn))
        || (dr < 0 && m_editRow <= firstDataRow()) || (dr > 0 && m_editRow >= lastRow))
        return true;

    // The current cell is written before the move, so leaving it needs no focus-out.
    writeBack();
    int row = m_editRow + dr;
    // E.g. from row 3 with row 4 hidden, Down lands on row 5; when every row below is hidden, the
    // editor stays on row 3, with its text already written back. Without moveSkipsHiddenRows it
    // lands on the hidden row.
    if (dr != 0 && m_config.moveSkipsHiddenRows) {
        while (row >= firstDataRow() && row <= lastRow && m_grid->RowHeight(row) == 0)
            row += dr;
        if (row < firstDataRow() || row > lastRow)
            return true;   // every row that way is hidden: the editor stays
    }
    openAt(row, m_editCol + dc);
    // The mark set here makes the next CommitCellEdit leave the editor open instead of writing
    // back.
    if (m_config.skipWriteBackAfterMove)
        m_skip = true;
    return true;
}

bool CellEditor::editorKey(QKeyEvent *event)
{
    const int key = event->key();
    // Movement is tried first, so an arrow or an Enter that moves never reaches the key rule.
    if (move(key))
        return true;

    const QChar typed = isEnter(key) ? QChar(13) : typedCharacter(event);
    if (typed.isNull())
        return false;   // caret keys, Delete, shortcuts: the line edit's own
    if (typed == QChar(13)) {
        m_grid->setFocus(Qt::OtherFocusReason);   // the loss of focus writes back
        return true;
    }

    // Any typed key or Backspace marks the edit pending, even when the key rule then drops it.
    m_pending = true;
    if (!m_config.keyRule)
        return false;
    const QString before = m_editor->text();
    QString text = before;
    // The key rule may rewrite the whole text and also return a replacement; a rewrite puts the
    // caret at the end and becomes the checked text.
    const QChar result = m_config.keyRule(m_editCol, typed, text);
    if (text != before) {
        m_editor->setText(text);
        m_editor->end(false);
        m_checkedText = text;
    }
    if (result.isNull())
        return true;
    // Returning false lets the line edit handle the original key event itself.
    if (result == typed && text == before)
        return false;   // typed as it is
    // Otherwise the result is applied here and the event is swallowed: QChar(8) deletes like
    // Backspace, and any other character is inserted at the caret; e.g. a rule mapping 'a' to 'A'
    // inserts 'A'.
    if (result == QChar(8))
        m_editor->backspace();
    else
        m_editor->insert(QString(result));
    return true;
}

bool CellEditor::editorInputMethod(QInputMethodEvent *event)
{
    // Composed text (an input method) passes the key rule character by character.
    if (!m_config.keyRule || event->commitString().isEmpty())
        return false;
    m_pending = true;
    QString accepted;
    for (const QChar c : event->commitString()) {
        const QString before = m_editor->text();
        QString text = before;
        const QChar result = m_config.keyRule(m_editCol, c, text);
        if (text != before)
            m_editor->setText(text);
        // A dropped character, or a Backspace result, adds nothing to the accepted commit string.
        if (!result.isNull() && result != QChar(8))
            accepted += result;
    }
    // When every character passes unchanged, the original event goes through untouched.
    if (accepted == event->commitString())
        return false;
    // The filtered event keeps the preedit text, the attributes and the replacement range; only
    // the commit string changes. The filter is removed while sending, so this event is not
    // filtered again.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    m_editor->removeEventFilter(this);
    QCoreApplication::sendEvent(m_editor, &filtered);
    m_editor->installEventFilter(this);
    return true;
}

bool CellEditor::editorMouse(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Nothing typed since the editor opened or moved: the click is one on the
        // cell, which selects its text again rather than placing the caret.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || m_pending
            || !BeginCellEdit(m_editRow, m_editCol))
            return false;
        // BeginCellEdit on the same cell has written back and reopened it with the text selected;
        // m_mouseTaken then swallows the following moves and the release.
        m_mouseTaken = true;
        return true;
    }
    case QEvent::MouseMove:
        return m_mouseTaken;   // no drag from the taken press changes the selection
    case QEvent::MouseButtonRelease: {
        // The mark lasts only until the release, so the next press is judged afresh.
        const bool taken = m_mouseTaken;
        m_mouseTaken = false;
        return taken;
    }
    default:
        return false;
    }
}

bool CellEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return editorMouse(event);
        case QEvent::KeyPress:
            return editorKey(static_cast<QKeyEvent *>(event));
        case QEvent::InputMethod:
            return editorInputMethod(static_cast<QInputMethodEvent *>(event));
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A context menu or a switch to another program is no end of the edit.
            if (!m_quiet && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                CommitCellEdit();
            // Returning false lets the line edit still process its own focus-out.
            return false;
        }
        default:
            return false;
        }
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // Keys typed on the grid change no cell; Enter is ignored there.
        const auto *key = static_cast<QKeyEvent *>(event);
        return isEnter(key->key()) || !typedCharacter(key).isNull();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessaly
