#pragma once
// 学生发展趋势: every exam total of one class and one student's development chart.
//
// A class chosen in the class tree (classTree) fills the totals grid totalsGrid with
// each student's rank row and total row per exam and the class's participants
// and average rows (development_trend.h), and lists its exams in examList, all
// ticked. Unticking an exam hides its column and leaves it out of the chart. A
// click on either row of a student, or on a class row, draws the development
// chart trendChart (development_trend_chart.h) from the class's totals. The window
// only reads and needs no sign-in.
#include "kit/window_base.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidgetItem;

namespace tessaly {

class ClassTree;
class FlexGrid;
namespace analysis {
struct ClassTotals;
}
namespace chart {
class ChartSurface;
}

class DevelopmentTrendWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit DevelopmentTrendWindow(WindowHost &host, QWidget *parent = nullptr);
    ~DevelopmentTrendWindow() override;

    QSize sizeHint() const override;

    // Ticked exams: the exams the chart draws.
    int analysedExams() const { return int(m_tickedExams.size()); }

public slots:
    void Form_Load() override;
    void LoadClassTotals(QTreeWidgetItem *node);   // classTree node click
    void examTicked();
    void DrawDevelopmentTrend();                   // totalsGrid click
    void closeClicked();

protected:
    // No student of the class shown before stays in the chart.
    void forgetChoiceResults() override;

private:
    void buildControls();
    void emptyGrid();
    void listExams(const QStringList &exams, const QList<int> &ticked);

    std::shared_ptr<const analysis::ClassTotals> m_totals;   // the class shown; none before one
    QList<int> m_tickedExams;   // the exams the chart draws, indices into m_totals->exams
    QList<int> m_examWidths;   // twips of each exam's column while ticked
    bool m_filling = false;   // m_examList is being filled: its tick changes are the window's own

    QLabel *m_titleLabel = nullptr;        // title; the class's key once one is loaded
    QLabel *m_choiceHeading = nullptr;     // 请选择分析内容
    QLabel *m_classStepLabel = nullptr;    // ①选择班级:
    ClassTree *m_classTree = nullptr;
    QLabel *m_examListHeading = nullptr;   // heading of m_examList
    QListWidget *m_examList = nullptr;     // the class's exams, each with a tick
    QPushButton *m_closeButton = nullptr;  // 关闭

    QLabel *m_classKeyLabel = nullptr;     // the class's key above the grid
    QLabel *m_gridHeading = nullptr;       // 全班学生各次考试总分与名次统计
    FlexGrid *m_totalsGrid = nullptr;
    QLabel *m_gridNote = nullptr;          // the note under the grid
    chart::ChartSurface *m_trendChart = nullptr;   // 成绩发展趋势图
};

} // namespace tessaly
