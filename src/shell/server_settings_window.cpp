/*
 * A dialog where the server installer path is typed or browsed, then tested. ServerDatabasePath
 * derives the database path from it, and testServerDatabase must report no error. A passing path
 * may be saved in the program folder; openpath then becomes the server database and menu item
 * LJFWQ is switched off. 使用本地数据库 returns to data.mdb. Exit quits the whole program when the
 * current openpath fails the same test, and otherwise only closes.
 */
#include "shell/server_settings_window.h"

#include "kit/window_steps.h"
#include "shell/dialog_layout.h"
#include "widgets/messages.h"
#include "db/share_paths.h"
#include "shell/server_location.h"
#include "transfer/server_location.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaly {

namespace {
const QString kPathRefused = QStringLiteral("您输入的网络路径不正确,无法连接网络服务器数据库。\r\r     请重新设置路径,或与管理员联系。");

// The refusal of a failed test, naming the folder it looked in (and where this
// computer reaches it), or how a path that names none is written.
QString testRefusal(const std::optional<QString> &serverPath)
{
    if (!serverPath)
        return kPathRefused + QStringLiteral("\r\r     路径应写作：\\\\服务器名\\%1\\setup.exe").arg(kInstallerFolder);
    // The folder is the text before the last backslash. For example, \\srv\dir\db gives \\srv\dir;
    // a path with no backslash is kept whole.
    const QString folder = serverPath->left(serverPath->lastIndexOf(QLatin1Char('\\')));
    QString text = kPathRefused + QStringLiteral("\r\r     查找的文件夹：") + folder;
    // A share path also shows where this computer reaches it, in native separators.
    if (db::isSharePath(folder))
        text += QStringLiteral("（本机位置：%1）").arg(QDir::toNativeSeparators(db::mapSharePath(folder)));
    return text;
}
} // namespace

ServerSettingsWindow::ServerSettingsWindow(WindowHost &host, QWidget *parent)
    : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("服务器设置"));
    setWindowTitle(QStringLiteral("连接服务器设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The example is a path the connection test accepts: the installer in the
    // folder the database path is derived from.
    m_howToLabel = named(new QLabel(QStringLiteral(
                                  "　　首先需要输入网络服务器地址（如果您不明白请跟管理员联系），网络服务器地址写法如：\\\\server\\%1\\setup.exe "
                                  "其中server是服务器网络标识的计算机名，‘%1’是服务器中安装文件所在文件夹，setup.exe "
                                  "是安装文件。你可以通过网上邻居查找setup.exe 所在网络位置。")
                                  .arg(kInstallerFolder),
                              this),
                   "Label1");
    m_howToLabel->setWordWrap(true);
    // Word wrap with a fixed 420-pixel width keeps the long instructions inside the dialog.
    m_howToLabel->setFixedWidth(420);
    m_pathLabel = named(new QLabel(QStringLiteral("服务器上的文件路径："), this), "Label2");
    m_pathBox = named(new QLineEdit(this), "Text1");
    m_browseButton = named(new QPushButton(QStringLiteral("浏览"), this), "Command1");
    m_testButton = named(new QPushButton(QStringLiteral("测试服务器连接"), this), "Command5");
    m_useLocalButton = named(new QPushButton(QStringLiteral("使用本地数据库"), this), "Command4");
    m_exitButton = named(new QPushButton(QStringLiteral("退出"), this), "Command3");
    // Pressing Enter runs the connection test.
    m_testButton->setDefault(true);

    auto *path = new QHBoxLayout;
    path->addWidget(m_pathBox, 1);
    path->addWidget(m_browseButton);
    layOutDialog(this, {m_howToLabel, m_pathLabel, path}, {m_testButton, m_useLocalButton, m_exitButton});

    connect(m_browseButton, &QPushButton::clicked, this, &ServerSettingsWindow::browseClicked);
    connect(m_testButton, &QPushButton::clicked, this, &ServerSettingsWindow::testClicked);
    connect(m_useLocalButton, &QPushButton::clicked, this, &ServerSettingsWindow::useLocalClicked);
    connect(m_exitButton, &QPushButton::clicked, this, &ServerSettingsWindow::exitClicked);
}

void ServerSettingsWindow::Form_Load()
{
    // With no saved path, the box starts empty.
    m_pathBox->setText(readServerInstallerPath(session().programFolder).value_or(QString()));
}

void ServerSettingsWindow::browseClicked()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), db::shareMountRoot(),
                                                        QStringLiteral("所有文件 (*.*)"));
    // A cancelled file dialog gives an empty string and leaves the box unchanged. A chosen file is
    // turned back into its share form by unmapSharePath.
    if (!chosen.isEmpty())
        m_pathBox->setText(db::unmapSharePath(chosen));
}

void ServerSettingsWindow::testClicked()
{
    const QString installer = m_pathBox->text();
    const std::optional<QString> serverPath = ServerDatabasePath(installer);
    // Both a path that yields no database path and a database that fails the test lead to the same
    // refusal, naming the folder searched where there is one.
    if (!serverPath || testServerDatabase(*serverPath).isSet()) {
        showNotice(this, testRefusal(serverPath), kTitleHint);
        return;
    }
    // Declining keeps openpath unchanged and leaves the dialog open.
    if (!askYesNo(this, QStringLiteral("恭喜！您输入的路径与服务器数据连接正确，是否保存本路径？"), kTitleHint)) {
        showNotice(this, QStringLiteral("现在继续使用本机数据库。"));
        return;
    }
    // The path is saved before openpath changes, so a failed write leaves the session on its
    // current database.
    if (!saveServerInstallerPath(session().programFolder, installer)) {
        showNotice(this, kPathRefused, kTitleHint);
        return;
    }
    m_host.switchOffMenuItem(QStringLiteral("LJFWQ"));
    session().openpath = *serverPath;
    CloseWindow(this);
}

void ServerSettingsWindow::useLocalClicked()
{
    // UseLocalDatabase also switches off the upload and download items, then the dialog closes.
    UseLocalDatabase(m_host);
    CloseWindow(this);
}

void ServerSettingsWindow::exitClicked()
{
    // When the database openpath names fails the test, the whole program quits instead of
    // continuing with it; otherwise only the dialog closes.
    if (testServerDatabase(session().openpath).isSet()) {
        m_host.quitProgram();
        return;
    }
    CloseWindow(this);
}

} // namespace tessaly
