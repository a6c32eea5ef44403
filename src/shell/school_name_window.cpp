/*
 * A dialog that shows the saved school name and stores a new one. Form_Load fills the box from
 * XM.DLL in the session's program folder. okClicked refuses bad text, writes the file, tells the
 * host and only then accepts. Cancel rejects and leaves the file and host untouched.
 */
#include "shell/school_name_window.h"

#include "widgets/messages.h"
#include "shell/school_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

SchoolNameWindow::SchoolNameWindow(WindowHost &host, QWidget *parent)
    : QDialog(parent), FormWindow(host)
{
    setObjectName(QStringLiteral("学校名称设置"));
    setWindowTitle(QStringLiteral("学校名称设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_promptLabel = new QLabel(QStringLiteral("请输入您学校的名称："), this);
    m_promptLabel->setObjectName(QStringLiteral("Label1"));
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("Text1"));
    m_nameBox->setMinimumWidth(320);
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("Command1"));
    // Pressing Enter in the name box presses 确定.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取  消"), this);
    m_cancelButton->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_nameBox);
    layout->addLayout(buttons);
    // The dialog keeps its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_okButton, &QPushButton::clicked, this, &SchoolNameWindow::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SchoolNameWindow::cancelClicked);
}

void SchoolNameWindow::Form_Load()
{
    m_okButton->setText(QStringLiteral("确定"));
    m_nameBox->setText(readSchoolName(session().programFolder));
}

void SchoolNameWindow::okClicked()
{
    const QString name = m_nameBox->text();
    // An empty name, or one with characters GBK cannot hold, is refused with its reason, and the
    // dialog stays open for correction.
    if (const QString refusal = schoolNameRefusal(name); !refusal.isEmpty()) {
        showNotice(this, refusal, kTitleHint);
        return;
    }
    // A failed write keeps the dialog open, so the host never receives a name the file does not
    // hold.
    if (!saveSchoolName(session().programFolder, name)) {
        showNotice(this, QStringLiteral("无法写入文件XM.DLL，学校名称没有保存。"), kTitleHint);
        return;
    }
    // The host gets the name only after it is on disk, then the dialog closes as accepted.
    m_host.setSchoolName(name);
    accept();
}

void SchoolNameWindow::cancelClicked()
{
    reject();
}

} // namespace tessaly
