#pragma once
// 学科设置 (caption "学科及任课教师设置"): the administrator sets up the
// teaching assignments of each class — its subjects (ticks of the subject list) and the
// teacher of each (column 4 of the teacher grid) — copies the teachers of one class to
// another subject by subject, and saves them as the 任课 rows of 教导处 (teaching_save.h).
// Closing the window or choosing another class with grid rows that differ from those
// loaded or last saved asks whether to save them first.
#include "kit/window_base.h"

#include "kit/selection.h"
#include "organisation/teaching_save.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tessaly {

class FlexGrid;
class SignInToggle;
class CellEditor;

class SubjectSetupWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit SubjectSetupWindow(WindowHost &host, QWidget *parent = nullptr);

    // The teacher grid's columns.
    enum { kColNumber = 0, kColGradeGroup, kColClass, kColSubject, kColTeacher, kColPassword, kCols };

    CellEditor *cellEditor() const { return m_editor; }
    SignInToggle *toggle() const { return m_toggle; }
    // The grid's rows differ from those loaded or last saved.
    bool hasUnsavedChanges() const;
    // Those rows, asked about before another choice loads the grid or the window closes.
    UnsavedWork unsavedWork() override;

    // The clipboard format that marks a text made by 复制教师名.
    static const QString kClipboardFormat;

public slots:
    void Form_Load() override;
    void gradeGroupChosen();
    void classChosen();
    void subjectClicked(QListWidgetItem *item);
    void addSubjectClicked();
    void copyTeacherClicked();
    void pasteTeacherClicked();
    void saveClicked();
    void closeClicked();

private:
    // Reads the stored assignments of the scope into the grid and the ticks.
    void FillTeacherGrid(const organisation::TeachingScope &scope);
    void RebuildTeacherGrid();
    void AddSubject();
    void CopyTeacherNames();
    void PasteTeacherNames();
    // True when the rows were stored.
    bool SaveTeachingAssignments();
    // The grade group and class (empty: the whole grade group) the grid shows.
    organisation::TeachingScope shownScope() const { return m_shown; }
    // Back to the choices of the rows shown.
    void restoreShownChoice();

    QListWidgetItem *subjectItem(const QString &subject) const;
    void tickByProgram(QListWidgetItem *item, bool ticked);
    void setGridFormat();
    // Columns 1 to 4 widen for long texts.
    void widenColumns();
    // Shows the rows, which the grid then holds.
    void showRows(const QVector<organisation::TeachingAssignment> &rows);
    // The cell editor wrote a teacher into the grid.
    void cellWritten(int row, int col);
    SignInToggle *m_toggle = nullptr;
    CellEditor *m_editor = nullptr;
    // The names the combos show; empty when none is chosen.
    QString chosenGradeGroup() const { return m_gradeGroups.value(m_gradeGroupIndex); }
    QString chosenClass() const { return m_classes.at(m_classIndex).name; }

    QStringList m_gradeGroups;           // the grade-group combo's items
    int m_gradeGroupIndex = -1;          // the entries the combos show; -1: none
    int m_classIndex = -1;
    ClassList m_classes;   // 其它 and 其次 of each class of the class combo
    bool m_programTick = false;          // the program, not the user, changes a tick
    QVector<organisation::TeachingAssignment> m_rows;    // the grid's rows, as edited
    QVector<organisation::TeachingAssignment> m_saved;   // the grid as last loaded or saved
    organisation::TeachingScope m_shown;                 // what the grid was loaded for
    int m_shownGradeGroup = -1, m_shownClass = -1;       // and the choices that loaded it

    QComboBox *m_gradeGroupCombo = nullptr;       // grade groups
    QComboBox *m_classCombo = nullptr;       // classes of the grade group
    QListWidget *m_subjectList = nullptr;      // subjects, ticked for the class
    QLineEdit *m_newSubjectBox = nullptr;        // a subject to add
    QPushButton *m_addSubjectButton = nullptr;   // 加入学科
    QPushButton *m_signInButton = nullptr;   // administrator sign-in toggle
    QPushButton *m_saveButton = nullptr;   // 保 存(&S)
    QPushButton *m_closeButton = nullptr;   // 关 闭(&C)
    QList<QLabel *> m_captionLabels;            // indexes 0 to 5; 5 counts the subjects
    QLabel *m_titleLabel = nullptr;
    QGroupBox *m_teacherFrame = nullptr;
    FlexGrid *m_teacherGrid = nullptr;
    QLineEdit *m_cellEditorBox = nullptr;        // the teacher cell editor
    QPushButton *m_copyTeacherButton = nullptr;   // 复制教师名
    QPushButton *m_pasteTeacherButton = nullptr;   // 粘贴教师名
    QLabel *m_gridHeading = nullptr;          // heading of the grid
};

} // namespace tessaly
