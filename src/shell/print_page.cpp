/*
 * A print page that shows a document in an editable box beside a vertical, shadowed title taken
 * from the document's first line. Start print shows a floating, centred set-up panel with B5 and
 * A4 preset boxes. Confirm reads the chosen paper's lines and chars boxes, lays out pages with
 * layoutPrintPages and hands them to printTextPages. Printed hides the panel, cancelled keeps it
 * open, and failed shows the error. eventFilter lays out the two title labels when their column
 * resizes and refuses non-digit typing in the eight set-up boxes.
 */
#include "shell/print_page.h"

#include "kit/text_box.h"
#include "kit/window_names.h"
#include "kit/window_steps.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/text_printer.h"
#include "widgets/units.h"
#include "shell/print_layout.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaly {

const QString PrintPage::kDigitsOnlyMessage =
    QStringLiteral("你改成“半角的数字”输入，否则累死你，也输不上新字符，嘿嘿……。");
const QString PrintPage::kCountRefusedMessage =
    QStringLiteral("每页的行数和每行的字数要填大于0的整数，没有打印。");

namespace {

// The title column is 855 twips wide plus the 45-twip offset of the shadow label.
constexpr int kTitleWidthTwips = 855;
constexpr int kShadowTwips = 45;

// The title top to bottom, one character a line, fitted to the label.
class VerticalTitleLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Refits on every paint, so the font shrinks as the label gets shorter.
    void paintEvent(QPaintEvent *) override
    {
        const VerticalTitle t = fitVerticalTitle(text(), font(), size());
        QPainter p(this);
        p.setFont(t.font);
        p.setPen(palette().color(QPalette::WindowText));
        // Each character is drawn centred in a band the label's width and one line high, and the
        // band moves down by lineHeight.
        QRectF line(0, 0, width(), t.lineHeight);
        for (const QString &c : t.characters) {
            p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, c);
            line.translate(0, t.lineHeight);
        }
    }
};

QLabel *titleLabel(const char *name, const QColor &colour, QWidget *parent)
{
    auto *label = named(new VerticalTitleLabel(parent), name);
    // The 36-point bold size is only the start; fitVerticalTitle shrinks it to the label.
    label->setFont(cjkFont(QStringLiteral("楷体_GB2312"), 36, true));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QLineEdit *setupBox(const char *name, int maxLength, QWidget *parent)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setMaxLength(maxLength);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(twipsToPixels(900));
    return box;
}

bool allDigits(const QString &text)
{
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The keys a set-up box takes: digits and Backspace. Keys that type nothing
// (arrows, Delete), focus moves and shortcuts (Ctrl+C, Ctrl+V) are no typing.
bool refusedKey(const QKeyEvent *key)
{
    // Keys that type nothing (arrows, Delete), Backspace and tab moves always pass.
    if (key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backtab)
        return false;
    // Combinations with Ctrl, Alt or Meta pass untouched, as shortcuts.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // allDigits accepts only ASCII 0 to 9, so "a" or a full-width "５" is refused.
    return !allDigits(key->text());
}

} // namespace

PrintPage::PrintPage(WindowHost &host, QWidget *parent) : QWidget(parent), FormWindow(host)
{
    setObjectName(QString::fromUtf16(kPrintPage));
    setWindowTitle(QStringLiteral("打印页面"));

    auto *titleColumn = named(new QWidget(this), "titleColumn");
    // Wide enough for the title label plus the shadow label's offset.
    titleColumn->setFixedWidth(twipsToPixels(kTitleWidthTwips + kShadowTwips));
    m_titleShadow = titleLabel("Label1", QColor(0x9a, 0x9a, 0x9a), titleColumn);
    m_titleText = titleLabel("Label2", QColor(0x1c, 0x2f, 0x4a), titleColumn);
    // The text label lies above the shadow, so the shadow shows only where it is offset.
    m_titleText->raise();
    // The column has no layout; eventFilter positions both labels on each resize.
    titleColumn->installEventFilter(this);

    m_documentBox = named(new QPlainTextEdit(this), "Text1");
    m_documentBox->setFont(cjkFont(QStringLiteral("宋体"), 12));
    m_documentBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wraps only on screen; printed lines come from layoutPrintPages.
    m_documentBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_wordHint = named(new QLabel(QStringLiteral("如果需要其它打印格式,可把以上内容复制到Word或Wps中进行打印"), this),
                   "Label3");
    m_startPrintButton = named(new QPushButton(QStringLiteral("打印开始"), this), "Command1");
    m_closeButton = named(new QPushButton(QStringLiteral("关闭打印"), this), "Command2");

    auto *top = new QHBoxLayout;
    top->addWidget(titleColumn);
    top->addWidget(m_documentBox, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_wordHint, 1);
    bottom->addWidget(m_startPrintButton);
    bottom->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // The set-up panel floats over the page.
    m_setupPanel = named(new QFrame(this), "Picture1");
    m_setupPanel->setFrameShape(QFrame::Panel);
    m_setupPanel->setFrameShadow(QFrame::Raised);
    // The panel paints its own background so the document does not show through it.
    m_setupPanel->setAutoFillBackground(true);
    auto *heading = new QLabel(QStringLiteral("简 易 打 印 设 置 "), m_setupPanel);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    // Margin boxes take 4 digits and count boxes take 2.
    m_b5TopBox = setupBox("Text2", 4, m_setupPanel);
    m_b5LinesBox = setupBox("Text3", 2, m_setupPanel);
    m_b5LeftBox = setupBox("Text4", 4, m_setupPanel);
    m_b5CharsBox = setupBox("Text5", 2, m_setupPanel);
    m_a4TopBox = setupBox("Text6", 4, m_setupPanel);
    m_a4LinesBox = setupBox("Text7", 2, m_setupPanel);
    m_a4LeftBox = setupBox("Text8", 4, m_setupPanel);
    m_a4CharsBox = setupBox("Text9", 2, m_setupPanel);
    m_b5Option = named(new QRadioButton(QStringLiteral("用B5纸打印"), m_setupPanel), "Option1");
    m_a4Option = named(new QRadioButton(QStringLiteral("用A4纸打印"), m_setupPanel), "Option2");
    m_confirmPrintButton = named(new QPushButton(QStringLiteral("确 认"), m_setupPanel), "Command3");
    m_cancelPrintButton = named(new QPushButton(QStringLiteral("取 消"), m_setupPanel), "Command4");

    auto *grid = new QGridLayout(m_setupPanel);
    grid->setContentsMargins(14, 10, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->addWidget(heading, 0, 0, 1, 5);
    const auto paper = [panel = m_setupPanel](const QString &text) {
        auto *label = new QLabel(text, panel);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    grid->addWidget(paper(QStringLiteral("B5 打 印 纸")), 1, 0, 1, 2);
    grid->addWidget(paper(QStringLiteral("A4 打 印 纸")), 1, 3, 1, 2);
    // Columns 0 and 1 hold B5, columns 3 and 4 hold A4, and column 2 is a 16-pixel gap.
    for (int col : {0, 3}) {
        grid->addWidget(paper(QStringLiteral("默认值")), 2, col);
        grid->addWidget(paper(QStringLiteral("设定值")), 2, col + 1);
    }
    const struct {
        const char16_t *b5;
        QLineEdit *b5Box;
        const char16_t *a4;
        QLineEdit *a4Box;
    } rows[] = {
        {u"上边页边距  1400", m_b5TopBox, u"上边页边距  1600", m_a4TopBox},
        {u"每页的行数  59行", m_b5LinesBox, u"每页的行数  70行", m_a4LinesBox},
        {u"左边页边距  1100", m_b5LeftBox, u"左边页边距  1300", m_a4LeftBox},
        {u"每行的字数 80半角", m_b5CharsBox, u"每行的字数 96半角", m_a4CharsBox},
    };
    int r = 3;
    for (const auto &row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf16(row.b5), m_setupPanel), r, 0);
        grid->addWidget(row.b5Box, r, 1);
        grid->addWidget(new QLabel(QString::fromUtf16(row.a4), m_setupPanel), r, 3);
        grid->addWidget(row.a4Box, r, 4);
        ++r;
    }
    grid->setColumnMinimumWidth(2, 16);
    grid->addWidget(m_b5Option, r, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_a4Option, r, 3, 1, 2, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_confirmPrintButton);
    buttons->addWidget(m_cancelPrintButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, r + 1, 0, 1, 5);
    // Sized before hiding so placePanel has a size to centre.
    m_setupPanel->adjustSize();
    m_setupPanel->hide();

    // Filtering the boxes lets eventFilter see keys and input method commits before the QLineEdit
    // does.
    for (QLineEdit *box : setupBoxes())
        box->installEventFilter(this);

    connect(m_startPrintButton, &QPushButton::clicked, this, &PrintPage::startPrintClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &PrintPage::closeClicked);
    connect(m_confirmPrintButton, &QPushButton::clicked, this, &PrintPage::confirmPrintClicked);
    connect(m_cancelPrintButton, &QPushButton::clicked, this, &PrintPage::cancelPrintClicked);
    resetPanel();
}

QList<QLineEdit *> PrintPage::setupBoxes() const
{
    return {m_b5TopBox, m_b5LinesBox, m_b5LeftBox, m_b5CharsBox, m_a4TopBox, m_a4LinesBox, m_a4LeftBox, m_a4CharsBox};
}

void PrintPage::resetPanel()
{
    m_b5TopBox->setText(QString::number(kPresetB5.topMargin));
    m_b5LinesBox->setText(QString::number(kPresetB5.linesPerPage));
    m_b5LeftBox->setText(QString::number(kPresetB5.leftMargin));
    m_b5CharsBox->setText(QString::number(kPresetB5.charsPerLine));
    m_a4TopBox->setText(QString::number(kPresetA4.topMargin));
    m_a4LinesBox->setText(QString::number(kPresetA4.linesPerPage));
    m_a4LeftBox->setText(QString::number(kPresetA4.leftMargin));
    m_a4CharsBox->setText(QString::number(kPresetA4.charsPerLine));
    // A4 is the chosen paper after every reset.
    m_a4Option->setChecked(true);
    m_setupPanel->hide();
}

void PrintPage::Form_Load()
{
    // Top left corner of the main window's client area, filling it.
    QWidget *frame = windowFrame(this);
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    // Inside an MDI area the page fills the viewport, but never below its minimum size hint.
    if (sub && sub->mdiArea())
        frame->resize(sub->mdiArea()->viewport()->size().expandedTo(frame->minimumSizeHint()));
    else
        SetWindowSize(this, 11000, 7500);
    frame->move(0, 0);
    // Each load discards panel edits and hides the panel.
    resetPanel();
    // Reapplies text set before loading to the box and the title.
    setWenben(wenben);
}

void PrintPage::setWenben(const QString &document)
{
    wenben = document;
    setBoxText(m_documentBox, document);
    const QString title = printTitle(document);
    m_titleShadow->setText(title);
    m_titleText->setText(title);
}

void PrintPage::startPrintClicked()
{
    // Centred on the current size before it shows.
    placePanel();
    m_setupPanel->show();
    m_setupPanel->raise();
    m_b5TopBox->setFocus();
}

void PrintPage::closeClicked()
{
    CloseWindow(this);
}

void PrintPage::confirmPrintClicked()
{
    // The panel is not hidden here; PrintPlainText hides it only after a print.
    PrintPlainText();
}

void PrintPage::cancelPrintClicked()
{
    m_setupPanel->hide();
}

void PrintPage::PrintPlainText()
{
    const bool b5 = m_b5Option->isChecked();
    // Only the chosen paper's boxes are read: B5 when its option is checked, otherwise A4.
    const std::optional<int> chars = printCount((b5 ? m_b5CharsBox : m_a4CharsBox)->text());
    const std::optional<int> lines = printCount((b5 ? m_b5LinesBox : m_a4LinesBox)->text());
    // An empty box or "0" in either box refuses the print.
    if (!chars || !lines) {
        showNotice(this, kCountRefusedMessage, kTitleHintInfo);
        return;
    }
    TextPageFormat format;
    format.paper = b5 ? QPageSize::B5 : QPageSize::A4;
    // Prints the box's current text, so edits made in the box are printed.
    const PrintOutcome outcome = printTextPages(layoutPrintPages(boxText(m_documentBox), *chars, *lines), format, this);
    switch (outcome.status) {
    case PrintStatus::Printed:
        m_setupPanel->hide();
        break;
    case PrintStatus::Cancelled:
        break;
    case PrintStatus::Failed:
        showNotice(this, outcome.error, kTitleHintInfo);
        break;
    }
}

void PrintPage::placePanel()
{
    m_setupPanel->adjustSize();
    // Clamped at 0 so the panel's top left stays visible when it is larger than the page.
    m_setupPanel->move(std::max(0, (width() - m_setupPanel->width()) / 2),
                   std::max(0, (height() - m_setupPanel->height()) / 2));
}

void PrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the panel centred as the page resizes.
    placePanel();
}

bool PrintPage::eventFilter(QObject *watched, QEvent *event)
{
    // The shadow label's parent is the title column this filter was installed on.
    if (event->type() == QEvent::Resize && watched == m_titleShadow->parentWidget()) {
        // m_titleShadow stands 45 twips right of and below m_titleText: a shadowed title.
        const int w = twipsToPixels(kTitleWidthTwips);
        const int h = m_titleShadow->parentWidget()->height();
        const int shadow = twipsToPixels(kShadowTwips);
        // Both labels are h - shadow tall; the shadow is offset by shadow both ways, so both end
        // at the column's bottom.
        m_titleText->setGeometry(0, 0, w, h - shadow);
        m_titleShadow->setGeometry(shadow, shadow, w, h - shadow);
        // Returning false lets the column handle the resize as usual.
        return false;
    }
    // qobject_cast gives nullptr for other watched objects, which is never in the list.
    const bool box = setupBoxes().contains(qobject_cast<QLineEdit *>(watched));
    if (box && event->type() == QEvent::KeyPress && refusedKey(static_cast<QKeyEvent *>(event))) {
        showNotice(this, kDigitsOnlyMessage, kTitleHint);
        // Returning true swallows the key, so it is never typed.
        return true;
    }
    // Input method commits bypass KeyPress; an empty commit (preedit updates) passes, because
    // allDigits is true for it.
    if (box && event->type() == QEvent::InputMethod
        && !allDigits(static_cast<QInputMethodEvent *>(event)->commitString())) {
        // Characters an input method commits are typing too.
        showNotice(this, kDigitsOnlyMessage, kTitleHint);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly
