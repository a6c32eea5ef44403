/*
 * Builds ordinary window parts and a chart off screen and paints them into images that are dropped
 * at once, so their code, style pictures and glyphs are ready before a real window needs them.
 * rehearseWindowParts puts a child-window frame together in three columns (a class tree; a title,
 * grid and group of figures; a ticked list, combo box, edit box and button), sizes it to its own
 * hint and renders it. rehearseChart builds a chart surface from the frame it is given and renders
 * that. Nothing is shown or returned, and everything built is gone when each function returns.
 */
#include "kit/window_rehearsal.h"

#include "kit/class_tree.h"
#include "kit/window_base.h"
#include "widgets/chart_surface.h"
#include "widgets/flex_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaly {

void rehearseWindowParts(const QFont &font)
{
    // A local sub-window, so that its title bar and border are painted too; body and every part
    // added through the layouts end up under it and are deleted when it leaves scope.
    QMdiSubWindow frame;
    auto *body = new QWidget;
    auto *columns = new QHBoxLayout(body);

    auto *tree = new ClassTree;
    // One group node holding two class nodes, each with the tree's group or class icon, so that
    // both icons are loaded and the indented rows are painted.
    auto *group = new QTreeWidgetItem(tree, {QStringLiteral("初一年级组")});
    group->setIcon(0, ClassTree::image(QString::fromUtf16(kClassTreeGroupImage)));
    for (const QString &name : {QStringLiteral("初一(1)班"), QStringLiteral("初一(2)班")}) {
        auto *node = new QTreeWidgetItem(group, {name});
        node->setIcon(0, ClassTree::image(QString::fromUtf16(kClassTreeClassImage)));
    }
    tree->expandAll();
    columns->addWidget(tree);

    auto *middle = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("初一(1)班 期中考试 语文"));
    title->setFont(windowTitleFont(font));
    middle->addWidget(title);
    auto *grid = new FlexGrid;
    grid->setFormatString(QStringLiteral("^序号|<姓名|>语文|>数学|>总分"));
    // 31 rows with row 0 fixed leave rows 1 to 30 for data: each gets its number, a name and a 语文
    // score from 61 to 90, and the 数学 and 总分 columns stay empty.
    grid->setRows(31);
    grid->setFixedRows(1);
    for (int row = 1; row < grid->rowCount(); ++row) {
        grid->setTextMatrix(row, 0, QString::number(row));
        grid->setTextMatrix(row, 1, QStringLiteral("学生%1").arg(row));
        grid->setTextMatrix(row, 2, QString::number(60 + row));
    }
    middle->addWidget(grid);
    auto *figures = new QGroupBox(QStringLiteral("统计"));
    auto *figureRows = new QVBoxLayout(figures);
    auto *note = new QLabel(QStringLiteral("平均分 75.5，及格率 90%，优秀率 30%。"));
    note->setWordWrap(true);
    figureRows->addWidget(note);
    figureRows->addWidget(new QCheckBox(QStringLiteral("全选")));
    figureRows->addWidget(new QRadioButton(QStringLiteral("按班级")));
    middle->addWidget(figures);
    columns->addLayout(middle);

    auto *right = new QVBoxLayout;
    auto *exams = new QListWidget;
    for (const QString &exam : {QStringLiteral("期中考试"), QStringLiteral("期末考试")}) {
        auto *item = new QListWidgetItem(exam, exams);
        // Setting a check state makes the tick box appear, so the check indicator is painted as
        // well.
        item->setCheckState(Qt::Checked);
    }
    right->addWidget(exams);
    auto *choice = new QComboBox;
    choice->addItems({QStringLiteral("语文"), QStringLiteral("数学")});
    right->addWidget(choice);
    right->addWidget(new QLineEdit(QStringLiteral("100")));
    right->addWidget(new QPushButton(QStringLiteral("打印结果")));
    columns->addLayout(right);

    frame.setWidget(body);
    frame.setWindowTitle(QStringLiteral("单科成绩分析"));
    // At its own size: the parts' paths are the same at any size, and the
    // backgrounds' fills grow with the area.
    frame.resize(frame.sizeHint());
    // The image is only a target for render and is never read or kept.
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    frame.render(&image);
}

void rehearseChart(const chart::ChartFrame &frame)
{
    // The surface takes its size from the chart frame, and the image is made to match it.
    chart::ChartSurface surface(frame);
    QImage image(surface.size(), QImage::Format_ARGB32_Premultiplied);
    surface.render(&image);
}

} // namespace tessaly
