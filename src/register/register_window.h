#pragma once
// 学籍管理 (caption "学生学籍管理"): the class register of the head teachers.
//
// Choose a grade group and one of its classes: the class's head teacher becomes the
// sign-in toggle's account, the class code is resolved and the class's students shown
// in the register grid. Anyone may look; while the head teacher is signed in the edit
// buttons are enabled and the cell editor opens on the grid. The class and its students
// are held by the register sheet (register_sheet.h); the grid shows its rows and
// the cell editor's write-backs go to it, until 保存修改 writes what it has to save
// in one transaction. Choosing another class or grade group, or closing, with
// changes not saved asks whether to save them first; so do closing and 退出转班
// with students queued for the transfer.
// The transfer panel takes students of other classes of the grade group into this
// class. The import panel (register_import_panel.h: the workbook and the mode; the
// field bindings are the sheet's) fills the rows from a worksheet (fresh, or by name into the students
// shown), reported in the import report; 导出数据或打印 writes the shown rows into a
// new workbook.
//
// The rules live in src/register/: class codes and seats (class_code.h), the
// sheet (register_sheet.h), grid rows (register_rows.h), the save (register_save.h), the transfer
// (class_transfer.h), the import (register_import.h) and the export
// (register_export.h).
#include "kit/window_base.h"

#include "kit/class_choice.h"
#include "db/database.h"
#include "school/class_code.h"
#include "register/class_transfer.h"
#include "register/register_import.h"
#include "register/register_import_panel.h"
#include "register/register_rows.h"
#include "register/register_sheet.h"

#include <memory>

#include <QList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tessaly {

class FlexGrid;
class ImportWorkbook;
class SignInToggle;

class CellEditor;

class RegisterWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit RegisterWindow(WindowHost &host, QWidget *parent = nullptr);
    ~RegisterWindow() override;

    QSize sizeHint() const override;

    // The chosen class: what ResolveClassCode gave (invalid before a choice and for
    // names outside the fixed lists), and its 教导处 entry.
    const school::ClassIdentity &classIdentity() const { return m_sheet.identity(); }
    ClassEntry chosenClass() const;
    // The head-teacher sign-in toggle; its account is the chosen class's head teacher.
    SignInToggle *toggle() const { return m_toggle; }
    CellEditor *cellEditor() const { return m_editor; }
    // What the window works on: the class and its rows, grid row r showing row r - 1.
    const reg::RegisterSheet &sheet() const { return m_sheet; }
    const QList<reg::RegisterRow> &registerRows() const { return m_sheet.rows(); }
    // Added, edited or deleted students not saved yet.
    bool hasUnsavedChanges() const;
    // The students queued for the transfer, or else the register's changes.
    UnsavedWork unsavedWork() override;
    // The transfer queue, in order.
    QList<reg::TransferEntry> transferQueue() const;
    // The open import workbook; nullptr when none is open.
    const ImportWorkbook *importWorkbook() const;

public slots:
    void Form_Load() override;
    void gradeGroupChosen(int index);
    void classChosen(int index);
    // Shows the class chosen as stored (run by classChosen, and again
    // after a save or a transfer).
    void ChooseClass();
    void closeClicked();
    // Shows the sheet's rows in the grid, as loaded.
    void FillRegisterGrid();

    void addStudentClicked();   // AddStudent
    void deleteStudentClicked();   // DeleteStudent
    void saveClicked();   // SaveRegister
    // Writes the rows' changes; on success the grid shows the rows as stored without
    // reading the class again (with nothing to write, the class is read again). False
    // when the save was refused (reported; every row keeps its state) or no class is chosen.
    bool SaveRegister();

    void transferClicked();    // opens the transfer panel
    void sourceClassChosen(int index);      // lists the source class
    void queueStudentClicked();   // queues a student
    void saveTransferClicked();   // SaveClassTransfer
    void closeTransferClicked();    // closes the transfer panel

    void importClicked();   // opens the import panel
    void cancelImportClicked();    // closes it
    void startImportClicked();    // ImportRegisterFromExcel
    void closeReportClicked();    // closes the import report
    void exportClicked();   // ExportRegisterToExcel

private:
    void buildControls();
    void clearGrid();
    void showRow(int i);
    void appendGridRow(int heightTwips);
    void rowEdited(int gridRow, int col);
    void fitColumns(int fromRow, int toRow);
    // On success keptFrom, when given, holds for each row of the sheet its index before.
    bool writeRegister(QList<reg::RegisterRow> &vanished, QList<int> *keptFrom = nullptr);
    void showSavedRows(const QList<int> &keptFrom);
    void showClassHeading();
    void reportVanished(const QList<reg::RegisterRow> &vanished);
    // Transfers the queued students into this class; false when nothing was
    // transferred (refused and reported, or nothing queued).
    bool saveTransfer();
    void updateEditButtons();
    void showSignInState(bool signedIn);
    bool headTeacherSignedIn() const;
    void openPanel(QWidget *panel);
    void closePanel(QWidget *panel);
    void markQueued();
    void buildImportReport(QWidget *parent);
    void showAllRows();

    QLabel *m_titleLabel = nullptr;    // title: class and head teacher
    QLabel *m_statusLabel = nullptr;   // status line

    // Class choice.
    QGroupBox *m_choiceFrame = nullptr;
    QComboBox *m_gradeGroupCombo = nullptr;
    QComboBox *m_classCombo = nullptr;
    QPushButton *m_signInButton = nullptr;   // head-teacher sign-in toggle

    // Edit buttons: enabled while the head teacher of a chosen class is signed in
    // and no panel is open.
    QGroupBox *m_editFrame = nullptr;
    QPushButton *m_transferButton = nullptr;        // 学生转班: opens m_transferFrame
    QPushButton *m_importButton = nullptr;          // 导入数据: opens m_importFrame
    QPushButton *m_addStudentButton = nullptr;      // 添加学生
    QPushButton *m_deleteStudentButton = nullptr;   // 删除学生
    QPushButton *m_saveButton = nullptr;            // 保存修改
    QPushButton *m_exportButton = nullptr;   // 导出数据或打印: no sign-in needed; off while a panel is open
    QPushButton *m_closeButton = nullptr;    // 关闭窗体

    FlexGrid *m_registerGrid = nullptr;

    // Class-transfer panel (hidden until m_transferButton).
    QGroupBox *m_transferFrame = nullptr;
    QComboBox *m_sourceClassCombo = nullptr;
    QListWidget *m_sourceStudentList = nullptr;   // students of the source class
    QListWidget *m_transferQueueList = nullptr;   // the transfer queue
    QPushButton *m_queueStudentButton = nullptr;  // 导入>
    QPushButton *m_saveTransferButton = nullptr;  // 保存转入
    QPushButton *m_closeTransferButton = nullptr; // 退出转班

    // Import panel (hidden until m_importButton).
    RegisterImportPanel *m_importFrame = nullptr;
    // Import report (shown from the start of an import until m_closeReportButton).
    QGroupBox *m_importReportFrame = nullptr;
    QProgressBar *m_importProgress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QPlainTextEdit *m_importReportBox = nullptr;
    QPushButton *m_closeReportButton = nullptr;   // 确定

    SignInToggle *m_toggle = nullptr;
    CellEditor *m_editor = nullptr;
    std::unique_ptr<ClassChoice> m_choice;   // grade group → class
    QString m_sourceClass;        // the source class chosen in sourceClassCombo
    reg::RegisterSheet m_sheet;
    bool m_choosing = false;      // a class choice shows the sign-in state
    bool m_editRowValid = false;  // the cell editor's row is a row of the current fill
    QWidget *m_openPanel = nullptr;
    QList<int> m_formatWidths;   // twips, as the format string sized the columns
};

} // namespace tessaly
