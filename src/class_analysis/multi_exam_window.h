#pragma once
// 单科多次成绩横向分析: one subject of one class over a series of exams.
//
// Choose a grade group (gradeGroupCombo), a class (classCombo) and a subject (subjectCombo): the
// class's students go into studentCombo, and every exam of the subject with a score
// in the class into the score matrix and the ticked list examList. "进行分析"
// (analyseButton) draws the class-average trend of the ticked exams in classTrendChart;
// choosing a student in studentCombo, or "单生分析" (studentButton), draws that student's
// ranks and scores in studentTrendChart. The window only reads and needs no sign-in.
//
// The matrix is data (subject_trend.h); the charts are chart frames
// (subject_trend_charts.h).
#include "kit/window_base.h"

#include "class_analysis/subject_trend.h"
#include "kit/class_choice.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tessaly {

namespace chart {
class ChartSurface;
}

class MultiExamWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit MultiExamWindow(WindowHost &host, QWidget *parent = nullptr);
    ~MultiExamWindow() override;

    QSize sizeHint() const override;

    // The loaded students, exam list and matrix; empty after a choice above the subject.
    const analysis::SubjectScores &scores() const { return m_scores; }
    int selectedExamCount() const { return int(m_chosenExams.size()); }

public slots:
    void Form_Load() override;
    void gradeGroupChosen(int index);
    void classChosen(int index);
    void subjectChosen(int index);        // LoadSubjectExams
    void examTicked();         // recounts the ticks
    void analyseClicked();      // DrawClassTrend
    void studentChosen();        // DrawStudentTrend
    void studentClicked();
    void closeClicked();

protected:
    // The exam list, the scores, the student list and both charts belong to
    // one class and subject: none of them outlasts a new choice above them.
    void forgetChoiceResults() override;

private:
    void buildControls();
    void placeControls();
    QStringList examNames() const;   // of m_scores.exams, as m_examList shows them
    int chosenStudent() const;

    std::unique_ptr<ClassChoice> m_choice;   // grade group → class → subject
    analysis::SubjectScores m_scores;
    QList<int> m_chosenExams;       // the ticked exams, indices into m_scores.exams
    int m_studentIndex = -1;        // m_studentCombo's current entry
    QString m_studentText;          // and its text, typed or listed
    bool m_classChartDrawn = false;     // a chart holds a drawing, not its design
    bool m_studentChartDrawn = false;

    QLabel *m_titleLabel = nullptr;                     // title strip
    chart::ChartSurface *m_classTrendChart = nullptr;   // 总体成绩发展趋势图
    chart::ChartSurface *m_studentTrendChart = nullptr; // 成绩发展趋势图

    QGroupBox *m_classFrame = nullptr;          // 总体分析
    QComboBox *m_gradeGroupCombo = nullptr;     // grade groups
    QComboBox *m_classCombo = nullptr;          // classes
    QComboBox *m_subjectCombo = nullptr;        // subjects
    QLabel *m_examCountLabel = nullptr;         // "(分析J次考试情况)"
    QListWidget *m_examList = nullptr;          // the scored exams, ticked to be drawn
    QPushButton *m_printButton = nullptr;       // 打印结果: no operation, hidden
    QPushButton *m_analyseButton = nullptr;     // 进行分析

    QGroupBox *m_studentFrame = nullptr;        // 单生分析
    QLabel *m_studentCountLabel = nullptr;      // the class's student count
    QComboBox *m_studentCombo = nullptr;        // students
    QPushButton *m_studentButton = nullptr;     // 单生分析
    QPushButton *m_closeButton = nullptr;       // 关闭
    QLabel *m_bottomLabel = nullptr;            // bottom strip
};

} // namespace tessaly
