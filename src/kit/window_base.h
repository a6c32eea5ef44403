#pragma once
// The base of every window the host builds by name (window_names.h).
//
// A window derives from its Qt class and from FormWindow:
//   class GradeGroupWindow : public QWidget, public FormWindow {
//       Q_OBJECT
//   public:
//       explicit GradeGroupWindow(WindowHost &host, QWidget *parent = nullptr);
//   public slots:
//       void Form_Load() override;   // placing, reading the database, first state
//   };
// The host calls Form_Load once, after placing the window (MDI child or
// top-level) and before showing it, so Form_Load may centre the window.
//
// A window that holds input not yet saved tells what it holds in unsavedWork():
// the question and the save a Yes runs. Every road that would drop the input
// asks settleUnsavedWork(): every close (the window's own close button, the
// frame's close box, a step that closes it to open another window, the
// program's end; false keeps the window open), a class choice of its
// ClassChoice, and the window's own roads (a new list, another copy):
//   UnsavedWork unsavedWork() override
//   {
//       if (!changed()) return {};
//       return {.question = QStringLiteral("…还没有保存，要先保存吗?"), .save = [this] { return save(); }};
//   }
#include "kit/unsaved_changes.h"
#include "kit/window_host.h"
#include "db/database.h"

#include <QFont>
#include <QString>
#include <functional>

class QWidget;

namespace tessaly {

class FormWindow {
public:
    explicit FormWindow(WindowHost &host)
        : m_host(host), m_databasePath(host.session().openpath), m_idleConnections(host.idleConnections())
    {
    }
    // Hands the window's connection to the host's idle connections.
    virtual ~FormWindow();
    FormWindow(const FormWindow &) = delete;
    FormWindow &operator=(const FormWindow &) = delete;

    virtual void Form_Load() {}

    // What the window holds not saved: the question asked before it is dropped
    // and the save a Yes runs (it reports why it stored nothing). An empty
    // question: nothing unsaved.
    struct UnsavedWork {
        QString question;
        std::function<bool()> save;
        UnsavedButtons buttons = UnsavedButtons::YesNoCancel;
    };
    virtual UnsavedWork unsavedWork() { return {}; }
    // Asks unsavedWork()'s question when there is one: true when the window may
    // drop its input (saved, dropped, or nothing unsaved), false to stay with it.
    bool settleUnsavedWork();

    // Asked before the window closes, whatever closes it; false keeps it open
    // (the user stays with unsaved input).
    virtual bool mayClose() { return settleUnsavedWork(); }

    // Empties what the window shows and prints of its choice held: grids,
    // summaries, charts, result frames, record boxes, the state a print reads.
    // The class-choice cascade calls it at every grade-group, class or subject
    // choice it takes, before the window's own handler fills anything of the
    // new one; a window's other choosers call it the same way. Nothing by default.
    virtual void forgetChoiceResults() {}
    // Makes every close of `self`, this window's own widget, ask mayClose()
    // first. The host calls it once, when it builds the window.
    void askBeforeClosing(QWidget &self);

    WindowHost &host() const { return m_host; }
    Session &session() const { return m_host.session(); }
    // The database this window opened: openpath when the window was made, just
    // before its loading. Its reads and saves stay on it when openpath later
    // switches to the server or back; windows opened afterwards take the new one.
    const QString &databasePath() const { return m_databasePath; }

    // The window's one connection to databasePath(): opened by the first call (or
    // taken from the connections closed windows left open), reused by every read
    // and save after it, left open for the next window when this one goes. A
    // file replaced or gone since is opened again. Check ok()/error() after the call.
    db::Connection &connection();

protected:
    WindowHost &m_host;

private:
    const QString m_databasePath;
    const std::shared_ptr<db::IdleConnections> m_idleConnections;
    db::Connection m_connection;
};

// Builds a window of class W for the host: the usual factory.
template <class W>
QWidget *makeWindow(WindowHost &host, QWidget *parent)
{
    return new W(host, parent);
}

// The title over a window's controls (学籍管理, 任课教师录入成绩): its font, half
// as large again, bold.
QFont windowTitleFont(const QFont &base);

// Gives a control its name from the window's design (Command1, Grid1, …) and
// returns it, so controls are made and named in one line.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace tessaly
