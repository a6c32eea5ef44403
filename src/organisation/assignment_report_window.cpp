/*
 * Implements the shared report window: the constructor lays out a heading, an editable report box
 * and two buttons from the Design a subclass passes in. Form_Load sizes and centres the window,
 * stops when the database is unavailable, and then builds the report once through the design's
 * build function. printClicked reads the box when it is pressed, so edits made in the box are what
 * gets printed.
 */
#include "organisation/assignment_report_window.h"

#include "kit/text_box.h"
#include "kit/database_unavailable.h"
#include "kit/save_report.h"
#include "kit/window_steps.h"
#include "db/database.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

AssignmentReportWindow::AssignmentReportWindow(WindowHost &host, QWidget *parent, const Design &design)
    : QWidget(parent), FormWindow(host), m_design(design)
{
    setWindowTitle(design.caption);

    m_headingLabel = named(new QLabel(design.heading, this), "Label1");
    m_headingLabel->setFont(cjkFont(QStringLiteral("黑体"), 16, design.boldHeading));
    m_headingLabel->setAlignment(Qt::AlignCenter);
    m_reportBox = named(new QPlainTextEdit(this), "Text1");
    m_reportBox->setFont(cjkFont(QStringLiteral("宋体"), 11));
    // The vertical scroll bar is always shown, and lines wrap at the widget's width, so long
    // padded report lines stay visible.
    m_reportBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_reportBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_printButton = named(new QPushButton(QStringLiteral("打印(&P)"), this), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("关闭(&C)"), this), "Command2");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(m_headingLabel);
    layout->addWidget(m_reportBox, 1);
    layout->addLayout(buttons);

    connect(m_printButton, &QPushButton::clicked, this, &AssignmentReportWindow::printClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &AssignmentReportWindow::closeClicked);
}

void AssignmentReportWindow::Form_Load()
{
    SetWindowSize(this, 7575, 5355);
    CentreOnMainWindow(this, host().hostWidget(), 400);
    if (!databaseAvailable(*this, this))
        return;
    const organisation::AssignmentReport report = m_design.build(connection());
    // A failed build is reported, and the box still gets the report's text, which the shown
    // builders leave empty on failure.
    if (!report.ok())
        reportReadFailure(this, connection().error());
    setBoxText(m_reportBox, report.text);
}

void AssignmentReportWindow::printClicked()
{
    host().handToPrintPage(m_design.printPrefix + boxText(m_reportBox));
}

void AssignmentReportWindow::closeClicked()
{
    CloseWindow(this);
}

} // namespace tessaly
