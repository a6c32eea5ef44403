/*
 * Lists upload conflicts in a five-column table, with one checkbox per row that means "write this
 * computer's value", and passes the user's choices to the decide callback. setConflicts rebuilds
 * the table and the summary text from a list. setAll ticks or clears the boxes, but skips password
 * rows when ticking. applyDecisions turns each row into a decision and passes the decisions to
 * decide. If nothing is left it accepts; otherwise it shows what remains. Row i of the table
 * matches m_conflicts[i], and setAll and applyDecisions rely on that.
 */
#include "shell/upload_conflict_window.h"

#include "kit/window_base.h"
#include "school/exam_columns.h"
#include "shell/dialog_layout.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace tessaly {

QString conflictValueText(const QVariant &value)
{
    // A null value gets its own placeholder, so it reads differently from the text toString would
    // give.
    return value.isNull() ? QStringLiteral("(空)") : value.toString();
}

UploadConflictWindow::UploadConflictWindow(const QList<UploadConflict> &conflicts, Decide decide, Listing listing, QWidget *parent)
    : QDialog(parent), m_decide(std::move(decide)), m_listing(listing)
{
    setObjectName(QStringLiteral("上传冲突"));
    setWindowTitle(QStringLiteral("上传冲突"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setObjectName(QStringLiteral("Label1"));
    m_summaryLabel->setWordWrap(true);
    // Starts with no rows, and setConflicts sets the count. Columns 0 to 3 hold record, field,
    // server value and local value. kUseLocalColumn (4) holds the checkbox.
    m_conflictGrid = new QTableWidget(0, 5, this);
    m_conflictGrid->setObjectName(QStringLiteral("Grid1"));
    m_conflictGrid->setHorizontalHeaderLabels(
        {QStringLiteral("记录"), QStringLiteral("字段"), QStringLiteral("服务器上的值"), QStringLiteral("本机的值"),
         QStringLiteral("用本机的值")});
    // Text cells cannot be edited. Only the checkbox flags set in setConflicts let the user change
    // a row.
    m_conflictGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_conflictGrid->verticalHeader()->hide();
    m_conflictGrid->setMinimumSize(640, 240);
    m_keepServerAllButton = named(new QPushButton(QStringLiteral("全部保留服务器的值"), this), "Command1");
    m_useLocalAllButton = named(new QPushButton(QStringLiteral("全部用本机的值"), this), "Command2");
    m_confirmButton = named(new QPushButton(QStringLiteral("确定"), this), "Command3");
    m_laterButton = named(new QPushButton(QStringLiteral("以后再定"), this), "Command4");
    layOutDialog(this, {m_summaryLabel, m_conflictGrid}, {m_keepServerAllButton, m_useLocalAllButton, m_confirmButton, m_laterButton});
    connect(m_keepServerAllButton, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(m_useLocalAllButton, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(m_confirmButton, &QPushButton::clicked, this, &UploadConflictWindow::applyDecisions);
    // Later rejects without calling decide, so nothing is applied and the changes stay queued.
    connect(m_laterButton, &QPushButton::clicked, this, &QDialog::reject);
    setConflicts(conflicts);
}

void UploadConflictWindow::setConflicts(const QList<UploadConflict> &conflicts)
{
    // Kept next to the table so that each row index maps back to its conflict.
    m_conflicts = conflicts;
    QStringList accounts;   // whose password both sides changed
    for (const UploadConflict &c : conflicts) {
        if (isPasswordConflict(c))
            accounts << c.row;
    }
    // Differing mode has no base, so the texts say where the values differ rather than who changed
    // them. %1 is the number of listed conflicts, and accounts adds a line only when password rows
    // exist.
    const bool differing = m_listing == Listing::Differing;
    m_summaryLabel->setText((differing ? QStringLiteral("　　本机数据库没有上次下载或上传时的数据，无法知道哪些数据是本机修改的。"
                                                        "下面%1处数据与服务器上的不同：勾选的用本机的值写到服务器上；"
                                                        "没有勾选的保留服务器上的值，本机也改用服务器上的值。"
                                                        "选“以后再定”什么也不上传，本机的这些修改留在上传表中。")
                                       : QStringLiteral("　　下面%1处数据，本机和其他电脑都修改过。请选择保留服务器上的值，或者用本机的值；"
                                                        "没有决定之前，本机的这些修改留在上传表中。"))
                        .arg(conflicts.size())
                    + (accounts.isEmpty() ? QString()
                                          : QStringLiteral("\n　　%1的密码%2：密码不显示，"
                                                           "默认保留服务器上的密码，“全部用本机的值”也不改变它。")
                                                .arg(accounts.join(QStringLiteral("、")),
                                                     differing ? QStringLiteral("与服务器上的不同")
                                                               : QStringLiteral("在本机和其他电脑上都修改过"))));
    // Resizing also drops surplus rows when a shorter remaining list comes back from
    // applyDecisions. Every row then gets fresh items.
    m_conflictGrid->setRowCount(int(conflicts.size()));
    for (int i = 0; i < conflicts.size(); ++i) {
        const UploadConflict &c = conflicts[i];
        // An exam column by the name the windows show it under (25-26(上)语文期中成绩).
        QString field = school::isExamColumnName(c.field) ? school::examNameWithSubject(c.field) : c.field;
        QString server = conflictValueText(c.serverValue);
        QString local = conflictValueText(c.localValue);
        // Without a base nothing tells what the other side did: the texts say what each side holds.
        if (c.kind == UploadConflict::Kind::DeletedHere) {
            field = QStringLiteral("(整条记录)");
            server = differing ? QStringLiteral("服务器上有") : QStringLiteral("服务器上已修改");
            local = QStringLiteral("本机已删除");
        } else if (c.kind == UploadConflict::Kind::DeletedOnServer) {
            field = QStringLiteral("(整条记录)");
            server = differing ? QStringLiteral("服务器上没有") : QStringLiteral("服务器上已删除");
            local = QStringLiteral("本机已修改");
        } else if (isPasswordConflict(c)) {
            server = differing ? QStringLiteral("与本机的不同(不显示)") : QStringLiteral("其他电脑上改过(不显示)");
            local = differing ? QStringLiteral("(不显示)") : QStringLiteral("本机改过(不显示)");
        }
        const QStringList cells{c.row, field, server, local};
        for (int col = 0; col < cells.size(); ++col)
            m_conflictGrid->setItem(i, col, new QTableWidgetItem(cells[col]));
        // Each box starts unchecked, which means the row keeps the server's value.
        auto *use = new QTableWidgetItem;
        use->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        use->setCheckState(Qt::Unchecked);
        m_conflictGrid->setItem(i, kUseLocalColumn, use);
    }
    m_conflictGrid->resizeColumnsToContents();
}

void UploadConflictWindow::setAll(bool useLocal)
{
    for (int i = 0; i < m_conflictGrid->rowCount(); ++i) {
        // A password is kept or replaced only one by one.
        if (useLocal && isPasswordConflict(m_conflicts[i]))
            continue;
        // Clearing still reaches password rows, so keep-all also unticks a password box that was
        // ticked by hand.
        m_conflictGrid->item(i, kUseLocalColumn)->setCheckState(useLocal ? Qt::Checked : Qt::Unchecked);
    }
}

void UploadConflictWindow::applyDecisions()
{
    QList<ConflictDecision> decisions;
    for (int i = 0; i < m_conflicts.size(); ++i)
        decisions.append({m_conflicts[i], m_conflictGrid->item(i, kUseLocalColumn)->checkState() != Qt::Checked});
    // The returned list becomes the new table. For example, 5 conflicts of which 3 resolve leave a
    // 2-row table. An empty list closes the dialog through accept.
    const QList<UploadConflict> left = m_decide(decisions);
    if (left.isEmpty()) {
        accept();
        return;
    }
    setConflicts(left);
}

} // namespace tessaly
