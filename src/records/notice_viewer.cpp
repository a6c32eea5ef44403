/*
 * Lays out and runs the notice window shared by the viewer and administrator kinds. It holds a
 * title list with a search-results list over it, the unit, time and content of the notice shown,
 * and a button row that subclasses extend with addButton. Form_Load runs the subclass's
 * placeAndPrepare, then loadNotices, which reads every notice into m_rows and lists the titles
 * last to first. A title clicked in either list goes through clickTitle with the details now
 * shown. The kind chooses how equal titles match, and only the administrator kind keeps the
 * resulting row in m_current.
 */
#include "records/notice_viewer.h"

#include "kit/form_layout.h"
#include "kit/save_report.h"
#include "kit/text_box.h"
#include "kit/window_steps.h"
#include "widgets/messages.h"
#include "records/notice_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

using namespace records;

NoticeViewer::NoticeViewer(Kind kind, WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host), m_kind(kind)
{
    // The heading text depends on the kind; the widgets built here are the same for both kinds.
    headingLabel = named(noticeHeading(kind == Kind::Viewer ? QStringLiteral("========教 务 信 息 查 看========")
                                                      : QStringLiteral("========教 务 信 息 管 理========"),
                                 this),
                   "Label2");
    titleListLabel = named(new QLabel(QStringLiteral("请选择教务信息题目："), this), "Label1");
    titleList = named(new QListWidget(this), "List1");
    searchResultList = named(new QListWidget(this), "List2");
    // Hidden until a search finds titles; searchClicked and showAllClicked show and hide it.
    searchResultList->hide();
    keywordLabel = named(new QLabel(QStringLiteral("请输入关键字："), this), "Label5");
    keywordBox = named(new QLineEdit(this), "Text1");
    keywordLabel->setBuddy(keywordBox);
    auto *label8 = named(new QLabel(QStringLiteral("发布单位："), this), "Label8");
    unitLabel = named(detailLabel(this), "Label9");
    auto *label7 = named(new QLabel(QStringLiteral("发布时间："), this), "Label7");
    timeLabel = named(detailLabel(this), "Label10");
    auto *label4 = named(new QLabel(QStringLiteral("教务信息内容："), this), "Label4");
    contentBox = named(new QPlainTextEdit(this), "Text2");
    contentBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    searchButton = named(new QPushButton(QStringLiteral("搜  索"), this), "Command2");
    showAllButton = named(new QPushButton(QStringLiteral("显示全部"), this), "Command3");
    // Enabled only while search results are shown.
    showAllButton->setEnabled(false);
    closeButton = named(new QPushButton(QStringLiteral("关闭"), this), "Command1");

    // The results list lies in the same cell as the titles and covers them.
    auto *lists = new QGridLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(titleList, 0, 0);
    // Both lists share cell (0, 0), so whichever is raised and visible covers the other.
    lists->addWidget(searchResultList, 0, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(titleListLabel);
    left->addLayout(lists, 1);
    auto *keyword = new QHBoxLayout;
    keyword->addWidget(keywordLabel);
    keyword->addWidget(keywordBox, 1);
    left->addLayout(keyword);

    auto *shown = new QGridLayout;
    shown->addWidget(label8, 0, 0);
    shown->addWidget(unitLabel, 0, 1);
    shown->addWidget(label7, 1, 0);
    shown->addWidget(timeLabel, 1, 1);
    shown->setColumnStretch(1, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(shown);
    right->addWidget(label4);
    right->addWidget(contentBox, 1);

    auto *columns = new QHBoxLayout;
    // The left and right columns share the width 2 : 3.
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);

    m_buttons = buttonRow({searchButton, showAllButton, closeButton}, ButtonsAt::Center);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(headingLabel);
    layout->addLayout(columns, 1);
    layout->addLayout(m_buttons);

    connect(closeButton, &QPushButton::clicked, this, &NoticeViewer::closeClicked);
    connect(searchButton, &QPushButton::clicked, this, &NoticeViewer::searchClicked);
    connect(showAllButton, &QPushButton::clicked, this, &NoticeViewer::showAllClicked);
    // Clicks on either list go to the same handler, which looks the title up among all rows read.
    for (QListWidget *list : {titleList, searchResultList}) {
        connect(list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { showNoticeByTitle(item->text()); });
    }
}

void NoticeViewer::addButton(QPushButton *button)
{
    // Inserts just before 关闭, so 关闭 stays last whatever buttons a subclass adds.
    m_buttons->insertWidget(m_buttons->indexOf(closeButton), button);
}

NoticeDetails NoticeViewer::details() const
{
    // Reads the details back from the widgets, so clickTitle sees what is shown now.
    return {unitLabel->text(), timeLabel->text(), boxText(contentBox)};
}

void NoticeViewer::showDetails(const NoticeDetails &d)
{
    unitLabel->setText(d.unit);
    timeLabel->setText(d.time);
    setBoxText(contentBox, d.content);
}

void NoticeViewer::Form_Load()
{
    placeAndPrepare();
    loadNotices();
}

void NoticeViewer::loadNotices()
{
    // Everything is cleared first, so a failed read leaves an empty list, blank details and no
    // current row.
    m_rows.clear();
    m_current = -1;
    titleList->clear();
    showDetails({});
    NoticeRows read = readNotices(connection());
    if (!read.ok) {
        reportReadFailure(this, read.error);
        return;
    }
    m_rows = std::move(read.rows);
    if (m_rows.isEmpty())
        return;
    // The last row read is shown at once. It matches the first title in the list, which runs last
    // to first.
    showDetails(withNotice({}, m_rows.last().notice));
    titleList->addItems(titlesLastToFirst(m_rows));
    if (m_kind == Kind::Admin)
        m_current = int(m_rows.size()) - 1;
}

void NoticeViewer::closeClicked()
{
    CloseWindow(this);
}

void NoticeViewer::searchClicked()
{
    QStringList titles;
    // Searches the titles the list holds, not m_rows.
    for (int i = 0; i < titleList->count(); ++i)
        titles.append(titleList->item(i)->text());
    const QStringList found = searchTitles(titles, keywordBox->text());
    searchResultList->clear();
    searchResultList->show();
    // Raised so it covers the title list in the shared cell.
    searchResultList->raise();
    if (!found.isEmpty()) {
        searchResultList->addItems(found);
        // Details stay blank until a result is clicked.
        showDetails({});
        showAllButton->setEnabled(true);
        return;
    }
    // When nothing is found, the results list is hidden again and 显示全部 keeps its state.
    showNotice(this, QStringLiteral("您要找的内容不存在！"), kTitleHint);
    searchResultList->hide();
}

void NoticeViewer::showAllClicked()
{
    // Hiding the results uncovers the title list, and the notice shown stays.
    searchResultList->hide();
    showAllButton->setEnabled(false);
}

void NoticeViewer::showNoticeByTitle(const QString &title)
{
    const TitleClick click = clickTitle(m_rows, title, details(),
                                        m_kind == Kind::Viewer ? TitleMatch::EveryInTurn : TitleMatch::FirstOnly);
    showDetails(click.details);
    // click.row is kept only for the administrator; the viewer leaves m_current at -1.
    if (m_kind == Kind::Admin)
        m_current = click.row;
}

} // namespace tessaly
