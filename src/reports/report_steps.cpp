/*
 * Builds the parts the report windows share: the step panel with its captions, lists, exam combo
 * and buttons; the grid frame with a hidden progress panel; the window layout that holds the
 * normal view and the paper preview; and the zoom radio buttons. fittedFont narrows a font until a
 * text fits a pixel width. It first lowers the stretch, then the point size in quarter points, and
 * finds each with the binary search largestFitting. The tick-list helpers use an item's check
 * state as its choice, since those lists take no selection.
 */
#include "reports/report_steps.h"

#include "kit/class_tree.h"
#include "kit/window_base.h"
#include "reports/paper_preview.h"
#include "reports/transcript_options.h"
#include "widgets/flex_grid.h"
#include "widgets/fonts.h"

#include <QComboBox>
#include <QFrame>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessaly::reports {

ReportSteps buildReportSteps(QGroupBox *frame, const StepCaptions &captions, QLabel *heading,
                             const QList<QPushButton *> &buttons)
{
    ReportSteps s;
    // Twelve null slots let each label sit at its design index (0, 1, 2, 5, 6 and 11). The other
    // slots stay null.
    for (int i = 0; i < 12; ++i)
        s.captionLabels << nullptr;
    // Stores the label at its index and names it lblLabels<index>, so index 5 becomes
    // "lblLabels5".
    auto label = [&](int index, const QString &text) {
        s.captionLabels[index] = new QLabel(text, frame);
        s.captionLabels[index]->setObjectName(QStringLiteral("lblLabels%1").arg(index));
        return s.captionLabels[index];
    };
    label(11, QStringLiteral("①选择年级组或班级:"));
    label(0, captions.classes);
    QLabel *note = label(1, captions.note);
    label(2, captions.exams);
    label(6, QStringLiteral("④选择科目:"));
    label(5, captions.count);
    s.groupTree = named(new ClassTree(frame), "TreeView1");
    s.classList = tickList(frame, "List2");
    s.examCombo = named(new QComboBox(frame), "Combo1");
    s.subjectList = tickList(frame, "List1");
    // The tree is at least as wide as the text 初一年级组 written twice, measured in the tree's own
    // font.
    s.groupTree->setMinimumWidth(s.groupTree->fontMetrics().horizontalAdvance(QStringLiteral("初一年级组初一年级组")));
    s.examCombo->setMinimumContentsLength(12);

    auto *steps = new QVBoxLayout(frame);
    if (heading)
        steps->addWidget(heading);
    steps->addWidget(s.captionLabels[11]);
    // Stretch factors 3, 2 and 2 split spare height: the tree gets 3/7 and each list 2/7.
    steps->addWidget(s.groupTree, 3);
    steps->addWidget(s.captionLabels[0]);
    steps->addWidget(s.classList, 2);
    steps->addWidget(note);
    steps->addWidget(s.captionLabels[2]);
    steps->addWidget(s.examCombo);
    auto *subjectsHead = new QHBoxLayout;
    subjectsHead->addWidget(s.captionLabels[6]);
    subjectsHead->addWidget(s.captionLabels[5]);
    subjectsHead->addStretch();
    steps->addLayout(subjectsHead);
    steps->addWidget(s.subjectList, 2);
    auto *row = new QHBoxLayout;
    int buttonsWidth = 0;
    for (QPushButton *b : buttons) {
        row->addWidget(b);
        // Adds each button's size hint and the row's spacing, so the frame below can be made wide
        // enough for the whole button row.
        buttonsWidth += b->sizeHint().width() + row->spacing();
    }
    steps->addLayout(row);
    // Wide enough for its longest caption and its buttons; the note wraps.
    frame->setFixedWidth(std::max(frame->fontMetrics().horizontalAdvance(QStringLiteral("②选择(初一年级)可比较的班级")),
                                  buttonsWidth)
                         + 40);
    // The note in a smaller type, whole; the lists give way to it.
    note->setWordWrap(true);
    note->setFont(stepsNoteFont(note->font()));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The note gets the height its wrapped text needs at the frame's width less 40, so it shows
    // whole. The lists give up the space it takes.
    note->setMinimumHeight(note->heightForWidth(frame->width() - 40));
    // Each list keeps at least three text lines of height, even when the note takes room.
    for (QWidget *list : {static_cast<QWidget *>(s.groupTree), static_cast<QWidget *>(s.subjectList),
                          static_cast<QWidget *>(s.classList)})
        list->setMinimumHeight(list->fontMetrics().height() * 3);
    return s;
}

// The caption sits over the grid, and the grid takes all spare height (stretch 1).
ReportGrid buildReportGrid(QWidget *window, const QString &caption)
{
    ReportGrid g;
    g.frame = named(new QGroupBox(window), "Frame2");
    g.caption = named(new QLabel(caption, g.frame), "Label13");
    g.caption->setAlignment(Qt::AlignCenter);
    g.grid = named(new FlexGrid(g.frame), "Grid1");
    auto *layout = new QVBoxLayout(g.frame);
    layout->addWidget(g.caption);
    layout->addWidget(g.grid, 1);

    // The progress panel is a child of the frame but stays outside its layout, so
    // showProgressOverFoot can lay it over the grid freely.
    g.progressPanel = named(new QFrame(g.frame), "Picture1");
    g.progressLabel = named(new QLabel(g.progressPanel), "Label7");
    g.progressBar = named(new QProgressBar(g.progressPanel), "Bar2");
    g.progressLayout = new QVBoxLayout(g.progressPanel);
    g.progressLayout->addWidget(g.progressLabel);
    g.progressLayout->addWidget(g.progressBar);
    // Opaque and laid over the grid's foot: drawing it never draws the grid again.
    g.progressPanel->setAutoFillBackground(true);
    g.progressPanel->hide();
    return g;
}

void restoreReportGrid(const ReportGrid &view)
{
    // Index 1 is right after the caption, with the same stretch 1 that buildReportGrid used. The
    // cast relies on the frame's layout being the QVBoxLayout that buildReportGrid made.
    static_cast<QVBoxLayout *>(view.frame->layout())->insertWidget(1, view.grid, 1);
    view.grid->show();
}

void assembleReportView(QWidget *window, QWidget *steps, QWidget *grid, QWidget *banner, bool bannerOnTop,
                        PaperPreview *preview)
{
    // Steps, grid and banner are moved into one widget, so the preview hides them together through
    // setNormalView.
    auto *normalView = new QWidget(window);
    auto *normal = new QVBoxLayout(normalView);
    normal->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {steps, grid, banner})
        w->setParent(normalView);
    auto *body = new QHBoxLayout;
    body->addWidget(steps);
    body->addWidget(grid, 1);
    if (bannerOnTop)
        normal->addWidget(banner);
    normal->addLayout(body, 1);
    if (!bannerOnTop)
        normal->addWidget(banner);
    // The normal view and the preview both sit in the window's layout with stretch 1. The preview
    // starts hidden and swaps with the normal view while it is shown.
    preview->hide();
    preview->setNormalView({normalView});
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(normalView, 1);
    layout->addWidget(preview, 1);
}

QGroupBox *addZoomOptions(QWidget *parent, QList<QRadioButton *> &options, const char *captionLabel)
{
    const QString caption = QStringLiteral("表格内字体宽度设置：");
    // Given a label name, the group has no title and the caption goes into a label of that name.
    // Otherwise the caption is the group's title.
    auto *zoom = named(new QGroupBox(captionLabel ? QString() : caption, parent), "Frame4");
    auto *zoomLayout = new QHBoxLayout(zoom);
    if (captionLabel)
        zoomLayout->addWidget(named(new QLabel(caption, zoom), captionLabel));
    const QString sizes[] = {QStringLiteral("缩小"), QStringLiteral("正常"), QStringLiteral("放大")};
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(sizes[i], zoom);
        // The buttons are named Option7_0 to Option7_2 and appended to the caller's list.
        // options[1] is 正常 only when the list came in empty.
        option->setObjectName(QStringLiteral("Option7_%1").arg(i));
        options << option;
        zoomLayout->addWidget(option);
    }
    options[1]->setChecked(true);
    return zoom;
}

namespace {

// The largest n in [low, high] with fits(n), or low - 1 when none: fits holds for
// every n up to some point and for none beyond it, so halving finds the step the
// walk down from high would stop at, measuring a handful of fonts instead of each.
int largestFitting(int low, int high, const std::function<bool(int)> &fits)
{
    // Example with low 50, high 99, and fits true up to 72: middles 74 (no), 61, 67, 70, 72 (yes),
    // then 73 (no). The search returns 72.
    int found = low - 1;
    while (low <= high) {
        // Written as low plus half the gap, so low + high can never overflow.
        const int middle = low + (high - low) / 2;
        if (fits(middle)) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

} // namespace

QFont reportTitleFont()
{
    return cjkFont(QStringLiteral("黑体"), 16, true);
}

QFont stepsNoteFont(const QFont &frameFont)
{
    QFont font = frameFont;
    // Example: a 9-point frame font gives a 7.5-point note.
    font.setPointSizeF(font.pointSizeF() - 1.5);
    return font;
}

QFont fittedFont(const QFont &font, const QString &text, int room)
{
    // Measured in pixels, the same unit as room.
    const auto fits = [&](const QFont &f) { return QFontMetrics(f).horizontalAdvance(text) <= room; };
    if (fits(font))
        return font;
    QFont narrower = font;
    // Searches stretches 50 to 99 for the widest below Unstretched that still fits. The lambda
    // changes narrower as it goes, so the result is set again explicitly below.
    const int stretch = largestFitting(kLeastFontStretch, QFont::Unstretched - 1, [&](int s) {
        narrower.setStretch(s);
        return fits(narrower);
    });
    // A result of 49 (low − 1) means no stretch fits, so the point size is lowered next.
    if (stretch >= kLeastFontStretch) {
        narrower.setStretch(stretch);
        return narrower;
    }
    // The size search keeps the narrowest stretch.
    narrower.setStretch(kLeastFontStretch);
    // Quarter points down from the size, never below the least share of it.
    const double least = font.pointSizeF() * kLeastFontShare;
    // Example: 10.6 points rounds down to 10.5, and the least size is 6.36. The loop stops at 16
    // steps, since 10.5 − 0.25·16 = 6.5 ≥ 6.36 but the next step gives 6.25.
    const double top = std::floor(font.pointSizeF() * 4) / 4;
    const auto sizeAt = [&](int quarters) { return top - 0.25 * quarters; };
    int steps = 0;
    while (sizeAt(steps + 1) >= least)
        ++steps;
    // Counted from the smallest size, so that a larger count is a larger font.
    const int fromSmallest = largestFitting(0, steps, [&](int k) {
        narrower.setPointSizeF(sizeAt(steps - k));
        return fits(narrower);
    });
    // When even the smallest quarter size is too wide, the exact least size is used. It can lie
    // below the last quarter step.
    narrower.setPointSizeF(fromSmallest >= 0 ? sizeAt(steps - fromSmallest) : least);
    return narrower;
}

int chosenZoom(const QList<QRadioButton *> &options)
{
    // The last checked option wins; with none checked the result stays 1.
    int chosen = 1;
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked())
            chosen = i;
    return chosen;
}

void applyZoomFont(QWidget *grid, double normalPointSize, int zoomOption)
{
    // A size of 0 or below leaves the font as it is, as for a pixel-sized font whose pointSizeF is
    // −1.
    if (normalPointSize <= 0)
        return;
    QFont font = grid->font();
    font.setPointSizeF(normalPointSize * zoomFontScale(Zoom(zoomOption)));
    grid->setFont(font);
}

void showOptionsPanel(QWidget *panel)
{
    const QWidget *window = panel->parentWidget();
    // The panel is sized to its contents first, so the centring uses its real size. Example: in a
    // 1000×700 window a 400×300 panel goes to (300, 133).
    panel->adjustSize();
    panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 3);
    panel->raise();
    panel->show();
}

void showProgressOverFoot(QWidget *panel, const QWidget *grid)
{
    // The grid's geometry is in its parent's coordinates. buildReportGrid gives the panel the same
    // parent, the frame.
    const QRect area = grid->geometry();
    const int height = qMin(panel->sizeHint().height(), area.height());
    // QRect::bottom() is top + height − 1, so the panel's foot lines up with the grid's. Example:
    // grid top 20, height 300, panel 60 high: the panel spans 260 to 319.
    panel->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    panel->raise();
    panel->show();
}

QListWidget *tickList(QWidget *parent, const char *name)
{
    auto *list = named(new QListWidget(parent), name);
    // With no selection, only the ticks mark what is chosen.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

void addTicked(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting the check state on an item already in the list emits the list's itemChanged. The
    // window sets m_listing to ignore it while it fills a list.
    item->setCheckState(Qt::Checked);
}

bool isTicked(const QListWidgetItem *item)
{
    // Only Checked counts; a partly checked item is not ticked.
    return item->checkState() == Qt::Checked;
}

QStringList listedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList tickedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (isTicked(list->item(i)))
            texts << list->item(i)->text();
    return texts;
}

} // namespace tessaly::reports
