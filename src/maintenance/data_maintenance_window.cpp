/*
 * Lets the administrator lock exams against teachers' changes and manage copies of the server
 * database in its data folder. Form_Load sizes and centres the window, stops with a notice outside
 * network mode, then fills the backup list and the exam list with stored locks ticked. m_exams and
 * m_readLocks hold what was read, parallel to the list; changedTicks compares the ticks against
 * them, and both unsavedWork and saveLocks use that comparison, so only ticks changed here are
 * written. The backup buttons act on files in the folder of the database openpath names.
 */
#include "maintenance/data_maintenance_window.h"

#include "kit/database_unavailable.h"
#include "school/exam_locks.h"
#include "kit/save_report.h"
#include "kit/selection.h"
#include "kit/sign_in_toggle.h"
#include "kit/window_steps.h"
#include "db/file_failures.h"
#include "widgets/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tessaly {

DataMaintenanceWindow::DataMaintenanceWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("系统数据安全维护"));
    setWindowTitle(QStringLiteral("管理员维护系统数据安全"));

    auto *examTitle = named(new QLabel(QStringLiteral("取消任课教师对某些考试的再次修改权利"), this), "Label6");
    m_examList = named(new QListWidget(this), "List1");
    m_examList->setUniformItemSizes(true);   // one line each: a tick lays out no other item
    // A placeholder row that stays when the window stops early; listExams clears it.
    m_examList->addItem(QStringLiteral("无数据库内容!"));
    auto *lockNote = named(new QLabel(QStringLiteral(
                          "　　当考试成绩添写完成，并确认无误后，管理员即可锁定本次考试，即使有权修改的教师，也无法修改，"
                          "来保证数据的安全与可靠性。打勾选中者即为取消了修改权。"),
                      this),
                      "Label1");
    lockNote->setWordWrap(true);
    m_signInButton = named(new QPushButton(this), "Command3");
    m_saveLocksButton = named(new QPushButton(QStringLiteral("确定(&S)"), this), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("取消(&C)"), this), "Command2");
    auto *backupTitle = named(new QLabel(QStringLiteral("备份服务器数据库操作"), this), "Label6");
    auto *backupNote = named(new QLabel(QStringLiteral("现存备份数据库"), this), "Label1");
    m_backupList = named(new QListWidget(this), "File1");
    m_backUpButton = named(new QPushButton(QStringLiteral("备份现在数据库(&B)"), this), "Command4");
    m_deleteBackupButton = named(new QPushButton(QStringLiteral("删除选中数据库(&B)"), this), "Command5");
    m_useBackupButton = named(new QPushButton(QStringLiteral("使用选中数据库(&B)"), this), "Command6");

    auto *examButtons = new QHBoxLayout;
    examButtons->addWidget(m_signInButton);
    examButtons->addWidget(m_saveLocksButton);
    examButtons->addWidget(m_closeButton);
    auto *exams = new QVBoxLayout;
    exams->addWidget(examTitle);
    exams->addWidget(m_examList, 1);
    exams->addWidget(lockNote);
    exams->addLayout(examButtons);
    auto *backup = new QVBoxLayout;
    backup->addWidget(backupTitle);
    backup->addWidget(backupNote);
    backup->addWidget(m_backupList, 1);
    backup->addWidget(m_backUpButton);
    backup->addWidget(m_deleteBackupButton);
    backup->addWidget(m_useBackupButton);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    layout->addLayout(exams, 3);
    layout->addLayout(backup, 2);

    // Wide enough for either caption of the toggle.
    m_signInButton->setText(SignInToggle::signedInCaption(SignInToggle::Kind::Admin));
    m_signInButton->setMinimumWidth(m_signInButton->sizeHint().width());
    m_toggle = new SignInToggle(SignInToggle::Kind::Admin, m_signInButton, host, this);
    m_toggle->setEditors({m_saveLocksButton, m_backUpButton, m_deleteBackupButton, m_useBackupButton});

    connect(m_saveLocksButton, &QPushButton::clicked, this, &DataMaintenanceWindow::saveLocksClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &DataMaintenanceWindow::closeClicked);
    connect(m_backUpButton, &QPushButton::clicked, this, &DataMaintenanceWindow::backUpClicked);
    connect(m_deleteBackupButton, &QPushButton::clicked, this, &DataMaintenanceWindow::deleteBackupClicked);
    connect(m_useBackupButton, &QPushButton::clicked, this, &DataMaintenanceWindow::useBackupClicked);
}

void DataMaintenanceWindow::Form_Load()
{
    // Designed size 6045 by 4425 twips, centred 800 twips above the middle of the main window.
    SetWindowSize(this, 6045, 4425);
    CentreOnMainWindow(this, m_host.hostWidget(), 800);

    Session &s = session();
    // Outside network mode the sign-in button is disabled, the exam list keeps its placeholder and
    // the backup list stays empty.
    if (!isNetworkMode(s.openpath)) {
        showNotice(this, QStringLiteral("你现在还没有连接网络服务器,不能进行系统数据安全维护。"), kTitleHintDots);
        m_signInButton->setEnabled(false);
        return;
    }
    if (!databaseAvailable(*this, this))
        return;

    listFiles();

    // When reading the administrator account fails, the list is only emptied and m_exams stays
    // empty, so changedTicks finds nothing to save.
    if (LoadAdminAccount(connection(), this) != AdminAccount::ReadFailed)
        listExams(connection());
    else
        m_examList->clear();
    // An account already signed in at load has its state shown on the toggle at once.
    if (m_toggle->ownAccountSignedIn())
        m_toggle->showState();
}

bool DataMaintenanceWindow::listExams(db::Connection &c)
{
    // Both reads use the same connection and its error is checked once afterwards, so a failure in
    // either empties the list and both snapshots together, keeping m_exams parallel to the items.
    m_exams = BuildLockableExamList(c);
    m_readLocks = school::lockedExams(c);
    m_examList->clear();
    if (c.error().isSet()) {
        m_exams.clear();
        m_readLocks.clear();
        reportReadFailure(this, c.error());
        return false;
    }
    for (const LockableExam &exam : m_exams) {
        auto *item = new QListWidgetItem(exam.shown, m_examList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Ticks come from m_readLocks, so right after listing changedTicks finds no difference.
        item->setCheckState(m_readLocks.contains(school::ExamLock{exam.table, exam.column}) ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

QString DataMaintenanceWindow::dataFolder() const
{
    // The folder of the resolved open database: the backup list, new backups, deletions and the
    // copy put in use all lie there.
    return QFileInfo(db::resolvePath(m_host.session().openpath)).absolutePath();
}

void DataMaintenanceWindow::listFiles(const QString &select)
{
    m_backupList->clear();
    // File names only, sorted by name; paths are rebuilt from dataFolder when needed.
    m_backupList->addItems(QDir(dataFolder()).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name));
    // The name must match exactly; with no name given no item becomes current.
    const QList<QListWidgetItem *> found = select.isEmpty() ? QList<QListWidgetItem *>() : m_backupList->findItems(select, Qt::MatchExactly);
    if (!found.isEmpty())
        m_backupList->setCurrentItem(found.first());
}

QString DataMaintenanceWindow::chosenFile()
{
    // The current item must also be selected: a current item the user has deselected counts as no
    // choice.
    if (QListWidgetItem *item = m_backupList->currentItem(); item && item->isSelected())
        return item->text();
    showNotice(this, QStringLiteral("请先在“现存备份数据库”中选择一个数据库。"), kTitleHintDots);
    return QString();
}

DataMaintenanceWindow::ChangedTicks DataMaintenanceWindow::changedTicks() const
{
    // Only the ticks changed here count: a lock another administrator set or
    // lifted since the list was read, or one on an exam not listed, stays.
    ChangedTicks changed;
    // Bounded by both counts, so the placeholder row (m_exams empty) yields nothing. Example: an
    // exam read as unlocked and now ticked goes to lock; one read as locked and still ticked
    // appears only in left.
    for (int i = 0; i < m_examList->count() && i < m_exams.size(); ++i) {
        const school::ExamLock exam{m_exams[i].table, m_exams[i].column};
        const bool ticked = m_examList->item(i)->checkState() == Qt::Checked;
        changed.left.append({exam, ticked});
        if (ticked != m_readLocks.contains(exam))
            (ticked ? changed.lock : changed.unlock).append(exam);
    }
    return changed;
}

FormWindow::UnsavedWork DataMaintenanceWindow::unsavedWork()
{
    const ChangedTicks changed = changedTicks();
    // An empty UnsavedWork means nothing to ask; otherwise the question comes with a save step
    // that runs saveLocks.
    if (changed.lock.isEmpty() && changed.unlock.isEmpty())
        return {};
    return {.question = QStringLiteral("考试锁定的修改还没有保存，要先保存吗?"), .save = [this] { return saveLocks(); }};
}

void DataMaintenanceWindow::saveLocksClicked()
{
    saveLocks();
}

bool DataMaintenanceWindow::saveLocks()
{
    // Nothing is written unless the toggle confirms a signed-in account.
    if (!m_toggle->confirmSignedIn())
        return false;
    // Taken before the save, because the list is re-read afterwards and the ticks as left are
    // needed for the comparison.
    const ChangedTicks changed = changedTicks();
    const db::SaveOutcome r = db::saveWith<db::SaveOutcome>(connection(), [&](db::Connection &c) {
        db::SaveOutcome out;
        out.ok = school::saveExamLocks(c, changed.lock, changed.unlock);
        out.error = c.error();
        return out;
    });
    if (!r.ok) {
        reportSaveFailure(this, QStringLiteral("考试锁定没有保存："), r.error, kTitleHintDots);
        return false;
    }
    // The list as stored now: what another computer changed meanwhile is named.
    if (!listExams(connection()))
        return true;
    int locked = 0;
    QStringList lockedElsewhere;
    QStringList unlockedElsewhere;
    // Each exam as now stored is checked against the ticks the user left. Example: an exam left
    // unticked but now locked went to another computer's lock; an exam not listed before counts
    // only when it is locked now.
    for (const LockableExam &exam : std::as_const(m_exams)) {
        const school::ExamLock key{exam.table, exam.column};
        const bool now = m_readLocks.contains(key);
        locked += now ? 1 : 0;
        const auto was = std::find_if(changed.left.cbegin(), changed.left.cend(), [&](const auto &e) { return e.first == key; });
        if (was == changed.left.cend() ? now : was->second != now)
            (now ? lockedElsewhere : unlockedElsewhere) << exam.shown;
    }
    // The count is of the locks stored now, including any set elsewhere.
    QString report = locked == 0
                         ? QStringLiteral("已经保存：没有锁定的考试，任课教师可以修改所有考试的成绩。")
                         : QStringLiteral("已经保存：打勾的%1项考试已经锁定，任课教师不能再修改这些考试的成绩。").arg(locked);
    // "\r" starts a new line of the notice, as in the other messages of this window.
    if (!lockedElsewhere.isEmpty())
        report += QStringLiteral("\r其他电脑在您读出之后锁定了：%1。").arg(lockedElsewhere.join(QStringLiteral("、")));
    if (!unlockedElsewhere.isEmpty())
        report += QStringLiteral("\r其他电脑在您读出之后取消了锁定：%1，本次没有再锁定。")
                      .arg(unlockedElsewhere.join(QStringLiteral("、")));
    showNotice(this, report, kTitleHintDots);
    return true;
}

void DataMaintenanceWindow::backUpClicked()
{
    const QString name = db::backupFileName(dataFolder());
    db::Connection &live = connection();
    // The connection's own error is the starting point, and the backup is tried only on a working
    // connection, so a broken one reports its existing error.
    db::Error error = live.error();
    if (live.ok())
        db::backupDatabase(live, QDir(dataFolder()).filePath(name), error);
    if (error.isSet()) {
        reportSaveFailure(this, QStringLiteral("数据库没有备份："), error, kTitleHintDots);
        return;
    }
    // The list is re-read with the new copy selected.
    listFiles(name);
    showNotice(this, QStringLiteral("现在的数据库已经备份为“%1”。").arg(name), kTitleHintDots);
}

void DataMaintenanceWindow::deleteBackupClicked()
{
    const QString name = chosenFile();
    if (name.isEmpty())
        return;
    const QString path = QDir(dataFolder()).filePath(name);
    // The open database is compared as a file, not by name, so it cannot be deleted under the
    // running program.
    if (db::isSameFile(path, session().openpath)) {
        showNotice(this, QStringLiteral("“%1”是正在使用的数据库，不能删除。").arg(name), kTitleHintDots);
        return;
    }
    if (!askYesNo(this, QStringLiteral("确实要删除数据库“%1”吗？删除后不能恢复。").arg(name), kTitleHintDots))
        return;
    // errno is read right after the call and turned into the reason shown.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        showNotice(this, QStringLiteral("数据库“%1”没有删除：%2。").arg(name, db::fileFailureReason(errno)), kTitleHintDots);
        return;
    }
    listFiles();
}

void DataMaintenanceWindow::useBackupClicked()
{
    const QString name = chosenFile();
    if (name.isEmpty())
        return;
    const Session &s = session();
    const QString path = QDir(dataFolder()).filePath(name);
    if (db::isSameFile(path, s.openpath)) {
        showNotice(this, QStringLiteral("“%1”就是正在使用的数据库。").arg(name), kTitleHintDots);
        return;
    }
    // Other windows working on the server database must close first; this window's own caption is
    // taken out because it uses that database too.
    QStringList holders = m_host.windowsUsing(s.openpath);
    holders.removeAll(windowTitle());
    if (!holders.isEmpty()) {
        showNotice(this, QStringLiteral("服务器数据库正在被这些窗口使用：%1。请先关闭这些窗口。").arg(holders.join(QStringLiteral("、"))),
                   kTitleHintDots);
        return;
    }
    if (!settleUnsavedWork())   // the ticks go with the database replaced
        return;
    // The name for the backup of the current database is chosen first, so the question can name
    // it.
    const QString backup = db::backupFileName(dataFolder());
    if (!askYesNo(this,
                  QStringLiteral("要用数据库“%1”替换现在的服务器数据库吗？\r现在的数据库将先备份为“%2”。").arg(name, backup),
                  kTitleHintDots))
        return;
    // The chosen copy is opened and written over openpath, the current database being backed up
    // under that name first; the connection to the copy is closed whether or not this worked.
    db::Connection copy(path);
    db::Error error = copy.error();
    if (copy.ok())
        db::copyDatabaseOver(copy, s.openpath, error, QDir(dataFolder()).filePath(backup));
    copy.close();
    if (error.isSet()) {
        reportSaveFailure(this,
                          error.number == db::kErrNotOnDisk
                              ? QStringLiteral("数据库“%1”已经替换服务器数据库，原来的数据库备份为“%2”，但是：").arg(name, backup)
                              : QStringLiteral("没有使用数据库“%1”，服务器数据库没有改变：").arg(name),
                          error, kTitleHintDots);
        return;
    }
    // The backup list is read again with the new backup selected.
    listFiles(backup);
    listExams(connection());   // reopened on the file now in place
    showNotice(this, QStringLiteral("现在使用的是数据库“%1”的内容，原来的数据库已经备份为“%2”。").arg(name, backup), kTitleHintDots);
}

void DataMaintenanceWindow::closeClicked()
{
    // CloseWindow closes the sub-window as well; it stays open when the close is refused.
    CloseWindow(this);
}

} // namespace tessaly
