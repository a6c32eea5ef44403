/*
 * Builds the 年级组设置 window: a checkable list of the fixed grade-group names, and beside it the
 * notes, the administrator sign-in button and the save button. Form_Load sizes and centres the
 * window, loads the admin account and ticks the stored grade groups through loadTicks. loadTicks
 * also records the ticks in m_savedTicks, the baseline that hasUnsavedChanges compares against.
 * Saving passes that baseline and the current ticks to SaveGradeGroups, then reloads the stored
 * ticks and names what another computer added or removed meanwhile. Closing goes through
 * unsavedWork, which offers the same save while the ticks differ from the baseline.
 */
#include "organisation/grade_group_window.h"

#include "school/fixed_lists.h"
#include "kit/database_unavailable.h"
#include "kit/save_report.h"
#include "school/school_tables.h"
#include "organisation/organisation_save.h"
#include "kit/selection.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "widgets/messages.h"
#include "widgets/units.h"
#include "kit/sign_in_toggle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessaly {

using namespace organisation;

GradeGroupWindow::GradeGroupWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("年级组设置"));
    setWindowTitle(QStringLiteral("年级组设置"));

    m_listFrame = named(new QFrame(this), "Frame2");
    m_listFrame->setFrameShape(QFrame::StyledPanel);
    m_listHeading = named(new QLabel(QStringLiteral("年级组列表"), m_listFrame), "Label2");
    m_gradeGroupList = named(new QListWidget(m_listFrame), "List1");
    // Each fixed name becomes an unticked, user-checkable item. The list's contents and order come
    // from gradeGroupNames, not from the database; loadTicks only sets the ticks.
    for (const QString &name : school::gradeGroupNames()) {
        auto *item = new QListWidgetItem(name, m_gradeGroupList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_countLabel = named(new QLabel(m_listFrame), "Label5");
    auto *left = new QVBoxLayout(m_listFrame);
    left->setContentsMargins(8, 6, 8, 6);
    left->addWidget(m_listHeading);
    left->addWidget(m_gradeGroupList, 1);
    left->addWidget(m_countLabel);

    m_setupFrame = named(new QFrame(this), "Frame1");
    m_setupFrame->setFrameShape(QFrame::StyledPanel);
    m_setupHeading = named(new QLabel(QStringLiteral("进行年级组设置"), m_setupFrame), "Label3");
    QFont heading = m_setupHeading->font();
    heading.setBold(true);
    m_setupHeading->setFont(heading);
    m_notesLabel = named(new QLabel(QStringLiteral("说明：　　　　　　　　系统管理员可在此进行年级组名称设定。　　　　　　　　　"
                                               "进行设定前需要登陆。设定完成后，点击保存设置才能生效。"),
                                m_setupFrame),
                     "Label1");
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_signInButton = named(new QPushButton(m_setupFrame), "Command9");
    m_saveButton = named(new QPushButton(QStringLiteral("保存设置(&S)"), m_setupFrame), "Command1");
    // Save starts disabled; the toggle below gets it as one of its editors, together with the list
    // frame.
    m_saveButton->setEnabled(false);
    auto *right = new QVBoxLayout(m_setupFrame);
    right->setContentsMargins(8, 6, 8, 8);
    right->addWidget(m_setupHeading);
    right->addWidget(m_notesLabel, 1);
    right->addWidget(m_signInButton);
    right->addWidget(m_saveButton);

    m_closeButton = named(new QPushButton(QStringLiteral("退 出 设 置(&E)"), this), "Command8");

    auto *columns = new QHBoxLayout;
    columns->addWidget(m_listFrame, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(m_setupFrame, 1);
    side->addWidget(m_closeButton);
    columns->addLayout(side, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(columns);

    m_toggle = new SignInToggle(SignInToggle::Kind::Admin, m_signInButton, host, databasePath(), this);
    m_toggle->setEditors({m_listFrame, m_saveButton});

    connect(m_saveButton, &QPushButton::clicked, this, &GradeGroupWindow::saveClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &GradeGroupWindow::closeClicked);
    // The count follows the ticks as they are set, saved or not.
    connect(m_gradeGroupList, &QListWidget::itemChanged, this,
            [this] { m_countLabel->setText(QStringLiteral("现共（%1）个年级组").arg(tickedNames().size())); });
}

void GradeGroupWindow::Form_Load()
{
    QWidget *frame = windowFrame(this);
    // The size in twips, taller when the wrapped texts need it in a larger font.
    const int width = twipsToPixels(5100);
    frame->resize(width, std::max(twipsToPixels(3975), frame->heightForWidth(width)));
    CentreOnMainWindow(this, m_host.hostWidget(), 800);
    // Without a usable database the window stays open, but no account or ticks are loaded and the
    // toggle is not refreshed.
    if (!databaseAvailable(*this, this))
        return;

    LoadAdminAccount(connection(), this);
    loadTicks();
    m_toggle->showState();
}

bool GradeGroupWindow::loadTicks()
{
    const std::optional<QStringList> stored = readGradeGroupNames(connection());
    // A failed read is reported but does not stop here: value_or yields an empty list, so every
    // tick is cleared and the baseline becomes empty.
    if (!stored)
        reportReadFailure(this, connection().error());
    // The blocker keeps itemChanged from firing once per tick, so the count lambda does not run
    // for every item; the count is set once below.
    const QSignalBlocker block(m_gradeGroupList);
    for (int i = 0; i < m_gradeGroupList->count(); ++i)
        m_gradeGroupList->item(i)->setCheckState(Qt::Unchecked);
    int n = 0;
    // Empty stored names are skipped, and a stored name that matches no item in the fixed list
    // ticks nothing.
    for (const QString &name : stored.value_or(QStringList())) {
        if (name.isEmpty())
            continue;
        for (int i = 0; i < m_gradeGroupList->count(); ++i) {
            if (m_gradeGroupList->item(i)->text() == name) {
                m_gradeGroupList->item(i)->setCheckState(Qt::Checked);
                ++n;
            }
        }
    }
    m_countLabel->setText(QStringLiteral("现共（%1）个年级组").arg(n));
    // The baseline is read back from the list rather than taken from the stored names. It
    // therefore follows the fixed list's order and leaves out stored names that match no item.
    m_savedTicks = tickedNames();
    return stored.has_value();
}

bool GradeGroupWindow::hasUnsavedChanges() const
{
    // Both sides come from walking the list in its fixed order. Ticking the same names in any
    // order therefore compares equal.
    return tickedNames() != m_savedTicks;
}

QStringList GradeGroupWindow::tickedNames() const
{
    QStringList names;
    for (int i = 0; i < m_gradeGroupList->count(); ++i) {
        if (m_gradeGroupList->item(i)->checkState() == Qt::Checked)
            names << m_gradeGroupList->item(i)->text();
    }
    return names;
}

void GradeGroupWindow::saveClicked()
{
    saveGradeGroups();
}

bool GradeGroupWindow::saveGradeGroups()
{
    Session &s = session();
    // Nothing is written without an admin sign-in; the toggle's shown state is refreshed and false
    // is returned.
    if (!adminSignedIn(s)) {
        showNotice(this, QStringLiteral("请管理员先登陆,才能查看和修改。"));
        m_toggle->showState();
        return false;
    }
    const QStringList mine = tickedNames();
    // SaveGradeGroups gets both the baseline and the ticks now, so it can tell the user's changes
    // from what was loaded. It may ask Yes/No questions through askYesNo. saveWith runs it on the
    // connection and hands back its SaveResult.
    const SaveResult result = db::saveWith<SaveResult>(connection(), [&](db::Connection &c) {
        return SaveGradeGroups(c, m_savedTicks, mine, [this](const QString &q) { return askYesNo(this, q); });
    });
    if (result.ok) {
        // The ticks as stored now: what another computer changed meanwhile is named.
        if (!loadTicks())
            return true;
        // m_savedTicks now holds what is stored and mine what the user saved. A name stored but
        // not in mine was added elsewhere; one in mine but not stored was removed elsewhere.
        // Example: the user saves A and B while another computer's save added C. C is stored but
        // not in mine, so it is listed as added and stays ticked.
        QStringList added;
        QStringList removed;
        for (const QString &name : school::gradeGroupNames()) {
            if (m_savedTicks.contains(name) != mine.contains(name))
                (mine.contains(name) ? removed : added) << name;
        }
        QString report = QStringLiteral("年级组设置已经保存。");
        if (!added.isEmpty())
            report += QStringLiteral("\r其他电脑在您读出之后添加了：%1，已经保留。").arg(added.join(QStringLiteral("、")));
        if (!removed.isEmpty())
            report += QStringLiteral("\r其他电脑在您读出之后删除了：%1，本次没有再添加。").arg(removed.join(QStringLiteral("、")));
        showNotice(this, report, kTitleHintDots);
    } else if (!result.cancelled) {
        reportSaveFailure(this, QStringLiteral("年级组设置没有保存:"), result.error, kTitleHintDots);
    }
    return result.ok;
}

void GradeGroupWindow::closeClicked()
{
    CloseWindow(this);   // the close asks about unsaved ticks
}

FormWindow::UnsavedWork GradeGroupWindow::unsavedWork()
{
    // Ticks equal to the baseline mean no question, so closing straight after loading or saving
    // asks nothing.
    if (!hasUnsavedChanges())
        return {};
    // The question gives the current tick count. The offered save is saveGradeGroups itself, so
    // its sign-in check and reports apply here too.
    return {.question = QStringLiteral("请问?是否将年级组保存为现在设置的%1个年级组？").arg(tickedNames().size()),
            .save = [this] { return saveGradeGroups(); }};
}

} // namespace tessaly
