#pragma once
// 年级组设置 (GradeGroupWindow): the administrator ticks the school's grade
// groups in the fixed grade-group list and saves them as the 年级组名 rows of
// 教导处. Ticks and the save button work only after the administrator signed
// in with the sign-in toggle. Closing the window with ticks that differ from
// those loaded or last saved asks whether to save them first.
#include "kit/window_base.h"

#include <QWidget>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace tessaly {

class SignInToggle;

class GradeGroupWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit GradeGroupWindow(WindowHost &host, QWidget *parent = nullptr);

    SignInToggle *signInToggle() const { return m_toggle; }
    // The ticks differ from those loaded or last saved.
    bool hasUnsavedChanges() const;
    // Those ticks, asked about before the window closes.
    UnsavedWork unsavedWork() override;

public slots:
    void Form_Load() override;
    void saveClicked();
    void closeClicked();

private:
    // Ticks the stored grade groups and shows their count; false (reported,
    // nothing ticked) when the read failed.
    bool loadTicks();
    QStringList tickedNames() const;
    // SaveGradeGroups for the ticks: true when they were stored.
    bool saveGradeGroups();
    SignInToggle *m_toggle = nullptr;
    QStringList m_savedTicks;   // the ticks as last loaded or saved

    QFrame *m_listFrame = nullptr;        // the list; enabled while signed in
    QListWidget *m_gradeGroupList = nullptr;    // the fixed grade-group list with check boxes
    QLabel *m_countLabel = nullptr;        // "现共（n）个年级组"
    QLabel *m_listHeading = nullptr;
    QFrame *m_setupFrame = nullptr;
    QPushButton *m_saveButton = nullptr;   // 保存设置: enabled while signed in
    QPushButton *m_signInButton = nullptr;   // administrator sign-in toggle
    QLabel *m_notesLabel = nullptr;
    QLabel *m_setupHeading = nullptr;
    QPushButton *m_closeButton = nullptr;   // 退 出 设 置
};

} // namespace tessaly
