/*
 * Builds the personal password change dialog: the signed-in account's name shown read-only, the
 * old password, and the new password typed twice, laid out with OK and Cancel by
 * layOutAccountDialog. Form_Load fills the name from the host's sign-in account and puts focus on
 * the old password. okClicked runs its checks in a fixed order (old password, repeat, non-empty)
 * before anything is written. Only after changeAccountPassword reports success does it update the
 * in-memory account and session and accept.
 */
#include "shell/password_change_dialog.h"

#include "kit/window_steps.h"
#include "widgets/messages.h"
#include "shell/accounts.h"
#include "shell/dialog_layout.h"
#include "shell/password_box.h"
#include "shell/password_list.h"

#include <QLineEdit>
#include <QPushButton>

namespace tessaly {

PasswordChangeDialog::PasswordChangeDialog(WindowHost &host, QWidget *parent)
    : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("个人密码修改"));
    setWindowTitle(QStringLiteral("修改个人密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_accountBox = named(new QLineEdit(this), "txtUserName");
    m_accountBox->setReadOnly(true);
    m_passwordBox = named(new QLineEdit(this), "txtPassword");
    m_newPasswordBox = named(new QLineEdit(this), "Text1");
    m_repeatPasswordBox = named(new QLineEdit(this), "Text2");
    for (QLineEdit *box : {m_passwordBox, m_newPasswordBox, m_repeatPasswordBox})
        makePasswordBox(box);
    // The new password keeps the password rule as it is typed; the old one is
    // typed as stored.
    for (QLineEdit *box : {m_newPasswordBox, m_repeatPasswordBox}) {
        // textEdited fires only for user typing, so the setText below does not re-enter this
        // handler.
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            QString text = box->text();
            if (passwordFits(text))
                return;
            // Chops from the end with one notice per removed character; a 7th half-width character
            // typed after 6 gives one notice and leaves the first 6.
            cutToPasswordRule(this, text);
            box->setText(text);
        });
    }

    m_okButton = named(new QPushButton(QStringLiteral("确定(&Y)"), this), "cmdOK");
    m_okButton->setDefault(true);
    m_cancelButton = named(new QPushButton(QStringLiteral("取消(&C)"), this), "cmdCancel");
    m_cancelButton->setAutoDefault(false);
    QList<QLabel *> captions;
    layOutAccountDialog(this,
                        {{QStringLiteral("用户名称(&U):"), m_accountBox},
                         {QStringLiteral("原 密 码(&P):"), m_passwordBox},
                         {QStringLiteral("新 密 码(&X):"), m_newPasswordBox},
                         {QStringLiteral("重输新码(&R):"), m_repeatPasswordBox}},
                        captions, {m_okButton, m_cancelButton}, ButtonsAt::Right, QStringLiteral("密码最多6位数字或英文字符"));

    // Focus starts on the old password, so the read-only name box comes after the new-password
    // boxes in the tab cycle.
    setTabOrder(m_passwordBox, m_newPasswordBox);
    setTabOrder(m_newPasswordBox, m_repeatPasswordBox);
    setTabOrder(m_repeatPasswordBox, m_accountBox);
    setTabOrder(m_accountBox, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    connect(m_okButton, &QPushButton::clicked, this, &PasswordChangeDialog::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &PasswordChangeDialog::cancelClicked);
}

void PasswordChangeDialog::Form_Load()
{
    m_accountBox->setText(m_host.signInAccount().name);
    m_passwordBox->setFocus();
}

void PasswordChangeDialog::okClicked()
{
    Session &s = session();
    Account &a = m_host.signInAccount();
    // Exact comparison with no trimming, against the password held in memory; only the
    // old-password box is cleared on a mismatch.
    if (m_passwordBox->text() != a.password) {
        showNotice(this, QStringLiteral("你输入的原密码不正确，如果忘记，请与管理员联系。"), kTitleHintDots);
        m_passwordBox->clear();
        m_passwordBox->setFocus();
        return;
    }
    // Both new boxes are cleared so the two entries are typed again together.
    if (m_newPasswordBox->text() != m_repeatPasswordBox->text()) {
        showNotice(this, QStringLiteral("你两次输入的新密码不相同，请重新输入。"), kTitleHintDots);
        m_newPasswordBox->clear();
        m_repeatPasswordBox->clear();
        m_newPasswordBox->setFocus();
        return;
    }
    // Checked after the equality test, so two empty new boxes pass that test and are refused here
    // instead.
    if (m_newPasswordBox->text().isEmpty()) {
        showNotice(this, QStringLiteral("新密码不能为空，请重新输入。"), kTitleHintDots);
        m_newPasswordBox->setFocus();
        return;
    }
    const PasswordChange change = changeAccountPassword(m_host.signInDatabase(), a.name, a.id, m_newPasswordBox->text());
    // The dialog stays open and the in-memory password is unchanged, so the user can retry or
    // cancel.
    if (change.status == PasswordChange::NoAccountRow) {
        showNotice(this,
                   QStringLiteral("找不到用户(%1)的账户数据，密码没有修改。请与管理员联系。").arg(a.name),
                   kTitleHintDots);
        return;
    }
    if (change.status == PasswordChange::DatabaseError) {
        showNotice(this, kDataErrorPrefix + change.errorText);
        return;
    }
    // Updated only after the database write succeeds, so a later old-password check compares
    // against the value actually stored.
    a.password = m_newPasswordBox->text();
    s.setSignedIn(a.name);
    showNotice(this, QStringLiteral("密码修改成功。"), kTitleHintDots);
    accept();
}

void PasswordChangeDialog::cancelClicked()
{
    reject();
}

} // namespace tessaly
