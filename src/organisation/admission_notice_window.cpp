/*
 * Builds the admission-notice print page: a tall white page frame on a dark window, a vertical
 * scroll bar that slides the page up and down, a button bar pinned to the bottom, and a settings
 * panel hidden over the page until 设置 is pressed. Geometry comes from twips constants converted to
 * pixels, and placeBars keeps the bar, the scroll bar and the scroll range in step with the
 * window's size, running on every resize and again in Form_Load. Scrolling moves the page frame to
 * minus the scroll value, so the scroll bar's value is the page's upward offset in twips. The
 * settings panel only shows and hides, and the picture's 浏览 button remembers the last path chosen.
 */
#include "organisation/admission_notice_window.h"

#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "widgets/file_chooser.h"
#include "widgets/fonts.h"
#include "widgets/units.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// Design geometry in twips.
constexpr int kPageLeft = 120;
constexpr int kPageTop = 120;
constexpr int kPageWidth = 11265;
constexpr int kPageHeight = 19800;
constexpr int kScrollWidth = 269;
constexpr int kScrollHeight = 6855;
constexpr int kBarTop = 6840;
constexpr int kBarHeight = 1095;
// kInnerWidth with kBarTop + kBarHeight gives sizeHint: 11700 by 7935 twips.
constexpr int kInnerWidth = 11700;
constexpr QRect kPanel(3480, 1920, 4455, 2895);

// The application's window colour instead of the dark one of the window.
void ownWindowColour(QWidget *w)
{
    // Children inherit the window's palette, so without this reset the scroll bar, button bar and
    // settings panel would paint with the 0x404040 background the constructor sets on the window.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
}

} // namespace

AdmissionNoticeWindow::AdmissionNoticeWindow(WindowHost &host, QWidget *parent)
    : QWidget(parent), FormWindow(host)
{
    setObjectName(QString::fromUtf16(kAdmissionNoticeWindow));
    setWindowTitle(QStringLiteral("打印入学通知书"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(dark);

    // The page.
    m_noticePanel = named(new QFrame(this), "Picture1");
    m_noticePanel->setAutoFillBackground(true);
    QPalette white = m_noticePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    m_noticePanel->setPalette(white);
    // The page keeps this design place of 120 twips from the top until the scroll bar's value
    // first changes; after that its top is minus that value.
    m_noticePanel->setGeometry(twipsRect(kPageLeft, kPageTop, kPageWidth, kPageHeight));
    m_noticeHeading = named(new QLabel(QStringLiteral("录取通知书"), m_noticePanel), "Label3");
    m_noticeHeading->setFont(cjkFont(QStringLiteral("隶书"), 48));
    m_noticeHeading->setAlignment(Qt::AlignCenter);
    m_noticeHeading->setGeometry(twipsRect(0, 600, kPageWidth, 1400));
    m_noticeText = named(new QLineEdit(QStringLiteral("正在编程中……"), m_noticePanel), "Text3");
    m_noticeText->setAlignment(Qt::AlignCenter);
    m_noticeText->setFrame(false);
    m_noticeText->setGeometry(twipsRect(3600, 2400, 4065, 420));

    // Its place and range are set in placeBars once the window has a size. The steps are in twips,
    // the unit of the scroll value: an arrow moves the page 300 twips and a page step moves it
    // 3000.
    m_noticeScroll = named(new QScrollBar(Qt::Vertical, this), "VScroll1");
    m_noticeScroll->setSingleStep(300);
    m_noticeScroll->setPageStep(3000);
    ownWindowColour(m_noticeScroll);

    // The button bar.
    m_buttonPanel = named(new QFrame(this), "Picture2");
    m_buttonPanel->setAutoFillBackground(true);
    ownWindowColour(m_buttonPanel);
    m_buttonPanel->setFrameShape(QFrame::Panel);
    m_buttonPanel->setFrameShadow(QFrame::Raised);
    m_settingsButton = named(new QPushButton(QStringLiteral("设置"), m_buttonPanel), "Command4");
    m_printButton = named(new QPushButton(QStringLiteral("打印"), m_buttonPanel), "Command2");
    m_closeButton = named(new QPushButton(QStringLiteral("关闭"), m_buttonPanel), "Command5");
    m_printHeading = named(new QLabel(QStringLiteral("打印录取通知书"), m_buttonPanel), "Label4");
    m_printHeading->setAlignment(Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    for (QPushButton *b : {m_settingsButton, m_printButton, m_closeButton}) {
        // Each button is at least 1200 twips wide, and the stretches on either side keep the three
        // centred in the bar.
        b->setMinimumWidth(twipsToPixels(1200));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *bar = new QVBoxLayout(m_buttonPanel);
    bar->setContentsMargins(8, 6, 8, 4);
    bar->setSpacing(2);
    bar->addLayout(buttons);
    bar->addWidget(m_printHeading);

    // The settings panel.
    m_settingsFrame = named(new QFrame(this), "Frame1");
    m_settingsFrame->setFrameShape(QFrame::Panel);
    m_settingsFrame->setFrameShadow(QFrame::Raised);
    m_settingsFrame->setAutoFillBackground(true);
    ownWindowColour(m_settingsFrame);
    m_settingsHeading = named(new QLabel(QStringLiteral("通知书设置"), m_settingsFrame), "Label15");
    m_settingsHeading->setFont(cjkFont(QStringLiteral("黑体"), 11));
    m_settingsHeading->setAutoFillBackground(true);
    QPalette strip = m_settingsHeading->palette();
    strip.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    strip.setColor(QPalette::WindowText, Qt::white);
    m_settingsHeading->setPalette(strip);
    m_settingsHeading->setContentsMargins(6, 3, 6, 3);
    m_pictureLabel = named(new QLabel(QStringLiteral("选择背景图片"), m_settingsFrame), "Label1");
    m_pictureBox = named(new QLineEdit(m_settingsFrame), "Text1");
    m_browsePictureButton = named(new QPushButton(QStringLiteral("浏览"), m_settingsFrame), "Command1");
    m_studentListLabel = named(new QLabel(QStringLiteral("选择学生名单"), m_settingsFrame), "Label2");
    m_studentListBox = named(new QLineEdit(m_settingsFrame), "Text2");
    m_browseStudentListButton = named(new QPushButton(QStringLiteral("浏览"), m_settingsFrame), "Command3");
    m_paperSizeLabel = named(new QLabel(QStringLiteral("通知书大小"), m_settingsFrame), "lb");
    m_paper32kOption = named(new QRadioButton(QStringLiteral("32Ｋ纸"), m_settingsFrame), "Option1");
    m_paper16kOption = named(new QRadioButton(QStringLiteral("16Ｋ纸"), m_settingsFrame), "Option2");
    m_confirmSettingsButton = named(new QPushButton(QStringLiteral("确定"), m_settingsFrame), "Command6");
    m_cancelSettingsButton = named(new QPushButton(QStringLiteral("取消"), m_settingsFrame), "Command12");
    for (QPushButton *b : {m_browsePictureButton, m_browseStudentListButton})
        b->setFixedWidth(twipsToPixels(700));

    auto *panel = new QVBoxLayout(m_settingsFrame);
    panel->setContentsMargins(2, 2, 2, 10);
    panel->setSpacing(8);
    panel->addWidget(m_settingsHeading);
    auto *rows = new QGridLayout;
    rows->setContentsMargins(10, 2, 10, 0);
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(8);
    rows->addWidget(m_pictureLabel, 0, 0);
    rows->addWidget(m_pictureBox, 0, 1);
    rows->addWidget(m_browsePictureButton, 0, 2);
    rows->addWidget(m_studentListLabel, 1, 0);
    rows->addWidget(m_studentListBox, 1, 1);
    rows->addWidget(m_browseStudentListButton, 1, 2);
    rows->addWidget(m_paperSizeLabel, 2, 0);
    auto *options = new QHBoxLayout;
    options->addWidget(m_paper32kOption);
    options->addWidget(m_paper16kOption);
    options->addStretch(1);
    rows->addLayout(options, 2, 1, 1, 2);
    rows->setColumnStretch(1, 1);
    panel->addLayout(rows);
    panel->addStretch(1);
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addStretch(1);
    panelButtons->addWidget(m_confirmSettingsButton);
    panelButtons->addWidget(m_cancelSettingsButton);
    panelButtons->addStretch(1);
    panel->addLayout(panelButtons);
    const QRect design = twipsRect(kPanel.x(), kPanel.y(), kPanel.width(), kPanel.height());
    // The panel keeps its design top-left but grows to its layout's size hint when the design size
    // in pixels is too small for the rows and buttons.
    m_settingsFrame->setGeometry(QRect(design.topLeft(), design.size().expandedTo(m_settingsFrame->sizeHint())));
    // The panel is a child of the window, not of the page, so scrolling does not move it.
    m_settingsFrame->hide();

    connect(m_settingsButton, &QPushButton::clicked, this, &AdmissionNoticeWindow::settingsClicked);
    connect(m_confirmSettingsButton, &QPushButton::clicked, this, &AdmissionNoticeWindow::confirmSettingsClicked);
    connect(m_cancelSettingsButton, &QPushButton::clicked, this, &AdmissionNoticeWindow::cancelSettingsClicked);
    connect(m_browsePictureButton, &QPushButton::clicked, this, &AdmissionNoticeWindow::browsePictureClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &AdmissionNoticeWindow::closeClicked);
    // valueChanged covers clicks, keys and drags, and sliderMoved calls the same move while the
    // slider is dragged.
    connect(m_noticeScroll, &QScrollBar::valueChanged, this, &AdmissionNoticeWindow::noticeScrolled);
    connect(m_noticeScroll, &QScrollBar::sliderMoved, this, &AdmissionNoticeWindow::noticeScrolling);
}

QSize AdmissionNoticeWindow::sizeHint() const
{
    // At this size the button bar's top falls at 6840 twips, just under the 6855-twip scroll bar.
    return twipsRect(0, 0, kInnerWidth, kBarTop + kBarHeight).size();
}

void AdmissionNoticeWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

void AdmissionNoticeWindow::placeBars()
{
    // The bar keeps its 1095-twip height at the bottom. In a window lower than that, the bar
    // starts at 0 and fills the whole height.
    const int barTop = std::max(0, height() - twipsToPixels(kBarHeight));
    m_buttonPanel->setGeometry(0, barTop, width(), height() - barTop);
    const int scrollWidth = twipsToPixels(kScrollWidth);
    // As designed, the scroll bar reaches 15 twips under the button bar.
    const int scrollHeight = std::min(twipsToPixels(kScrollHeight), barTop + twipsToPixels(kScrollHeight - kBarTop));
    // In a window 5000 twips high, barTop is about 3905 twips, so the scroll bar is about 3920
    // high instead of 6855, and the range's top becomes about 19800 − 3920 + 100 = 15980.
    m_noticeScroll->setGeometry(width() - scrollWidth, 0, scrollWidth, scrollHeight);
    // The scroll range: the page's height less the scroll bar's, plus 100.
    m_noticeScroll->setRange(-50, kPageHeight - pixelsToTwips(m_noticeScroll->height()) + 100);
}

void AdmissionNoticeWindow::Form_Load()
{
    // placeBars runs after MoveToTopLeft so that the bars fit the size the window has once it is
    // placed.
    MoveToTopLeft(this, Arrangement::OnResize);
    placeBars();
}

int AdmissionNoticeWindow::pageTopTwips() const
{
    // After a scroll move this is about minus the scroll value, for example about −3000 after one
    // page step from 0. Before any move it is 120.
    return pixelsToTwips(m_noticePanel->y());
}

void AdmissionNoticeWindow::settingsClicked()
{
    m_settingsFrame->show();
    // raise keeps the panel above the page and the bars it overlaps.
    m_settingsFrame->raise();
}

void AdmissionNoticeWindow::confirmSettingsClicked()
{
    // 确定 hides the panel and leaves its fields as typed for the next showing.
    m_settingsFrame->hide();
}

void AdmissionNoticeWindow::cancelSettingsClicked()
{
    m_settingsFrame->hide();
}

void AdmissionNoticeWindow::browsePictureClicked()
{
    // An empty result counts as a cancel and leaves m_lastPicture as it was.
    const QString chosen = chooseOpenFile(this, QStringLiteral("打开"),
                                          {{QStringLiteral("bmp文件 (*.bmp)"), {QStringLiteral("*.bmp")}},
                                           {QStringLiteral("jpg文件 (*.jpg)"), {QStringLiteral("*.jpg")}},
                                           {QStringLiteral("jpeg文件 (*.jpeg)"), {QStringLiteral("*.jpeg")}},
                                           {QStringLiteral("gif文件 (*.gif)"), {QStringLiteral("*.gif")}}});
    if (!chosen.isEmpty())
        m_lastPicture = chosen;
    // A cancel puts the last picture chosen back.
    if (!m_lastPicture.isEmpty())
        m_pictureBox->setText(m_lastPicture);
}

void AdmissionNoticeWindow::noticeScrolled()
{
    // The move keeps x and sets y to minus the value: a value of 3000 puts the page's top 3000
    // twips above the window's top, and −50 puts it 50 twips below.
    m_noticePanel->move(m_noticePanel->x(), twipsToPixels(-m_noticeScroll->value()));
}

void AdmissionNoticeWindow::noticeScrolling()
{
    noticeScrolled();
}

void AdmissionNoticeWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
