/*
 * Offers a modeless dialog whose start button replaces the local data.mdb in the program folder
 * with the server database through DownloadServerDatabase. Before that, startClicked runs two
 * checks. First, no open window may be using the local file. Second, rows queued for upload are
 * thrown away only if the user agrees. The window closes after a successful download or on the
 * cancel button; after a failure it stays open.
 */
#include "shell/download_window.h"

#include "kit/window_steps.h"
#include "shell/dialog_layout.h"
#include "widgets/messages.h"
#include "transfer/download.h"
#include "transfer/upload.h"

#include <QLabel>
#include <QPushButton>

namespace tessaly {

DownloadWindow::DownloadWindow(WindowHost &host, QWidget *parent)
    : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("下载服务器数据"));
    setWindowTitle(QStringLiteral("下载服务器数据"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_noteLabel = named(new QLabel(QStringLiteral(
                       "　　由于服务器上的数据常常由他人修改或添加。当网络正常时，你可以直接使用服务器数据库；"
                       "而在网络不正常时，无法连接服务器数据库，这时，你只有使用本机数据库，"
                       "所以下载服务器数据是非常必要的，从而达到使用本机数据时是最新数据内容。"),
                   this),
                   "Label1");
    m_noteLabel->setWordWrap(true);
    m_noteLabel->setFixedWidth(400);
    m_startButton = named(new QPushButton(QStringLiteral("下载数据"), this), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("取消下载"), this), "Command2");

    layOutDialog(this, {m_noteLabel}, {m_startButton, m_closeButton});

    connect(m_startButton, &QPushButton::clicked, this, &DownloadWindow::startClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &DownloadWindow::closeClicked);
}

void DownloadWindow::startClicked()
{
    // Appended to every failure notice below, so each one also says the local database was not
    // updated.
    const QString failed = QStringLiteral("\r　　数据没能下载,你本机数据库没有被更新,请以后再试。");
    const QString local = session().programFile(QStringLiteral("data.mdb"));
    // A window holding the local database would go on working on the replaced file.
    const QStringList holders = host().windowsUsing(local);
    if (!holders.isEmpty()) {
        showNotice(this, QStringLiteral("本机数据库正在被这些窗口使用：%1。请先关闭这些窗口。")
                             .arg(holders.join(QStringLiteral("、"))) + failed);
        return;
    }
    {
        // The connection lives only inside this block, so its lifetime ends before the download
        // starts on the same file.
        db::Connection c(local);
        // A local database that cannot be opened counts as zero queued rows, so the download goes
        // on without asking.
        const int queued = c.ok() ? queuedRowCount(c) : 0;
        // The question defaults to no; any answer but yes returns without downloading.
        if (queued > 0
            && !askYesNoDefaultNo(this,
                         QStringLiteral("本机还有%1条修改没有上传到服务器，下载服务器数据后这些修改将全部丢失。\r"
                                        "要放弃这些修改，下载服务器数据吗?")
                             .arg(queued),
                         kTitleHintDots))
            return;
    }
    const DownloadOutcome r = DownloadServerDatabase(session().programFolder);
    // The window stays open, so the user can try again.
    if (!r.ok) {
        showNotice(this, r.errorText + failed);
        return;
    }
    showNotice(this, QStringLiteral("恭喜！恭喜！\r　　服务器数据连接正确,下载数据成功。"));
    // Done: a second download would only copy the same file again.
    CloseWindow(this);
}

void DownloadWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
