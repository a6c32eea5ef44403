#pragma once
// 任课教师录入成绩: a subject teacher's score entry for one class, one subject
// and one exam.
//
// Choose a grade group (gradeGroupCombo), a class (classCombo) and a subject
// (subjectCombo): the subject's teacher becomes the sign-in toggle's account, the
// class code is resolved, the score grid scoreGrid lists the class's students and
// examCombo the subject's exams. Choosing an exam opens it: its stored scores and its full mark.
// While the teacher is signed in (signInButton) the entry frame entryFrame is
// enabled and its 创建新的考试 opens the creation panel newExamFrame.
//
// Scores are typed in three ways, each an entry into the sheet, which marks the
// row unsaved: the cell editor cellEditorBox over the grid, and the entry
// frame's name, seat-number and score boxes and its mixed box ("23/79")
// (score_entry_boxes.h). Every accepted key plays its key sound. 成绩统计 counts
// levels and ranks the class (panel statisticsPanel); saveButton saves the
// unsaved rows into the open exam.
//
// The window works on a sheet (score_entry_sheet.h): the open exam, its full mark
// and the class's rows with their scores, ranks and unsaved marks. The grid and
// the entry frame show the sheet; every entry goes to it. The creation panel
// (new_exam_panel.h) shows the draft of the new exam. Exam column names
// and lists are school/exam_columns.h, the subject list kit/subject_selection.h;
// the rules of score entry live in src/score_entry/: creation (exam_creation.h),
// key rules (score_input.h), statistics (entry_statistics.h) and saving
// (score_save.h).
#include "kit/window_base.h"

#include "kit/class_choice.h"
#include "school/class_code.h"
#include "score_entry/exam_creation.h"
#include "score_entry/new_exam_panel.h"
#include "score_entry/score_entry_boxes.h"
#include "score_entry/score_entry_sheet.h"

#include <QList>
#include <QStringList>
#include <QStackedWidget>
#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessaly {

class CellEditor;
class FlexGrid;
class SignInToggle;

class ScoreEntryWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit ScoreEntryWindow(WindowHost &host, QWidget *parent = nullptr);
    ~ScoreEntryWindow() override;

    QSize sizeHint() const override;

    // The chosen class and subject: the class's identity as the subject was
    // chosen (invalid before), and their 教导处 entries.
    const school::ClassIdentity &classIdentity() const { return m_sheet.identity(); }
    ClassEntry chosenClass() const;
    SubjectEntry chosenSubject() const;
    // The teacher sign-in toggle; its account is the chosen subject's teacher.
    SignInToggle *toggle() const { return m_toggle; }
    // Raw exam column names, parallel to the exam combo (Combo5).
    const QStringList &examList() const { return m_exams; }
    // The new exam the creation panel composes.
    const score::NewExamDraft &newExamDraft() const;
    // The students shown in the grid, in grid order (row r is entry r - 1).
    const QList<school::ScoreRow> &scoreRows() const { return m_sheet.rows(); }
    // The open exam, its full mark and the rows with their scores, ranks and
    // unsaved marks, as the grid shows them.
    const score::ScoreEntrySheet &sheet() const { return m_sheet; }

public slots:
    void Form_Load() override;
    void gradeGroupChosen(int index);
    void classChosen(int index);   // FillSubjectCombo
    void subjectChosen(int index);   // ChooseSubject
    void examChosen();   // opens the chosen exam
    void FillScoreGrid();   // the grid from the sheet; the opened exam's full mark
    void newExamClicked();
    void cancelNewExamClicked();
    void createExamClicked();   // CreateExam
    void closeClicked();

    void showUnscoredChosen();
    void showAllChosen();
    void statisticsClicked();   // entry statistics
    void closeStatisticsClicked();
    // Writes the unsaved rows into the open exam; true when they were written.
    bool SaveScores();
    void saveClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool mayClose() override;
    // No student, score or found student of the class, subject or exam chosen before.
    void forgetChoiceResults() override;

private:
    void buildStatisticsPanel();
    // Shows the sheet's score, rank and row state of a row in its grid row.
    void writeRow(int index);
    // A sheet row's grid row at a height in twips (0 hides it); every row's.
    void showRow(int index, int twips);
    void showRows(const QList<int> &twips);
    // Asks before unsaved scores would be dropped; false when the window keeps them.
    bool settleUnsavedScores();
    void rowWritten(int row);

    void buildControls();
    // The sheet's rows into the grid below its header.
    void fillGridRows();
    void clearGrid(const QString &header);
    void setGridHeader(const QString &header);
    // Opens exam j of m_exams, the one m_examCombo shows, once the caller has settled
    // the unsaved scores (settleUnsavedScores): what stays unsaved is dropped. One
    // just created (with its full mark) is shown without reading: its column holds no score.
    void openChosenExam(int j, std::optional<school::ReadFullMark> createdFullMark);
    void showCreatedExam(const QString &column, const school::ReadFullMark &fullMark);
    // The title line and the caption over the grid.
    void setTitle(const QString &title);
    void showFullMark();
    int openExamIndex() const;   // of the sheet's exam in m_exams, or -1
    void listExams(const QStringList &columns, bool afterCreation);
    void showSignInState(bool signedIn);
    void updateEntryFrame();
    void closePanel();
    QString classTitle() const;   // "录入" + grade + class + "(" + actual name + ")"
    // Tells the teacher why a new exam cannot be added; false when it can.
    bool refuseNewExam(score::NewExamCheck check, const QString &column, const QString &shown);
    // The class's registry row of an exam column with this full mark.
    school::ClassExamRow classExamRow(const QString &column, const QString &fullMark) const;
    // The exam asked for exists: records the class's full mark of it and opens
    // it when the class has none; false when the exam is to be refused instead.
    bool recordExistingExam(const score::CreateExamOutcome &check, const QString &shown, const QString &fullMark);
    // The subject's usual full mark for the class (score::usualFullMark).
    QString usualFullMark();

    SignInToggle *m_toggle = nullptr;
    CellEditor *m_editor = nullptr;
    std::unique_ptr<ClassChoice> m_choice;   // grade group → class → subject
    QStringList m_exams;
    QStringList m_examNames;        // m_exams as m_examCombo lists them
    score::ScoreEntrySheet m_sheet;
    bool m_choosing = false;      // a subject choice shows the sign-in state
    bool m_panelOpen = false;
    QList<int> m_formatWidths;

    QLabel *m_titleLabel = nullptr;    // title line
    QLabel *m_statusLabel = nullptr;    // status line
    QLabel *m_gridCaption = nullptr;    // caption over the grid
    QLabel *m_examHint = nullptr;       // where to start, while no exam is open

    // Selection.
    QGroupBox *m_choiceFrame = nullptr;
    QComboBox *m_gradeGroupCombo = nullptr;   // grade groups
    QComboBox *m_classCombo = nullptr;   // classes
    QComboBox *m_subjectCombo = nullptr;   // subjects
    QComboBox *m_examCombo = nullptr;   // the subject's exams, by display name
    QPushButton *m_signInButton = nullptr;   // teacher sign-in toggle

    // Entry frame: enabled while the subject's teacher is signed in and no panel is open.
    ScoreEntryBoxes *m_entryFrame = nullptr;

    // Entry statistics panel (hidden until the entry frame's 成绩统计).
    QFrame *m_statisticsPanel = nullptr;
    QLabel *m_statisticsLabel = nullptr;        // the figures
    QPushButton *m_closeStatisticsButton = nullptr;   // 关闭: hides the panel

    // Exam creation panel (hidden until the entry frame's 创建新的考试).
    NewExamPanel *m_newExamFrame = nullptr;
    // The entry frame's place, which the creation panel takes while it is open:
    // opening or closing the panel moves no other control.
    QStackedWidget *m_entryPlace = nullptr;

    FlexGrid *m_scoreGrid = nullptr;         // the score grid
    QLineEdit *m_cellEditorBox = nullptr;        // the cell editor over the score column
    QPushButton *m_saveButton = nullptr;   // 保存成绩: SaveScores
    QRadioButton *m_showAllOption = nullptr;   // 显示全部学生
    QRadioButton *m_showUnscoredOption = nullptr;   // 只显示未输分者
    QPushButton *m_closeButton = nullptr;   // 关闭
};

} // namespace tessaly
