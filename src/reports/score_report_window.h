#pragma once
// 打印成绩报表: the grade-group score report, one statistics row per subject and
// class of one exam.
//
// The user picks a grade group (or one of its classes) in the tree, keeps the
// ticked comparable classes, picks an exam and its subjects and presses
// "显示报表"; "打印预览" shows the report on the paper preview, whose toolbar
// opens the options ("项目设置": columns, zoom, order by subject or by class)
// and writes the shown table to a workbook ("打印成绩"). The window only reads
// the database.
//
// Rules: grade_analysis/subject_statistics.h (the rows), score_report.h
// (header, column boxes, orders), transcript_options.h (zoom steps),
// grade_analysis/comparison_export.h (the sheet); the preview is paper_preview.h.
#include "kit/class_tree.h"
#include "kit/window_base.h"
#include "reports/report_steps.h"
#include "school/exam_columns.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;

namespace tessaly {

class FlexGrid;

namespace reports {
class PaperPreview;
}

class ScoreReportWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit ScoreReportWindow(WindowHost &host, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The report's rows (row 0 the header) in the order shown, and the grid's
    // column widths in twips (0: hidden).
    const QList<QStringList> &reportRows() const { return m_rows; }
    const QVector<int> &columnWidths() const { return m_widths; }
    const QString &gradeGroup() const { return m_gradeGroup; }
    const QString &sectionTable() const { return m_sectionTable; }
    int cohortYear() const { return m_cohortYear; }
    const QString &zoomFactor() const { return m_zoomFactor; }

public slots:
    void Form_Load() override;
    void groupNodeClicked(QTreeWidgetItem *node);   // SelectClassNode
    void examChosen();                                // ListExamSubjects
    void subjectClicked();
    void showClicked();                             // ShowScoreReport
    void fieldChecked(int index);
    void previewClicked();                              // the paper preview
    void optionsClicked();                              // options panel
    void applyOptionsClicked();                              // ApplyReportOptions
    void cancelOptionsClicked();
    void exportClicked();                              // ExportGridToExcel
    void closeClicked();

protected:
    // No report of the grade group shown before.
    void forgetChoiceResults() override;

private:
    void setUpGrid();
    QStringList gridRowTexts(int row) const;
    void setColumnWidth(int col, int twips);
    void showRows();
    void fitTexts();
    void closePreview();

    QList<QStringList> m_rows;
    QVector<int> m_widths;
    QString m_gradeGroup;
    QString m_nodeKey;
    QString m_exam;                 // the chosen exam's display name, empty when none
    QString m_shownTitle;           // the heading of the report the grid shows, fixed by 显示报表; empty when none
    QString m_sectionTable;
    int m_cohortYear = 0;
    QStringList m_columns;          // the section table's columns, in order
    school::ExamNameList m_examNames;   // of m_columns
    QStringList m_subjectColumns;   // the exam column of each subjectList item
    QString m_zoomFactor = QStringLiteral("1");
    double m_fontSize = 9;          // the grid's font size at 正常
    bool m_listing = false;

    // The steps: grade group or class, comparable classes, exam, subjects.
    reports::ReportSteps m_steps;
    QPushButton *m_previewButton = nullptr;     // 打印预览

    QLabel *m_titleLabel = nullptr;             // banner
    reports::ReportGrid m_view;                 // the grid, its caption and progress panel
    reports::PaperPreview *m_preview = nullptr;

    // The options panel: order, column boxes and zoom.
    QFrame *m_optionsPanel = nullptr;
    QList<QCheckBox *> m_fieldChecks;           // 0 … 9
    QRadioButton *m_byClassOption = nullptr;    // 按班级顺序打印
    QRadioButton *m_bySubjectOption = nullptr;  // 按科目顺序打印
    QList<QRadioButton *> m_zoomOptions;        // 缩小, 正常, 放大
};

} // namespace tessaly
