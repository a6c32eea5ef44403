/*
 * Implements a grid widget on top of QTableView. Texts are stored sparsely per row in a private
 * table model, with per-cell attributes and an optional text source, and writes are gathered into
 * one dataChanged at the next event loop. A delegate draws fixed rows and columns as headers and
 * marks the current data cell. Once the grid scrolls, three frameless strip views (left, top,
 * corner) share the model and delegate and lie over the viewport, so fixed cells stay in place.
 * Row and column merges are recorded and rebuilt as spans before the next paint. Mouse input from
 * the grid and from the strips goes through handleMouse, which reports cells and twip positions
 * through signals.
 */
#include "widgets/flex_grid.h"

#include "widgets/units.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace tessaly {

namespace {

// Alignment used for a column that has none set, and for every newly inserted column.
constexpr Qt::Alignment kDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kTextPadding = 4;          // pixels left and right of a cell's text
constexpr int kDefaultColWidth = 64;     // pixels
constexpr int kRowPadding = 6;           // pixels a row has beyond its font's height
constexpr int kFittedColumnIdeographs = 16;   // widest a column widens to fit its texts
constexpr int kMeasuredTextsKept = 20000;     // widths kept before the cache starts again
// Colour given to each view's viewport Base, so it fills the area past the last row and column.
const QColor kDefaultBackColorBkg(0x80, 0x80, 0x80);

// Takes the font by value, so the caller's font is unchanged. Fixed rows are drawn, measured and
// sized in this bold variant.
QFont fixedRowFont(QFont font)
{
    font.setBold(true);
    return font;
}

// Adds vertical centring only when no vertical flag is set. For example, AlignRight becomes
// AlignRight|AlignVCenter, while AlignLeft|AlignTop is kept as it is.
Qt::Alignment withVertical(Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    return alignment;
}

// The width a header text asks for: its drawn width, but at least its width in a
// font where every non-ASCII character is one ideograph wide and an ASCII
// character (a blank too) half of that, the measure the format strings are
// written for.
int headerTextWidth(const QFontMetrics &fm, const QString &text)
{
    // Counts half-ideograph units. For example, two ASCII letters and one non-ASCII character give
    // 1 + 1 + 2 = 4 halves.
    int halves = 0;
    for (const QChar c : text)
        halves += c.unicode() < 0x80 ? 1 : 2;
    // Width of the one ideograph this font is measured by; every half unit is half of it.
    const int ideograph = fm.horizontalAdvance(QChar(0x4E00));
    // The +1 rounds the half count up. With 4 halves and an ideograph 14 px wide: (4*14 + 1) / 2 =
    // 28, so the result is max(drawn width, 28).
    return std::max(fm.horizontalAdvance(text), (halves * ideograph + 1) / 2);
}

// The lowest a shown row may be: the height of its font (the fixed rows' bold
// one too) with room for the grid line and a margin above and below.
int fontRowHeight(const QFont &font)
{
    // Example: a font 16 px high whose bold variant is 17 px gives 17 + kRowPadding = 23.
    return std::max(QFontMetrics(font).height(), QFontMetrics(fixedRowFont(font)).height()) + kRowPadding;
}

// Maps a single button to 1 (left), 2 (right) or 4 (middle); any other button gives 0.
int mouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The same codes ORed for every button held, e.g. left and right together give 3.
int mouseButtonsCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

// Shift = 1, Control = 2, Alt = 4, ORed together; Shift with Alt gives 5.
int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

// An optional sign and digits with at most one decimal point, blanks around them.
bool readNumber(const QString &text, double *value)
{
    // Surrounding blanks are dropped before the check, so " 12 " is accepted; a blank inside, as
    // in "1 2", is rejected.
    const QString t = text.trimmed();
    qsizetype i = 0;
    // Only one leading sign is allowed. A sign on its own gets through the loop but then fails the
    // digit count.
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    // Every character after the sign must be a digit or the first point. So "1e3", "1,000" and
    // "1.2.3" are rejected, while "5.", "+.5" and "-3" pass this check.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    // A text with no digit at all, such as "." or "-", is not a number.
    if (digits == 0)
        return false;
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}

using SortKey = GridTextKey;

// Only the Generic kind gets a rank: 0 for a blank text, 1 for a number (with its value kept), 2
// for other text. Other kinds store only the text.
SortKey sortKey(const QString &text, FlexGrid::SortKind kind)
{
    SortKey key;
    key.text = text;
    if (kind == FlexGrid::SortKind::Generic) {
        if (text.trimmed().isEmpty())
            key.rank = 0;
        else if (readNumber(text, &key.number))
            key.rank = 1;
        else
            key.rank = 2;
    }
    return key;
}

// Returns negative, zero or positive, like QString::compare.
int compareKeys(const SortKey &a, const SortKey &b, FlexGrid::SortKind kind)
{
    // TextNoCase ignores ranks and compares the texts without regard to case.
    if (kind == FlexGrid::SortKind::TextNoCase)
        return QString::compare(a.text, b.text, Qt::CaseInsensitive);
    // Generic order puts blanks first, then numbers, then other text. So "10" sorts before "a",
    // and "" sorts before both.
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    // Numbers compare by value, so "9" comes before "10", unlike a text comparison.
    if (a.rank == 1)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    // Non-numeric texts compare case-sensitively.
    if (a.rank == 2)
        return QString::compare(a.text, b.text);
    // Two blanks are equal, so a stable sort leaves blank rows in their order.
    return 0;
}

// Where a section starts in content coordinates; a hidden one starts where the
// visible section before it ends.
int sectionStart(const QHeaderView *header, int logical)
{
    // A visible section reports its own position.
    if (!header->isSectionHidden(logical))
        return header->sectionPosition(logical);
    // Walks back in visual order to the nearest visible section and starts where that one ends.
    // For example, with column 0 at 64 px and column 1 hidden, column 1 starts at 64. With no
    // visible section before it, the start is 0.
    for (int v = header->visualIndex(logical) - 1; v >= 0; --v) {
        const int l = header->logicalIndex(v);
        if (!header->isSectionHidden(l))
            return header->sectionPosition(l) + header->sectionSize(l);
    }
    return 0;
}

} // namespace

// Public entry points for other code. All of them use the Generic number-aware ordering.
bool readGridNumber(const QString &text, double *value)
{
    return readNumber(text, value);
}

GridTextKey gridTextKey(const QString &text)
{
    return sortKey(text, FlexGrid::SortKind::Generic);
}

int compareGridKeys(const GridTextKey &a, const GridTextKey &b)
{
    return compareKeys(a, b, FlexGrid::SortKind::Generic);
}

// Example order: "" < "2" < "10" < "A" < "b".
int compareGridTexts(const QString &a, const QString &b)
{
    return compareGridKeys(gridTextKey(a), gridTextKey(b));
}

// Rows of texts plus the attributes set on single cells. Texts written through
// setText are announced to the views once, at the next event loop, as one
// dataChanged over the cells written.
class FlexGridModel : public QAbstractTableModel {
public:
    // Starts with no rows and no columns; the grid sets its size after construction.
    explicit FlexGridModel(QObject *parent) : QAbstractTableModel(parent) {}

    // A table has no children, so any valid parent index has no rows or columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_cols; }

    // An empty text returns an invalid QVariant, so nothing is drawn. Other roles come only from
    // attributes set on that cell.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            QString t = text(index.row(), index.column());
            return t.isEmpty() ? QVariant() : QVariant(std::move(t));
        }
        // Skips the hash lookup entirely while no cell has any attribute.
        if (m_attributes.isEmpty())
            return {};
        const auto it = m_attributes.constFind(key(index.row(), index.column()));
        return it == m_attributes.cend() ? QVariant() : it->value(role);
    }

    // Display and edit roles go to the text store. Every other role becomes a cell attribute and
    // is announced at once, not batched.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid())
            return false;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            setText(index.row(), index.column(), value.toString());
            return true;
        }
        // operator[] creates the cell's entry even when a role is being removed, so an entry can
        // end up empty. attributesOf treats an empty entry as no attributes.
        QHash<int, QVariant> &cell = m_attributes[key(index.row(), index.column())];
        if (value.isValid())
            cell.insert(role, value);
        else
            cell.remove(role);
        emit dataChanged(index, index, {role});
        return true;
    }

    // Cells are enabled only: never selectable or editable through the view.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    // The attributes set on a cell; null when it has none.
    const QHash<int, QVariant> *attributesOf(int row, int col) const
    {
        if (m_attributes.isEmpty())
            return nullptr;
        const auto it = m_attributes.constFind(key(row, col));
        return it == m_attributes.cend() || it->isEmpty() ? nullptr : &*it;
    }

    // The text written in the cell, else the source's text where it has one.
    QString text(int row, int col) const
    {
        // The row must lie within the model; callers such as TextMatrix check this. Indexing the
        // row vector has no bounds check.
        const std::vector<QString> &r = m_rows[size_t(row)];
        // A written text wins over the source. A cell written with an empty text still shows the
        // source's text.
        if (size_t(col) < r.size() && !r[size_t(col)].isEmpty())
            return r[size_t(col)];
        // The source's rectangle is inclusive on all four sides.
        if (m_source.text && row >= m_source.top && row <= m_source.bottom && col >= m_source.left
            && col <= m_source.right)
            return m_source.text(row, col);
        return QString();
    }

    void setSource(FlexGrid::TextSource source)
    {
        // Both the old and the new rectangle are announced, so cells the old source filled and
        // cells the new one fills are redrawn.
        const FlexGrid::TextSource before = std::exchange(m_source, std::move(source));
        for (const FlexGrid::TextSource &s : {before, m_source})
            if (s.text && !m_rows.empty() && m_cols > 0 && s.top <= s.bottom && s.left <= s.right)
                touch(std::max(0, s.top), std::max(0, s.left), s.bottom, s.right);
    }

    // The source's texts written into the cells, the source dropped: rows moved keep their texts.
    void keepSourceTexts()
    {
        if (!m_source.text)
            return;
        const FlexGrid::TextSource source = std::exchange(m_source, {});
        // Limits the source rectangle to the grid, so source.text is asked only for existing
        // cells.
        const int bottom = std::min(source.bottom, int(m_rows.size()) - 1);
        const int right = std::min(source.right, m_cols - 1);
        for (int row = std::max(0, source.top); row <= bottom; ++row) {
            std::vector<QString> &r = m_rows[size_t(row)];
            for (int col = std::max(0, source.left); col <= right; ++col) {
                // A cell that already has its own text keeps it.
                if (size_t(col) < r.size() && !r[size_t(col)].isEmpty())
                    continue;
                QString t = source.text(row, col);
                if (t.isEmpty())
                    continue;
                // A row's vector grows to full width with its first text, as the member comment
                // requires.
                if (r.size() < size_t(m_cols))
                    r.resize(size_t(m_cols));
                r[size_t(col)] = std::move(t);
            }
        }
    }

    // The row and column must be within the model. Writing an empty text into a row that has no
    // vector yet allocates nothing.
    void setText(int row, int col, const QString &value)
    {
        std::vector<QString> &r = m_rows[size_t(row)];
        if (size_t(col) >= r.size()) {
            if (value.isEmpty())
                return;
            r.resize(size_t(m_cols));
        }
        r[size_t(col)] = value;
        // Only queues the change; views hear of it at the next event loop via flush.
        touch(row, col, row, col);
    }

    // Drops the source and every text, but keeps the cell attributes.
    void clearTexts()
    {
        m_source = {};
        for (std::vector<QString> &r : m_rows)
            r.clear();
        // The whole grid is announced once, unless it has no cells.
        if (!m_rows.empty() && m_cols > 0)
            touch(0, 0, int(m_rows.size()) - 1, m_cols - 1);
    }

    // New rows start with empty vectors. Removed rows take their vectors and attributes with them.
    void setRowCount(int n)
    {
        const int rows = int(m_rows.size());
        if (n > rows) {
            beginInsertRows({}, rows, n - 1);
            m_rows.resize(size_t(n));
            endInsertRows();
        } else if (n < rows) {
            beginRemoveRows({}, n, rows - 1);
            m_rows.resize(size_t(n));
            if (!m_attributes.isEmpty())
                m_attributes.removeIf([n](auto it) { return int(it.key() >> 32) >= n; });
            endRemoveRows();
        }
    }

    // Growing leaves existing row vectors short; setText widens a row when it is written.
    void setColumnCount(int n)
    {
        if (n > m_cols) {
            beginInsertColumns({}, m_cols, n - 1);
            m_cols = n;
            endInsertColumns();
        } else if (n < m_cols) {
            beginRemoveColumns({}, n, m_cols - 1);
            m_cols = n;
            // Rows wider than the new count are cut, keeping the vector length at most the column
            // count.
            for (std::vector<QString> &r : m_rows)
                if (r.size() > size_t(n))
                    r.resize(size_t(n));
            if (!m_attributes.isEmpty())
                m_attributes.removeIf([n](auto it) { return int(quint32(it.key())) >= n; });
            endRemoveColumns();
        }
    }

    // Takes out rows first … first + count - 1; the rows below move up, attributes with them.
    void takeRows(int first, int count)
    {
        // Source texts are frozen first; otherwise the rows moving up would show the source's
        // texts for their new positions.
        keepSourceTexts();
        beginRemoveRows({}, first, first + count - 1);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
        if (!m_attributes.isEmpty()) {
            QHash<quint64, QHash<int, QVariant>> attributes;
            for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it) {
                // Example: takeRows(2, 3) keeps row 1 as 1, drops rows 2 to 4, and re-keys row 7
                // as 4.
                const int row = int(it.key() >> 32);
                if (row < first || row >= first + count)
                    attributes.insert(key(row < first ? row : row - count, int(quint32(it.key()))), it.value());
            }
            m_attributes = std::move(attributes);
        }
        endRemoveRows();
    }

    // Puts row first + order[i] at row first + i, attributes with it.
    void permuteRows(int first, const std::vector<int> &order)
    {
        keepSourceTexts();
        // Rows are moved out into a buffer first; moving them in place would overwrite rows not
        // yet read.
        std::vector<std::vector<QString>> moved(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            moved[i] = std::move(m_rows[size_t(first + order[i])]);
        for (size_t i = 0; i < order.size(); ++i)
            m_rows[size_t(first) + i] = std::move(moved[i]);
        if (!m_attributes.isEmpty()) {
            // to is the inverse of order. For example, with first = 1 and order {2, 0, 1}: to[2] =
            // 1, to[0] = 2, to[1] = 3, so the attributes of old row 3 move to row 1.
            std::vector<int> to(order.size());
            for (size_t i = 0; i < order.size(); ++i)
                to[size_t(order[i])] = first + int(i);
            QHash<quint64, QHash<int, QVariant>> attributes;
            for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it) {
                const int row = int(it.key() >> 32);
                const int col = int(quint32(it.key()));
                const bool inside = row >= first && row < first + int(order.size());
                attributes.insert(key(inside ? to[size_t(row - first)] : row, col), it.value());
            }
            m_attributes = std::move(attributes);
        }
        // The row count does not change, so a dataChanged over the moved rows, across all columns,
        // is enough for the views.
        if (m_cols > 0)
            touch(first, 0, first + int(order.size()) - 1, m_cols - 1);
    }

    // Sends the pending dataChanged now.
    void flush()
    {
        if (!m_pending)
            return;
        m_pending = false;
        // Rows or columns may have been removed since the change was recorded, so the rectangle is
        // cut to the current size. If the grid is now empty, nothing is sent.
        const int rows = rowCount();
        const int top = m_top, left = m_left;
        const int bottom = std::min(m_bottom, rows - 1), right = std::min(m_right, m_cols - 1);
        if (top <= bottom && left <= right)
            emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
    }

private:
    // Row in the upper 32 bits and column in the lower. The cast to quint32 keeps a column's sign
    // bits out of the row half.
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

    // The first change schedules one queued flush. Later changes before it runs only grow the
    // bounding rectangle. For example, (2,3) then (5,1) become rows 2 to 5 and columns 1 to 3;
    // cells in between that were never written are announced too.
    void touch(int top, int left, int bottom, int right)
    {
        if (!m_pending) {
            m_pending = true;
            m_top = top, m_left = left, m_bottom = bottom, m_right = right;
            QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
            return;
        }
        m_top = std::min(m_top, top);
        m_left = std::min(m_left, left);
        m_bottom = std::max(m_bottom, bottom);
        m_right = std::max(m_right, right);
    }

    // A row's vector is empty until a text is written in it, then Cols long.
    std::vector<std::vector<QString>> m_rows;
    // The model's column count. Row vectors are either empty or this long, apart from rows left
    // short when columns were added.
    int m_cols = 0;
    // Supplies texts for unwritten cells inside its rectangle, without storing them.
    FlexGrid::TextSource m_source;
    // Per-cell role values, keyed by key(row, col).
    QHash<quint64, QHash<int, QVariant>> m_attributes;
    // True while a queued flush is outstanding.
    bool m_pending = false;
    // Bounding rectangle of the pending changes; meaningful only while m_pending is set.
    int m_top = 0, m_left = 0, m_bottom = 0, m_right = 0;
};

// A fixed strip: a table view whose layout and scroll range the grid brings up to date.
class FlexGridStrip : public QTableView {
public:
    using QTableView::QTableView;
    using QAbstractItemView::executeDelayedItemsLayout;
    using QTableView::updateGeometries;
};

// Asks the grid to bring its views up to date before the next paint: their delayed
// layouts, resized rows and columns, spans.
const QEvent::Type kBeforePaintEvent = QEvent::Type(QEvent::registerEventType());

// Draws fixed cells as headers and applies the column alignments.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    // The grid is the parent and owns the delegate. m_grid is used at paint time for the fixed
    // counts, colours and current cell.
    explicit FlexGridDelegate(FlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The current data cell carries a thin frame whether or not the grid has the
    // focus, so the row being worked on stays in sight while an editor or box
    // beside the grid holds the focus.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The option is completed before drawing, so the one-line path sees the final font,
        // alignment and features.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        // Falls back to the style's full item drawing whenever the cell is more than one plain
        // line.
        if (!paintOneLine(painter, cell, style))
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        const int row = index.row();
        const int col = index.column();
        // Only the grid's current cell (Row, Col) gets the frame, and only when it is a data cell;
        // a current fixed cell gets none.
        if (row != m_grid->Row() || col != m_grid->Col() || row < m_grid->m_fixedRows || col < m_grid->m_fixedCols)
            return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // The 1.5 px inset puts a 1 px pen on pixel centres inside the cell, clear of the grid
        // line.
        painter->drawRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5));
        painter->restore();
    }

protected:
    // Per cell: the attributes looked up once, the fixed rows' font and the fixed
    // cells' palette made once for the font and palette they come from.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base fills in text, font and the cell's own attribute roles. Grid defaults below
        // apply only to roles the cell does not set itself.
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row();
        const int col = index.column();
        const bool fixedRow = row < m_grid->m_fixedRows;
        const bool fixed = fixedRow || col < m_grid->m_fixedCols;
        const QHash<int, QVariant> *own = m_grid->m_model->attributesOf(row, col);
        const auto hasOwn = [own](int role) { return own && own->value(role).isValid(); };
        if (!hasOwn(Qt::TextAlignmentRole))
            option->displayAlignment = fixedRow ? Qt::AlignCenter : m_grid->ColAlignment(col);
        if (fixedRow) {
            // The bold font and its metrics are rebuilt only when the incoming font changes. The
            // empty optional forces the first build.
            if (!m_fixedMetrics || option->font != m_fixedFrom) {
                m_fixedFrom = option->font;
                m_fixedFont = fixedRowFont(option->font);
                m_fixedMetrics.emplace(m_fixedFont);
            }
            option->font = m_fixedFont;
            option->fontMetrics = *m_fixedMetrics;
        }
        if (!hasOwn(Qt::BackgroundRole))
            option->backgroundBrush = fixed ? m_grid->m_backColorFixed : m_grid->m_backColor;
        if (fixed) {
            if (!hasOwn(Qt::ForegroundRole)) {
                // A palette's cacheKey changes on any modification, so the copy using ButtonText
                // as the text colour is rebuilt only when the palette changes.
                if (option->palette.cacheKey() != m_paletteFrom) {
                    m_paletteFrom = option->palette.cacheKey();
                    m_fixedPalette = option->palette;
                    m_fixedPalette.setColor(QPalette::Text, m_fixedPalette.color(QPalette::ButtonText));
                }
                option->palette = m_fixedPalette;
            }
        }
        // The current cell's frame is the grid's own (paint), not the style's.
        option->state &= ~QStyle::State_HasFocus;
        // The grid draws no selection highlight; its views also use NoSelection.
        option->state &= ~QStyle::State_Selected;
        // Wrapping is on only when the cell is at least two lines tall. With 16 px line spacing, a
        // 32 px row wraps and a 23 px row does not.
        if (option->rect.height() >= 2 * option->fontMetrics.lineSpacing())
            option->features |= QStyleOptionViewItem::WrapText;
        else
            option->features &= ~QStyleOptionViewItem::WrapText;
    }

private:
    // A cell of one line of text and nothing else drawn as the style's item view
    // item draws it (its background, then the text laid out once where the style
    // lays it out), for the styles known to draw it so: the style lays a text out
    // several times over to place and clip it. False when the style must draw it.
    bool paintOneLine(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style) const
    {
        // The style check and the text margin are recomputed only when a different style draws.
        // The margin is the style's focus-frame margin plus one.
        if (style != m_styleFrom) {
            m_styleFrom = style;
            const QByteArray name = style->metaObject()->className();
            m_plainStyle = name == "QFusionStyle" || name == "QWindowsStyle";
            m_textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
        }
        constexpr auto kOther = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
                                | QStyleOptionViewItem::HasDecoration;
        // Wrapped text, check boxes, icons, selected, focused or editing states, and multi-line
        // text all go to the style.
        if (!m_plainStyle || (cell.features & kOther)
            || (cell.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing))
            || cell.text.contains(QChar::LineSeparator))
            return false;
        painter->save();
        painter->setClipRect(cell.rect);
        // The style still draws the panel, so backgrounds from the option or the cell look as the
        // style makes them.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
        if (!cell.text.isEmpty()) {
            // Disabled widgets use the Disabled colour group; an enabled widget in an inactive
            // window uses Inactive.
            QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
                group = QPalette::Inactive;
            painter->setPen(cell.palette.color(group, QPalette::Text));
            const QRect textRect = cell.rect.adjusted(m_textMargin, 0, -m_textMargin, 0);
            QTextOption option;
            // ManualWrap keeps the text on one line of the text rectangle's width. Horizontal
            // alignment comes from the text option within that line.
            option.setWrapMode(QTextOption::ManualWrap);
            option.setTextDirection(cell.direction);
            option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
            QTextLayout layout(cell.text, cell.font);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            // Only the vertical place is taken from the aligned box. For example, a 23 px cell
            // with 17 px of text, vertically centred, starts the text 3 px down.
            const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                                     layout.boundingRect().size().toSize(), textRect);
            layout.draw(painter, QPointF(textRect.x(), placed.top()));
        }
        painter->restore();
        return true;
    }

    FlexGrid *m_grid;
    // Style for which m_plainStyle and m_textMargin were computed. The caches are mutable because
    // painting is const.
    mutable const QStyle *m_styleFrom = nullptr;
    mutable bool m_plainStyle = false;
    mutable int m_textMargin = 0;
    // Font the cached bold font and metrics were made from.
    mutable QFont m_fixedFrom;
    mutable QFont m_fixedFont;
    mutable std::optional<QFontMetrics> m_fixedMetrics;
    // cacheKey of the palette m_fixedPalette was copied from; 0 before the first fixed cell.
    mutable qint64 m_paletteFrom = 0;
    mutable QPalette m_fixedPalette;
};

// Fixed cells start in the palette's Button colour and data cells in its Base colour.
FlexGrid::FlexGrid(QWidget *parent)
    : QTableView(parent)
    , m_backColorFixed(palette().color(QPalette::Button))
    , m_backColorBkg(kDefaultBackColorBkg)
    , m_backColor(palette().color(QPalette::Base))
{
    // The model is a child of the grid and lives as long as it does.
    m_model = new FlexGridModel(this);
    setModel(m_model);
    // Must exist before setUpView, which hands it to the view.
    m_delegate = new FlexGridDelegate(this);

    // Default row height is the font-based minimum, e.g. 23 px for the font in the example above.
    setUpView(this, fontRowHeight(font()));

    QAbstractItemModel *m = model();
    // Spans are indexes into rows and columns, so a structure change marks the merges for
    // rebuilding.
    auto structureChanged = [this] {
        if (hasMerges())
            markMergesDirty();
    };
    connect(m, &QAbstractItemModel::rowsInserted, this, structureChanged);
    connect(m, &QAbstractItemModel::rowsRemoved, this, structureChanged);
    connect(m, &QAbstractItemModel::columnsInserted, this,
            [this, structureChanged](const QModelIndex &, int first, int last) {
                // m_align keeps exactly one entry per column. Inserted columns get the default
                // alignment at their own positions.
                m_align.insert(m_align.begin() + first, size_t(last - first + 1), kDefaultAlignment);
                structureChanged();
            });
    connect(m, &QAbstractItemModel::columnsRemoved, this,
            [this, structureChanged](const QModelIndex &, int first, int last) {
                // Removed columns drop their alignments, and column merges past the new last
                // column are forgotten.
                m_align.erase(m_align.begin() + first, m_align.begin() + last + 1);
                const int cols = columnCount();
                m_mergeCols.removeIf([cols](auto it) { return it.key() >= cols; });
                structureChanged();
            });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] {
        const int rows = rowCount();
        // Row merges past the new last row are forgotten.
        m_mergeRows.removeIf([rows](auto it) { return it.key() >= rows; });
    });
    // A changed row or column count lays the views out later. Left to the paint, that
    // layout asks for a second paint of the whole grid; it runs before the paint instead.
    connect(m, &QAbstractItemModel::rowsInserted, this, &FlexGrid::postBeforePaint);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &FlexGrid::postBeforePaint);
    connect(m, &QAbstractItemModel::columnsInserted, this, &FlexGrid::postBeforePaint);
    connect(m, &QAbstractItemModel::columnsRemoved, this, &FlexGrid::postBeforePaint);
    // So does a resized row or column: a table view brings its scroll range and drawing
    // up to date on a timer, which runs after the paint and paints again.
    for (QTableView *view : views()) {
        // QTableView connects each header's sectionResized to its own private slot. Where
        // disconnect succeeds, the grid takes over and brings that view up to date before the next
        // paint.
        const std::pair<QHeaderView *, const char *> resizes[] = {
            {view->verticalHeader(), SLOT(rowResized(int,int,int))},
            {view->horizontalHeader(), SLOT(columnResized(int,int,int))}};
        for (const auto &[header, slot] : resizes) {
            if (!disconnect(header, SIGNAL(sectionResized(int,int,int)), view, slot))
                continue;   // the view keeps its own timer
            connect(header, &QHeaderView::sectionResized, this, [this, view] {
                // Each view is listed at most once, however many of its sections were resized.
                if (!m_resized.contains(view))
                    m_resized.append(view);
                postBeforePaint();
            });
        }
    }

    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        // Slot 0 is the horizontal bar and slot 1 the vertical one. The reference points into a
        // member, so it lives as long as the grid.
        int &last = m_lastScroll[bar == verticalScrollBar()];
        connect(bar, &QScrollBar::valueChanged, this, [this, bar, &last](int value) {
            // A value left outside the range can only have been left by the range
            // shrinking under it: the bar re-bounds itself, nobody scrolled.
            const bool rebound = (last > bar->maximum() && value == bar->maximum())
                                 || (last < bar->minimum() && value == bar->minimum());
            last = value;
            // Keeps the strips aligned with the grid's new position, and makes them on the first
            // scroll.
            syncStripScroll();
            if (rebound)
                emit ScrollRebound();
            else
                emit Scroll();
        });
    }
    // A new grid has 2 rows and 2 columns.
    m_model->setRowCount(2);
    m_model->setColumnCount(2);
    // Makes cell (0, 0) current and lays out any strips.
    syncCurrent();
    styleFixed();
}

FlexGrid::~FlexGrid()
{
    // The strips watch the model and use the delegate: let them go first, and
    // unhook them before, so the event filter never sees a strip being destroyed.
    QTableView *strips[] = {m_corner, m_top, m_left};
    // Nulling first makes views(), layoutStrips and eventFilter see no strips while they are
    // deleted.
    m_corner = m_top = m_left = nullptr;
    // May hold strip pointers that are about to be destroyed.
    m_resized.clear();
    for (QTableView *strip : strips) {
        if (strip)
            strip->viewport()->removeEventFilter(this);
    }
    for (QTableView *strip : strips)
        delete strip;
}

int FlexGrid::rowCount() const
{
    return m_model->rowCount();
}

int FlexGrid::columnCount() const
{
    return m_model->columnCount();
}

// The grid always comes first. The strips are made together, so they are either all present or all
// absent.
QList<QTableView *> FlexGrid::views() const
{
    if (!m_corner)
        return {const_cast<FlexGrid *>(this)};
    return {const_cast<FlexGrid *>(this), m_left, m_top, m_corner};
}

// Shared by the grid and every strip, so all draw cells the same way.
void FlexGrid::setUpView(QTableView *view, int rowHeight)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Sections are sized only in code. A minimum of 1 px allows small sizes; hiding is used
        // for zero.
        header->setMinimumSectionSize(1);
    }
    view->horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    // No editing, no selection, and pixel-wise scrolling.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setTextElideMode(Qt::ElideNone);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setItemDelegate(m_delegate);
    // Lets MouseMove be emitted without a button held.
    view->viewport()->setMouseTracking(true);
    QPalette p = view->viewport()->palette();
    p.setColor(QPalette::Base, m_backColorBkg);
    view->viewport()->setPalette(p);
}

// Strips are needed only when there are fixed rows or columns and the grid is scrolled off its
// origin.
bool FlexGrid::stripsNeeded() const
{
    return (m_fixedRows > 0 || m_fixedCols > 0)
           && (horizontalScrollBar()->value() != 0 || verticalScrollBar()->value() != 0);
}

void FlexGrid::makeStrips()
{
    // Each strip pointer is paired with an object name.
    const std::pair<QTableView **, const char *> strips[] = {
        {&m_left, "fixedCols"}, {&m_top, "fixedRows"}, {&m_corner, "fixedCorner"}};
    // Strips take the grid's current default row height rather than recomputing it from the font.
    const int rowHeight = verticalHeader()->defaultSectionSize();
    for (auto [strip, name] : strips) {
        auto *view = new FlexGridStrip(this);
        view->setObjectName(QLatin1String(name));
        view->setModel(model());
        setUpView(view, rowHeight);
        view->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
        view->setFrameShape(QFrame::NoFrame);
        view->setFocusPolicy(Qt::NoFocus);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The grid watches each strip's viewport for mouse, wheel, tooltip and paint events.
        view->viewport()->installEventFilter(this);
        view->hide();
        // A strip's range change can move its bars, so offsets are set again from the grid.
        connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &FlexGrid::syncStripScroll);
        connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FlexGrid::syncStripScroll);
        *strip = view;
    }
    // The grid's sizes, hidden rows and columns and spans, as the strips would
    // have followed them from the start.
    copySizesTo(m_top, false, true);
    // The top and corner strips show only fixed rows, so they copy only those heights. The left
    // strip copies every row.
    copySizesTo(m_corner, false, true);
    copySizesTo(m_left, true, true);
    // Spans already on the grid are rebuilt so the new strips get them too.
    if (m_hasSpans || hasMerges()) {
        m_mergesDirty = true;
        applyMerges();
    }
}

void FlexGrid::setRows(int n)
{
    // A negative count means no rows.
    n = std::max(0, n);
    m_model->setRowCount(n);
    // The current row stays in range; for example, row 9 with n = 5 becomes row 4.
    m_row = std::clamp(m_row, 0, std::max(0, n - 1));
    syncCurrent();
    layoutStrips();
}

void FlexGrid::removeRows(int row, int count)
{
    row = std::max(0, row);
    // Example: with 10 rows, removeRows(8, 5) removes only 2 rows.
    count = std::min(count, Rows() - row);
    if (count <= 0)
        return;
    m_model->takeRows(row, count);
    // The current row keeps its cell; on a row taken out, the row that came up to its place.
    if (m_row >= row + count)
        m_row -= count;
    m_row = std::clamp(m_row, 0, std::max(0, Rows() - 1));
    syncCurrent();
    layoutStrips();
}

void FlexGrid::setCols(int n)
{
    // A negative count means no columns; the current column is clamped as setRows clamps the row.
    n = std::max(0, n);
    m_model->setColumnCount(n);
    m_col = std::clamp(m_col, 0, std::max(0, n - 1));
    syncCurrent();
    layoutStrips();
}

void FlexGrid::setFixedRows(int n)
{
    // A negative count means no fixed rows. styleFixed then re-lays the strips and repaints.
    m_fixedRows = std::max(0, n);
    styleFixed();
}

void FlexGrid::setFixedCols(int n)
{
    m_fixedCols = std::max(0, n);
    styleFixed();
}

// Called whenever the fixed row or column counts change.
void FlexGrid::styleFixed()
{
    // The strips take the sizes the grid has now, then their places.
    if (m_corner) {
        copySizesTo(m_top, false, true);
        copySizesTo(m_corner, false, true);
        copySizesTo(m_left, true, true);
    }
    // Merge runs are split at the fixed boundary, so moving that boundary means rebuilding them.
    if (hasMerges())
        markMergesDirty();
    layoutStrips();
    for (QTableView *view : views())
        view->viewport()->update();
}

// Changes only what differs, since each setRowHidden or resizeSection restarts header layout work.
// allRows = false limits the rows to the fixed ones.
void FlexGrid::copySizesTo(QTableView *strip, bool allRows, bool allCols)
{
    const int rows = allRows ? rowCount() : std::min(m_fixedRows, rowCount());
    for (int r = 0; r < rows; ++r) {
        const bool hidden = isRowHidden(r);
        if (strip->isRowHidden(r) != hidden)
            strip->setRowHidden(r, hidden);
        if (!hidden && strip->rowHeight(r) != rowHeight(r))
            strip->verticalHeader()->resizeSection(r, rowHeight(r));
    }
    const int cols = allCols ? columnCount() : std::min(m_fixedCols, columnCount());
    for (int c = 0; c < cols; ++c) {
        const bool hidden = isColumnHidden(c);
        if (strip->isColumnHidden(c) != hidden)
            strip->setColumnHidden(c, hidden);
        if (!hidden && strip->columnWidth(c) != columnWidth(c))
            strip->horizontalHeader()->resizeSection(c, columnWidth(c));
    }
}

// Applies one width to the grid and every strip, so their columns line up. A hidden column keeps
// its old width.
void FlexGrid::applyColSize(int col, int px, bool hidden)
{
    for (QTableView *view : views()) {
        if (hidden) {
            if (!view->isColumnHidden(col))
                view->setColumnHidden(col, true);
        } else {
            if (view->isColumnHidden(col))
                view->setColumnHidden(col, false);
            view->horizontalHeader()->resizeSection(col, px);
        }
    }
    // Only a fixed column changes the left strip's width.
    if (col < m_fixedCols)
        layoutStrips();
}

// The left strip gets every row. The top and corner strips get only fixed rows, the only rows they
// show.
void FlexGrid::applyRowSize(int row, int px, bool hidden)
{
    const bool fixed = row < m_fixedRows;
    for (QTableView *view : views()) {
        if (!fixed && (view == m_top || view == m_corner))
            continue;
        if (hidden) {
            if (!view->isRowHidden(row))
                view->setRowHidden(row, true);
        } else {
            if (view->isRowHidden(row))
                view->setRowHidden(row, false);
            view->verticalHeader()->resizeSection(row, px);
        }
    }
    // Only a fixed row changes the top strip's height.
    if (fixed)
        layoutStrips();
}

// Sum of the fixed rows' current heights in pixels.
int FlexGrid::fixedHeightPx() const
{
    int h = 0;
    for (int r = 0, n = std::min(m_fixedRows, rowCount()); r < n; ++r)
        h += rowHeight(r);
    return h;
}

// Sum of the fixed columns' current widths in pixels.
int FlexGrid::fixedWidthPx() const
{
    int w = 0;
    for (int c = 0, n = std::min(m_fixedCols, columnCount()); c < n; ++c)
        w += columnWidth(c);
    return w;
}

void FlexGrid::layoutStrips()
{
    // Unscrolled, the grid draws its fixed cells in place itself: the strips
    // are made the first time it scrolls.
    if (!m_corner) {
        if (!stripsNeeded())
            return;
        makeStrips();
    }
    const QRect vp = viewport()->geometry();
    // Fixed rows taller than the viewport are cut to it, and so are fixed columns wider than it.
    const int fh = std::min(fixedHeightPx(), vp.height());
    const int fw = std::min(fixedWidthPx(), vp.width());
    // Geometry is set only when it changes; visibility is set on every call.
    auto place = [](QTableView *strip, bool shown, const QRect &rect) {
        if (shown && strip->geometry() != rect)
            strip->setGeometry(rect);
        strip->setVisible(shown);
    };
    // The left strip runs the full viewport height, the top strip the full width, and the corner
    // covers where they meet.
    place(m_left, m_fixedCols > 0 && fw > 0, QRect(vp.x(), vp.y(), fw, vp.height()));
    place(m_top, m_fixedRows > 0 && fh > 0, QRect(vp.x(), vp.y(), vp.width(), fh));
    place(m_corner, m_fixedRows > 0 && m_fixedCols > 0 && fh > 0 && fw > 0, QRect(vp.x(), vp.y(), fw, fh));
    // The top strip over the left one, the corner over both: raised only when out of
    // that order, as each raise restacks and repaints.
    const QObjectList &stack = children();
    // Children stack in list order, the last on top. The raises run only unless the corner is last
    // and the top strip is just below it.
    if (stack.size() < 2 || stack.last() != m_corner || stack[stack.size() - 2] != m_top) {
        m_top->raise();
        m_corner->raise();
    }
    syncStripScroll();
}

// With no strips yet, this goes through layoutStrips, which makes them once the grid has scrolled.
void FlexGrid::syncStripScroll()
{
    if (!m_corner) {
        layoutStrips();
        return;
    }
    // The top strip follows horizontally only, the left strip vertically only, and the corner
    // never scrolls.
    m_top->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_top->verticalScrollBar()->setValue(0);
    m_left->horizontalScrollBar()->setValue(0);
    m_left->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_corner->horizontalScrollBar()->setValue(0);
    m_corner->verticalScrollBar()->setValue(0);
}

// Runs the base layout first, then sets scroll steps, then places the strips over the new
// viewport.
void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // One wheel or arrow step is one default row vertically and half a default column (32 px)
    // horizontally.
    verticalScrollBar()->setSingleStep(verticalHeader()->defaultSectionSize());
    horizontalScrollBar()->setSingleStep(kDefaultColWidth / 2);
    layoutStrips();
}

// Out-of-range cells read as an empty text.
QString FlexGrid::TextMatrix(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return {};
    return m_model->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) {
        qWarning("FlexGrid::setTextMatrix: cell (%d, %d) outside a grid of %d x %d", row, col,
                 rowCount(), columnCount());
        return;
    }
    // Merges of this row or column depend on its texts. The lookups are skipped when a rebuild is
    // already pending.
    if (!m_mergesDirty && (m_mergeCols.contains(col) || m_mergeRows.contains(row)))
        markMergesDirty();
    m_model->setText(row, col, text);
}

// Each '|'-separated entry makes one column. An optional leading ^, < or > sets it centred, left
// or right, and the rest becomes the header text in row 0. For example, "<Name|>Qty|^" gives three
// columns, the last centred with an empty header.
void FlexGrid::setFormatString(const QString &format)
{
    if (format.isEmpty())
        return;
    const QStringList entries = format.split(u'|');
    // Resets the column count to the entry count. The columnsInserted and columnsRemoved handlers
    // keep m_align the same size.
    setCols(int(entries.size()));
    // Row 0 must exist to hold the headers.
    if (rowCount() < 1)
        setRows(1);
    // Headers are measured in the bold font that fixed rows use.
    const QFontMetrics fm(fixedRowFont(font()));
    for (int c = 0; c < entries.size(); ++c) {
        QString header = entries[c];
        Qt::Alignment alignment = kDefaultAlignment;
        if (!header.isEmpty()) {
            const QChar mark = header[0];
            if (mark == u'^' || mark == u'<' || mark == u'>') {
                alignment = mark == u'^' ? Qt::AlignCenter
                                         : (mark == u'<' ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
                header.remove(0, 1);
            }
        }
        m_align[size_t(c)] = alignment;
        setTextMatrix(0, c, header);
        // Width = header width + padding on both sides + 1 px for a grid line. For example, a 40
        // px header gives 40 + 8 + 1 = 49.
        applyColSize(c, headerTextWidth(fm, header) + 2 * kTextPadding + (showGrid() ? 1 : 0), false);
    }
    layoutStrips();
    for (QTableView *view : views())
        view->viewport()->update();
}

// Hidden or out-of-range columns report 0 twips.
int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= columnCount() || isColumnHidden(col))
        return 0;
    return pixelsToTwips(columnWidth(col));
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= columnCount())
        return;
    // A negative width counts as 0. Any width that converts to 0 px hides the column instead of
    // sizing it.
    const int px = twipsToPixels(std::max(0, twips));
    applyColSize(col, px, px <= 0);
}

int FlexGrid::lowestRowPx() const
{
    // -1 marks the value as stale; changeEvent sets it on a font change.
    if (m_lowestRow < 0)
        m_lowestRow = fontRowHeight(font());
    return m_lowestRow;
}

int FlexGrid::RowHeight(int row) const
{
    // Hidden or out-of-range rows report 0 twips.
    if (row < 0 || row >= rowCount() || isRowHidden(row))
        return 0;
    return pixelsToTwips(rowHeight(row));
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= rowCount())
        return;
    const int px = twipsToPixels(std::max(0, twips));
    // Rows are never lower than the font allows; for example, a request worth 10 px with a 23 px
    // minimum gives 23. A request of 0 px hides the row.
    applyRowSize(row, std::max(px, lowestRowPx()), px <= 0);
}

// Only widens columns, never narrows them, and caps each at kFittedColumnIdeographs ideographs
// plus padding. Hidden columns are skipped.
void FlexGrid::widenColumnsToText(int firstCol, int lastCol, int fromRow, int toRow)
{
    firstCol = std::max(0, firstCol);
    lastCol = std::min(lastCol, columnCount() - 1);
    fromRow = std::max(0, fromRow);
    toRow = std::min(toRow, rowCount() - 1);
    const QFontMetrics fm(font());
    // Cached widths hold only for one font. They are also dropped wholesale once the cache passes
    // kMeasuredTextsKept entries.
    if (m_widthFont != font() || m_textWidths.size() > kMeasuredTextsKept) {
        m_textWidths.clear();
        m_widthFont = font();
    }
    const int room = 2 * kTextPadding + (showGrid() ? 1 : 0);
    // Example: a 14 px ideograph with 9 px of room gives a cap of 16*14 + 9 = 233 px.
    const int widest = kFittedColumnIdeographs * fm.horizontalAdvance(QChar(0x4E00)) + room;
    for (int c = firstCol; c <= lastCol; ++c) {
        if (isColumnHidden(c))
            continue;
        int needed = 0;
        // Stops reading a column once it has reached the cap, since wider texts cannot change the
        // result.
        for (int r = fromRow; r <= toRow && needed < widest; ++r) {
            const QString text = TextMatrix(r, c);
            auto width = m_textWidths.constFind(text);
            if (width == m_textWidths.cend())
                width = m_textWidths.insert(text, fm.horizontalAdvance(text));
            needed = std::max(needed, *width + room);
        }
        // needed stays 0 for an empty range, so such a column is left as it is.
        needed = std::min(needed, widest);
        if (needed > columnWidth(c))
            applyColSize(c, needed, false);
    }
}

int FlexGrid::textRoom(int col) const
{
    // Column width left for text after both paddings and the grid line.
    return columnWidth(col) - 2 * kTextPadding - (showGrid() ? 1 : 0);
}

// Shows the full text only when it does not fit its cell, measured in the font the delegate draws
// with. Returns true, so the view shows no tooltip of its own.
bool FlexGrid::showCellToolTip(QTableView *view, QHelpEvent *event)
{
    const QModelIndex index = view->indexAt(event->pos());
    const QString text = index.isValid() ? index.data().toString() : QString();
    const QRect rect = index.isValid() ? view->visualRect(index) : QRect();
    const QVariant ownFont = index.isValid() ? index.data(Qt::FontRole) : QVariant();
    // Fixed rows use the bold font. Other cells use their own FontRole resolved against the grid
    // font, else the grid font.
    const QFont cellFont = index.row() < m_fixedRows ? fixedRowFont(font())
                           : ownFont.isValid()       ? qvariant_cast<QFont>(ownFont).resolve(font())
                                                     : font();
    const int needed = QFontMetrics(cellFont).horizontalAdvance(text) + 2 * kTextPadding;
    // Passing the cell rect lets the tooltip close when the pointer leaves that cell.
    if (!text.isEmpty() && needed > rect.width())
        QToolTip::showText(event->globalPos(), text, view->viewport(), rect);
    else
        QToolTip::hideText();
    return true;
}

Qt::Alignment FlexGrid::ColAlignment(int col) const
{
    // Out-of-range columns read as the default alignment.
    if (col < 0 || size_t(col) >= m_align.size())
        return kDefaultAlignment;
    return m_align[size_t(col)];
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || size_t(col) >= m_align.size())
        return;
    // Alignments without a vertical part are centred vertically.
    m_align[size_t(col)] = withVertical(alignment);
    for (QTableView *view : views())
        view->viewport()->update();
}

void FlexGrid::setRow(int row)
{
    // Out-of-range rows are ignored and leave the current row unchanged.
    if (row < 0 || row >= rowCount())
        return;
    m_row = row;
    syncCurrent();
}

void FlexGrid::setCol(int col)
{
    // Out-of-range columns are ignored.
    if (col < 0 || col >= columnCount())
        return;
    m_col = col;
    syncCurrent();
}

void FlexGrid::syncCurrent()
{
    // An empty grid, or one whose current cell is out of range, leaves the view's current index
    // alone.
    if (m_row >= rowCount() || m_col >= columnCount())
        return;
    // m_row and m_col hold the current cell; the view's current index follows them, never the
    // other way except for key moves.
    const QModelIndex index = model()->index(m_row, m_col);
    if (currentIndex() == index)
        return;
    // Making a cell current never scrolls.
    m_syncing = true;
    // The base reaction to a new current index scrolls to it when auto-scroll is on. It is
    // switched off only for this call.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScroll);
    m_syncing = false;
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only a key move writes back into m_row and m_col. Syncs from code and mouse moves set those
    // fields themselves.
    if (m_keyMove && !m_syncing && current.isValid()) {
        m_row = current.row();
        m_col = current.column();
    }
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    // Marks the base key handling, so currentChanged knows the move came from a key.
    m_keyMove = true;
    QTableView::keyPressEvent(event);
    m_keyMove = false;
}

QModelIndex FlexGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The keys move within the data cells.
    const QModelIndex index = QTableView::moveCursor(cursorAction, modifiers);
    if (!index.isValid())
        return index;
    int row = index.row();
    int col = index.column();
    // Keys never land on a fixed cell while data cells exist. For example, with one fixed row, Up
    // from row 1 comes back to row 1.
    if (rowCount() > m_fixedRows)
        row = std::max(row, m_fixedRows);
    if (columnCount() > m_fixedCols)
        col = std::max(col, m_fixedCols);
    return model()->index(row, col);
}

// The hint is ignored; cells are brought just into view.
void FlexGrid::scrollTo(const QModelIndex &index, ScrollHint)
{
    // Brings a data cell out from under the fixed strips and into the viewport.
    if (!index.isValid())
        return;
    updateGeometries();   // scroll ranges as the sizes are now, after a resize just made
    const QRect vp = viewport()->rect();
    const int row = index.row();
    const int col = index.column();
    // Fixed and hidden rows never scroll, since the strips show fixed rows unscrolled.
    if (row >= m_fixedRows && !isRowHidden(row)) {
        const int fh = std::min(fixedHeightPx(), vp.height());
        const int top = rowViewportPosition(row);
        const int bottom = top + rowHeight(row);
        QScrollBar *bar = verticalScrollBar();
        // Example: 23 px of fixed rows and a row whose top is at 10 scrolls up by 13.
        if (top < fh)
            bar->setValue(bar->value() - (fh - top));
        else if (bottom > vp.height())
            bar->setValue(bar->value() + std::min(bottom - vp.height(), top - fh));
    }
    // Same rule for columns, with the fixed width and horizontal bar.
    if (col >= m_fixedCols && !isColumnHidden(col)) {
        const int fw = std::min(fixedWidthPx(), vp.width());
        const int left = columnViewportPosition(col);
        const int right = left + columnWidth(col);
        QScrollBar *bar = horizontalScrollBar();
        if (left < fw)
            bar->setValue(bar->value() - (fw - left));
        else if (right > vp.width())
            bar->setValue(bar->value() + std::min(right - vp.width(), left - fw));
    }
}

QRect FlexGrid::cellRect(int row, int col) const
{
    // Out-of-range cells give an empty rect.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return {};
    // Fixed cells stay put while scrolled, so only data cells are shifted by the scroll offset.
    const int x = sectionStart(horizontalHeader(), col) - (col < m_fixedCols ? 0 : horizontalOffset());
    const int y = sectionStart(verticalHeader(), row) - (row < m_fixedRows ? 0 : verticalOffset());
    const int line = showGrid() ? 1 : 0;
    const int w = isColumnHidden(col) ? 0 : std::max(0, columnWidth(col) - line);
    // The grid line is left out of the size. A hidden cell has zero size where it would start.
    const int h = isRowHidden(row) ? 0 : std::max(0, rowHeight(row) - line);
    // Returned in grid widget coordinates: the viewport's position is added.
    return QRect(viewport()->geometry().topLeft() + QPoint(x, y), QSize(w, h));
}

// The current cell's place and size, in twips, in grid widget coordinates.
int FlexGrid::CellLeft() const { return pixelsToTwips(cellRect(m_row, m_col).x()); }
int FlexGrid::CellTop() const { return pixelsToTwips(cellRect(m_row, m_col).y()); }
int FlexGrid::CellWidth() const { return pixelsToTwips(cellRect(m_row, m_col).width()); }
int FlexGrid::CellHeight() const { return pixelsToTwips(cellRect(m_row, m_col).height()); }

// Returns (column, row) as x and y, or (-1, -1) outside the viewport or past the last cell.
QPoint FlexGrid::cellAt(const QPoint &gridPos) const
{
    const QRect vp = viewport()->geometry();
    if (!vp.contains(gridPos))
        return {-1, -1};
    const QPoint p = gridPos - vp.topLeft();
    // Over a fixed strip the cell is found in the unscrolled layout.
    const int fh = m_fixedRows > 0 ? std::min(fixedHeightPx(), vp.height()) : 0;
    const int fw = m_fixedCols > 0 ? std::min(fixedWidthPx(), vp.width()) : 0;
    // Over the fixed area, subtracting the offset cancels the scroll rowAt adds. For example, with
    // offset 100 and y = 10, rowAt(-90) finds the row at content y 10.
    const int row = p.y() < fh ? rowAt(p.y() - verticalOffset()) : rowAt(p.y());
    const int col = p.x() < fw ? columnAt(p.x() - horizontalOffset()) : columnAt(p.x());
    if (row < 0 || col < 0)
        return {-1, -1};
    return {col, row};
}

void FlexGrid::handleMouse(QEvent::Type type, const QPoint &gridPos, Qt::MouseButton button,
                           Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // m_mouseRow and m_mouseCol are updated on every event, and are -1 away from any cell.
    const QPoint cell = cellAt(gridPos);
    m_mouseRow = cell.y();
    m_mouseCol = cell.x();
    // Positions are reported in twips relative to the grid widget.
    const int x = pixelsToTwips(gridPos.x());
    const int y = pixelsToTwips(gridPos.y());
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A left press or double click on a cell makes it current and arms Click. Presses outside
        // cells only emit MouseDown.
        if (button == Qt::LeftButton && m_mouseRow >= 0) {
            m_row = m_mouseRow;
            m_col = m_mouseCol;
            syncCurrent();
            m_pressed = true;
        }
        emit MouseDown(mouseButtonCode(button), shiftCode(modifiers), x, y);
        break;
    case QEvent::MouseMove:
        emit MouseMove(mouseButtonsCode(buttons), shiftCode(modifiers), x, y);
        break;
    case QEvent::MouseButtonRelease: {
        // Click follows MouseUp for a left release after an armed press, even when released
        // outside any cell.
        const bool click = button == Qt::LeftButton && m_pressed;
        if (click)
            m_pressed = false;
        emit MouseUp(mouseButtonCode(button), shiftCode(modifiers), x, y);
        if (click)
            emit Click();
        break;
    }
    default:
        break;
    }
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    // Viewport positions are mapped to the grid widget, as strip positions are. The base handler
    // is not called, so the view's own press handling never runs.
    handleMouse(event->type(), viewport()->mapTo(this, event->position().toPoint()), event->button(),
                event->buttons(), event->modifiers());
    event->accept();
}

void FlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Same mapping and routing for moves, with or without a button held.
    handleMouse(event->type(), viewport()->mapTo(this, event->position().toPoint()), event->button(),
                event->buttons(), event->modifiers());
    event->accept();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Same mapping and routing for releases.
    handleMouse(event->type(), viewport()->mapTo(this, event->position().toPoint()), event->button(),
                event->buttons(), event->modifiers());
    event->accept();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Same mapping and routing for double clicks, which handleMouse treats as a press.
    handleMouse(event->type(), viewport()->mapTo(this, event->position().toPoint()), event->button(),
                event->buttons(), event->modifiers());
    event->accept();
}

bool FlexGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // With no strips, m_corner is null, so only a strip's viewport matches.
    const bool strip = widget && m_corner
        && (widget == m_top->viewport() || widget == m_left->viewport() || widget == m_corner->viewport());
    if (strip) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            // Strip positions are mapped to the grid widget, so cellAt treats them as if over the
            // grid's own viewport.
            handleMouse(event->type(), widget->mapTo(this, me->position().toPoint()), me->button(),
                        me->buttons(), me->modifiers());
            return true;
        }
        case QEvent::Wheel:
            // Wheel turns over a strip scroll the grid; the strips then follow through
            // syncStripScroll.
            QCoreApplication::sendEvent(viewport(), event);
            return true;
        case QEvent::ToolTip: {
            QTableView *view = widget == m_top->viewport() ? m_top : widget == m_left->viewport() ? m_left : m_corner;
            return showCellToolTip(view, static_cast<QHelpEvent *>(event));
        }
        case QEvent::Paint:
            // Spans are brought up to date before a strip paints; the paint still goes on to the
            // strip.
            applyMerges();
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void FlexGrid::postBeforePaint()
{
    // At most one event is posted at a time; event() clears the flag when handling it.
    if (m_beforePaintPosted)
        return;
    m_beforePaintPosted = true;
    // Ahead of the paint: an update request waits at a lower priority.
    QCoreApplication::postEvent(this, new QEvent(kBeforePaintEvent), Qt::HighEventPriority);
}

bool FlexGrid::event(QEvent *event)
{
    if (event->type() == kBeforePaintEvent) {
        m_beforePaintPosted = false;
        // Delayed item layouts run first. Otherwise they would run during the paint and ask for a
        // second one.
        executeDelayedItemsLayout();
        for (QTableView *strip : {m_left, m_top, m_corner})
            if (strip)
                static_cast<FlexGridStrip *>(strip)->executeDelayedItemsLayout();
        // Taken out before use, so resizes made while handling it are recorded for the next event.
        const QList<QTableView *> resized = std::exchange(m_resized, {});
        for (QTableView *view : resized) {
            // Scroll ranges and drawing are brought up to date here rather than on the view's
            // timer.
            if (view == this)
                updateGeometries();
            else
                static_cast<FlexGridStrip *>(view)->updateGeometries();
            view->viewport()->update();
        }
        // Spans set in a paint would ask for another.
        applyMerges();
        return true;
    }
    return QTableView::event(event);
}

bool FlexGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // Spans are brought up to date before the grid paints.
        applyMerges();
        // The fixed strips lie over the viewport's first rows and columns and draw
        // those cells themselves: the grid draws only the cells they leave uncovered.
        QRegion covered;
        for (QTableView *strip : {m_left, m_top, m_corner})
            if (strip && strip->isVisible())
                covered += strip->geometry().translated(-viewport()->pos());
        if (!covered.isEmpty()) {
            const QRegion uncovered = static_cast<QPaintEvent *>(event)->region() - covered;
            // A paint fully hidden behind the strips is skipped.
            if (uncovered.isEmpty())
                return true;
            QPaintEvent paint(uncovered);
            return QTableView::viewportEvent(&paint);
        }
    }
    if (event->type() == QEvent::ToolTip)
        return showCellToolTip(this, static_cast<QHelpEvent *>(event));
    return QTableView::viewportEvent(event);
}

void FlexGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // A font change makes the cached minimum row height stale.
    if (event->type() == QEvent::FontChange)
        m_lowestRow = -1;
    // Runs only once the delegate exists.
    if (event->type() == QEvent::FontChange && m_delegate) {
        const int lowest = lowestRowPx();
        // A new default size resizes every shown row: each keeps its own height.
        QVector<int> heights(rowCount());
        for (int r = 0; r < heights.size(); ++r)
            heights[r] = rowHeight(r);
        for (QTableView *view : views())
            view->verticalHeader()->setDefaultSectionSize(lowest);
        for (int r = 0; r < heights.size(); ++r) {
            if (!isRowHidden(r))
                applyRowSize(r, std::max(heights[r], lowest), false);
        }
        layoutStrips();
    }
}

bool FlexGrid::hasMerges() const
{
    // True if any row merge, column merge or fixed span is recorded, applied or not.
    return !m_mergeCols.isEmpty() || !m_mergeRows.isEmpty() || !m_fixedSpans.isEmpty();
}

// One merge per row: a later call replaces the earlier one. A negative toCol reaches to the last
// column when applied.
void FlexGrid::mergeRow(int row, int fromCol, int toCol)
{
    if (row < 0)
        return;
    // A negative fromCol starts at column 0.
    m_mergeRows.insert(row, {std::max(0, fromCol), toCol});
    markMergesDirty();
    viewport()->update();
}

// One merge per column, replaced by a later call. A negative toRow reaches to the last row when
// applied.
void FlexGrid::mergeCol(int col, int fromRow, int toRow)
{
    if (col < 0)
        return;
    m_mergeCols.insert(col, {std::max(0, fromRow), toRow});
    markMergesDirty();
    viewport()->update();
}

void FlexGrid::mergeCells(int row, int col, int rowSpan, int colSpan)
{
    // Non-positive spans and negative positions are ignored.
    if (row < 0 || col < 0 || rowSpan < 1 || colSpan < 1)
        return;
    m_fixedSpans.append({row, col, rowSpan, colSpan});
    // Spans up to date and no standing merge to come after it: the new span alone
    // is added, as rebuilding them all would (a grid of many spans builds in linear time).
    if (!m_mergesDirty && m_mergeCols.isEmpty() && m_mergeRows.isEmpty()) {
        // Spans are cut to the grid. For example, row 8 with rowSpan 5 in 10 rows spans 2 rows; a
        // cut span of 1x1 sets nothing.
        const int rs = std::min(rowSpan, rowCount() - row);
        const int cs = std::min(colSpan, columnCount() - col);
        if (rs > 1 || cs > 1) {
            for (QTableView *view : views())
                view->setSpan(row, col, rs, cs);
            m_hasSpans = true;
        }
        return;
    }
    markMergesDirty();
    applyMerges();
}

// Forgets every merge and span. clearSpans runs only if spans were set.
void FlexGrid::clearMerges()
{
    m_mergeCols.clear();
    m_mergeRows.clear();
    m_fixedSpans.clear();
    if (m_hasSpans)
        for (QTableView *view : views())
            view->clearSpans();
    m_hasSpans = false;
    m_mergesDirty = false;
}

void FlexGrid::applyMerges()
{
    // Does nothing until something has marked the merges dirty, so repeated paints cost nothing.
    if (!m_mergesDirty)
        return;
    m_mergesDirty = false;
    // Every span is set on the grid and on every strip, so they draw the same merged cells.
    const QList<QTableView *> all = views();
    if (m_hasSpans)
        for (QTableView *view : all)
            view->clearSpans();
    m_hasSpans = false;
    const int rows = rowCount();
    const int cols = columnCount();
    auto span = [&](int row, int col, int rowSpan, int colSpan) {
        for (QTableView *view : all)
            view->setSpan(row, col, rowSpan, colSpan);
        m_hasSpans = true;
    };

    // Fixed spans go first. They are cut to the grid and skipped when they start past it.
    for (const Span &s : std::as_const(m_fixedSpans)) {
        if (s.row >= rows || s.col >= cols)
            continue;
        const int rs = std::min(s.rowSpan, rows - s.row);
        const int cs = std::min(s.colSpan, cols - s.col);
        if (rs > 1 || cs > 1)
            span(s.row, s.col, rs, cs);
    }

    // Runs of equal non-empty texts within [from, to] of one line; a blocked cell
    // (already merged the other way) ends a run.
    auto runs = [](int from, int to, auto text, auto blocked, auto emitRun) {
        int start = from;
        while (start <= to) {
            // A run starts at start and grows while the texts are equal. For example,
            // "A","A","","B","B","B" gives runs at 0 (length 2) and at 3 (length 3); empty cells
            // never merge.
            int end = start + 1;
            const QString first = text(start);
            if (!first.isEmpty() && !blocked(start))
                while (end <= to && !blocked(end) && text(end) == first)
                    ++end;
            if (end - start > 1)
                emitRun(start, end - start);
            start = end;
        }
    };

    QSet<qint64> merged;  // cells inside a column merge, for the row merges
    const auto key = [](int row, int col) { return (qint64(row) << 32) | quint32(col); };
    for (auto it = m_mergeCols.cbegin(); it != m_mergeCols.cend(); ++it) {
        const int col = it.key();
        if (col >= cols)
            continue;
        const int from = it->from;
        // A negative to means through the last row.
        const int to = it->to < 0 ? rows - 1 : std::min(it->to, rows - 1);
        auto text = [&](int r) { return TextMatrix(r, col); };
        // Column merges are never blocked; they take the cells first.
        auto free = [](int) { return false; };
        auto emitRun = [&](int start, int length) {
            span(start, col, length, 1);
            // Cells are recorded only when row merges exist to check against.
            if (!m_mergeRows.isEmpty())
                for (int r = start; r < start + length; ++r)
                    merged.insert(key(r, col));
        };
        // The first call covers only the fixed rows and the second only the data rows, so no run
        // crosses the fixed boundary. With no fixed rows, the first range is empty.
        runs(from, std::min(to, m_fixedRows - 1), text, free, emitRun);
        runs(std::max(from, m_fixedRows), to, text, free, emitRun);
    }
    for (auto it = m_mergeRows.cbegin(); it != m_mergeRows.cend(); ++it) {
        const int row = it.key();
        if (row >= rows)
            continue;
        const int from = it->from;
        // A negative to means through the last column.
        const int to = it->to < 0 ? cols - 1 : std::min(it->to, cols - 1);
        auto text = [&](int c) { return TextMatrix(row, c); };
        auto blocked = [&](int c) { return merged.contains(key(row, c)); };
        auto emitRun = [&](int start, int length) { span(row, start, 1, length); };
        // Runs are split at the fixed columns in the same way.
        runs(from, std::min(to, m_fixedCols - 1), text, blocked, emitRun);
        runs(std::max(from, m_fixedCols), to, text, blocked, emitRun);
    }
}

// Sorts the data rows below the fixed rows by columns fromCol to toCol, the leftmost deciding
// first. Fixed rows never move.
void FlexGrid::sortRows(int fromCol, int toCol, bool ascending, SortKind kind)
{
    const int rows = rowCount();
    const int cols = columnCount();
    const int first = m_fixedRows;
    const int count = rows - first;
    if (count < 2 || cols == 0)
        return;
    // Column bounds may be given in either order and are clamped to the grid.
    if (fromCol > toCol)
        std::swap(fromCol, toCol);
    fromCol = std::clamp(fromCol, 0, cols - 1);
    toCol = std::clamp(toCol, 0, cols - 1);
    const int keyCount = toCol - fromCol + 1;

    // Keys are built once into a flat table: the key for data row i, column k is at i * keyCount +
    // k.
    std::vector<SortKey> keys(size_t(count) * size_t(keyCount));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < keyCount; ++k)
            keys[size_t(i) * size_t(keyCount) + size_t(k)] = sortKey(TextMatrix(first + i, fromCol + k), kind);

    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps rows with equal keys in their order. Descending only negates the
    // comparison, so ties stay stable there too.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int k = 0; k < keyCount; ++k) {
            int c = compareKeys(keys[size_t(a) * size_t(keyCount) + size_t(k)],
                                keys[size_t(b) * size_t(keyCount) + size_t(k)], kind);
            if (!ascending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    // If the order is already right, nothing is moved or repainted.
    bool moved = false;
    for (int i = 0; i < count && !moved; ++i)
        moved = order[size_t(i)] != i;
    if (!moved)
        return;

    // Whole rows move: their cells and their heights.
    std::vector<int> heights(static_cast<size_t>(count));
    std::vector<char> hidden(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        heights[size_t(i)] = rowHeight(first + i);
        hidden[size_t(i)] = isRowHidden(first + i);
    }
    m_model->permuteRows(first, order);
    if (hasMerges())
        markMergesDirty();
    for (int i = 0; i < count; ++i) {
        const int from = order[size_t(i)];
        const int row = first + i;
        // Only rows whose visibility or height differs at their new position are resized.
        if (bool(hidden[size_t(from)]) != isRowHidden(row)
            || (!hidden[size_t(from)] && heights[size_t(from)] != rowHeight(row)))
            applyRowSize(row, heights[size_t(from)], hidden[size_t(from)]);
    }
}

void FlexGrid::setTextSource(TextSource source)
{
    // Merges depend on texts, so they are rebuilt after a new source.
    m_model->setSource(std::move(source));
    if (hasMerges())
        markMergesDirty();
}

void FlexGrid::clearTexts()
{
    // Merges depend on texts, so they are rebuilt after the texts are cleared.
    m_model->clearTexts();
    if (hasMerges())
        markMergesDirty();
}

void FlexGrid::setBackColorFixed(const QColor &color)
{
    // The delegate reads this colour at paint time, so a repaint is enough.
    m_backColorFixed = color;
    for (QTableView *view : views())
        view->viewport()->update();
}

void FlexGrid::setBackColorBkg(const QColor &color)
{
    // Sets each view's viewport Base, the colour past the last cell, on the grid and strips alike.
    m_backColorBkg = color;
    for (QTableView *view : views()) {
        QPalette p = view->viewport()->palette();
        p.setColor(QPalette::Base, color);
        view->viewport()->setPalette(p);
    }
}

void FlexGrid::setScrollBars(int bars)
{
    // Bit 1 enables the horizontal bar and bit 2 the vertical one. For example, 3 shows both as
    // needed, 0 shows neither, and higher bits are dropped.
    m_scrollBars = bars & 3;
    setHorizontalScrollBarPolicy(m_scrollBars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_scrollBars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace tessaly

#include "moc_flex_grid.cpp"
