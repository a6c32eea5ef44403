#pragma once
// 数据上传 (caption "本机修改数据上传"): merges the changes queued in the local
// database's 上传表 into the database openpath names (the server copy), then
// lists the conflicts for the user to decide. Modal.
#include "kit/window_base.h"
#include "shell/upload_conflict_window.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaly {

struct UploadOutcome;

class UploadWindow : public QDialog, public FormWindow {
    Q_OBJECT
public:
    explicit UploadWindow(WindowHost &host, QWidget *parent = nullptr);

public slots:
    void Form_Load() override;
    void startClicked();   // UploadLocalChanges
    void closeClicked();

private:
    // Shows the local queue's count; the upload button only while it holds rows.
    void countQueue();
    // One message: what the upload added, changed, skipped and left as conflicts, or why
    // it failed. After a decision of the conflicts: the places where it kept the server's
    // values, and the rows where every conflict kept them.
    void report(const UploadOutcome &r, int keptPlaces = 0, int keptRows = 0);
    // Opens 上传冲突 on the places listed; its decisions are written by decideConflicts.
    void listConflicts(const QList<UploadConflict> &conflicts, UploadConflictWindow::Listing listing);

    QLabel *m_noteLabel = nullptr;
    QLabel *m_queueCountLabel = nullptr;          // the queue's count, counted again after each upload
    QPushButton *m_startButton = nullptr;   // 上传数据
    QPushButton *m_closeButton = nullptr;   // 退出上传
    QProgressBar *m_progressBar = nullptr;
    // The conflicts of the last upload, while that list is open.
    QPointer<UploadConflictWindow> m_conflictWindow;
};

} // namespace tessaly
