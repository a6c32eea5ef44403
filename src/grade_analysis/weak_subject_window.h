#pragma once
// 薄弱学科查询: the weak subjects of one class in one exam, by standard scores.
//
// Choose a grade group (gradeGroupCombo), a class (classCombo: LoadClassStudents) and an exam
// (examCombo: LoadExamSubjects, which lists its subjects ticked in subjectList and reads
// the score matrix). analyseButton runs AnalyseWeakSubjects: raw and standard cells,
// totals and ranks in resultGrid, the weak subjects in statisticsBox and the subject-average
// bars (Frame3 item 0, here averageChart). Choosing a student in studentCombo, or
// clicking either of the student's rows, draws the student's subject bars
// (Frame3 item 1, here studentChart). keyStudentsButton opens the key-student sheet
// (sheetChart in a scrolling area, with the strip controlStrip). printButton hands the
// statistics text to the print page. The window only reads.
//
// Rules and chart elements: weak_subjects.h and key_students.h.
#include "kit/window_base.h"

#include "grade_analysis/weak_subjects.h"
#include "kit/class_choice.h"
#include "school/class_code.h"

#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;

namespace tessaly {

class FlexGrid;
namespace chart {
class ChartSurface;
}

class WeakSubjectWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit WeakSubjectWindow(WindowHost &host, QWidget *parent = nullptr);
    ~WeakSubjectWindow() override;

    QSize sizeHint() const override;

    // The score matrix of the class and exam chosen last, one entry per subjectList item.
    const QVector<grades::SubjectScores> &matrix() const { return m_matrix; }
    int selectedSubjectCount() const { return m_selectedCount; }
    const grades::WeakAnalysis &lastAnalysis() const { return m_analysis; }

public slots:
    void Form_Load() override;
    void gradeGroupChosen(int index);
    void LoadClassStudents(int index);       // classCombo
    void LoadExamSubjects();        // examCombo
    void subjectClicked();
    void AnalyseWeakSubjects();     // analyseButton
    void DrawStudentSubjects();     // studentCombo
    void gridClicked();
    void printClicked();          // print hand-off
    void keyStudentsClicked();          // opens the key-student sheet
    void ShowKeyStudents();         // showButton
    void closeSheetClicked();          // closes the sheet
    void closeClicked();

protected:
    // No student, subject, analysis or chart of the class chosen before.
    void forgetChoiceResults() override;

private:
    void buildControls();
    void buildKeySheet();
    void showLoadedHeader();        // the grid's heading before an analysis
    bool passesSubjectCount(grades::OverLimitText overLimit);
    void analyse();
    void drawStudent();             // the bars of the chosen student
    void setTitle(const QString &title);   // the title line, also the print page's first line
    QString classTitle() const;     // "分析" + grade + class + "(" + actual name + ")"
    void clearSubjects();           // no subject listed, none ticked
    // No analysis: the statistics box shows its heading, the grid no analysed
    // column, the charts and the frame's title nothing analysed.
    void clearStatistics();
    void listExams(const QStringList &columns);   // none chosen
    QVector<int> tickedSubjects() const;
    QStringList studentNames() const;
    QString studentText(int i) const;   // student i as studentCombo lists it, empty past the list

    QLabel *m_titleLabel = nullptr;              // item 0: the title

    // The choices.
    QComboBox *m_gradeGroupCombo = nullptr;      // grade groups
    QComboBox *m_classCombo = nullptr;           // classes
    QComboBox *m_examCombo = nullptr;            // exams (display names)
    QLabel *m_subjectCountLabel = nullptr;       // analysed-subjects caption
    QListWidget *m_subjectList = nullptr;        // the exam's subjects, tickable
    QPushButton *m_analyseButton = nullptr;      // 进行分析(&F)

    // 单生分析.
    QLabel *m_studentHeading = nullptr;          // caption above m_studentCombo
    QComboBox *m_studentCombo = nullptr;         // students
    QPushButton *m_keyStudentsButton = nullptr;  // 重点生分析
    QPushButton *m_closeButton = nullptr;        // 关闭(&C)

    chart::ChartSurface *m_averageChart = nullptr;   // Frame3 item 0
    chart::ChartSurface *m_studentChart = nullptr;   // Frame3 item 1

    // The grid and the statistics.
    QGroupBox *m_resultFrame = nullptr;
    FlexGrid *m_resultGrid = nullptr;
    QPlainTextEdit *m_statisticsBox = nullptr;   // weak-subject statistics
    QPushButton *m_printButton = nullptr;        // 打印结果(&P)

    // The key-student sheet.
    QWidget *m_controlStrip = nullptr;           // control strip
    QLineEdit *m_startRankBox = nullptr;         // start rank
    QPushButton *m_showButton = nullptr;         // 显示结果
    QPushButton *m_closeSheetButton = nullptr;   // 关闭分析
    QScrollArea *m_sheetArea = nullptr;          // holds m_sheetChart; m_sheetScroll is its scroll bar
    chart::ChartSurface *m_sheetChart = nullptr;
    QScrollBar *m_sheetScroll = nullptr;

    std::unique_ptr<ClassChoice> m_choice;   // grade group → class
    QString m_title = QStringLiteral("薄 弱 学 科 查 询");
    QStringList m_columns;          // the section table's columns
    QStringList m_examNames;        // m_examCombo's items
    QString m_exam;                 // the chosen exam's display name, empty when none
    struct Student {
        QString shownId;
        QString name;
    };
    QVector<Student> m_students;
    int m_student = -1;             // the chosen student, -1 when none
    QVector<grades::SubjectScores> m_matrix;
    int m_selectedCount = 0;
    grades::WeakAnalysis m_analysis;
};

} // namespace tessaly
