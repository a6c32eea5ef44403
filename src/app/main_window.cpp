#include "app/main_window.h"

#include "class_analysis/development_trend_chart.h"
#include "class_analysis/single_exam_charts.h"
#include "class_analysis/subject_trend_charts.h"
#include "db/database.h"
#include "grade_analysis/subject_statistics.h"
#include "grade_analysis/weak_subjects.h"
#include "kit/window_rehearsal.h"
#include "reports/report_steps.h"
#include "reports/score_report.h"
#include "widgets/chart_parts.h"
#include "widgets/chart_surface.h"
#include "widgets/fonts.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "os/program_folder.h"
#include "os/program_settings.h"
#include "widgets/units.h"
#include "school/office_reads.h"
#include "shell/school_name.h"
#include "transfer/download.h"
#include "transfer/upload.h"
#include "kit/database_unavailable.h"
#include "kit/print_page_target.h"
#include "kit/sign_in_toggle.h"
#include "kit/window_base.h"
#include "kit/window_names.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <utility>

namespace tessaly {

namespace {

// The area's viewport holds the child windows and has no layout. A window whose
// layout changes (a panel shown, a caption rewritten) posts the viewport a layout
// request, which the area answers by placing its scroll bars again and
// repainting them although nothing about them changed: a full repaint of both
// bars at every such step. Their places follow the area's size and the windows'
// geometry, which reach the area as resize and move events, so the request is
// dropped here.
class LayoutRequestSink : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::LayoutRequest || QObject::eventFilter(watched, event);
    }
};

QString u16(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

// One menu item; a null caption is a separator (its control name kept as objectName).
struct MenuItemSpec {
    const char *objectName;
    const char16_t *caption;
    const char16_t *window;   // nullptr: opens no window
    bool modal;
};

struct MenuSpec {
    const char *objectName;
    const char16_t *caption;
    std::initializer_list<MenuItemSpec> items;
};

const MenuSpec kMenus[] = {
    {"wenjian", u"文件操作(&F)", {
        {"XXMCSZ", u"学校名称设置", kSchoolNameWindow, false},
        {"LJFWQ", u"连接服务器设置", kServerSettingsWindow, false},
        {"TBSJ", u"下载服务器数据", kDownloadWindow, false},
        {"BDSC", u"本地数据上传", kUploadWindow, true},
        {"LO", nullptr, nullptr, false},
        {"tuichu", u"退出", nullptr, false},
    }},
    {"banzhuren", u"班主任工作(&N)", {
        {"richang", u"日常工作记录", kDailyRecordWindow, false},
        {"sixiang", u"学生发展记录", kDevelopmentRecordWindow, false},
        {"nianchu", u"年初工作计划", kPlanWindow, false},
        {"nianzhong", u"年终工作总结", kSummaryWindow, false},
        {"caoxing", u"学生操行评定", kConductWindow, false},
        {"jj", nullptr, nullptr, false},
        {"ruoxueke", u"薄弱学科查询", kWeakSubjectWindow, false},
        {"QUSHI", u"学生成绩发展趋势", kStudentTrendWindow, false},
        {"DBFX", u"平行班成绩对比分析", kComparisonWindow, false},
        {"xian2", nullptr, nullptr, false},
        {"xueji", u"学生学籍管理", kRegisterWindow, false},
        {"xian3", nullptr, nullptr, false},
        {"chengjidan", u"打印学生成绩单", kTranscriptWindow, false},
        {"PINGXINBAN", u"打印年级组成绩报表", kScoreReportWindow, false},
        {"DYKH", u"打印学生考号", kExamNumberWindow, true},
        {"dianming", u"打印点名册", kRollCallWindow, false},
        {"diaochabiao", u"打印学籍调查表", kSurveySheetWindow, false},
    }},
    {"renke", u"科任教师工作(&T)", {
        {"luru", u"考试成绩录入", kScoreEntryWindow, false},
        {"fenxi", u"单次成绩分析", kSingleExamWindow, false},
        {"DUOCIFENXI", u"多次成绩分析", kMultiExamWindow, false},
        {"xian5", nullptr, nullptr, false},
        {"dayinchengji", u"打印学生成绩单", kTranscriptWindow, false},
    }},
    {"jiaodao", u"教导处工作(&U)", {
        {"nianjizu", u"年 级 组 设 置", kGradeGroupWindow, false},
        {"banji", u"班级与班主任设置", kClassSetupWindow, false},
        {"XKSZ", u"学科及任课教师设置", kSubjectSetupWindow, false},
        {"luh", nullptr, nullptr, false},
        {"xitong", u"系统密码设置", kPasswordAdminWindow, false},
        {"weihu", u"数据安全维护", kDataMaintenanceWindow, false},
        {"xian7", nullptr, nullptr, false},
        {"fengong", u"查看班主任分工", kHeadTeacherListWindow, false},
        {"rengkejiaoshifengong", u"查看任课教师分工", kTeacherListWindow, false},
        {"jwxxgl", u"教务信息管理", kNoticeAdminWindow, false},
        {"ERT", nullptr, nullptr, false},
        {"NJZDBFX", u"年级组成绩对比分析", kComparisonWindow, false},
        {"xian6", nullptr, nullptr, false},
        {"xuekeduibi", u"打印学生成绩单", kTranscriptWindow, false},
        {"duibifenxi", u"打印年级组成绩报表", kScoreReportWindow, false},
        {"GHJKK", nullptr, nullptr, false},
        {"fengban", u"新生分班", kNewStudentWindow, false},
        {"LQTZS", u"打印新生录取通知书", kAdmissionNoticeWindow, false},
    }},
    {"jiaowuxinxi", u"教务信息(&M)", {
        {"fabuxinxi", u"发布信息", kPublishNoticeWindow, false},
        {"chakanxinxi", u"查看信息", kViewNoticesWindow, false},
    }},
    {"bangzhu", u"帮助(&H)", {
        {"xinxi", u"帮助信息", kHelpWindow, false},
        {"guanyu", u"关于软件", kAboutWindow, false},
    }},
};

// Toolbar buttons, left to right. The key is the button's objectName.
// "年级组间成绩对比" has no window to open: it stays disabled.
struct ToolSpec {
    const char16_t *key;
    const char16_t *tooltip;
    const char16_t *window;
    bool modal;
    char16_t glyph;          // drawn as the button's icon where the icon theme lacks `icon`
    const char *icon;        // freedesktop icon name
    bool separatorAfter;
};

const ToolSpec kTools[] = {
    {u"服务器设置", u"连接服务器", kServerSettingsWindow, false, u'服', "network-server", false},
    {u"下载服务器数据", u"下载服务器数据", kDownloadWindow, false, u'下', "download", false},
    {u"上传本地数据", u"上传本地数据", kUploadWindow, true, u'上', "cloud-upload", true},
    {u"打印", u"打印", nullptr, false, u'印', "document-print", true},
    {u"薄弱学科查询", u"单生薄弱学科查询", kWeakSubjectWindow, false, u'弱', "view-statistics", false},
    {u"发展趋势", u"单生成绩发展趋势", kStudentTrendWindow, false, u'势', "office-chart-line", false},
    {u"管理学籍", u"班主任管理学籍", kRegisterWindow, false, u'籍', "x-office-address-book", true},
    {u"录入成绩", u"录入成绩", kScoreEntryWindow, false, u'录', "document-edit", false},
    {u"单科单次成绩分析", u"单科单次成绩分析", kSingleExamWindow, false, u'单', "office-chart-bar", false},
    {u"单科多次成绩分析", u"单科多次成绩分析", kMultiExamWindow, false, u'多', "office-chart-area", true},
    {u"学生成绩单", u"学生成绩单", kTranscriptWindow, false, u'成', "x-office-spreadsheet", false},
    {u"年级组内成绩对比分析", u"年级组内成绩对比分析", kComparisonWindow, false, u'内', "office-chart-pie", false},
    {u"年级组间成绩对比", u"年级组间成绩对比分析", nullptr, false, u'间', "office-chart-scatter", true},
    {u"发布教学信息", u"发布教学信息", kPublishNoticeWindow, false, u'发', "mail-send", false},
    {u"查看教学信息", u"查看教学信息", kViewNoticesWindow, false, u'看', "mail-read", true},
    {u"帮助", u"帮助内容", kHelpWindow, false, u'帮', "help-contents", false},
    {u"关于", u"关于软件……", kAboutWindow, false, u'关', "help-about", false},
};

// Items of the drop-down of "打印": text, key, window.
struct PrintItemSpec {
    const char16_t *text;
    const char16_t *key;
    const char16_t *window;
};

const PrintItemSpec kPrintItems[] = {
    {u"成绩单", u"打印成绩单", kTranscriptWindow},
    {u"成绩报表", u"打印对比分析报表", kComparisonWindow},
};

QIcon glyphIcon(QChar glyph);

// The theme's icon of that name; the lettered icon where no theme has it.
QIcon toolIcon(const ToolSpec &tool)
{
    useIconTheme();
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(tool.icon));
    return themed.isNull() ? glyphIcon(QChar(tool.glyph)) : themed;
}

// The icon of the toolbar button that opens the same window; null when none does.
QIcon toolIconFor(QStringView window)
{
    for (const ToolSpec &tool : kTools) {
        if (tool.window && window == QStringView(tool.window))
            return toolIcon(tool);
    }
    return QIcon();
}

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");

QIcon glyphIcon(QChar glyph)
{
    const int size = 24;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x2f, 0x5d, 0x8a));
    p.setBrush(QColor(0xe8, 0xf0, 0xf8));
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 4, 4);
    QFont f = p.font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(glyph));
    return QIcon(pm);
}

// Glyphs made in one idle piece: about 3 ms of a frame.
constexpr qsizetype kGlyphsPerIdlePiece = 120;

// The faces the windows draw with, opened ahead one an idle piece: the
// windows' text and their grids' bold fixed rows, the windows' and the
// reports' titles, the charts' captions and labels, the reports' step notes.
QList<QFont> windowFacesAhead()
{
    const auto bold = [](QFont font) {
        font.setBold(true);
        return font;
    };
    const QFont font = QApplication::font();
    const QFont caption = chart::frameCaptionFont();
    const QFont song = cjkFont(QStringLiteral("宋体"), 9);
    return {font, bold(font), caption, bold(caption), song, bold(song), windowTitleFont(font),
            reports::reportTitleFont(), cjkFont(QStringLiteral("宋体"), chart::kSmallPoints), reports::stepsNoteFont(font)};
}

// The score report's grid, whose header lines may break around a character no
// CJK face holds: the face standing in for it opens too.
void openReportGridFacesAhead()
{
    QFont grid = cjkFont(reports::kReportGridFace, reports::kReportGridPoints);
    openFacesAhead({grid});
    grid.setBold(true);
    openFacesAhead({grid});
}

// The statistics headers in the fonts the windows fit their columns with. A
// header of digits and rules alone ("60│79") is shaped in no script of the
// headers around it and asks for its own fallback faces: one such is measured
// on its own too.
void openReportHeaderFallbackAhead()
{
    const QFont grid = cjkFont(reports::kReportGridFace, reports::kReportGridPoints);
    QFont bold = grid;
    bold.setBold(true);
    QFont windowBold = QApplication::font();
    windowBold.setBold(true);
    openFacesAhead({grid, bold}, reports::wrappableHeader(reports::scoreReportHeader()));
    openFacesAhead({bold, windowBold}, reports::wrappableHeader(grades::statisticsHeaderTexts().at(grades::kStatFirstBand)));
}

} // namespace

QString programTextCharacters()
{
    static const char characters[] =
#include "window_characters.inc"
        ;
    return QString::fromUtf8(characters);
}

QList<chart::ChartFrame> chartsAtOpening()
{
    return {analysis::designBandChart(),        analysis::designLevelChart(),
            analysis::designSingleStudentChart(), analysis::designScoreCurveChart(),
            analysis::designClassTrendChart(),  analysis::designStudentTrendChart(),
            analysis::designDevelopmentChart(), grades::designAverageChart(),
            grades::designStudentChart()};
}

MainWindow::MainWindow(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("主窗体"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setWindowIcon(programIcon());   // child windows inherit it
    m_session.programFolder = programFolder;
    m_quit = [] { QCoreApplication::exit(0); };
    // Changes saved into the local database wait in its upload queue.
    db::setChangeQueueFile(m_session.programFile(QStringLiteral("data.mdb")));
    // Under the folder's lock (main takes it) any other process's leftovers are a dead program's.
    const FolderLock lock = holdsProgramFolderLock(programFolder) ? FolderLock::Held : FolderLock::NotHeld;
    m_leftoversNote = removeTransferLeftovers(programFolder, lock);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(QColor(0xd8, 0xe2, 0xec));
    // A window larger than the area is reached by scrolling.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->viewport()->installEventFilter(new LayoutRequestSink(m_mdi));
    setCentralWidget(m_mdi);
    // Designed size until the start-up sets it: client area 11400 x 8310 twips.
    resize(twipsToPixels(11400), twipsToPixels(8310));

    buildMenus();
    buildToolBar();
    buildStatusBar();
    registerWindowFactories(*this);
    refreshEntries();
    connect(m_session.events.get(), &SignInEvents::signInChanged, this, &MainWindow::refreshStatus);
    // A window's turn shows whose sign-in it holds at once; the rest, whose
    // queue count may open the local file, waits for an idle moment after the
    // window is drawn.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        m_accountStatus->setText(accountStatusText());
        queueIdleWork([this] { refreshStatus(); });
    });
}

MainWindow::~MainWindow()
{
    *m_alive = false;
    // The windows closing with the area must not refresh a status bar whose
    // session is gone.
    m_mdi->disconnect(this);
    // The windows going with the area close their connections.
    idleConnections()->stopKeeping();
    if (db::changeQueueFile() == m_session.programFile(QStringLiteral("data.mdb")))
        db::setChangeQueueFile(QString());
}

void MainWindow::buildMenus()
{
    for (const MenuSpec &menuSpec : kMenus) {
        QMenu *menu = menuBar()->addMenu(u16(menuSpec.caption));
        menu->setObjectName(QString::fromLatin1(menuSpec.objectName));
        for (const MenuItemSpec &item : menuSpec.items) {
            QAction *a = nullptr;
            if (!item.caption) {
                a = menu->addSeparator();
            } else {
                a = menu->addAction(u16(item.caption));
            }
            a->setObjectName(QString::fromLatin1(item.objectName));
            if (!item.caption)
                continue;
            const QString window = u16(item.window);
            a->setIcon(toolIconFor(window));
            if (QByteArrayView(item.objectName) == "tuichu") {
                connect(a, &QAction::triggered, this, &MainWindow::endProgramChosen);
            } else if (!window.isEmpty()) {
                const bool modal = item.modal;
                connect(a, &QAction::triggered, this, [this, window, modal] {
                    if (modal)
                        showModal(window);
                    else
                        showWindow(window);
                });
            }
            m_entries.append({a, window, true});
        }
    }
}

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("tbToolBar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolSpec &tool : kTools) {
        const QString key = u16(tool.key);
        QAction *a = new QAction(toolIcon(tool), key, m_toolBar);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(u16(tool.tooltip));
        m_toolBar->addAction(a);
        const QString window = u16(tool.window);
        if (key == QStringLiteral("打印")) {
            // A drop-down button: a click on the button itself only opens the list.
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("打印菜单"));
            for (const PrintItemSpec &item : kPrintItems) {
                QAction *ia = menu->addAction(u16(item.text));
                ia->setObjectName(u16(item.key));
                ia->setData(u16(item.key));
                const QString target = u16(item.window);
                connect(ia, &QAction::triggered, this, [this, target] { showWindow(target); });
                m_entries.append({ia, target, false});
            }
            a->setMenu(menu);
            if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
                button->setPopupMode(QToolButton::InstantPopup);
            m_printButton = a;
        } else {
            const bool modal = tool.modal;
            connect(a, &QAction::triggered, this, [this, window, modal] {
                if (window.isEmpty())
                    return;
                if (modal)
                    showModal(window);
                else
                    showWindow(window);
            });
            m_entries.append({a, window, false});
        }
        if (tool.separatorAfter)
            m_toolBar->addSeparator();
    }
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_databaseStatus = new QLabel(bar);
    m_databaseStatus->setObjectName(QStringLiteral("databaseStatus"));
    m_accountStatus = new QLabel(bar);
    m_accountStatus->setObjectName(QStringLiteral("accountStatus"));
    m_uploadStatus = new QLabel(bar);
    m_uploadStatus->setObjectName(QStringLiteral("uploadStatus"));
    bar->addWidget(m_databaseStatus);
    bar->addWidget(m_accountStatus);
    bar->addWidget(m_uploadStatus);
    // A save or an upload writes the local file: the queue is counted again
    // once the writes have paused.
    m_localFileWritten = new QTimer(this);
    m_localFileWritten->setSingleShot(true);
    m_localFileWritten->setInterval(300);
    connect(m_localFileWritten, &QTimer::timeout, this, &MainWindow::refreshStatus);
    m_localFileWatch = new QFileSystemWatcher(this);
    connect(m_localFileWatch, &QFileSystemWatcher::fileChanged, m_localFileWritten, qOverload<>(&QTimer::start));
}

QString MainWindow::accountStatusText() const
{
    // A sign-in is told as an open window shows it: the session's account alone
    // (its window closed, or open without showing it) signs nobody in here.
    const QString nobody = QStringLiteral("未登录");
    if (m_session.denglu.isEmpty())
        return nobody;
    const QString signedIn = QStringLiteral("当前用户：") + m_session.denglu;
    // The window whose toggle shows the sign-in is named unless it is the active one.
    const QMdiSubWindow *active = m_mdi->activeSubWindow();
    QString signedInWindow;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        const QWidget *w = it.value();
        if (!w)
            continue;
        bool shown = false;
        for (const SignInToggle *toggle : w->findChildren<SignInToggle *>(Qt::FindDirectChildrenOnly))
            shown = shown || toggle->isSignedIn();
        if (!shown)
            continue;
        if (active && active->widget() == w)
            return signedIn;
        if (signedInWindow.isEmpty())
            signedInWindow = w->windowTitle().isEmpty() ? it.key() : w->windowTitle();
    }
    return signedInWindow.isEmpty() ? nobody : signedIn + QStringLiteral("（") + signedInWindow + QStringLiteral("）");
}

void MainWindow::refreshStatus()
{
    const QString local = m_session.programFile(QStringLiteral("data.mdb"));
    const QString &path = m_session.openpath;
    if (path.isEmpty()) {
        m_databaseStatus->clear();
        m_databaseStatus->setToolTip(QString());
    } else {
        const bool isLocal = path == local || db::isSameFile(path, local);
        m_databaseStatus->setText(isLocal ? QStringLiteral("本机数据库") : QStringLiteral("服务器数据库"));
        m_databaseStatus->setToolTip(QDir::toNativeSeparators(path));
    }
    m_accountStatus->setText(accountStatusText());
    // The queue is the local database's, whichever database the windows work on.
    // A file replaced by a download or a restore is watched afresh.
    if (!m_localFileWatch->files().contains(local) && QFileInfo::exists(local))
        m_localFileWatch->addPath(local);
    const int queued = pendingUploadCount(local, idleConnections().get());
    const bool waiting = queued > 0;
    m_uploadStatus->setText(waiting ? QStringLiteral("上传表：%1条记录待上传").arg(queued) : QString());
    m_uploadStatus->setVisible(waiting);
}

void MainWindow::refreshEntries()
{
    for (const Entry &e : m_entries) {
        bool on = !e.window.isEmpty() && hasWindow(e.window);
        if (e.menuItem && m_switchedOff.contains(e.action->objectName()))
            on = false;
        if (e.action->objectName() == QStringLiteral("tuichu"))
            on = true;
        e.action->setEnabled(on);
    }
    // The drop-down button is usable while one of its items is.
    if (m_printButton) {
        bool any = false;
        for (const QAction *item : m_printButton->menu()->actions())
            any = any || item->isEnabled();
        m_printButton->setEnabled(any);
    }
}

void MainWindow::registerWindow(QStringView name, WindowFactory factory)
{
    m_factories.insert(name.toString(), std::move(factory));
    refreshEntries();
}

void MainWindow::switchOffMenuItem(const QString &objectName)
{
    m_switchedOff.insert(objectName);
    refreshEntries();
}

QWidget *MainWindow::openWindow(QStringView name) const
{
    const auto it = m_open.constFind(name.toString());
    return it == m_open.constEnd() ? nullptr : it->data();
}

QWidget *MainWindow::create(const QString &name, bool topLevel)
{
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd())
        return nullptr;
    QWidget *w = (*factory)(*this, topLevel ? this : nullptr);
    if (!w)
        return nullptr;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (topLevel) {
        useDialogFrame(w);
    } else {
        QMdiSubWindow *sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->adjustSize();
    }
    m_open.insert(name, w);
    m_openedOn.insert(name, m_session.openpath);
    holdIdleWorkUntilPainted(topLevel ? w : w->parentWidget());
    // A window that closes may have switched the database, signed in or saved.
    connect(w, &QObject::destroyed, this, &MainWindow::refreshStatus, Qt::QueuedConnection);
    for (SignInToggle *toggle : w->findChildren<SignInToggle *>(Qt::FindDirectChildrenOnly))
        connect(toggle, &SignInToggle::stateShown, this, [this] { m_accountStatus->setText(accountStatusText()); });
    if (auto *form = dynamic_cast<FormWindow *>(w)) {
        form->askBeforeClosing(*w);
        form->Form_Load();
        // When the window has taken the connection kept ahead, the next window gets one too.
        if (m_startUpPainted && m_open.value(name)) {
            auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
            openConnectionAheadAfterPaint(sub ? static_cast<QWidget *>(sub) : w);
        }
    }
    return m_open.value(name).data();
}

QStringList MainWindow::windowsUsing(const QString &path) const
{
    static const QStringList noSchoolData{
        QString::fromUtf16(kDownloadWindow), QString::fromUtf16(kUploadWindow), QString::fromUtf16(kPrintPage),
        QString::fromUtf16(kAboutWindow), QString::fromUtf16(kHelpWindow), QString::fromUtf16(kServerSettingsWindow),
        QString::fromUtf16(kConnectionFailureDialog)};
    QStringList captions;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (!it.value() || noSchoolData.contains(it.key()) || !db::isSameFile(m_openedOn.value(it.key()), path))
            continue;
        captions << (it.value()->windowTitle().isEmpty() ? it.key() : it.value()->windowTitle());
    }
    captions.sort();
    return captions;
}

void MainWindow::bringToFront(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->show();
        m_mdi->setActiveSubWindow(sub);
        sub->raise();
    } else {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

QWidget *MainWindow::showWindow(QStringView name)
{
    if (QWidget *open = openWindow(name)) {
        bringToFront(open);
        return open;
    }
    const WindowInfo *info = windowInfo(name);
    const bool topLevel = info && info->kind == WindowKind::Dialog;
    QWidget *w = create(name.toString(), topLevel);
    if (!w)
        return nullptr;
    bringToFront(w);
    return w;
}

int MainWindow::showModal(QStringView name)
{
    if (QWidget *open = openWindow(name)) {
        bringToFront(open);
        return 0;
    }
    QPointer<QWidget> w = create(name.toString(), true);
    if (!w)
        return 0;
    if (auto *dialog = qobject_cast<QDialog *>(w.data()))
        return dialog->exec();
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    loop.exec(QEventLoop::DialogExec);
    return 0;
}

void MainWindow::setSchoolName(const QString &name)
{
    setWindowTitle(mainCaption(name));
}

void MainWindow::handToPrintPage(const QString &wenben)
{
    if (auto *page = dynamic_cast<PrintPageTarget *>(showWindow(kPrintPage)))
        page->setWenben(wenben);
}

void MainWindow::MDIForm_Load()
{
    // The database path comes first: a missing or unreadable XM.DLL must not
    // leave every window without a database.
    m_session.openpath = m_session.programFile(QStringLiteral("data.mdb"));
    const QString name = readSchoolName(m_session.programFolder);
    setSchoolName(name);
    if (name.isEmpty())
        showModal(kSchoolNameWindow);   // saving sets the caption
    const QByteArray place =
        QSettings(programSettingsFile(m_session.programFolder), QSettings::IniFormat).value(kGeometryKey).toByteArray();
    if (place.isEmpty() || !restoreGeometry(place)) {
        resize(twipsToPixels(12000), twipsToPixels(9000));
        if (QScreen *s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // The upload queue's count reads the database's schema: it waits for the first paint.
    m_statusAfterFirstPaint = true;
    // A missing, damaged or foreign data.mdb is told now, before any window fails on it.
    databaseAvailable(*this, this);
    if (!m_leftoversNote.isEmpty())
        showNotice(this, m_leftoversNote);
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && m_statusAfterFirstPaint) {
        m_statusAfterFirstPaint = false;
        m_startUpPainted = true;
        // Faces first: every window's first paint needs them.
        for (const QFont &font : windowFacesAhead())
            queueIdleWork([font] { openFacesAhead({font}); });
        queueIdleWork(&openReportGridFacesAhead);
        queueIdleWork(&openReportHeaderFallbackAhead);
        queueIdleWork([this] { openConnectionAhead(); });
        queueIdleWork([this] { refreshStatus(); });
        queueIdleWork([] { rehearseWindowParts(QApplication::font()); });
        for (const chart::ChartFrame &frame : chartsAtOpening())
            queueIdleWork([frame] { rehearseChart(frame); });
        // The start's reads have settled the journals a killed upload left.
        queueIdleWork([this] { removeSettledSuperJournals(m_session.programFolder); });
        // Last the glyphs of the windows' own texts in their font and its bold, a
        // slice a piece: a window's first paint then draws glyphs made already.
        const QString characters = programTextCharacters();
        QFont bold = QApplication::font();
        bold.setBold(true);
        for (const QFont &font : {QApplication::font(), bold}) {
            for (qsizetype from = 0; from < characters.size(); from += kGlyphsPerIdlePiece)
                queueIdleWork([font, slice = characters.mid(from, kGlyphsPerIdlePiece)] { openFacesAhead({font}, slice); });
        }
    }
    return handled;
}

void MainWindow::queueIdleWork(std::function<void()> piece, IdlePlace place)
{
    if (place == IdlePlace::Next)
        m_idleWork.push_front(std::move(piece));
    else
        m_idleWork.push_back(std::move(piece));
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setInterval(0);
        connect(m_idleTimer, &QTimer::timeout, this, &MainWindow::runIdlePiece);
    }
    if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

void MainWindow::runIdlePiece()
{
    if (m_idleWork.empty() || m_idleHolds > 0)
        return;
    const std::function<void()> piece = std::move(m_idleWork.front());
    m_idleWork.pop_front();
    // The next piece waits for the next loop turn: input that came meanwhile goes first.
    if (!m_idleWork.empty())
        m_idleTimer->start();
    piece();
}

namespace {

// Calls `painted` once, at the start of w's first paint.
void whenFirstPainted(QWidget *w, std::function<void()> painted)
{
    class FirstPaint : public QObject {
    public:
        FirstPaint(QWidget *watched, std::function<void()> painted) : QObject(watched), m_painted(std::move(painted))
        {
            watched->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && m_painted) {
                watched->removeEventFilter(this);
                deleteLater();
                std::exchange(m_painted, nullptr)();
            }
            return false;
        }

    private:
        std::function<void()> m_painted;
    };
    new FirstPaint(w, std::move(painted));
}

// A window that never paints (left hidden) holds the idle work no longer than this.
constexpr int kIdleHoldMaxMs = 1000;

} // namespace

void MainWindow::holdIdleWorkUntilPainted(QWidget *w)
{
    // Between a window's opening and its first paint the loop turns for the
    // repaint's request: an idle piece run there would delay the frame.
    ++m_idleHolds;
    auto released = std::make_shared<bool>(false);
    const QPointer<MainWindow> self = this;
    // A window destroyed with the main window goes after ~MainWindow has run:
    // then not even the pointer may be looked at as a MainWindow.
    const auto release = [self, released, alive = m_alive] {
        if (!*alive || !self || std::exchange(*released, true))
            return;
        --self->m_idleHolds;
        if (self->m_idleHolds == 0 && !self->m_idleWork.empty())
            self->m_idleTimer->start();
    };
    whenFirstPainted(w, release);
    connect(w, &QObject::destroyed, this, release);
    QTimer::singleShot(kIdleHoldMaxMs, this, release);
}

void MainWindow::openConnectionAheadAfterPaint(QWidget *w)
{
    whenFirstPainted(w, [main = QPointer<MainWindow>(this)] {
        if (main)
            main->queueIdleWork([main] {
                if (main)
                    main->openConnectionAhead();
            });
    });
}

void MainWindow::openConnectionAhead()
{
    if (m_session.openpath.isEmpty())
        return;
    // The start-up's check left its connection kept, the schema read. With
    // none kept, one is opened (the schema read) and kept as a closed window's
    // would be: read-write on the file openpath names, holding nothing; closed
    // at once otherwise. It then reads the grade groups and classes, the first
    // read of most windows, so their pages are in its cache: the opening and
    // the read are two idle pieces, the read before any other waiting.
    db::Connection ahead = idleConnections()->take(m_session.openpath);
    if (!ahead.ok()) {
        if (idleConnections()->size() > 0)
            return;
        ahead.open(m_session.openpath);
    }
    const bool opened = ahead.ok();
    idleConnections()->keep(std::move(ahead));
    if (!opened)
        return;
    queueIdleWork([this, path = m_session.openpath] {
        // A window may have taken it meanwhile: then there is nothing to warm.
        db::Connection kept = idleConnections()->take(path);
        if (!kept.ok())
            return;
        school::classTreeRows(kept);
        idleConnections()->keep(std::move(kept));
    }, IdlePlace::Next);
}

bool MainWindow::closeOpenWindows()
{
    // Each window settles its own unsaved input as it closes; one that stays
    // open (the user chose to stay) stops the program's end.
    const auto open = m_open;
    for (const QPointer<QWidget> &w : open) {
        if (!w)
            continue;
        QWidget *frame = w.data();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            frame = sub;
        if (!frame->close())
            return false;
    }
    return true;
}

void MainWindow::saveWindowPlace()
{
    QSettings settings(programSettingsFile(m_session.programFolder), QSettings::IniFormat);
    settings.setValue(kGeometryKey, saveGeometry());
}

void MainWindow::endProgramChosen()
{
    if (!closeOpenWindows())
        return;
    saveWindowPlace();
    m_ended = true;
    if (m_quit)
        m_quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!closeOpenWindows()) {
        event->ignore();
        return;
    }
    saveWindowPlace();
    QMainWindow::closeEvent(event);
}

} // namespace tessaly
