#pragma once
// 关于 (AboutWindow), caption "关于 Tessaly": the program's title, version and
// purpose, and "系统信息(&S)..." starting the system-information program
// (system_information.h) or saying it is not available. Reads no database.
#include "kit/window_base.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tessaly {

class AboutWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit AboutWindow(WindowHost &host, QWidget *parent = nullptr);

public slots:
    void Form_Load() override;
    void systemInfoClicked();
    void okClicked();
    // The registry's system-information program, or the message when there is none.
    void StartSysInfo();

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_okButton = nullptr;        // 确    定(&T)
    QPushButton *m_systemInfoButton = nullptr;  // 系统信息(&S)...
};

} // namespace tessaly
