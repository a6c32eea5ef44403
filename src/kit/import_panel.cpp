/*
 * Builds and drives an import panel's workbook controls and its field options. WorkbookPicker
 * makes its controls in the panel. browse() opens a workbook and lists its sheets, and
 * chooseSheet() selects one and finds its captions with findSheetHeader. showHeaders() then keeps
 * that SheetHeader, lists its headers and shows or hides the caption-row note. The sheetRead and
 * headerClicked signals pass the results to the panel, and makeFieldOptions gives each field a
 * radio button that reports its index.
 */
#include "kit/import_panel.h"

#include "kit/window_base.h"
#include "widgets/file_chooser.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace tessaly {

WorkbookPicker::WorkbookPicker(QWidget *panel, const WorkbookControlNames &names, HeaderText form,
                               CaptionSearch search)
    : QObject(panel), m_panel(panel), m_form(form), m_search(std::move(search))
{
    // Made in the order both panels show them, which the focus follows.
    m_pathBox = named(new QLineEdit(panel), names.path);
    // Read-only: only browse() sets or clears the path.
    m_pathBox->setReadOnly(true);
    m_browse = named(new QPushButton(QStringLiteral("浏览"), panel), names.browse);
    m_sheetCombo = named(new QComboBox(panel), names.sheets);
    m_headerList = named(new QListWidget(panel), names.headers);
    m_captionRowLabel = named(new QLabel(panel), "CaptionRowNote");
    m_captionRowLabel->setWordWrap(true);
    m_captionRowLabel->hide();
    connect(m_browse, &QPushButton::clicked, this, &WorkbookPicker::browse);
    connect(m_sheetCombo, &QComboBox::activated, this, &WorkbookPicker::chooseSheet);
    connect(m_headerList, &QListWidget::itemClicked, this, [this] {
        // currentRow() is -1 when no row is current, and no signal goes out then.
        if (const int position = m_headerList->currentRow(); position >= 0)
            emit headerClicked(position);
    });
}

WorkbookPicker::~WorkbookPicker() = default;

void WorkbookPicker::browse()
{
    const QString path = chooseOpenFile(m_panel, QStringLiteral("打开"), workbookFilters());
    if (path.isEmpty())
        return;
    // The old workbook and the chosen flag go before the open, so a failed open leaves
    // sheetChosen() false and nothing of the old workbook listed.
    m_book.reset();
    m_sheetChosen = false;
    m_sheetCombo->clear();
    showHeaders({});   // the headers listed were the released workbook's
    QString error;
    m_book = ImportWorkbook::open(path, &error);
    if (!m_book) {
        m_pathBox->clear();
        showNotice(m_panel, error, kTitleHintDots);
        return;
    }
    m_pathBox->setText(QDir::toNativeSeparators(path));
    m_sheetCombo->addItems(m_book->sheetNames());
    // With index -1 no sheet is chosen; headers are read only when the user activates one.
    m_sheetCombo->setCurrentIndex(-1);
}

void WorkbookPicker::chooseSheet()
{
    const int index = m_sheetCombo->currentIndex();
    if (!m_book || index < 0)
        return;
    SheetHeader header;
    // When selection fails, header stays default-constructed: its empty header list clears the
    // list, and sheetRead is still emitted.
    m_sheetChosen = m_book->selectSheet(index);
    if (m_sheetChosen)
        header = findSheetHeader(*m_book, m_search, m_form);
    else
        showNotice(m_panel, m_book->errorString(), kTitleHintDots);
    showHeaders(header);
    emit sheetRead(m_header);
}

void WorkbookPicker::showHeaders(const SheetHeader &header)
{
    m_header = header;
    m_headerList->clear();
    m_headerList->addItems(m_header.headers);
    const QString note = captionRowNote(m_header);
    m_captionRowLabel->setText(note);
    // captionRowNote() is empty when the captions start in row 1, column A, so the label hides.
    m_captionRowLabel->setVisible(!note.isEmpty());
}

QList<QRadioButton *> makeFieldOptions(QWidget *parent, const QList<FieldOptionName> &fields,
                                       const std::function<void(int)> &chosen)
{
    QList<QRadioButton *> options;
    for (int f = 0; f < fields.size(); ++f) {
        auto *option = named(new QRadioButton(fields[f].caption, parent), fields[f].objectName);
        // f is captured by value, so each button reports its own index, and only turning a button
        // on calls chosen.
        QObject::connect(option, &QRadioButton::toggled, parent, [chosen, f](bool on) {
            if (on)
                chosen(f);
        });
        options << option;
    }
    return options;
}

} // namespace tessaly
