#pragma once
// 主窗体: the MDI main window. It owns the shared Session, builds the six menus
// and the toolbar, runs the start-up (MDIForm_Load) and keeps the
// window registry.
//
// Window registry: every window is made by a factory registered under its
// Chinese name (window_factories.cpp, one line per window). Each window exists
// at most once: showing an open one brings it to the front without loading it
// again. Child windows go into the MDI area, dialogs are top-level (see
// window_names.h). A window closed by the user is deleted; the next show
// builds it afresh. The registry calls a window's Form_Load (FormWindow) after
// placing it (MDI child or top-level) and before showing it, so Form_Load may
// centre the window on the main window.
//
// The main window is every window's host (WindowHost): windows see the session,
// modal showing, the widget to centre on and the caption, nothing more.
//
// A menu item or toolbar button whose window has no factory yet stays
// disabled, so nothing pretends to work.
#include "kit/window_base.h"
#include "kit/window_host.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <deque>
#include <functional>

class QMdiArea;
class QMenu;
class QAction;
class QFileSystemWatcher;
class QLabel;
class QTimer;
class QToolBar;

namespace tessaly {

namespace chart {
class ChartFrame;
}

class MainWindow;

// Builds one window. parent is the main window for dialogs, nullptr for MDI children.
using WindowFactory = std::function<QWidget *(WindowHost &host, QWidget *parent)>;

// Registers every built window (window_factories.cpp).
void registerWindowFactories(MainWindow &main);

// Every character outside ASCII of the program's own texts, once each (made by
// the build from its sources): the idle moment after the start-up draws their
// glyphs in the windows' font.
QString programTextCharacters();

// The charts the analysis windows show at their opening, before a choice: the
// idle moment draws each once, so the faces at their captions' sizes and their
// glyphs are made before a first paint needs them.
QList<chart::ChartFrame> chartsAtOpening();

class MainWindow : public QMainWindow, public WindowHost {
    Q_OBJECT
public:
    explicit MainWindow(const QString &programFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    Session &session() override { return m_session; }
    const Session &session() const { return m_session; }

    // Registry. Names are the windows' Chinese names (window_names.h).
    void registerWindow(QStringView name, WindowFactory factory);
    bool hasWindow(QStringView name) const { return m_factories.contains(name.toString()); }
    // The open window of that name, or nullptr.
    QWidget *openWindow(QStringView name) const;
    // Shows a window modeless (brings an open one to the front). nullptr when
    // no factory is registered for the name.
    QWidget *showWindow(QStringView name) override;
    // Shows a window modally and returns when it has closed: the dialog's
    // result for a QDialog, else 0. An open window is only brought to the front.
    int showModal(QStringView name) override;
    QWidget *hostWidget() override { return this; }
    // Pieces of idle work still waiting (the start-up's warming, connections ahead).
    int idleWorkWaiting() const { return int(m_idleWork.size()); }

    // The caption: the school name directly followed by "Tessaly".
    void setSchoolName(const QString &name) override;
    // Opens 打印 (or brings it to the front) and hands it the document.
    void handToPrintPage(const QString &wenben) override;

    // The server dialogs switch menu items off for the rest of the run
    // (toolbar buttons are never switched off).
    void switchOffMenuItem(const QString &objectName) override;

    // What "退出" does after the open windows have closed (each settling its
    // unsaved input); ends the program unless a test replaces it.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    void quitProgram() override { endProgramChosen(); }
    // Whether the program's end went through (every window closed): a start-up
    // whose database prompt was answered 否 shows no window.
    bool programEnded() const { return m_ended; }
    QStringList windowsUsing(const QString &path) const override;
    // A connection on openpath left with the idle ones, unless one is kept
    // already, so the next window on the database finds its schema read: the
    // start-up runs it after the first paint.
    void openConnectionAhead();

public slots:
    // Start-up: school name from XM.DLL (asking for it when empty or missing),
    // caption, openpath = program folder's data.mdb, and the window's place: the
    // one it had when the program last ended, else maximised (12000 x 9000
    // twips, centred, when restored from maximised). The status bar is read after
    // the window's first paint, so that the start-up opens the database only for
    // its check before it.
    void MDIForm_Load();
    // Reads the status bar afresh: which database, who is signed in as an open
    // window shows it (and in which window, when not in the active one), how many changes wait for
    // upload. Runs on sign-ins and sign-outs, as windows close or take turns,
    // and shortly after the local database file was written; never on a clock.
    void refreshStatus();
    void endProgramChosen();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Closes every open window; false when one stays open.
    bool closeOpenWindows();
    // Keeps the window's place and size in the program's settings for the next start.
    void saveWindowPlace();
    void buildStatusBar();
    QString accountStatusText() const;
    void buildMenus();
    void buildToolBar();
    void refreshEntries();
    QWidget *create(const QString &name, bool topLevel);
    void bringToFront(QWidget *w);

    Session m_session;
    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolBar = nullptr;
    QHash<QString, WindowFactory> m_factories;
    QHash<QString, QPointer<QWidget>> m_open;
    QHash<QString, QString> m_openedOn;   // window name -> openpath when it opened
    QSet<QString> m_switchedOff;
    std::function<void()> m_quit;
    bool m_ended = false;
    QString m_leftoversNote;   // what the start's tidying of a killed download tells

    struct Entry {
        QAction *action;
        QString window;   // empty for entries that open nothing
        bool menuItem;
    };
    QList<Entry> m_entries;
    QAction *m_printButton = nullptr;   // the drop-down button "打印"
    QLabel *m_databaseStatus = nullptr;
    QLabel *m_accountStatus = nullptr;
    QLabel *m_uploadStatus = nullptr;
    QFileSystemWatcher *m_localFileWatch = nullptr;   // the local data.mdb
    QTimer *m_localFileWritten = nullptr;              // refreshes once its writes pause
    // The start-up reads the status bar and opens a connection ahead once the
    // window is first drawn.
    bool m_statusAfterFirstPaint = false;
    bool m_startUpPainted = false;   // the start-up's first paint is done
    // Work for idle moments, done one piece a loop turn so that a click waits
    // for one piece at most (each well under a frame). A piece queued next goes
    // before those already waiting.
    enum class IdlePlace { Last, Next };
    void queueIdleWork(std::function<void()> piece, IdlePlace place = IdlePlace::Last);
    void runIdlePiece();
    // No idle piece runs from a window's opening until its first paint (or
    // until it goes, or a second has passed).
    void holdIdleWorkUntilPainted(QWidget *w);
    int m_idleHolds = 0;
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);   // false once ~MainWindow ran
    // After a window's first paint, a connection is opened ahead for the next
    // window when the one kept was taken.
    void openConnectionAheadAfterPaint(QWidget *w);
    std::deque<std::function<void()>> m_idleWork;
    QTimer *m_idleTimer = nullptr;
};

} // namespace tessaly
