#pragma once
// 系统数据安全维护 (caption "管理员维护系统数据安全"): in network mode, lists the
// exams of the server database's section tables with a tick each (ticked: locked;
// "确定(&S)" locks those ticked and unlocks those unticked since the list was
// read), and the database files of the server's data folder, which the
// administrator backs up, deletes or puts in use.
// Outside network mode the window says why it cannot work and stays inert.
// Ticks changed and not stored are asked about before the window closes or
// another copy is put in use.
#include "kit/window_base.h"
#include "maintenance/lockable_exams.h"
#include "school/exam_locks.h"

#include <QVector>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace tessaly {

class SignInToggle;

class DataMaintenanceWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit DataMaintenanceWindow(WindowHost &host, QWidget *parent = nullptr);

    // Parallel to the exam list: the table and column of each item.
    const QVector<LockableExam> &lockableExams() const { return m_exams; }
    // Ticks that differ from the stored locks.
    UnsavedWork unsavedWork() override;

public slots:
    void Form_Load() override;   // BuildLockableExamList
    void saveLocksClicked();   // stores the ticks changed since the list was read
    void closeClicked();
    void backUpClicked();   // backs up the server database
    void deleteBackupClicked();   // deletes the chosen copy
    void useBackupClicked();   // puts the chosen copy in use

private:
    // The listed exams' ticks against the locks as read: those to lock, those
    // to unlock, and each listed exam as the user left it.
    struct ChangedTicks {
        QList<school::ExamLock> lock;
        QList<school::ExamLock> unlock;
        QList<std::pair<school::ExamLock, bool>> left;
    };
    ChangedTicks changedTicks() const;
    // Locks the newly ticked and unlocks the newly unticked exams; false when
    // refused (reported).
    bool saveLocks();
    // Fills the exam list from the database at openpath, stored locks ticked;
    // false (reported, list empty) when the read failed.
    bool listExams(db::Connection &c);
    // Fills the backup list with the data folder's .mdb files; selects `select` when given.
    void listFiles(const QString &select = QString());
    QString dataFolder() const;
    // The chosen copy's name, or empty after telling the user to choose one.
    QString chosenFile();

    SignInToggle *m_toggle = nullptr;
    QVector<LockableExam> m_exams;
    QList<school::ExamLock> m_readLocks;   // the stored locks as the list was read

    QListWidget *m_examList = nullptr;      // exams, a tick each
    QPushButton *m_signInButton = nullptr;   // administrator sign-in toggle
    QPushButton *m_saveLocksButton = nullptr;   // 确定(&S)
    QPushButton *m_closeButton = nullptr;   // 取消(&C)
    QListWidget *m_backupList = nullptr;      // the data folder's .mdb files
    QPushButton *m_backUpButton = nullptr;   // 备份现在数据库(&B)
    QPushButton *m_deleteBackupButton = nullptr;   // 删除选中数据库(&B)
    QPushButton *m_useBackupButton = nullptr;   // 使用选中数据库(&B)
};

} // namespace tessaly
