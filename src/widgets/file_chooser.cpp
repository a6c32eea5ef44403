#include "widgets/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

namespace tessaly {

namespace {

FileChooser *g_chooser = nullptr;
QString g_lastFolder;  // folder of the last file chosen in this run

// Qt's own dialog sizes its columns once, for sample texts in Latin letters
// ("mp3Folder"), and keeps what a dialog before it left: Chinese types and dates
// are cut with the list half empty. Size, type and date take the width of what
// they show, the name the rest. Its widgets exist once it is shown.
class ColumnsFitContents : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *view = watched->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                QHeaderView *header = view->header();
                header->setStretchLastSection(false);
                header->setSectionResizeMode(QHeaderView::ResizeToContents);
                header->setSectionResizeMode(0, QHeaderView::Stretch);
            }
        return false;
    }
};

} // namespace

QString FileFilter::text() const
{
    // A caption that names its patterns already is shown as it is.
    if (caption.contains(QLatin1Char('(')))
        return caption;
    return caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString chooseOpenFile(QWidget *parent, const QString &title, const QList<FileFilter> &filters)
{
    if (g_chooser)
        return g_chooser->openFile(parent, title, filters);
    QStringList texts;
    for (const FileFilter &f : filters)
        texts << f.text();
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(fileDialogStartFolder());
    dialog.setNameFilters(texts);
    if (!texts.isEmpty())
        dialog.selectNameFilter(texts.first());
    showFileDetails(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    g_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void showFileDetails(QFileDialog &dialog)
{
    dialog.setViewMode(QFileDialog::Detail);
    dialog.installEventFilter(new ColumnsFitContents(&dialog));
    QSize size(kFileDialogWidth, kFileDialogHeight);
    const QScreen *screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

QString fileDialogStartFolder()
{
    if (!g_lastFolder.isEmpty() && QDir(g_lastFolder).exists())
        return g_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

FileChooser *installFileChooser(FileChooser *chooser)
{
    FileChooser *previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

QList<FileFilter> workbookFilters()
{
    return {{QStringLiteral("Excel文件"), {QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}},
            {QStringLiteral("Excel工作簿"), {QStringLiteral("*.xlsx")}},
            {QStringLiteral("Excel 97-2003 工作簿"), {QStringLiteral("*.xls")}}};
}

ScriptedFileChooser::ScriptedFileChooser() : m_previous(installFileChooser(this)) {}

ScriptedFileChooser::~ScriptedFileChooser()
{
    installFileChooser(m_previous);
}

QString ScriptedFileChooser::openFile(QWidget *, const QString &title, const QList<FileFilter> &filters)
{
    m_requests.append({title, filters});
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

} // namespace tessaly
