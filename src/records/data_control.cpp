/*
 * Implements a data-source widget: a sunken bar with four move buttons and a caption, over a
 * record set that Refresh() reads whole into memory. Refresh reopens the connection when needed.
 * It runs either SELECT * on a bare table name or the given SQL with its bound values, copies the
 * field names and rows, and sits on the first row. Every move goes through moveTo, which emits
 * Validate while the record being left is still current, lets a handler cancel or close, then
 * clamps the position and emits Reposition. Errors go through raiseError, and ReportDataError and
 * ShowRecordPosition attach a window's usual handlers for errors and the caption.
 */
#include "records/data_control.h"

#include "widgets/messages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>

namespace tessaly {

namespace {

// A record source without blanks that is a valid name stands for a whole table.
bool isTableName(const QString &source)
{
    // Any blank makes the source SQL text. For example "SELECT * FROM t" is run as written, while
    // a single word that db::isValidIdentifier accepts is read as a whole table.
    for (const QChar ch : source)
        if (ch.isSpace())
            return false;
    return db::isValidIdentifier(source);
}

QToolButton *moveButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    // Each button is a child of the bar, so the bar owns and deletes it; NoFocus keeps keyboard
    // focus in the window when a button is clicked.
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(12, 12));
    b->setFixedWidth(18);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

DataControl::DataControl(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QFrame(this);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bar);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_first = moveButton(bar, "first", QStyle::SP_MediaSkipBackward, QStringLiteral("第一条记录"));
    m_previous = moveButton(bar, "previous", QStyle::SP_MediaSeekBackward, QStringLiteral("上一条记录"));
    m_next = moveButton(bar, "next", QStyle::SP_MediaSeekForward, QStringLiteral("下一条记录"));
    m_last = moveButton(bar, "last", QStyle::SP_MediaSkipForward, QStringLiteral("最后一条记录"));
    m_caption = new QLabel(bar);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    // The caption gets stretch factor 1, so it takes the width between the two button pairs.
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);

    // The buttons stay on the records: next on the last record and previous on
    // the first do nothing, so a user never lands on EOF or BOF.
    connect(m_first, &QToolButton::clicked, this, [this] { MoveFirst(); });
    connect(m_last, &QToolButton::clicked, this, [this] { MoveLast(); });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (!m_open || m_rows.isEmpty())
            return;
        // With 3 rows at position 2, the target is bounded to 2 and equals the position, so
        // nothing moves. From EOF (position 3) the target bounds back to 2, so the button returns
        // the user to the last record.
        const int target = qBound(0, m_pos + 1, int(m_rows.size()) - 1);
        if (target != m_pos)
            moveTo(target, Action::MoveNext);
    });
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (!m_open || m_rows.isEmpty())
            return;
        // At position 0 the target bounds to 0 and nothing moves; from BOF (-1) the target becomes
        // 0, bringing the user back onto the first record.
        const int target = qBound(0, m_pos - 1, int(m_rows.size()) - 1);
        if (target != m_pos)
            moveTo(target, Action::MovePrevious);
    });
    // There is no record set yet, so all four buttons start disabled.
    updateButtons();
}

DataControl::~DataControl()
{
    // The connection is closed explicitly when the control goes away.
    m_conn.close();
}

// Only stores the source and values; nothing is run until the next Refresh().
void DataControl::setRecordSource(const QString &source, const QVariantList &params)
{
    m_recordSource = source;
    m_params = params;
}

QString DataControl::Caption() const
{
    return m_caption->text();
}

void DataControl::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

bool DataControl::Refresh()
{
    // State is cleared before anything can fail, so a failed Refresh leaves no record set and
    // disabled buttons.
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_pos = -1;
    updateButtons();

    // Open on the first refresh, when the path changed, or when the file went
    // away under the open connection (a server that is off, a restored copy).
    if (m_conn.path() != m_databaseName || !m_conn.isCurrentFile()) {
        if (!m_conn.open(m_databaseName)) {
            raiseError(m_conn.error().number, m_conn.error().text);
            return false;
        }
    }

    // The trimmed text is used only to detect a table name; SQL text is run untrimmed.
    const QString source = m_recordSource.trimmed();
    const bool wholeTable = isTableName(source);
    // A table name is quoted and run without parameters, so any stored values apply only to SQL
    // text.
    const QString sql = wholeTable ? QStringLiteral("SELECT * FROM %1").arg(db::quoteIdentifier(source))
                                   : m_recordSource;
    const QVariantList params = wholeTable ? QVariantList() : m_params;
    QVector<QVector<QVariant>> rows;
    QStringList fields;
    {
        QSqlQuery q = m_conn.query(sql, params);
        // Failure of the query is read from the connection's error state, not from the returned
        // query.
        if (m_conn.error().isSet()) {
            raiseError(m_conn.error().number, m_conn.error().text);
            return false;
        }
        // Field names come from the result's record, so an empty result still has its
        // FieldNames().
        const QSqlRecord record = q.record();
        const int n = record.count();
        for (int i = 0; i < n; ++i)
            fields << record.fieldName(i);
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                // Null values stay default, invalid QVariants, which is how field() reports null.
                if (!v.isNull())
                    row[i] = v;
            }
            rows.append(std::move(row));
        }
        // An error raised while stepping through rows is checked after the loop and translated to
        // the engine's number and text; rows read so far are discarded, because m_rows is assigned
        // only below.
        if (q.lastError().isValid()) {
            const db::Error e = db::translate(q.lastError());
            raiseError(e.number, e.text);
            return false;
        }
    }   // the statement is finished here: reading holds no lock afterwards

    m_fields = fields;
    m_rows = std::move(rows);
    m_open = true;
    // An empty result gives position -1, which is EOF and BOF at once.
    m_pos = m_rows.isEmpty() ? -1 : 0;
    updateButtons();
    emit Reposition();
    return true;
}

void DataControl::Close()
{
    // Close keeps the caption and the record source, so a later Refresh can run the same source
    // again.
    m_open = false;
    m_rows.clear();
    m_fields.clear();
    m_pos = -1;
    m_conn.close();
    updateButtons();
}

int DataControl::AbsolutePosition() const
{
    // Positions -1 (BOF) and size (EOF) both report -1, as does a closed set.
    return (m_open && m_pos >= 0 && m_pos < m_rows.size()) ? m_pos : -1;
}

bool DataControl::moveTo(int pos, Action action)
{
    // Validate is emitted only when a record is current, so leaving EOF or BOF asks no handler.
    if (AbsolutePosition() >= 0) {
        int save = 0;
        // The flag is reset before each emit, so an earlier cancelMove() cannot block this move.
        m_moveCancelled = false;
        emit Validate(int(action), &save);
        // A handler that called Close() leaves m_open false; the move then stops instead of
        // positioning in an emptied set.
        if (!m_open || m_moveCancelled)   // a handler closed the record set or kept the record
            return false;
    }
    // The position is bounded to -1..size. For example, with 3 rows, MoveNext from 2 gives 3,
    // which is EOF.
    m_pos = qBound(-1, pos, int(m_rows.size()));
    updateButtons();
    emit Reposition();
    return true;
}

bool DataControl::MoveFirst()
{
    // On an empty or closed set no Validate or Reposition is emitted.
    if (!m_open || m_rows.isEmpty())
        return false;
    return moveTo(0, Action::MoveFirst);
}

bool DataControl::MoveLast()
{
    if (!m_open || m_rows.isEmpty())
        return false;
    return moveTo(int(m_rows.size()) - 1, Action::MoveLast);
}

bool DataControl::MoveNext()
{
    // MoveNext from the last record is allowed and lands on EOF; only a move from EOF itself is
    // refused.
    if (Eof())
        return false;
    return moveTo(m_pos + 1, Action::MoveNext);
}

bool DataControl::MovePrevious()
{
    if (Bof())
        return false;
    return moveTo(m_pos - 1, Action::MovePrevious);
}

bool DataControl::setAbsolutePosition(int index)
{
    // Unlike MoveNext and MovePrevious, only real rows are accepted here, so this never lands on
    // EOF or BOF.
    if (!m_open || index < 0 || index >= m_rows.size())
        return false;
    return moveTo(index, Action::Bookmark);
}

int DataControl::fieldIndex(const QString &name) const
{
    // An exact match wins. Otherwise the first field whose name matches ignoring case is used, so
    // two fields differing only in case resolve to the earlier one.
    const int exact = int(m_fields.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataControl::field(const QString &name) const
{
    const int i = fieldIndex(name);
    // The warning appears only with an open record set, so reads before a Refresh are silent.
    if (i < 0 && m_open)
        qWarning("DataControl %s: no field named %s", qPrintable(objectName()), qPrintable(name));
    return field(i);
}

QVariant DataControl::field(int index) const
{
    const int pos = AbsolutePosition();
    // A missing field, an index out of range or no current record all give an invalid QVariant,
    // the same as a null value.
    if (pos < 0 || index < 0 || index >= m_fields.size())
        return QVariant();
    return m_rows.at(pos).at(index);
}

QString DataControl::text(const QString &name) const
{
    const QVariant v = field(name);
    return v.isValid() ? v.toString() : QStringLiteral("");
}

QString DataControl::text(int index) const
{
    const QVariant v = field(index);
    return v.isValid() ? v.toString() : QStringLiteral("");
}

void DataControl::raiseError(int number, const QString &text)
{
    int response = 1;   // show the message unless a handler takes over
    emit Error(number, text, &response);
    // Any non-zero response shows the text on the control's top-level window.
    if (response != 0)
        showNotice(window(), text);
}

void DataControl::updateButtons()
{
    // Buttons stay enabled at EOF and BOF whenever rows exist, so the user can always step back
    // onto a record.
    const bool any = m_open && !m_rows.isEmpty();
    for (QToolButton *b : {m_first, m_previous, m_next, m_last})
        b->setEnabled(any);
}

void ReportDataError(DataControl &data, QWidget *parent, const QString &prefix)
{
    // The control itself is the context object, so the handler is dropped with it; the prefix is
    // copied into the lambda.
    QObject::connect(&data, &DataControl::Error, &data,
                     [parent, prefix](int, const QString &text, int *response) {
                         showNotice(parent, prefix + text);
                         // Setting the response to 0 stops raiseError from showing the text a
                         // second time.
                         if (response)
                             *response = 0;
                     });
}

QString recordPositionText(PositionText kind, int count, int position)
{
    switch (kind) {
    case PositionText::Register:
        // The position is shown as given; callers pass it 1-based, with 0 when nothing is current.
        return QStringLiteral("记录导航(共%1人 当前第%2人)").arg(count).arg(position);
    case PositionText::Students:
        return QStringLiteral("共%1人 第%2人").arg(count).arg(position);
    case PositionText::Entries:
        return QStringLiteral("共%1条 第%2条").arg(count).arg(position);
    case PositionText::None:
        // None, and any value not listed, gives a null QString.
        break;
    }
    return QString();
}

void ShowRecordPosition(DataControl &data, PositionText kind)
{
    // The control is captured by reference and is also the connection's context, so the lambda
    // never outlives it.
    QObject::connect(&data, &DataControl::Reposition, &data, [&data, kind] {
        if (QWidget *w = data.window())
            w->unsetCursor();
        if (kind == PositionText::None)
            return;
        const int count = data.RecordCount();
        // With 5 rows at index 2 this shows "共5人 第3人" for Students. At EOF, AbsolutePosition() is
        // -1, so it shows count 5 with position 0.
        const int position = count > 0 ? data.AbsolutePosition() + 1 : 0;
        data.setCaption(recordPositionText(kind, count, position));
    });
}

} // namespace tessaly

// The control's meta-object lives here, so a user of the control links only this file.
#include "moc_data_control.cpp"
