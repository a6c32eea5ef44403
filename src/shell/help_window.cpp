/*
 * Shows the help file's chapters and topics in a tree beside a read-only text box, with a
 * draggable splitter between the two panes. Form_Load sizes the window and reads help.dll with
 * help::ReadHelpFile. buildTree turns the rows into items through help::BuildHelpTree. Clicking or
 * moving onto a node shows help::HelpTopicText in the box. Every control is positioned through
 * place, which records its twips rectangle in m_twips. SizeControls and the splitter steps read
 * those records back instead of the widgets' pixel geometry. The node pictures are painted in code
 * and looked up by key in ImageList1.
 */
#include "shell/help_window.h"

#include "kit/text_box.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "shell/help_file.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/units.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tessaly {

// The order matters: topicCollapsed uses index 0 ("BG") and topicExpanded uses index 1 ("BK").
const QStringList HelpWindow::kImageKeys = {QStringLiteral("BG"), QStringLiteral("BK"), QStringLiteral("Z"),
                                            QStringLiteral("bi")};

namespace {

// Each node stores its picture key under this role, so nodeImage can read back the picture a node
// shows.
constexpr int kImageRole = Qt::UserRole + 1;

const QString kHelpUnreadable = QStringLiteral("帮助文件help.dll不存在或者已经损坏，无法显示帮助内容。");

// Design geometry in twips: the panes as a splitter at 3400 lays them out.
constexpr QRect kTreeFrame(120, 120, 3250, 6000);
constexpr QRect kTreeBand(120, 120, 3250, 420);
constexpr QRect kTreeHeading(240, 165, 3000, 330);
constexpr QRect kTree(240, 600, 3000, 5400);
// The tree ends at 3240 (240 + 3000), the splitter spans 3400 to 3550, and the text box starts at
// 3600, which leaves a gap on each side of the handle.
constexpr QRect kSplitter(3400, 600, 150, 5400);
constexpr QRect kText(3600, 600, 6605, 5400);
constexpr QRect kTextHeading(3600, 165, 6605, 330);
constexpr QRect kTextFrame(3500, 120, 6805, 6000);
constexpr QRect kTextBand(3500, 120, 6805, 420);
// The button's right edge at 10200 lies inside the 10455-twip width that Form_Load gives the
// window.
constexpr QRect kCloseButton(8400, 6270, 1800, 420);

// Paints a 16 by 16 picture on a transparent background. Any key other than "BG" or "BK" draws a
// page, and "bi" only changes the page's colours.
QPixmap nodePicture(const QString &key)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cover(0x2f, 0x5d, 0x8a);
    if (key == QLatin1String("BG")) {   // a closed book
        p.setPen(cover.darker(130));
        p.setBrush(cover);
        p.drawRect(QRectF(3.5, 1.5, 10, 13));
        p.setPen(QColor(0xf4, 0xe4, 0xa8));
        p.drawLine(QPointF(5.5, 2), QPointF(5.5, 14));
    } else if (key == QLatin1String("BK")) {   // an open book
        p.setPen(cover.darker(130));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(8, 4), QPointF(1.5, 2.5), QPointF(1.5, 13), QPointF(8, 14.5)}));
        p.drawPolygon(QPolygonF({QPointF(8, 4), QPointF(14.5, 2.5), QPointF(14.5, 13), QPointF(8, 14.5)}));
        p.setPen(QColor(0x9a, 0xb4, 0xd4));
        for (qreal y = 6; y <= 11; y += 2.5) {
            p.drawLine(QPointF(3.5, y), QPointF(6.5, y + 0.7));
            p.drawLine(QPointF(9.5, y + 0.7), QPointF(12.5, y));
        }
    } else {   // a page; "bi" marks it as chosen
        const bool chosen = key == QLatin1String("bi");
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.setBrush(chosen ? QColor(0xff, 0xf3, 0xb0) : QColor(Qt::white));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(chosen ? QColor(0xc6, 0x28, 0x28) : QColor(0x9a, 0xb4, 0xd4));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    }
    return pm;
}

// The box line takes its colour from WindowText in both cases. A band additionally fills its
// background with a light colour.
QFrame *shape(const char *name, bool band, QWidget *parent)
{
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    if (band) {
        frame->setAutoFillBackground(true);
        QPalette p = frame->palette();
        p.setColor(QPalette::Window, QColor(0xdc, 0xe6, 0xf2));
        p.setColor(QPalette::WindowText, QColor(0x7f, 0x95, 0xb0));
        frame->setPalette(p);
    } else {
        QPalette p = frame->palette();
        p.setColor(QPalette::WindowText, QColor(0x7f, 0x95, 0xb0));
        frame->setPalette(p);
    }
    return frame;
}

// A centred heading in the bold 11-point face.
QLabel *heading(const QString &text, const char *name, QWidget *parent)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setFont(cjkFont(QStringLiteral("黑体"), 11, true));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

HelpWindow::HelpWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QString::fromUtf16(kHelpWindow));
    setWindowTitle(QStringLiteral("帮助内容……"));
    // Every picture is built before any node exists, so setImage always finds its key in
    // ImageList1.
    for (const QString &key : kImageKeys)
        ImageList1.insert(key, nodePicture(key));

    m_treeFrame = shape("Shape1", false, this);
    m_treeBand = shape("Shape2", true, this);
    m_textFrame = shape("Shape3", false, this);
    m_textBand = shape("Shape4", true, this);
    m_treeHeading = heading(QStringLiteral("帮助列表"), "Label1", this);
    m_textHeading = heading(QStringLiteral("========帮 助 内 容========"), "Label2", this);

    m_topicTree = named(new QTreeWidget(this), "TreeView1");
    m_topicTree->setHeaderHidden(true);
    m_topicTree->setColumnCount(1);
    m_topicTree->setIconSize(QSize(16, 16));

    m_contentBox = named(new QPlainTextEdit(this), "Text1");
    m_contentBox->setReadOnly(true);
    m_contentBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_contentBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentBox->setFont(cjkFont(QStringLiteral("楷体_GB2312"), 12));

    m_splitterHandle = named(new QFrame(this), "imgSplitter");
    m_splitterHandle->setCursor(Qt::SizeHorCursor);
    // The mouse drag on the handle is read in eventFilter.
    m_splitterHandle->installEventFilter(this);
    m_splitterShadow = named(new QFrame(this), "picSplitter");
    m_splitterShadow->setAutoFillBackground(true);
    QPalette bar = m_splitterShadow->palette();
    bar.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_splitterShadow->setPalette(bar);
    // The shadow is placed only by splitterPressed, so its m_twips entry stays empty until the
    // first press.
    m_splitterShadow->hide();

    m_closeButton = named(new QPushButton(QStringLiteral("关闭帮助(&C)"), this), "Command1");

    place(m_treeFrame, kTreeFrame);
    place(m_treeBand, kTreeBand);
    place(m_textFrame, kTextFrame);
    place(m_textBand, kTextBand);
    place(m_treeHeading, kTreeHeading);
    place(m_textHeading, kTextHeading);
    place(m_topicTree, kTree);
    place(m_splitterHandle, kSplitter);
    place(m_contentBox, kText);
    place(m_closeButton, kCloseButton);

    // Both signals lead to topicClicked, so moving through the tree with the keyboard shows text
    // too. currentItemChanged passes only the new item on, and that item may be null.
    connect(m_topicTree, &QTreeWidget::itemClicked, this, &HelpWindow::topicClicked);
    connect(m_topicTree, &QTreeWidget::currentItemChanged, this, &HelpWindow::topicClicked);
    connect(m_topicTree, &QTreeWidget::itemCollapsed, this, &HelpWindow::topicCollapsed);
    connect(m_topicTree, &QTreeWidget::itemExpanded, this, &HelpWindow::topicExpanded);
    connect(m_closeButton, &QPushButton::clicked, this, &HelpWindow::closeClicked);
}

// Each of the four twips values is converted to pixels on its own. The rectangle is recorded first
// so later layouts start from twips, not from rounded pixels.
void HelpWindow::place(QWidget *control, const QRect &twips)
{
    m_twips.insert(control, twips);
    control->setGeometry(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                         twipsToPixels(twips.height()));
}

int HelpWindow::windowWidthTwips() const
{
    // windowFrame is given a non-const pointer, hence the cast. The width measured is the frame's,
    // not the client area's.
    return pixelsToTwips(windowFrame(const_cast<HelpWindow *>(this))->width());
}

QString HelpWindow::nodeImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kImageRole).toString() : QString();
}

QTreeWidgetItem *HelpWindow::node(const QString &code) const
{
    return m_nodes.value(code);
}

// The key is stored on the node before the icon is built. A key missing from ImageList1 gives a
// null pixmap and so an empty icon.
void HelpWindow::setImage(QTreeWidgetItem *node, const QString &key)
{
    node->setData(0, kImageRole, key);
    QIcon icon(ImageList1.value(key));
    // A topic shows "bi" while it is selected.
    if (key == QLatin1String("Z"))
        icon.addPixmap(ImageList1.value(QStringLiteral("bi")), QIcon::Selected);
    node->setIcon(0, icon);
}

void HelpWindow::Form_Load()
{
    // The size is in twips, 10455 by 7385.
    SetWindowSize(this, 10455, 7385);
    CentreOnMainWindow(this, host().hostWidget(), 600);
    // The help file, not the school's database: read once and closed.
    db::Connection c(session().programFile(QStringLiteral("help.dll")));
    // A file that cannot be opened and one that ReadHelpFile cannot read both give nullopt, and so
    // the same notice.
    const std::optional<QList<help::HelpRow>> rows = c.ok() ? help::ReadHelpFile(c) : std::nullopt;
    if (!rows) {
        showNotice(this, kHelpUnreadable, kTitleHint);
        return;
    }
    // A readable but empty file shows no notice and leaves both panes empty, without even the
    // introduction.
    if (rows->isEmpty())
        return;
    // The rows are kept because topicClicked looks topic text up in them.
    m_rows = *rows;
    buildTree();
    setBoxText(m_contentBox, help::HelpIntroduction());
}

void HelpWindow::buildTree()
{
    // tree.nodes gives each node's row and parent index, with a negative parent meaning top level;
    // tree.last is the node to open on, or negative for none.
    const help::HelpTree tree = help::BuildHelpTree(m_rows);
    QList<QTreeWidgetItem *> items;
    // All items are created before any is linked, so a parent index may point to any node, earlier
    // or later in the list.
    for (const help::HelpNode &n : tree.nodes) {
        const help::HelpRow &row = m_rows[n.row];
        auto *item = new QTreeWidgetItem(QStringList{row.menu});
        // Chapters start as a closed book ("BG") and topics as "Z".
        setImage(item, help::isChapter(row) ? QStringLiteral("BG") : QStringLiteral("Z"));
        // With duplicate codes, node() returns the first item built for that code.
        if (!m_nodes.contains(row.code))
            m_nodes.insert(row.code, item);
        items.append(item);
    }
    // The blocker also silences itemExpanded and currentItemChanged while the tree is built. The
    // parent's picture is therefore set by hand below, and topicClicked does not run during the
    // build.
    const QSignalBlocker quiet(m_topicTree);
    for (int i = 0; i < tree.nodes.size(); ++i) {
        const int parent = tree.nodes[i].parent;
        if (parent < 0)
            m_topicTree->addTopLevelItem(items[i]);
        else
            items[parent]->addChild(items[i]);
    }
    // Only the direct parent of the last node is expanded. Its "BK" picture must be set by calling
    // topicExpanded directly, because the blocked signal would not do it.
    if (tree.last >= 0) {
        QTreeWidgetItem *last = items[tree.last];
        if (last->parent()) {
            last->parent()->setExpanded(true);
            topicExpanded(last->parent());
        }
        m_topicTree->scrollToItem(last);
        // The current node, not selected: the tree's first focus chooses nothing.
        m_topicTree->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
    }
}

void HelpWindow::topicClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The text is found by the node's displayed menu text, not its code. When nothing is found,
    // the box keeps its previous text.
    if (const std::optional<QString> text = help::HelpTopicText(m_rows, node->text(0)))
        setBoxText(m_contentBox, *text);
}

void HelpWindow::topicCollapsed(QTreeWidgetItem *node)
{
    // Only nodes with children can be collapsed or expanded, so only they change between the two
    // book pictures.
    setImage(node, kImageKeys[0]);
}

void HelpWindow::topicExpanded(QTreeWidgetItem *node)
{
    setImage(node, kImageKeys[1]);
}

void HelpWindow::closeClicked()
{
    CloseWindow(this);
}

// help::SizeControlsLayout derives the widths from x, the window width and the text box's current
// width. The tree, the tree heading, the tree frame and the tree band keep their left edges. The
// splitter handle moves but keeps its width. The content box takes the tree's top and height.
void HelpWindow::SizeControls(int x)
{
    const help::HelpPaneLayout l =
        help::SizeControlsLayout(x, windowWidthTwips(), m_twips.value(m_contentBox).width());
    // Keeps the recorded top and height, replaces only the left edge and the width, and re-places
    // the control so m_twips stays current.
    const auto widthAt = [this](QWidget *w, int left, int width) {
        QRect r = m_twips.value(w);
        r.moveLeft(left);
        r.setWidth(width);
        place(w, r);
    };
    const QRect tree = m_twips.value(m_topicTree);
    widthAt(m_topicTree, tree.x(), l.treeWidth);
    widthAt(m_splitterHandle, l.splitterLeft, m_twips.value(m_splitterHandle).width());
    widthAt(m_treeHeading, m_twips.value(m_treeHeading).x(), l.treeWidth);
    widthAt(m_textHeading, l.textLeft, l.textWidth);
    widthAt(m_treeFrame, m_twips.value(m_treeFrame).x(), l.treeFrameWidth);
    widthAt(m_treeBand, m_twips.value(m_treeBand).x(), l.treeFrameWidth);
    widthAt(m_textFrame, l.textFrameLeft, l.textFrameWidth);
    widthAt(m_textBand, l.textFrameLeft, l.textFrameWidth);
    place(m_contentBox, QRect(l.textLeft, tree.y(), l.textWidth, tree.height()));
}

void HelpWindow::splitterPressed()
{
    const QRect s = m_twips.value(m_splitterHandle);
    // Half the handle's width and 20 twips shorter: for the 150 by 5400 handle the bar is 75 by
    // 5380 at the same left edge.
    place(m_splitterShadow, QRect(s.x(), s.y(), s.width() / 2, s.height() - 20));
    m_splitterShadow->show();
    m_splitterShadow->raise();
    m_dragging = true;
}

void HelpWindow::splitterMoved(int xTwips)
{
    if (!m_dragging)
        return;
    QRect bar = m_twips.value(m_splitterShadow);
    // xTwips is measured inside the handle. With the handle at 3400 and the mouse 30 twips in,
    // 3430 goes to SplitterBarLeft together with the window width.
    bar.moveLeft(help::SplitterBarLeft(m_twips.value(m_splitterHandle).x() + xTwips, windowWidthTwips()));
    place(m_splitterShadow, bar);
}

void HelpWindow::splitterReleased()
{
    // The panes move only on release, to wherever the bar was left. The handle itself stays put
    // during the drag.
    SizeControls(m_twips.value(m_splitterShadow).x());
    m_splitterShadow->hide();
    m_dragging = false;
}

// The handle consumes a press, a move or a release even when it does not start, follow or end a
// drag. A press with a button other than the left one starts nothing, and a move without a drag is
// ignored by splitterMoved.
bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitterHandle) {
        // Only mouse events are read as such; every other event passes on.
        const auto *mouse = dynamic_cast<QMouseEvent *>(event);
        if (!mouse)
            return QWidget::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton)
                splitterPressed();
            return true;
        case QEvent::MouseMove:
            // The position is relative to the handle, which is what splitterMoved expects.
            splitterMoved(pixelsToTwips(mouse->position().toPoint().x()));
            return true;
        case QEvent::MouseButtonRelease:
            if (m_dragging && mouse->button() == Qt::LeftButton)
                splitterReleased();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly
