/*
 * Builds the pieces the notice windows share: the heading and detail labels, and the frame
 * settings, including a drag that moves a frame without a title bar. Both frame helpers change the
 * flags of windowFrame(window) only when they differ, so calling them on every load keeps the
 * window shown. showWithoutFrame installs its drag filter once per window.
 */
#include "records/notice_layout.h"

#include "kit/window_steps.h"

#include <QLabel>
#include <QMouseEvent>

namespace tessaly::records {

namespace {

// Changing a window's flags hides it, so only a change is applied (a window
// loading again keeps its frame and stays shown).
void setFrameFlags(QWidget *frame, Qt::WindowFlags flags)
{
    if (frame->windowFlags() != flags)
        frame->setWindowFlags(flags);
}

// Moves a window without a title bar: a drag on the window itself (its heading
// or any place no control takes the mouse) moves its frame.
class FrameDrag : public QObject {
public:
    static inline const QString kName = QStringLiteral("frameDrag");

    // Parented to the window and named kName, so the filter lives as long as the window and
    // showWithoutFrame can find it.
    explicit FrameDrag(QWidget *window) : QObject(window), m_window(window) { setObjectName(kName); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events of any other object pass on unchanged.
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            // Only the left button starts a drag. The press is consumed, and the cursor and frame
            // positions at that moment are kept.
            m_dragging = true;
            m_from = mouse->globalPosition().toPoint();
            m_frameFrom = windowFrame(m_window)->pos();
            return true;
        }
        case QEvent::MouseMove:
            if (!m_dragging)
                return false;
            // The frame moves by the cursor's travel since the press. With the frame at (50, 40),
            // a press at (100, 100) and the cursor now at (130, 90), the frame goes to (80, 30).
            windowFrame(m_window)->move(m_frameFrom + static_cast<QMouseEvent *>(event)->globalPosition().toPoint()
                                        - m_from);
            return true;
        case QEvent::MouseButtonRelease:
            if (!m_dragging)
                return false;
            // Release ends the drag. Presses of other buttons, and moves while not dragging, pass
            // through.
            m_dragging = false;
            return true;
        default:
            return false;
        }
    }

private:
    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_frameFrom;
};

} // namespace

QLabel *noticeHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLabel *detailLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFrameShape(QFrame::Box);
    label->setFrameShadow(QFrame::Plain);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::white);
    label->setPalette(p);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void showWithoutFrame(QWidget *window)
{
    setFrameFlags(windowFrame(window), windowFrame(window)->windowFlags() | Qt::FramelessWindowHint);
    // A second call on the same window finds the named filter and installs no second one.
    if (!window->findChild<QObject *>(FrameDrag::kName, Qt::FindDirectChildrenOnly))
        window->installEventFilter(new FrameDrag(window));
}

void showFixedDialogFrame(QWidget *window)
{
    QWidget *frame = windowFrame(window);
    Qt::WindowFlags flags = frame->windowFlags();
    // CustomizeWindowHint makes the frame show only the hints set here, so clearing the minimise,
    // maximise and shade hints takes effect.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
             | Qt::WindowCloseButtonHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowShadeButtonHint);
    setFrameFlags(frame, flags);
}

} // namespace tessaly::records
