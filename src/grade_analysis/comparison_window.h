#pragma once
// 成绩对比分析 (caption 年级组成绩对比分析): one exam of the parallel classes of a
// grade group.
//
// Statistics view: pick a grade group (groupTree), keep or narrow its classes
// (classList), pick an exam (examCombo) and its subjects (subjectList); showButton "导入数据"
// (FillStatisticsGrid) fills resultGrid with one row per subject and class
// (subject_statistics.h). analyseButton "进行分析" is enabled only by a fill and
// disabled by every change of choice; it opens the chart view.
//
// Chart view: a white sheet with up to ten chart frames
// (comparison_charts.h); chartOptions switches between the class, teacher and
// whole-class charts, exportButton "打印分析" exports the grid (comparison_export.h),
// closeSheetButton "关闭分析" goes back. The window only reads and needs no sign-in.
#include "kit/window_base.h"

#include "grade_analysis/comparison_charts.h"
#include "grade_analysis/subject_statistics.h"
#include "school/exam_columns.h"
#include "school/exam_subject_list.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessaly {

class FlexGrid;
namespace chart {
class ChartSurface;
}

class ComparisonWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit ComparisonWindow(WindowHost &host, QWidget *parent = nullptr);
    ~ComparisonWindow() override;

    QSize sizeHint() const override;

    // What the window keeps.
    QString gradeGroup() const { return m_gradeGroup; }
    int cohortYear() const { return m_cohortYear; }
    QString sectionTable() const { return m_sectionTable; }
    QStringList subjectColumns() const;   // of the subjects listed, in list order
    const grades::StatisticsFill &lastFill() const { return m_fill; }
    bool chartViewShown() const;

public slots:
    void Form_Load() override;
    void groupNodeClicked(QTreeWidgetItem *node);
    void examChosen();
    void subjectClicked();
    void classClicked();
    void FillStatisticsGrid();      // showButton
    void DrawClassComparison();     // analyseButton, chartOptions(0)
    void chartOptionChosen(int index);
    void ExportGridToExcel();       // exportButton
    void closeSheetClicked();          // 关闭分析
    void closeClicked();

protected:
    // No figures of the grade group or exam analysed before.
    void forgetChoiceResults() override;

private:
    void buildControls();
    void buildSheet();
    void fitHeaders();
    void showChartView(bool charts);
    void showFrames(int drawn);
    struct ClassEntry {
        QString gradeGroup;
        QString name;
        QString actualName;
        bool operator==(const ClassEntry &) const = default;
    };
    static QString classItemText(const ClassEntry &c);   // "name actualName"
    static QList<int> selectedRows(const QListWidget *list);
    QString examTitle() const;   // the grid's title and the sheet's once an exam is chosen
    grades::ComparisonData chartData() const;

    // Statistics view.
    QGroupBox *m_choiceFrame = nullptr;        // selection panel
    QTreeWidget *m_groupTree = nullptr;        // grade groups, roots only
    QListWidget *m_classList = nullptr;        // class items, several selectable
    QComboBox *m_examCombo = nullptr;          // exam display names
    QListWidget *m_subjectList = nullptr;      // subjects of the exam, several selectable
    QLabel *m_classCaption = nullptr;          // ②选择(…)可比较的班级
    QLabel *m_subjectCountCaption = nullptr;   // (分析n科)
    QPushButton *m_showButton = nullptr;       // 导入数据
    QPushButton *m_analyseButton = nullptr;    // 进行分析
    QPushButton *m_closeButton = nullptr;      // 关闭(&C)
    QGroupBox *m_gridFrame = nullptr;          // grid panel
    QLabel *m_gridTitle = nullptr;             // the grid's title
    FlexGrid *m_resultGrid = nullptr;          // the statistics grid
    QFrame *m_progressPanel = nullptr;         // over the grid while a fill runs
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;         // 正在统计(…)分数……

    // Chart view.
    QScrollArea *m_sheetArea = nullptr;        // shows the white sheet; its scroll bar is m_pageScroll
    QScrollBar *m_pageScroll = nullptr;
    QLineEdit *m_titleBox = nullptr;           // title of the sheet (and of the export)
    QLabel *m_titleLabel = nullptr;            // 成绩报表单预览图 / 进行…成绩分析
    QLabel *m_drawnAtLabel = nullptr;          // 制图时间:
    std::array<chart::ChartSurface *, 10> m_chartSurfaces{};
    QFrame *m_toolbarPanel = nullptr;          // chart options and buttons
    std::array<QRadioButton *, 3> m_chartOptions{};
    QPushButton *m_exportButton = nullptr;     // 打印分析
    QPushButton *m_closeSheetButton = nullptr; // 关闭分析

    QList<ClassEntry> m_classEntries;   // every class row, in 教导处 order
    QList<ClassEntry> m_listedClasses;  // m_classList's items, in list order
    QString m_gradeGroup;
    QString m_exam;                     // the chosen exam's display name, empty when none
    QString m_sectionTable;
    school::ExamNameList m_examNames;   // of the section table's columns
    int m_cohortYear = 0;
    QList<school::ExamSubject> m_subjects;   // m_subjectList's items, in list order
    grades::StatisticsFill m_fill;
    QStringList m_fillSubjects;         // the selections the fill was made for
    QStringList m_fillClasses;
    QString m_shownTitle;               // the grid's caption while it shows a fill; empty when none
};

} // namespace tessaly
