#include "app/main_window.h"
#include "app/start_up.h"
#include "os/fill_threads.h"
#include "os/heap.h"
#include "os/program_folder.h"
#include "widgets/messages.h"

#include <QApplication>

int main(int argc, char **argv)
{
    tessaly::keepFreedHeapForReuse();
    tessaly::growHeapInLargePages();
    tessaly::fillOnOneWorkerThread();
    QApplication app(argc, argv);
    const auto testRun = tessaly::quitAtFirstPaintWhenAsked(app);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString folder = tessaly::programFolder(executableFolder);
    // An installed program's first start fills the program folder; the start-up
    // then tells what is still missing.
    QString error;
    if (!tessaly::setUpProgramFolder(folder, tessaly::deliveredFolder(executableFolder), &error))
        tessaly::showNotice(nullptr, error);
    // One program per program folder: a second would save into a data.mdb the
    // first one's download replaces.
    const auto lock = tessaly::lockProgramFolder(folder, &error);
    if (!lock) {
        tessaly::showNotice(nullptr, error);
        return 1;
    }
    const std::unique_ptr<tessaly::MainWindow> w = tessaly::startProgram(app, folder);
    if (!w)
        return 0;
    return app.exec();
}
