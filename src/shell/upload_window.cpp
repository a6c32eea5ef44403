/*
 * Uploads the changes queued in the local data.mdb to the server database named by the session's
 * openpath, and reports the outcome. Form_Load and each completed upload call countQueue, which
 * recounts the queue and enables the start button only when rows are waiting. startClicked refuses
 * while other windows hold the local file, then runs UploadLocalChanges with a progress callback.
 * After that it either asks whether to list the places that differ (no base), or reports and lists
 * the conflicts. listConflicts opens an UploadConflictWindow whose decide callback applies the
 * choices, reports and recounts.
 */
#include "shell/upload_window.h"

#include "kit/save_report.h"
#include "kit/window_steps.h"
#include "shell/dialog_layout.h"
#include "widgets/messages.h"
#include "transfer/upload.h"
#include "shell/upload_conflict_window.h"

#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace tessaly {

namespace {

// Of the decisions: the places that kept the server's value, and the rows where all did.
struct KeptOnServer {
    int places = 0;
    int rows = 0;
};

// Rows are keyed by table and id. A row starts true and stays true only while each of its
// decisions keeps the server's value. For example, (t,1,keep), (t,1,local) and (t,2,keep) give 2
// places and 1 row.
KeptOnServer keptOnServer(const QList<ConflictDecision> &decisions)
{
    KeptOnServer kept;
    QHash<std::pair<QString, qint64>, bool> wholeRow;   // every conflict of the row kept the server's value
    for (const ConflictDecision &d : decisions) {
        const std::pair row{d.conflict.table, d.conflict.id};
        wholeRow[row] = wholeRow.value(row, true) && d.keepServer;
        if (d.keepServer)
            ++kept.places;
    }
    for (const bool whole : std::as_const(wholeRow))
        kept.rows += whole ? 1 : 0;
    return kept;
}

} // namespace

UploadWindow::UploadWindow(WindowHost &host, QWidget *parent)
    : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("数据上传"));
    setWindowTitle(QStringLiteral("本机修改数据上传"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_noteLabel = named(new QLabel(QStringLiteral(
                       "　　网络不正常时，无法连接服务器数据库，你只有使用本机数据库，这时你对数据的操作(添加、修改或者删除)"
                       "只能记录在本机数据库中。当网络正常时，你就可以使用本功能，把你对数据库的修改，上传到服务器数据库中，"
                       "达到您各种操作的目的，否则你的操作只能在本机中看到，其它网络机器不能看见。"),
                   this),
                   "Label1");
    m_noteLabel->setWordWrap(true);
    m_noteLabel->setFixedWidth(420);
    m_queueCountLabel = named(new QLabel(this), "Label2");
    m_progressBar = named(new QProgressBar(this), "ProgressBar1");
    m_progressBar->setValue(0);
    m_startButton = named(new QPushButton(QStringLiteral("上传数据"), this), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("退出上传"), this), "Command2");

    layOutDialog(this, {m_noteLabel, m_queueCountLabel, m_progressBar}, {m_startButton, m_closeButton});

    connect(m_startButton, &QPushButton::clicked, this, &UploadWindow::startClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &UploadWindow::closeClicked);
}

void UploadWindow::Form_Load()
{
    countQueue();
}

void UploadWindow::countQueue()
{
    // Always the local database, whatever openpath names.
    const QString localPath = session().programFile(QStringLiteral("data.mdb"));
    db::Connection local(localPath);
    // A failed open and a negative count both end in the error notice, with start disabled.
    const int n = local.ok() ? queuedRowCount(local) : -1;
    if (n < 0) {
        showNotice(this, kDataErrorPrefix + local.error().text);
        m_startButton->setEnabled(false);
        return;
    }
    m_startButton->setEnabled(n > 0);
    if (n == 0) {
        // The connection is closed first, so the file is not held open while adoptOwnBase runs.
        local.close();
        adoptOwnBase(localPath);   // a file put back by hand: later uploads compare against it
        m_queueCountLabel->setText(QStringLiteral("　　本机没有需要上的数据,无需上传。"));
        return;
    }
    m_queueCountLabel->setText(QStringLiteral("　　需要上传到服务器的本机数据共  %1 条").arg(n));
    // The bar's range starts as the queue length. The progress callback resets it to whatever
    // total the upload passes.
    m_progressBar->setRange(0, n);
}

void UploadWindow::startClicked()
{
    const QString local = session().programFile(QStringLiteral("data.mdb"));
    // The upload renumbers added rows and takes decided values into the local
    // database: no window may hold rows of it meanwhile.
    const QStringList holders = host().windowsUsing(local);
    if (!holders.isEmpty()) {
        showNotice(this, QStringLiteral("本机数据库正在被这些窗口使用：%1。请先关闭这些窗口，再上传。")
                             .arg(holders.join(QStringLiteral("、"))),
                   kTitleHint);
        return;
    }
    // Setting the range on every call keeps the bar consistent with the upload's own total.
    const UploadProgress progress = [this](int done, int total) {
        m_progressBar->setRange(0, total);
        m_progressBar->setValue(done);
    };
    const UploadOutcome r = UploadLocalChanges(local, session().openpath, progress);
    if (r.needsBase && !r.error.isSet()) {
        // Nothing tells which values the server had when this computer's work
        // began (never downloaded, or data.mdb replaced since the download):
        // the user chooses each place that differs, nothing is written before.
        const QString differing = QStringLiteral("要上传的记录中有%1条记录的%2处数据与服务器上的不同。\r")
                                      .arg(r.differingRows)
                                      .arg(r.differingFields);
        // foreignBase selects the text for a local file replaced since the download; otherwise the
        // file was never downloaded. Both texts carry the counts of differing rows and fields.
        const QString question =
            r.foreignBase
                ? QStringLiteral("本机数据库不是上次下载服务器数据时的那个文件（下载以后本机数据库被替换过，或从备份恢复过），"
                                 "无法知道哪些数据是本机修改的。")
                      + differing
                      + QStringLiteral("选“是”列出这些数据，逐项选择用本机的值还是保留服务器上的值；选“否”不上传，"
                                       "本机没有要保留的修改时，请重新下载服务器数据。\r要列出这些数据吗?")
                : QStringLiteral("本机数据库不是从服务器下载的，无法知道服务器上的数据后来是否被别人修改过。") + differing
                      + QStringLiteral("要列出这些数据，逐项选择用本机的值还是保留服务器上的值吗?");
        // No is the default. It returns without uploading and without recounting, so the queue
        // stays as it was.
        if (askYesNoDefaultNo(this, question, kTitleHintDots))
            listConflicts(r.conflicts, UploadConflictWindow::Listing::Differing);
        return;
    }
    // Outside the no-base case, the outcome is reported and the queue recounted before any
    // conflict list opens.
    report(r);
    countQueue();
    // When the server was written but the local record failed, report already told the user to
    // upload again, so no list is shown.
    if (!r.conflicts.isEmpty() && !r.serverUpdated)
        listConflicts(r.conflicts, UploadConflictWindow::Listing::ChangedOnBoth);
}

void UploadWindow::listConflicts(const QList<UploadConflict> &conflicts, UploadConflictWindow::Listing listing)
{
    const QString local = session().programFile(QStringLiteral("data.mdb"));
    // Any previous conflict window is deleted first, so only one list is open.
    delete m_conflictWindow;
    // Runs on each OK in the conflict window. Passing the kept counts to report keeps places that
    // kept the server's value from being reported as skipped rows.
    m_conflictWindow = new UploadConflictWindow(conflicts, [this, local](const QList<ConflictDecision> &decisions) {
        const UploadOutcome decided = decideConflicts(local, session().openpath, decisions);
        const KeptOnServer kept = keptOnServer(decisions);
        report(decided, kept.places, kept.rows);
        countQueue();
        // An error with no failed rows and nothing written to the server means no decision took
        // effect. The submitted conflicts are returned unchanged; in every other case the
        // outcome's remaining conflicts are shown.
        if (decided.error.isSet() && decided.failed.isEmpty() && !decided.serverUpdated) {
            QList<UploadConflict> pending;   // nothing decided: the same list stays
            for (const ConflictDecision &d : decisions)
                pending << d.conflict;
            return pending;
        }
        return decided.conflicts;
    }, listing, this);
    // open() returns at once, and the window deletes itself when closed.
    m_conflictWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_conflictWindow->open();
}

// Checks run in order: server written but not recorded locally, an error before any row failed
// alone, nothing done at all, then the full summary.
void UploadWindow::report(const UploadOutcome &r, int keptPlaces, int keptRows)
{
    const QString locked = r.lockedKept > 0
                               ? QStringLiteral("\r有%1个学生在管理员锁定的考试中的成绩没有上传，服务器保留了原来的成绩。").arg(r.lockedKept)
                               : QString();
    if (r.serverUpdated) {
        reportSaveFailure(this, QStringLiteral("本机数据已经上传到服务器，但本机没能记下："), r.error, kTitleHint,
                          QStringLiteral("\r可以放心再上传一次：已经上传的数据不会重复。"));
        return;
    }
    if (r.error.isSet() && r.failed.isEmpty()) {
        // uploaded counts the rows written before the error. For example, 3 gives a message that 3
        // went up and the rest stay queued.
        const QString lead = r.uploaded > 0 ? QStringLiteral("已经上传了%1条记录，其余的没有上传，仍留在上传表中：").arg(r.uploaded)
                                            : QStringLiteral("本机数据没有上传，上传表保持不变：");
        reportSaveFailure(this, lead, r.error, kTitleHint);
        return;
    }
    // The bar is filled, since every row counted has been dealt with.
    m_progressBar->setValue(m_progressBar->maximum());
    if (r.added + r.changed + r.alreadyThere + keptPlaces == 0 && r.conflicts.isEmpty() && r.failed.isEmpty()
        && r.lockedKept == 0) {
        showNotice(this, QStringLiteral("没有需要上传的数据。"), kTitleHint);
        return;
    }
    // A row whose conflicts all kept the server's values reads as already there
    // on the server: it is told as the decision it was.
    const int alreadyThere = std::max(0, r.alreadyThere - keptRows);
    QString text = QStringLiteral("上传完成：服务器上新增%1条记录，修改%2条记录，").arg(r.added).arg(r.changed);
    // The skipped clause is left out only when server values were kept and no other row was
    // skipped. For example, alreadyThere 2 and keptRows 2 give 0, so only the kept-places clause
    // appears.
    if (keptPlaces == 0 || alreadyThere > 0)
        text += QStringLiteral("%1条记录服务器上已经有了而跳过，").arg(alreadyThere);
    if (keptPlaces > 0)
        text += QStringLiteral("%1处保留了服务器上的值，").arg(keptPlaces);
    text += QStringLiteral("%1处冲突留在上传表中。").arg(r.conflicts.size());
    if (!r.failed.isEmpty()) {
        // At most ten failed rows are named, followed by an ellipsis. The count before them covers
        // all failures.
        constexpr int kNamed = 10;   // rows named in the message
        QStringList lines;
        for (qsizetype i = 0; i < r.failed.size() && i < kNamed; ++i) {
            const UploadFailure &f = r.failed[i];
            lines << QStringLiteral("%1：%2").arg(f.row, f.text);
        }
        if (r.failed.size() > kNamed)
            lines << QStringLiteral("……");
        text += QStringLiteral("\r有%1条记录没有上传，仍留在上传表中，可以以后再上传：\r").arg(r.failed.size())
                + lines.join(QLatin1Char('\r'));
    }
    // The note about locked exam grades always comes last.
    showNotice(this, text + locked, kTitleHint);
}

void UploadWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
