#pragma once
// The program's start-up, shared by main() and the start-up benchmark.
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace tessaly {

class MainWindow;

// Names the application, installs translations, icons and the program font, then
// makes the main window on the program folder, runs its start-up (MDIForm_Load)
// and shows it. Null when the start-up ended the program (否 to its database
// prompt): the caller ends without running the event loop.
std::unique_ptr<MainWindow> startProgram(QApplication &app, const QString &programFolder);

// Sees the first paint of each of the program's windows (a dialog of the
// start-up paints before the main window) and tells it to painted(window); at
// the main window's first paint it ends the event loop, unless told to leave it
// running. For a run that only starts the program: the start-up benchmark and
// the installed program's test.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void(QWidget *window)> painted, bool quitAtMainWindow = true);
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool mainWindowPainted() const { return m_mainPainted; }

private:
    std::function<void(QWidget *)> m_painted;
    QSet<const QObject *> m_seen;
    bool m_mainPainted = false;
    bool m_quit;
};

// The program's test run, when the environment names TESSALY_QUIT_AT_FIRST_PAINT:
// a FirstPaintWatch installed on app that prints each window's name ("painted
// 主窗体") as it first paints, closes every other window at once (the start-up's
// school-name window, a message box) and ends at the main window's first paint.
// Null otherwise.
std::unique_ptr<FirstPaintWatch> quitAtFirstPaintWhenAsked(QApplication &app);

} // namespace tessaly
