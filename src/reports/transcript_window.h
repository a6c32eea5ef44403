#pragma once
// 打印成绩单: the transcript of a class or a grade group for one exam.
//
// The user picks a grade group or a class in the tree, keeps the ticked
// comparable classes, picks an exam and its subjects and presses "显示成绩";
// "打印预览" shows the transcript on the paper preview, whose toolbar opens the
// options ("项目设置") and writes the shown table to a workbook ("打印成绩").
// The window only reads the database.
//
// Rules: transcript.h (computation, queries), school/exam_subject_list.h
// (the exam's subjects), transcript_options.h,
// transcript_export.h; the preview is paper_preview.h.
#include "school/exam_columns.h"
#include "school/exam_subject_list.h"
#include "kit/class_tree.h"
#include "kit/window_base.h"
#include "reports/report_steps.h"
#include "reports/transcript.h"
#include "reports/transcript_options.h"

#include <QList>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;

namespace tessaly {

class FlexGrid;

namespace reports {
class PaperPreview;
}

class TranscriptWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit TranscriptWindow(WindowHost &host, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The computed transcript and the grid's column widths in twips (0: hidden).
    const reports::Transcript &transcript() const { return m_transcript; }
    const QVector<int> &columnWidths() const { return m_widths; }
    const QString &classCode() const { return m_classCode; }
    const QString &sectionTable() const { return m_sectionTable; }
    const QString &zoomScale() const { return m_zoomScale; }

public slots:
    void Form_Load() override;
    void groupNodeClicked(QTreeWidgetItem *node);   // SelectClassNode
    void examChosen();                                // ListExamSubjects
    void subjectClicked();
    void showClicked();                             // ShowTranscript
    void previewClicked();                              // OpenPaperPreview
    void exportClicked();                              // export
    void optionsClicked();                              // options panel
    void fieldChecked(int index);
    void applyOptionsClicked();                              // ApplyTranscriptOptions
    void closeClicked();

protected:
    // No transcript of the class or grade group shown before.
    void forgetChoiceResults() override;

private:
    // The header rows of a grid of `cols` columns (at least the empty grid's 10).
    void buildHeader(int cols = 10);
    void setColumnWidth(int col, int twips);
    // Widens the shown columns whose texts the grid's font cuts off.
    void fitColumnsToTexts();
    // The computed transcript of `subjects`, in the grid.
    void showTranscript(const reports::Transcript &t, const QStringList &subjects);
    // A grid cell: written to the grid and kept in m_cellTexts; what any cell
    // shows, a student's from his row.
    void setCell(int row, int col, const QString &text);
    QString cellText(int row, int col) const;
    // The students' rows drawn from the transcript's rows in m_order.
    void showStudents();
    // The students in the order of column `source` (0 学号, 5 年级名次), every row shown.
    void SortByKeyColumn(int source);
    void ClosePreview();
    // The student shown on grid row `row`; nullptr for a header or summary row.
    const reports::TranscriptRow *studentAt(int row) const;
    // Whether the options show the row (the top-N filter in force); the preview's
    // page turns hide rows from the screen only.
    bool shownByOptions(int row) const;
    void showProgress(const reports::TranscriptProgress &p);

    reports::Transcript m_transcript;
    QVector<int> m_widths;
    QString m_gradeGroup;
    QString m_nodeKey;
    QString m_exam;                           // the chosen exam's display name, empty when none
    QString m_shownTitle;   // the caption of the transcript the grid shows, fixed by 显示成绩; empty when none
    QString m_clickedClass;
    QString m_classCode;
    QString m_sectionTable;
    QStringList m_columns;                    // the section table's columns, in order
    school::ExamNameList m_examNames;         // of m_columns
    QList<school::ExamSubject> m_subjects;   // the subject column list
    QString m_zoomScale = QStringLiteral("1");
    std::optional<reports::TopFilter> m_topFilter;   // none: every row
    double m_fontSize = 9;                    // the grid's font size at 正常
    QVector<QString> m_longest;               // each column's longest student text
    std::shared_ptr<const QVector<reports::TranscriptRow>> m_shownRows;   // the students the grid shows
    QVector<int> m_order;                     // grid row 2 + i shows m_shownRows[m_order[i]]
    QVector<QStringList> m_cellTexts;         // the texts of the rows no student fills, by grid row
    bool m_listing = false;

    // The steps: grade group or class, comparable classes, exam, subjects.
    reports::ReportSteps m_steps;
    QPushButton *m_previewButton = nullptr;      // 打印预览

    QLabel *m_titleLabel = nullptr;
    reports::ReportGrid m_view;                 // the grid, its caption and progress panel
    QProgressBar *m_stepProgressBar = nullptr;
    reports::PaperPreview *m_preview = nullptr;

    // The options panel: column boxes, order or top-N filter, zoom.
    QGroupBox *m_optionsPanel = nullptr;
    QList<QCheckBox *> m_fieldChecks;            // 0 … 5
    QRadioButton *m_byNumberOption = nullptr;    // 按学生学号打印
    QRadioButton *m_byRankOption = nullptr;      // 按总分名次打印
    QRadioButton *m_classTopOption = nullptr;    // 打印班级前 N 名 (else 年级组前 N 名)
    QLineEdit *m_classTopBox = nullptr;
    QLineEdit *m_groupTopBox = nullptr;
    QList<QRadioButton *> m_zoomOptions;         // 缩小, 正常, 放大
};

} // namespace tessaly
