/*
 * Implements the sign-in toggle's click cycle. A click while signed in asks m_beforeSignOut, shows
 * signed out and empties the session's sign-in. Otherwise it takes the window's own account as the
 * candidate, reloads the administrator row for the Admin kind, runs the custom or standard checks
 * and hands the candidate to runSignIn. show() is the one place that sets m_signedIn,
 * m_signedInAs, the caption and the editors, and emits stateShown; followSignIn calls it when the
 * session's sign-in moves to another account or to nobody.
 */
#include "kit/sign_in_toggle.h"

#include "school/account_row.h"
#include "kit/save_report.h"
#include "kit/selection.h"
#include "kit/window_steps.h"
#include "widgets/messages.h"
#include "kit/window_host.h"
#include "school/school_tables.h"

#include <QAbstractButton>
#include <QComboBox>
#include <memory>

namespace tessaly {

namespace {

// Puts the password stored now in the account's row into the account. Returns
// the refusal to show when it cannot be read, empty when it was read.
QString readStoredPassword(Account &a, const QString &databasePath, SignInToggle::Kind kind)
{
    // The row is looked up by both the account's name and its id on the given database.
    const school::AccountLookup account = school::lookUpAccount(databasePath, a.name, a.id);
    if (account.status == school::AccountLookup::Found) {
        a.password = account.password;
        return QString();
    }
    // Any outcome but Found clears the password, so the later password-empty check cannot pass on
    // a value the window kept.
    a.password.clear();
    // A database error gets the shared data-error prefix plus the error text; any other status
    // counts as the row being gone, and any kind but Teacher gets the head-teacher wording.
    if (account.status == school::AccountLookup::DatabaseError)
        return kDataErrorPrefix + account.errorText;
    return kind == SignInToggle::Kind::Teacher
               ? QStringLiteral("找不到任课教师(%1)的账户数据，可能已被教导处删除或修改，请重新选择学科。").arg(a.name)
               : QStringLiteral("找不到班主任(%1)的账户数据，可能已被教导处删除或修改，请重新选择班级。").arg(a.name);
}

} // namespace

// Delegates the button, caption and connections to the other constructor, then pins the path, so
// databasePath() stops following openpath.
SignInToggle::SignInToggle(Kind kind, QAbstractButton *button, WindowHost &host, const QString &databasePath,
                           QWidget *window)
    : SignInToggle(kind, button, host, window)
{
    m_databasePath = databasePath;
}

// The button must be non-null here, as it is used unchecked; later uses go through the QPointer
// and check it.
SignInToggle::SignInToggle(Kind kind, QAbstractButton *button, WindowHost &host, QWidget *window)
    : QObject(window), m_kind(kind), m_button(button), m_host(host), m_window(window)
{
    m_button->setText(signedOutCaption(kind));
    connect(m_button, &QAbstractButton::clicked, this, &SignInToggle::click);
    // Session sign-in changes reach followSignIn, which acts only while this toggle shows a
    // sign-in.
    connect(host.session().events.get(), &SignInEvents::signInChanged, this, &SignInToggle::followSignIn);
}

QString SignInToggle::databasePath() const
{
    // Example: a toggle built without a path reads openpath at each call, so after openpath
    // switches, the next check reads the new database.
    return m_databasePath.value_or(m_host.session().openpath);
}

QString SignInToggle::signedOutCaption(Kind kind)
{
    switch (kind) {
    case Kind::Admin:
        return QStringLiteral("管理员 登陆(&K)");
    case Kind::HeadTeacher:
        return QStringLiteral("班主任登陆 修改(&K)");
    case Kind::Teacher:
        return QStringLiteral("请任课教师 登陆(&K)");
    }
    return QString();
}

QString SignInToggle::signedInCaption(Kind kind)
{
    switch (kind) {
    case Kind::Admin:
        return QStringLiteral("管理员退出登陆(&K)");
    case Kind::HeadTeacher:
        return QStringLiteral("退出登陆 修改(&K)");
    case Kind::Teacher:
        return QStringLiteral("任课教师退出登陆(&K)");
    }
    return QString();
}

// Kept as QPointers, so an editor deleted later is skipped; the editors take the state shown at
// once instead of waiting for the next show().
void SignInToggle::setEditors(const QList<QWidget *> &editors)
{
    m_editors.clear();
    for (QWidget *w : editors)
        m_editors.append(w);
    const bool on = isSignedIn();
    for (const auto &w : m_editors) {
        if (w)
            w->setEnabled(on);
    }
}

// From now on checksPass uses this list instead of building the standard one.
void SignInToggle::setChecks(const QList<Check> &checks)
{
    m_checks = checks;
    m_customChecks = true;
}

QList<SignInToggle::Check> SignInToggle::standardChecks() const
{
    QList<Check> checks;
    // A choice step with no function never refuses; one whose function returns empty text refuses.
    const auto empty = [](const std::function<QString()> &chosen) {
        return [chosen] { return chosen && chosen().isEmpty(); };
    };
    const auto text = [](const QString &t) { return [t] { return t; }; };
    // The checks hold a pointer to m_candidate, not a copy, so each tests the candidate as it
    // stands when it runs, including the password the read step has just put in.
    const Account *s = &m_candidate;
    // The password tested and signed in against is the one stored now, never a
    // copy the window kept since the account was chosen.
    const auto refusal = std::make_shared<QString>();
    const Check readStored{[this, refusal, kind = m_kind] {
                               *refusal = readStoredPassword(m_candidate, databasePath(), kind);
                               return !refusal->isEmpty();
                           },
                           [refusal] { return *refusal; }};
    switch (m_kind) {
    // No standard checks for the administrator: click loads its row itself before checksPass.
    case Kind::Admin:
        break;
    case Kind::HeadTeacher:
        // Order matters: the name check comes before the stored read, so no lookup runs for an
        // unnamed account, and the password check comes after it, testing the password just read.
        checks << Check{empty(m_choices.gradeGroup), text(QStringLiteral("请选择一个年级组。"))}
               << Check{empty(m_choices.klass), text(QStringLiteral("请至少选择一个班级。"))}
               << Check{[s] { return s->name.isEmpty(); },
                        text(QStringLiteral("没有班主任名,请教导处添加后,才能修改。"))}
               << readStored
               << Check{[s] { return s->password.isEmpty(); },
                        text(QStringLiteral("班主任还没定密码,请教导处添加,才能修改。"))};
        break;
    case Kind::Teacher:
        // Same order as the head teacher's, with the subject step added; its password message
        // names the teacher.
        checks << Check{empty(m_choices.gradeGroup), text(QStringLiteral("请选择一个年级组。"))}
               << Check{empty(m_choices.klass), text(QStringLiteral("请选择一个班级。"))}
               << Check{empty(m_choices.subject), text(QStringLiteral("请选择一个学科。"))}
               << Check{[s] { return s->name.isEmpty(); },
                        text(QStringLiteral("本学科还没设定教师名,请教导处管理人员添加,之后才能进行输分。"))}
               << readStored
               << Check{[s] { return s->password.isEmpty(); }, [s] {
                            return QStringLiteral("任课教师(%1)还没定密码,请与教导处管理人员联系,添加后,才能输分。")
                                .arg(s->name);
                        }};
        break;
    }
    return checks;
}

// Changes only the text, and m_signedIn stays as it is; the next show() puts the kind's caption
// back.
void SignInToggle::setCaption(const QString &caption)
{
    if (m_button)
        m_button->setText(caption);
}

void SignInToggle::show(bool signedIn)
{
    m_signedIn = signedIn;
    // Only a sign-in records the name. A sign-out keeps the last one, which confirmSignedIn still
    // names when no account function is set.
    if (signedIn)
        m_signedInAs = m_candidate.name;
    if (m_button)
        m_button->setText(signedIn ? signedInCaption(m_kind) : signedOutCaption(m_kind));
    for (const auto &w : m_editors) {
        if (w)
            w->setEnabled(signedIn);
    }
    emit stateShown(signedIn);
}

Account SignInToggle::ownAccount() const
{
    if (m_account)
        return m_account();
    // Without an account function, Admin gets only the administrator name filled, and the other
    // kinds get an empty account, which the name check refuses.
    return m_kind == Kind::Admin ? Account{school::kAdminName, QString(), QString()} : Account{};
}

bool SignInToggle::ownAccountSignedIn() const
{
    const QString name = ownAccount().name;
    // An empty own name never counts as signed in, even while denglu is empty too.
    return !name.isEmpty() && m_host.session().denglu == name;
}

void SignInToggle::showState()
{
    m_candidate = ownAccount();
    show(ownAccountSignedIn());
}

bool SignInToggle::checksPass()
{
    // The standard list is rebuilt on each pass, so it sees the current choices and candidate.
    const QList<Check> checks = m_customChecks ? m_checks : standardChecks();
    for (const Check &check : checks) {
        // A check with no refuses function passes. The first refusal stops the rest, so later
        // checks, such as the stored-password read, do not run.
        if (check.refuses && check.refuses()) {
            showNotice(m_window, check.message ? check.message() : QString(), kTitleHint);
            return false;
        }
    }
    return true;
}

void SignInToggle::followSignIn(const QString &account)
{
    // Example: signed in as A, then B signs in elsewhere; "B" differs from "A", so signed out is
    // shown and denglu stays B. An empty account, meaning a sign-out, differs as well.
    if (isSignedIn() && account != m_signedInAs)
        showSignedOut();
}

bool SignInToggle::confirmSignedIn(const QString &refusal)
{
    const Session &s = m_host.session();
    // All three must hold: a sign-in is shown, it has a name, and the session still holds that
    // name.
    if (isSignedIn() && !m_signedInAs.isEmpty() && s.denglu == m_signedInAs)
        return true;
    // The message names the window's current account when there is an account function, otherwise
    // the last one signed in.
    const QString account = m_account ? m_account().name : m_signedInAs;
    if (isSignedIn())
        showSignedOut();
    if (!refusal.isEmpty()) {
        // %1 is filled only when the refusal contains it, so a plain text is shown as given.
        showNotice(m_window, refusal.contains(QLatin1String("%1")) ? refusal.arg(account) : refusal, kTitleHint);
        return false;
    }
    switch (m_kind) {
    case Kind::Admin:   // as the set-up windows refuse
        showNotice(m_window, QStringLiteral("请管理员先登陆,才能查看和修改。"));
        break;
    case Kind::HeadTeacher:
        showNotice(m_window, QStringLiteral("班主任(%1)没有登陆，修改没有保存。请登陆后再保存。").arg(account),
                   kTitleHint);
        break;
    case Kind::Teacher:
        showNotice(m_window, QStringLiteral("任课教师(%1)没有登陆，成绩没有保存。请登陆后再保存。").arg(account),
                   kTitleHint);
        break;
    }
    return false;
}

void SignInToggle::click()
{
    Session &s = m_host.session();
    if (isSignedIn()) {
        // A false answer keeps both the shown state and the session's sign-in.
        if (m_beforeSignOut && !m_beforeSignOut())
            return;
        // The toggle shows signed out before the session is emptied, so a signInChanged that
        // follows finds isSignedIn false and followSignIn does nothing.
        showSignedOut();
        s.setSignedIn(QString());
        return;
    }
    // Taken afresh at each click, so the candidate is the window's choice as it stands now.
    m_candidate = ownAccount();
    if (m_kind == Kind::Admin) {
        // Admin opens its own connection to the toggle's database; a failed open is reported and
        // the click ends.
        db::Connection c(databasePath());
        if (!c.ok()) {
            reportReadFailure(m_window, c.error());
            return;
        }
        // On a missing or unreadable row the load has already shown its message, so the click just
        // ends.
        if (LoadAdminAccount(c, m_candidate, m_window) != AdminAccount::Found)
            return;
    }
    if (!checksPass())
        return;
    // The toggle shows signed in only when runSignIn succeeds; show(true) then records the
    // candidate's name.
    if (runSignIn(m_host, m_candidate, databasePath()))
        show(true);
}

} // namespace tessaly
