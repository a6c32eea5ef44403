#pragma once
// What the import panels share: choosing and opening the workbook, listing a worksheet's
// headers, and the field options a click on a header binds. The panels lay the controls
// out; the windows' sheets keep the bindings.
#include "kit/column_mapping.h"
#include "workbook/import_workbook.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tessaly {

// The objectNames of a panel's workbook controls.
struct WorkbookControlNames {
    const char *browse;    // 浏览
    const char *path;      // the workbook's path
    const char *sheets;    // its worksheets
    const char *headers;   // the chosen worksheet's headers
};

// The workbook part of an import panel: 浏览 with the workbook's path, its worksheets, the
// headers of the one chosen and the note saying which row holds them when row 1 does not
// (objectName "CaptionRowNote"). The controls are made in the panel, which lays them out;
// the picker keeps the workbook until the next is chosen or it is released.
//
// 浏览 opens the file dialog "打开". On a choice the workbook open so far is released first
// (it was only read: nothing is written) and its headers leave the list, then the chosen one
// opens: its path shown and its worksheets listed, none chosen (a list read from the one
// released keeps it through sharedWorkbook()). A file that cannot be read is reported ("提示……") and
// leaves no workbook and an empty path. A worksheet chosen becomes the workbook's current
// one and the headers of its caption row are listed, as findSheetHeader finds them (without
// keys, those of row 1); one that cannot be read is reported ("提示……") and lists nothing.
class WorkbookPicker : public QObject {
    Q_OBJECT
public:
    // The headers are read in `form`, their row found by `search`.
    WorkbookPicker(QWidget *panel, const WorkbookControlNames &names, HeaderText form, CaptionSearch search);
    ~WorkbookPicker() override;

    QPushButton *browseButton() const { return m_browse; }
    QLineEdit *pathBox() const { return m_pathBox; }
    QComboBox *sheetCombo() const { return m_sheetCombo; }
    QListWidget *headerList() const { return m_headerList; }
    QLabel *captionRowLabel() const { return m_captionRowLabel; }

    // The open workbook; nullptr when none is open.
    ImportWorkbook *workbook() const { return m_book.get(); }
    // A worksheet of the open workbook was chosen and its headers read: until then the
    // bindings made for another workbook do not hold for it, and nothing is imported.
    bool sheetChosen() const { return m_book && m_sheetChosen; }
    // The same, shared with what keeps it beyond the next 浏览 (a list read from it).
    std::shared_ptr<ImportWorkbook> sharedWorkbook() const { return m_book; }
    // Lets the workbook go (nothing is written).
    void releaseWorkbook() { m_book.reset(); }
    // The headers listed and where they are.
    const SheetHeader &sheetHeader() const { return m_header; }

signals:
    // A worksheet chosen and its headers listed (none when it could not be read).
    void sheetRead(const SheetHeader &header);
    // A header clicked, by its position in the list.
    void headerClicked(int position);

private:
    void browse();
    void chooseSheet();
    // Lists `header`'s headers and its caption-row note; an empty one lists none.
    void showHeaders(const SheetHeader &header);

    QWidget *m_panel;
    HeaderText m_form;
    CaptionSearch m_search;
    QPushButton *m_browse = nullptr;
    QLineEdit *m_pathBox = nullptr;
    QComboBox *m_sheetCombo = nullptr;
    QListWidget *m_headerList = nullptr;
    QLabel *m_captionRowLabel = nullptr;
    std::shared_ptr<ImportWorkbook> m_book;
    bool m_sheetChosen = false;
    SheetHeader m_header;
};

// A field a header can be bound to: its option's caption and objectName.
struct FieldOptionName {
    QString caption;
    const char *objectName;
};

// One option per field, made in `parent` in the order given; an option turned on
// calls chosen with its index.
QList<QRadioButton *> makeFieldOptions(QWidget *parent, const QList<FieldOptionName> &fields,
                                       const std::function<void(int)> &chosen);

} // namespace tessaly
