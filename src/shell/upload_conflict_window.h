#pragma once
// 上传冲突 (caption "上传冲突"): the fields this computer and another both
// changed since the last download or upload (or, without a base, the places
// where this computer's queued rows differ from the server's), each with the
// server's value and this computer's; the user keeps the server's or writes
// this computer's, for each or for all. Until decided the changes stay queued.
#include "transfer/upload.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tessaly {

class UploadConflictWindow : public QDialog {
    Q_OBJECT
public:
    // decide applies the decisions (and uploads again); it returns the
    // conflicts that are left, which the window then shows (none: it closes).
    using Decide = std::function<QList<UploadConflict>(const QList<ConflictDecision> &)>;
    // What the list holds: what both sides changed since the base, or, without
    // a base (UploadOutcome::needsBase), where the two sides differ.
    enum class Listing { ChangedOnBoth, Differing };
    UploadConflictWindow(const QList<UploadConflict> &conflicts, Decide decide, Listing listing = Listing::ChangedOnBoth,
                         QWidget *parent = nullptr);

    void setConflicts(const QList<UploadConflict> &conflicts);
    // The column of the table where a checked box writes this computer's value.
    static constexpr int kUseLocalColumn = 4;

public slots:
    void setAll(bool useLocal);
    void applyDecisions();

private:
    QList<UploadConflict> m_conflicts;
    Decide m_decide;
    Listing m_listing = Listing::ChangedOnBoth;

    QLabel *m_summaryLabel = nullptr;
    QTableWidget *m_conflictGrid = nullptr;
    QPushButton *m_keepServerAllButton = nullptr;    // 全部保留服务器的值
    QPushButton *m_useLocalAllButton = nullptr;   // 全部用本机的值
    QPushButton *m_confirmButton = nullptr;   // 确定
    QPushButton *m_laterButton = nullptr;   // 以后再定
};

// A value as the conflict list shows it.
QString conflictValueText(const QVariant &value);

} // namespace tessaly
