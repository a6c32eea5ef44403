/*
 * Shows the host's chosen account name read-only and checks the typed password against that
 * account's stored password. Form_Load fills the name and empties the password box. OK either
 * warns and keeps the dialog open, or records the name as signed in on the session and accepts.
 * Cancel rejects. The change-password button opens another modal dialog through the host and
 * rejects this one if that dialog is accepted.
 */
#include "shell/sign_in_dialog.h"

#include "widgets/messages.h"
#include "shell/dialog_layout.h"
#include "shell/password_box.h"
#include "kit/window_names.h"

#include <QLineEdit>
#include <QPushButton>

namespace tessaly {

SignInDialog::SignInDialog(WindowHost &host, QWidget *parent)
    : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("登陆"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_accountBox = named(new QLineEdit(this), "txtUserName");
    // The host fixes the account, so only the password is typed here.
    m_accountBox->setReadOnly(true);
    m_passwordBox = named(new QLineEdit(this), "txtPassword");
    makePasswordBox(m_passwordBox);

    m_okButton = named(new QPushButton(QStringLiteral("登陆"), this), "cmdOK");
    // OK is the default button, so Enter in the password box signs in. The other buttons lose
    // auto-default so that focusing them does not take Enter from OK.
    m_okButton->setDefault(true);
    m_cancelButton = named(new QPushButton(QStringLiteral("取消"), this), "cmdCancel");
    m_changePasswordButton = named(new QPushButton(QStringLiteral("修改密码"), this), "Command1");
    for (QPushButton *b : {m_cancelButton, m_changePasswordButton})
        b->setAutoDefault(false);
    QList<QLabel *> captions;
    layOutAccountDialog(this, {{QStringLiteral("用户名称(&U):"), m_accountBox}, {QStringLiteral("密    码(&P):"), m_passwordBox}},
                        captions, {m_okButton, m_cancelButton, m_changePasswordButton}, ButtonsAt::Spread);

    // Tab goes from the password box through the buttons and back to the read-only name box.
    setTabOrder(m_passwordBox, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_changePasswordButton);
    setTabOrder(m_changePasswordButton, m_accountBox);

    connect(m_okButton, &QPushButton::clicked, this, &SignInDialog::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SignInDialog::cancelClicked);
    connect(m_changePasswordButton, &QPushButton::clicked, this, &SignInDialog::changePasswordClicked);
}

void SignInDialog::Form_Load()
{
    m_accountBox->setText(m_host.signInAccount().name);
    m_passwordBox->clear();
    m_passwordBox->setFocus();
}

void SignInDialog::okClicked()
{
    // On a mismatch the typed text is selected, so the next keystroke replaces it.
    if (m_passwordBox->text() != m_host.signInAccount().password) {
        showNotice(this, QStringLiteral("无效的密码，请重试!"), kTitleSignIn);
        m_passwordBox->setFocus();
        m_passwordBox->selectAll();
        return;
    }
    // The session is marked signed in before accept, so it already holds the name when the modal
    // call returns.
    session().setSignedIn(m_host.signInAccount().name);
    accept();
}

void SignInDialog::cancelClicked()
{
    reject();
}

void SignInDialog::changePasswordClicked()
{
    // A successful change signs the account in and closes this dialog too.
    if (m_host.showModal(kPasswordChangeDialog) == QDialog::Accepted)
        reject();
}

} // namespace tessaly
