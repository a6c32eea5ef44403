/*
 * Previews a FlexGrid as a page of paper. OpenPaperPreview moves the grid onto a white sheet on a
 * grey desk, under an editable title, a drawing-date label and a page label, and hides the widgets
 * in m_normalView. The free functions do the arithmetic in twips: rows per page, page counts, a
 * page's rows and the page geometry, which px turns into pixels when the widgets are placed.
 * Paging hides rows by height: rows 0 and 1 always stay, and each page turned over has its rows
 * set to height 0. Grid mouse events step through Closed, Shown, Dragging and Dropped so the user
 * can drag a table edge along a guide line.
 */
#include "reports/paper_preview.h"

#include "kit/window_base.h"
#include "base/format.h"
#include "widgets/palette.h"
#include "widgets/flex_grid.h"
#include "widgets/units.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tessaly::reports {

namespace {

constexpr int kTitleHeight = 400;
constexpr int kDeskGrey = 0x808080;
const QColor kPaperWhite(0xFF, 0xFF, 0xFF);
const QColor kFixedGrey(0xE0, 0xE0, 0xE0);
const QColor kNormalBackground(0xC0, 0xC0, 0xFF);   // &HFFC0C0

int px(int twips) { return twipsToPixels(twips); }

} // namespace

// Counts whole header-row heights in the table, never fewer than kMinRowsPerPage: 5000 twips at
// 250 a row give 20, if the minimum is at most 20. A height of 0 or less counts as 1, so nothing
// divides by zero.
int rowsPerPage(int tableHeight, int headerRowHeight)
{
    const int rowHeight = std::max(1, headerRowHeight);
    return std::max(kMinRowsPerPage, tableHeight / rowHeight);
}

// The first two rows stay on every page, so a page holds rowsPerPage − 2 body rows, rounded up
// over rows − 2: 50 rows at 20 a page give 48 body rows at 18 a page, so 3 pages. Two rows or
// fewer give one page.
int pageCount(int rows, int rowsPerPage)
{
    const int perPage = std::max(1, rowsPerPage - 2);
    const int body = rows - 2;
    if (body <= 0)
        return 1;
    return (body + perPage - 1) / perPage;
}

// Gives a page's body rows, counted from row 2, with pages below 1 counted as 1. At 20 rows a
// page, page 1 is rows 2 … 19 and page 3 rows 38 … 55; the span can run past the grid's last row.
RowSpan pageRows(int page, int rowsPerPage)
{
    const int perPage = std::max(1, rowsPerPage - 2);
    const int first = (std::max(1, page) - 1) * perPage + 2;
    return {first, first + perPage - 1};
}

// Estimates from rows − 3 over the full rowsPerPage, rounding down even when negative. It then
// adds pages while the rows from a page's first row on exceed rowsShown, up to pageCount. With 60
// rows, 20 a page and 15 shown, the estimate is 3, pageCount is 4, and 60 − 38 = 22 > 15 lifts the
// result to 4.
int lastPageBySize(int rows, int rowsPerPage, int rowsShown)
{
    const int perPage = std::max(1, rowsPerPage);
    const int body = rows - 3;
    int last = (body >= 0 ? body / perPage : -((-body + perPage - 1) / perPage)) + 1;
    const int bound = pageCount(rows, rowsPerPage);
    while (last < bound && rows - pageRows(std::max(1, last), rowsPerPage).first > rowsShown)
        ++last;
    return last;
}

// The zones run 20 in from the left or top and 50 in from the right or bottom. They are tested
// left, right, bottom, top, so a corner belongs to the left or right edge.
Edge edgeAt(int x, int y, int w, int h)
{
    if (x >= 0 && x <= 20)
        return Edge::Left;
    if (x >= w - 50 && x <= w)
        return Edge::Right;
    if (y >= h - 50 && y <= h)
        return Edge::Bottom;
    if (y >= 0 && y <= 20)
        return Edge::Top;
    return Edge::None;
}

QString pageLabelText(int page)
{
    return QStringLiteral("第%1页").arg(page);
}

// A zero top, left, width or height keeps the value in now, so a drag passes only the one it
// moved. Width is held to kMinTableWidth and height to kMinRowsPerPage rows, then cut to whole
// rows: 5100 at 250 a row gives a table 5000 high.
PreviewGeometry layoutPreviewPage(const PreviewGeometry &now, int top, int left, int width,
                                  int height, int paperWidth, int headerRowHeight,
                                  int pageLabelWidth)
{
    if (top == 0)
        top = now.titleTop;
    if (left == 0)
        left = now.tableLeft;
    if (width == 0)
        width = now.tableWidth;
    if (height == 0)
        height = now.tableHeight;
    top = std::max(top, 0);
    left = std::max(left, 0);
    width = std::max(width, kMinTableWidth);
    const int rowHeight = std::max(1, headerRowHeight);
    height = std::max(height, kMinRowsPerPage * rowHeight);

    PreviewGeometry g = now;
    g.titleTop = top;
    // The labels sit 450 under the title and the table 250 under them, 700 in all, which
    // gridReleased relies on for the top edge.
    g.labelTop = top + 450;
    g.tableTop = g.labelTop + 250;
    g.tableWidth = width;
    g.titleWidth = width;
    g.paperLeft = 50;
    g.paperTop = 50;
    g.paperWidth = paperWidth;
    g.tableLeft = left;
    g.dateLeft = left + 200;
    g.pageLabelLeft = left + width - pageLabelWidth - 200;
    g.titleLeft = left + g.paperTop;
    // The paper is the table plus 2400. The scroll range stops at 50 when that is short: a 3000
    // table gives paper 5400 and the range 50 … 50. The range never passes 32767.
    g.paperHeight = height + 2400;
    g.scrollMin = 50;
    g.scrollMax = std::clamp(g.paperHeight - 6340, g.scrollMin, int(std::numeric_limits<qint16>::max()));
    g.rowsPerPage = rowsPerPage(height, rowHeight);
    g.tableHeight = g.rowsPerPage * rowHeight;
    return g;
}

// m_page0 is the starting page that each OpenPaperPreview lays out again, and whose lastPage rule
// decides the paging.
PaperPreview::PaperPreview(const PreviewPage &page, const QString &toolbarCaption, QWidget *parent)
    : QWidget(parent), m_page0(page)
{
    m_desk = new QWidget(this);
    fillBackground(m_desk, QColor::fromRgb(kDeskGrey));

    m_paperSheet = named(new QWidget(m_desk), "Picture3");
    fillBackground(m_paperSheet, kPaperWhite);

    m_titleBox = named(new QLineEdit(m_paperSheet), "Text1");
    m_titleBox->setFrame(false);
    m_titleBox->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_titleBox->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_titleBox->setFont(titleFont);
    // The title is the user's to edit by a click; shown, it holds no caret.
    m_titleBox->setFocusPolicy(Qt::ClickFocus);
    m_drawnAtLabel = named(new QLabel(QStringLiteral("制表时间:"), m_paperSheet), "Label10");
    m_pageLabel = named(new QLabel(pageLabelText(1), m_paperSheet), "Label11");
    m_pageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pageLabel->setFixedWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("第0000页")));
    // Four black guide lines stay hidden until a press on a table edge shows one; release hides
    // them all.
    for (QFrame **line : {&m_leftGuide, &m_bottomGuide, &m_rightGuide, &m_topGuide}) {
        *line = new QFrame(m_paperSheet);
        fillBackground(*line, Qt::black);
        (*line)->hide();
    }
    m_leftGuide->setObjectName(QStringLiteral("Line3"));
    m_bottomGuide->setObjectName(QStringLiteral("Line4"));
    m_rightGuide->setObjectName(QStringLiteral("Line5"));
    m_topGuide->setObjectName(QStringLiteral("Line6"));

    m_pageScroll = named(new QScrollBar(Qt::Vertical, this), "VScroll1");
    m_pageScroll->setRange(50, 50);

    m_toolbar = named(new QWidget(this), "Picture2");
    m_optionsButton = named(new QPushButton(QStringLiteral("项目设置"), m_toolbar), "Command6");
    m_exportButton = named(new QPushButton(QStringLiteral("打印成绩"), m_toolbar), "Command2");
    m_closePreviewButton = named(new QPushButton(QStringLiteral("关闭预览"), m_toolbar), "Command3");
    m_nextPageButton = named(new QPushButton(QStringLiteral("下一页"), m_toolbar), "Command4");
    m_previousPageButton = named(new QPushButton(QStringLiteral("上一页"), m_toolbar), "Command5");
    m_paperLabel = named(new QLabel(QStringLiteral("选打印纸"), m_toolbar), "Label6");
    m_paperCombo = named(new QComboBox(m_toolbar), "Combo2");
    m_paperCombo->addItems({QStringLiteral("用A4纸打印"), QStringLiteral("用B5纸打印")});
    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), m_toolbar), "Command7");
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->addWidget(new QLabel(toolbarCaption, m_toolbar));
    bar->addWidget(m_paperLabel);
    bar->addWidget(m_paperCombo);
    bar->addStretch();
    for (QPushButton *b : {m_optionsButton, m_previousPageButton, m_nextPageButton, m_exportButton, m_closePreviewButton, m_closeButton}) {
        // In a narrow window the buttons give way to the captions.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
        b->setSizePolicy(QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
        bar->addWidget(b);
    }

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(m_desk, 1);
    middle->addWidget(m_pageScroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(middle, 1);
    layout->addWidget(m_toolbar);

    connect(m_optionsButton, &QPushButton::clicked, this, &PaperPreview::optionsRequested);
    connect(m_exportButton, &QPushButton::clicked, this, &PaperPreview::exportRequested);
    connect(m_closeButton, &QPushButton::clicked, this, &PaperPreview::closeRequested);
    connect(m_closePreviewButton, &QPushButton::clicked, this, &PaperPreview::ClosePaperPreview);
    connect(m_nextPageButton, &QPushButton::clicked, this, &PaperPreview::nextPageClicked);
    connect(m_previousPageButton, &QPushButton::clicked, this, &PaperPreview::previousPageClicked);
    connect(m_pageScroll, &QScrollBar::valueChanged, this, &PaperPreview::pageScrolled);
}

QString PaperPreview::title() const
{
    return m_titleBox->text();
}

void PaperPreview::setToolbarEnabled(bool enabled)
{
    m_toolbar->setEnabled(enabled);
}

void PaperPreview::OpenPaperPreview(FlexGrid *grid, const QString &title, const QDate &today)
{
    // Ignored for a null grid or while already open, so a second call cannot take another grid.
    if (!grid || m_state != Closed)
        return;
    m_grid = grid;
    m_page = 1;
    m_fixedColour = grid->BackColorFixed();
    for (QWidget *w : m_normalView)
        w->hide();
    show();
    grid->setParent(m_paperSheet);
    // Lowered below its siblings on the paper, so the title and labels draw over it.
    grid->lower();
    grid->show();
    grid->setBackColorBkg(kPaperWhite);
    // Reset so nothing of an earlier preview survives; m_grid is already set, which
    // LayoutPreviewPage needs.
    m_geometry = PreviewGeometry{};
    m_geometry.tableLeft = m_page0.left;
    LayoutPreviewPage(m_page0.top, m_page0.left, m_page0.width, m_page0.height);
    grid->setBackColorFixed(kFixedGrey);
    grid->setScrollBars(0);
    if (!title.isEmpty())
        m_titleBox->setText(title);
    m_drawnAtLabel->setText(QStringLiteral("制表时间:") + shortDateText(today));
    m_drawnAtLabel->adjustSize();
    connect(grid, &FlexGrid::MouseDown, this, &PaperPreview::gridPressed);
    connect(grid, &FlexGrid::MouseMove, this, &PaperPreview::gridDragged);
    connect(grid, &FlexGrid::MouseUp, this, &PaperPreview::gridReleased);
    m_state = Shown;
    grid->viewport()->update();
}

void PaperPreview::LayoutPreviewPage(int top, int left, int width, int height)
{
    if (!m_grid)
        return;
    // Row 0's height is the row unit, and the page label's pixel width is turned into twips for
    // the layout.
    m_geometry = layoutPreviewPage(m_geometry, top, left, width, height, m_page0.paperWidth,
                                   m_grid->RowHeight(0), pixelsToTwips(m_pageLabel->width()));
    // Blocked so the reset to the top does not call pageScrolled; place puts the paper at that
    // value anyway.
    m_pageScroll->blockSignals(true);
    m_pageScroll->setRange(m_geometry.scrollMin, m_geometry.scrollMax);
    m_pageScroll->setValue(m_geometry.scrollMin);
    m_pageScroll->blockSignals(false);
    // Back on page 1: the rows of the pages turned over show again.
    if (m_page > 1)
        for (int r = 2; r < std::min(pageRows(m_page, m_geometry.rowsPerPage).first, m_grid->Rows()); ++r)
            m_grid->setRowHeight(r, kPageRowHeight);
    m_page = 1;
    m_pageLabel->setText(pageLabelText(m_page));
    place();
}

void PaperPreview::showFirstPageLabel()
{
    // The page shown stays the current one, so that paging goes on from it.
    m_pageLabel->setText(pageLabelText(1));
}

void PaperPreview::place()
{
    const PreviewGeometry &g = m_geometry;
    m_paperSheet->setGeometry(px(g.paperLeft), px(paperTopForScroll(m_pageScroll->value())), px(g.paperWidth),
                          px(g.paperHeight));
    m_titleBox->setGeometry(px(g.titleLeft), px(g.titleTop), px(g.titleWidth), px(kTitleHeight));
    m_drawnAtLabel->move(px(g.dateLeft), px(g.labelTop));
    m_pageLabel->move(px(g.pageLabelLeft), px(g.labelTop));
    placeGrid();
}

void PaperPreview::placeGrid()
{
    if (!m_grid)
        return;
    const PreviewGeometry &g = m_geometry;
    m_grid->setGeometry(px(g.tableLeft), px(g.tableTop), px(g.tableWidth),
                        px(g.tableHeight) + 2 * m_grid->frameWidth());
}

void PaperPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_state != Closed)
        place();
}

// Turns back by giving the rows of page their kPageRowHeight again; rows past the grid's end are
// skipped.
void PaperPreview::showPage(int page)
{
    m_page = page;
    const RowSpan rows = pageRows(page, m_geometry.rowsPerPage);
    for (int r = rows.first; r <= rows.last && r < m_grid->Rows(); ++r)
        m_grid->setRowHeight(r, kPageRowHeight);
    m_pageLabel->setText(pageLabelText(m_page));
}

int PaperPreview::lastPage() const
{
    if (!m_grid)
        return 1;
    const int rows = m_grid->Rows();
    // HoldsLastRow counts the pages that hold body rows; the other rule counts from what the table
    // can show.
    if (m_page0.lastPage == LastPage::HoldsLastRow)
        return pageCount(rows, m_geometry.rowsPerPage);
    // The rows the table shows under rows 0 and 1, at the height of a turned-to row.
    const int rowHeight = std::max({1, kPageRowHeight, rows > 1 ? m_grid->RowHeight(1) : 0});
    // The room under rows 0 and 1 is divided by the taller of kPageRowHeight and row 1: a 5000
    // table with rows 0 and 1 at 250, where 250 is the taller, shows 18 rows.
    const int room = m_geometry.tableHeight - m_grid->RowHeight(0) - (rows > 1 ? m_grid->RowHeight(1) : 0);
    return lastPageBySize(rows, m_geometry.rowsPerPage, std::max(0, room / rowHeight));
}

void PaperPreview::nextPageClicked()
{
    if (m_state == Closed || m_page >= lastPage())
        return;
    // Setting the current page's rows to height 0 pulls the next page's rows up under row 1.
    const RowSpan rows = pageRows(m_page, m_geometry.rowsPerPage);
    m_grid->setUpdatesEnabled(false);
    for (int r = rows.first; r <= rows.last && r < m_grid->Rows(); ++r)
        m_grid->setRowHeight(r, 0);
    m_grid->setUpdatesEnabled(true);
    ++m_page;
    m_pageLabel->setText(pageLabelText(m_page));
}

void PaperPreview::previousPageClicked()
{
    if (m_state == Closed || m_page <= 1)
        return;
    m_grid->setUpdatesEnabled(false);
    showPage(m_page - 1);
    m_grid->setUpdatesEnabled(true);
}

int PaperPreview::guidePosition(Edge edge) const
{
    return edge == Edge::Left || edge == Edge::Right ? m_guideX : m_guideY;
}

void PaperPreview::placeGuide(QFrame *line, Edge edge)
{
    const PreviewGeometry &g = m_geometry;
    if (edge == Edge::Left || edge == Edge::Right) {
        // From the paper's top to 2000 below its bottom.
        line->setGeometry(px(m_guideX), 0, 1, px(g.paperHeight + 2000));
    } else {
        line->setGeometry(0, px(m_guideY), px(g.paperWidth + 2000), 1);
    }
    line->raise();
}

void PaperPreview::hideGuides()
{
    for (QFrame *line : {m_leftGuide, m_bottomGuide, m_rightGuide, m_topGuide})
        line->hide();
}

void PaperPreview::gridDragged(int, int, int x, int y)
{
    // Without a press, a move only tracks which edge zone the pointer is over and sets the cursor.
    // m_grabbed keeps the last edge met after the pointer leaves it, and gridPressed drops it
    // through m_pointer.
    if (m_state == Shown || m_state == Dropped) {
        const Edge edge = edgeAt(x, y, m_geometry.tableWidth, m_geometry.tableHeight);
        m_pointer = edge;
        if (edge == Edge::Left || edge == Edge::Right)
            m_grid->viewport()->setCursor(Qt::SizeHorCursor);
        else if (edge == Edge::Bottom || edge == Edge::Top)
            m_grid->viewport()->setCursor(Qt::SizeVerCursor);
        else
            m_grid->viewport()->unsetCursor();
        if (edge != Edge::None)
            m_grabbed = edge;
        return;
    }
    if (m_state == Dragging) {
        // While dragging, the guide follows the pointer: the grid coordinates plus the table's
        // origin.
        m_guideX = m_geometry.tableLeft + x;
        m_guideY = m_geometry.tableTop + y;
        if (m_grabbed == Edge::Left)
            placeGuide(m_leftGuide, m_grabbed);
        else if (m_grabbed == Edge::Right)
            placeGuide(m_rightGuide, m_grabbed);
        else if (m_grabbed == Edge::Bottom)
            placeGuide(m_bottomGuide, m_grabbed);
        else if (m_grabbed == Edge::Top)
            placeGuide(m_topGuide, m_grabbed);
    }
}

void PaperPreview::gridPressed(int, int, int, int)
{
    if (m_state == Closed)
        return;
    // Only a press on an edge zone grabs that edge: a press elsewhere moves nothing.
    if (m_pointer == Edge::None)
        m_grabbed = Edge::None;
    const PreviewGeometry &g = m_geometry;
    // The guide starts on the table's edge, the right and bottom ones 20 inside, which
    // gridReleased adds back.
    switch (m_grabbed) {
    case Edge::Left:
        m_guideX = g.tableLeft;
        placeGuide(m_leftGuide, m_grabbed);
        m_leftGuide->show();
        break;
    case Edge::Right:
        m_guideX = g.tableLeft + g.tableWidth - 20;
        placeGuide(m_rightGuide, m_grabbed);
        m_rightGuide->show();
        break;
    case Edge::Bottom:
        m_guideY = g.tableTop + g.tableHeight - 20;
        placeGuide(m_bottomGuide, m_grabbed);
        m_bottomGuide->show();
        break;
    case Edge::Top:
        m_guideY = g.tableTop;
        placeGuide(m_topGuide, m_grabbed);
        m_topGuide->show();
        break;
    case Edge::None:
        break;
    }
    // Set even when no edge was grabbed; the release then moves nothing.
    m_state = Dragging;
}

void PaperPreview::gridReleased(int, int, int, int)
{
    if (m_state == Closed)
        return;
    const PreviewGeometry &g = m_geometry;
    switch (m_grabbed) {
    case Edge::Left:
        LayoutPreviewPage(0, m_guideX, 0, 0);
        break;
    case Edge::Right:
        // The 20 taken off at the press comes back: a table at 500 that is 8000 wide puts the
        // guide at 8480, and unmoved it gives 8480 − 500 + 20 = 8000.
        LayoutPreviewPage(0, 0, m_guideX - g.tableLeft + 20, 0);
        break;
    case Edge::Bottom: {
        const int rowHeight = std::max(1, m_grid->RowHeight(0));
        // The bottom edge keeps the layout and changes only rows per page and the table height;
        // the current page is clamped to the new last page and its rows are shown again.
        m_geometry.rowsPerPage = reports::rowsPerPage(m_guideY - g.tableTop + 20, rowHeight);
        m_geometry.tableHeight = m_geometry.rowsPerPage * rowHeight;
        showPage(std::max(1, std::min(m_page, lastPage())));
        placeGrid();
        break;
    }
    case Edge::Top:
        // The table sits 700 under the title, so an unmoved guide gives back the same title top.
        LayoutPreviewPage(m_guideY - 700, 0, 0, 0);
        break;
    case Edge::None:
        break;
    }
    m_grabbed = Edge::None;
    hideGuides();
    m_state = Dropped;
}

void PaperPreview::pageScrolled(int value)
{
    m_paperSheet->move(m_paperSheet->x(), px(paperTopForScroll(value)));
}

void PaperPreview::ClosePaperPreview()
{
    if (m_state == Closed)
        return;
    hideGuides();
    hide();
    for (QWidget *w : m_normalView)
        w->show();
    FlexGrid *grid = m_grid;
    // This drops every connection from the grid to this preview, not only the three mouse ones.
    disconnect(grid, nullptr, this, nullptr);
    grid->viewport()->unsetCursor();
    grid->setParent(nullptr);
    grid->setBackColorFixed(m_fixedColour);
    grid->setBackColorBkg(kNormalBackground);
    grid->setScrollBars(3);
    grid->setUpdatesEnabled(false);
    // Every row from 2 on gets kPageRowHeight back, so rows hidden by paging show again; rows 0
    // and 1 keep their heights.
    for (int r = 2; r < grid->Rows(); ++r)
        grid->setRowHeight(r, kPageRowHeight);
    grid->setUpdatesEnabled(true);
    m_state = Closed;
    m_grabbed = Edge::None;
    m_pointer = Edge::None;
    emit closed();
}

} // namespace tessaly::reports
