/*
 * Turns the notice viewer into the administrator's window: a sign-in toggle enables 删除, and 删除
 * removes the row at m_current after a yes/no question, then reloads the window. m_current comes
 * from the viewer's loading and title clicks. It is reset to the first row when the administrator
 * signs out, and again after each 删除 question.
 */
#include "records/notice_admin_window.h"

#include "kit/save_report.h"
#include "kit/selection.h"
#include "kit/sign_in_toggle.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "widgets/messages.h"
#include "records/notice_layout.h"

#include <QListWidget>
#include <QPushButton>

namespace tessaly {

using namespace records;

NoticeAdminWindow::NoticeAdminWindow(WindowHost &host, QWidget *parent)
    : NoticeViewer(Kind::Admin, host, parent)
{
    setObjectName(QString::fromUtf16(kNoticeAdminWindow));
    setWindowTitle(QString::fromUtf16(kNoticeAdminWindow));
    signInButton = named(new QPushButton(this), "Command6");
    deleteButton = named(new QPushButton(QStringLiteral("删除"), this), "Command4");
    // addButton places each button before 关闭, so the row reads 搜索, 显示全部, sign-in, 删除, 关闭.
    addButton(signInButton);
    addButton(deleteButton);

    m_toggle = new SignInToggle(SignInToggle::Kind::Admin, signInButton, host, databasePath(), this);
    m_toggle->setEditors({deleteButton});
    // Signed out when the window opens, whoever is signed in elsewhere.
    m_toggle->setCaption(QStringLiteral("管理员登陆"));
    // A sign-out reads the table again: its first row becomes the one 删除 removes.
    connect(m_toggle, &SignInToggle::stateShown, this, [this](bool signedIn) {
        if (signedIn)
            return;
        // A failed read keeps the rows and the current row as they were, and shows no message.
        const NoticeRows read = readNotices(connection());
        if (read.ok) {
            m_rows = read.rows;
            m_current = m_rows.isEmpty() ? -1 : 0;
        }
    });
    connect(deleteButton, &QPushButton::clicked, this, &NoticeAdminWindow::deleteClicked);
}

void NoticeAdminWindow::placeAndPrepare()
{
    showFixedDialogFrame(this);
    SetWindowSize(this, 7110, 5145);
    CentreOnMainWindow(this, host().hostWidget(), 400);
    LoadAdminAccount(connection(), this);
}

void NoticeAdminWindow::deleteClicked()
{
    // With no rows, 删除 does nothing and shows nothing.
    if (m_rows.isEmpty())
        return;
    if (m_current < 0 || m_current >= m_rows.size()) {
        showNotice(this, kNoCurrentRecord);
        return;
    }
    if (askYesNo(this, deleteQuestion(m_rows[m_current].notice.title), kTitleHintDots)) {
        const qint64 id = m_rows[m_current].id;
        const db::SaveOutcome r = db::saveWith<db::SaveOutcome>(connection(), [&](db::Connection &c) {
            return deleteNotice(c, id);
        });
        if (!r.ok) {
            reportSaveFailure(this, QString(), r.error);
            return;
        }
        searchResultList->hide();
        showAllButton->setEnabled(false);
        // Form_Load places the window again and reloads the rows, which sets the current row to
        // the last one.
        Form_Load();
    }
    // Runs whatever the answer, so after the question the first row is current whenever any rows
    // remain.
    if (!m_rows.isEmpty())
        m_current = 0;
}

} // namespace tessaly
