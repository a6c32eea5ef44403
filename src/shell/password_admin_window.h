#pragma once
// 系统安全密码设置 (caption "系统安全密码设置"): the administrator lists the
// passwords of the administrator, of the head teachers of a grade group or of
// its subject teachers, edits them in the grid and saves them.
//
// The window keeps, per listed row, the id of the 教导处 row it came from and
// the password typed for it; the save writes each changed password to that row
// by id.
#include "kit/window_base.h"

#include "shell/password_list.h"

#include <QMap>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaly {

class FlexGrid;
class SignInToggle;
class CellEditor;

class PasswordAdminWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit PasswordAdminWindow(WindowHost &host, QWidget *parent = nullptr);

    CellEditor *cellEditor() const { return m_editor; }
    SignInToggle *toggle() const { return m_toggle; }
    // The 教导处 id each data row was listed from (row k at index k - 1).
    QVector<qint64> listedIds() const;

public slots:
    void Form_Load() override;
    void signInClicked();
    void categoryChosen();
    void gradeGroupChosen();
    void FillPasswordGrid(const QVector<PasswordRow> &rows);
    void saveClicked();
    void closeClicked();

protected:
    bool mayClose() override;

private:
    bool refusedWhileSignedOut();
    // Passwords typed in the grid and not saved.
    bool hasUnsavedChanges() const;
    // Before the list goes: asks about unsaved passwords; false to keep them.
    bool settleUnsaved();
    bool savePasswordsShown();
    void restoreShownChoice();
    void showList(PasswordCategory category, const QString &gradeGroup);
    // The chosen category's list (head teachers or teachers) of the chosen grade group.
    void showGradeGroupList();
    // No list: the grid and its heading as at loading.
    void clearList();
    void cutGrid();
    // The password column shows the passwords held, or none of them (signed out).
    void showPasswords(bool shown);

    QGroupBox *m_listFrame = nullptr;
    FlexGrid *m_passwordGrid = nullptr;
    QLineEdit *m_cellEditorBox = nullptr;   // the password cell editor
    QLabel *m_listHeading = nullptr;        // title of the list shown
    QGroupBox *m_choiceFrame = nullptr;
    QComboBox *m_categoryCombo = nullptr;
    QComboBox *m_gradeGroupCombo = nullptr;
    QPushButton *m_saveButton = nullptr;     // 保存设定密码(&K)
    QPushButton *m_signInButton = nullptr;   // administrator sign-in toggle
    QPushButton *m_closeButton = nullptr;    // 退出密码设置(&E)
    SignInToggle *m_toggle = nullptr;
    CellEditor *m_editor = nullptr;
    PasswordCategory m_category = PasswordCategory::Admin;
    QVector<PasswordRow> m_listed;   // what each data row was listed from
    QStringList m_typed;             // each data row's password as typed in the grid
    QStringList m_gradeGroups;       // gradeGroupCombo's items
    int m_categoryIndex = -1;        // the entries the combos show; -1: none
    int m_gradeGroupIndex = -1;
    int m_shownCategory = -1;        // the choices of the list shown
    QString m_shownGradeGroup;
    bool m_ownSignOut = false;   // the sign-out under way is this window's own
};

} // namespace tessaly
