/*
 * Builds the about window: a painted product picture, the program title in a large blue font, the
 * version from the build constants, and a wrapped purpose text, with OK and system-information
 * buttons. Form_Load sizes and centres the window and fills in the title and version. The
 * system-information button starts the registry's program, or shows a system summary in a notice
 * when that program cannot be started.
 */
#include "shell/about_window.h"

#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "os/app_version.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "os/registry.h"
#include "shell/system_information.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The product picture: a rising score curve on a blue tile.
QPixmap productPicture()
{
    // The tile is inset by 1.5 so the 1.5-wide border pen stays inside the 48×48 pixmap, and the
    // transparent fill keeps the rounded corners clear.
    const int size = 48;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.5));
    p.setBrush(QColor(0xe3, 0xee, 0xfa));
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 7, 7);
    p.setPen(QPen(QColor(0x9a, 0xb4, 0xd4), 1));
    // Guide lines are drawn every 9 pixels from y 14 while below size - 6 = 42, so at y 14, 23, 32
    // and 41.
    for (int y = 14; y < size - 6; y += 9)
        p.drawLine(QPointF(8, y), QPointF(size - 8, y));
    // Two cubic segments rise from (9, 37) through (28, 26) to (40, 10); the filled dot of radius
    // 3 drawn below marks that end point.
    QPainterPath curve(QPointF(9, 37));
    curve.cubicTo(QPointF(18, 34), QPointF(22, 24), QPointF(28, 26));
    curve.cubicTo(QPointF(33, 28), QPointF(35, 14), QPointF(40, 10));
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawEllipse(QPointF(40, 10), 3, 3);
    return pm;
}

} // namespace

AboutWindow::AboutWindow(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QString::fromUtf16(kAboutWindow));

    m_iconLabel = named(new QLabel(this), "picIcon");
    m_iconLabel->setPixmap(productPicture());
    m_iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_titleLabel = named(new QLabel(this), "lblTitle");
    m_titleLabel->setFont(cjkFont(QStringLiteral("隶书"), 20, true));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QPalette blue = m_titleLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xff));
    m_titleLabel->setPalette(blue);

    m_versionLabel = named(new QLabel(this), "lblVersion");
    m_descriptionLabel = named(new QLabel(QStringLiteral(
                                          "    软件开发意图:《Tessaly》适合小学、初中、高中教师研究和分析每个"
                                          "学生每科成绩的发展变化及发展趋势，科学掌握学生成长过程，因材施教。"),
                                      this),
                           "lblDescription");
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_okButton = named(new QPushButton(QStringLiteral("确    定(&T)"), this), "CmOK");
    m_okButton->setDefault(true);
    m_systemInfoButton = named(new QPushButton(QStringLiteral("系统信息(&S)..."), this), "cmdSysInfo");
    // The OK button is made at least as wide as the system-information button's preferred width,
    // so the two stacked buttons line up.
    m_okButton->setMinimumWidth(m_systemInfoButton->sizeHint().width());

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_systemInfoButton);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 14);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // The picture spans the three text rows in column 0, the description row takes any extra
    // height, and the separator spans both columns below them.
    grid->addWidget(m_iconLabel, 0, 0, 3, 1);
    grid->addWidget(m_titleLabel, 0, 1);
    grid->addWidget(m_versionLabel, 1, 1);
    grid->addWidget(m_descriptionLabel, 2, 1);
    grid->setRowStretch(2, 1);
    grid->addWidget(line, 3, 0, 1, 2);
    grid->addLayout(buttons, 4, 1, Qt::AlignRight);

    connect(m_okButton, &QPushButton::clicked, this, &AboutWindow::okClicked);
    connect(m_systemInfoButton, &QPushButton::clicked, this, &AboutWindow::systemInfoClicked);
}

void AboutWindow::Form_Load()
{
    SetWindowSize(this, 7335, 4815);
    CentreOnMainWindow(this, host().hostWidget(), 400);
    setWindowTitle(QStringLiteral("关于 ") + kProgramTitle);
    // For major 3, minor 1 and revision 7 the label reads 版本 3.1.7.
    m_versionLabel->setText(QStringLiteral("版本 %1.%2.%3").arg(kAppMajor).arg(kAppMinor).arg(kAppRevision));
    m_titleLabel->setText(kProgramTitle);
}

void AboutWindow::systemInfoClicked()
{
    StartSysInfo();
}

void AboutWindow::okClicked()
{
    CloseWindow(this);
}

void AboutWindow::StartSysInfo()
{
    // When StartSysInfoProgram reports that no program could be started from the system registry
    // file, a notice titled with the program title shows the summary built from the program folder
    // instead.
    if (!StartSysInfoProgram(Registry(Registry::systemFile())))
        showNotice(this, SystemSummary(session().programFolder), kProgramTitle);
}

} // namespace tessaly
