#pragma once
// 单科成绩分析 (caption 单科单次成绩分析): one exam of one subject in one class.
//
// Choose a grade group (gradeGroupCombo), a class (classCombo), a subject (subjectCombo) and an
// exam (examCombo): AnalyseSingleExam loads the class's scores into scoreGrid, ranks
// and counts them, writes the summary summaryBox and draws the four charts. A click
// on a student row (PickChartStudent) draws that student into the
// single-student chart; sortButton (ToggleRankOrder) switches between rank order
// and ID order. The window only reads; choosing a subject puts its teacher's
// account into the session without a sign-in.
//
// Rows are data (single_exam.h); the charts are chart frames (single_exam_charts.h).
#include "kit/window_base.h"

#include "class_analysis/single_exam.h"
#include "kit/class_choice.h"
#include "school/class_code.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tessaly {

class FlexGrid;
namespace chart {
class ChartSurface;
}

class SingleExamWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit SingleExamWindow(WindowHost &host, QWidget *parent = nullptr);
    ~SingleExamWindow() override;

    QSize sizeHint() const override;

    const QStringList &examList() const { return m_exams; }
    // The grid's rows, in grid order (row r is entry r - 1).
    const QList<analysis::ExamRow> &examRows() const { return m_rows; }
    const analysis::ExamStatistics &statistics() const { return m_stats; }
    int selectedStudentRow() const { return m_selectedRow; }

public slots:
    void Form_Load() override;
    void gradeGroupChosen(int index);
    void classChosen(int index);
    void subjectChosen(int index);
    void examChosen();
    // The box left with no full mark shows the computed one again.
    void fullMarkEdited();
    void AnalyseSingleExam();
    void ToggleRankOrder();       // sortButton
    void PickChartStudent();      // scoreGrid click
    void closeClicked();

protected:
    // No grid, summary or chart of the class, subject or exam analysed before.
    void forgetChoiceResults() override;

private:
    void buildControls();
    void layoutFor(int students);
    void loadExam();
    void showRows();
    void clearResults();            // an empty summary and blank charts
    // Holds the full mark of the box's text, when it is one.
    void fullMarkTyped(const QString &text);
    // The full mark held; a box left without one shows the computed one first.
    float fullMark();
    QString classPart() const;    // "分析" + grade + class + "(" + actual name + ")"
    ClassEntry chosenClass() const { return m_choice->classEntry(); }
    SubjectEntry chosenSubject() const { return m_choice->subjectEntry(); }

    std::unique_ptr<ClassChoice> m_choice;   // grade group → class → subject
    school::ClassIdentity m_identity;   // the class whose exams are listed, as its subject was chosen
    QStringList m_exams;
    QString m_examColumn;           // the chosen exam's column, empty when none
    QString m_examName;             // its name as m_examCombo shows it
    QString m_examTeacher;          // the teacher who gave it (school::examTeacher)
    QList<analysis::ExamRow> m_rows;
    analysis::ExamStatistics m_stats;
    QString m_computedFullMark = QStringLiteral("100");
    std::optional<float> m_fullMark = 100.0f;   // the box's full mark; none while it holds none
    QString m_fullMarkText = QStringLiteral("100");   // as typed, for the summary
    int m_selectedRow = 0;
    bool m_rankOrder = false;   // the rows in rank order, until the next toggle

    QLabel *m_titleLabel = nullptr;          // title strip

    QGroupBox *m_choiceFrame = nullptr;       // 选择内容
    QComboBox *m_gradeGroupCombo = nullptr;   // grade groups
    QComboBox *m_classCombo = nullptr;        // classes
    QComboBox *m_subjectCombo = nullptr;      // subjects
    QComboBox *m_examCombo = nullptr;         // the subject's exams
    QLineEdit *m_fullMarkBox = nullptr;       // full mark

    FlexGrid *m_scoreGrid = nullptr;
    QPlainTextEdit *m_summaryBox = nullptr;   // exam summary

    chart::ChartSurface *m_bandChart = nullptr;      // 本试各分数段分布图
    chart::ChartSurface *m_levelChart = nullptr;     // 总体级别分布图
    chart::ChartSurface *m_studentChart = nullptr;   // 单生分析图
    chart::ChartSurface *m_spreadChart = nullptr;    // 每生成绩总体分布图

    QPushButton *m_sortButton = nullptr;    // 按名次排 / 正常排序
    QPushButton *m_printButton = nullptr;   // 打印: no operation, hidden
    QPushButton *m_closeButton = nullptr;   // 关闭
};

} // namespace tessaly
