#pragma once
// The panels of 新生分班 besides the import (student_list_import_panel.h): the steps down
// the left (Frame2), the set-up of a typed list (Frame6), the work report with its
// progress (Frame3), the class count (Frame5) and the choice of output (Frame7). Each
// keeps its controls, works on the PlacementSheet where it changes what the window works
// on, and asks the window by a signal to carry out the step it stands for.
#include <QColor>
#include <QFrame>

#include <array>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tessaly {

namespace organisation {
class PlacementSheet;
}

// Makes `panel` one of the window's panels: its design name and its frame.
void setUpPanel(QFrame *panel, const char *name);
// A panel's heading in bold.
QLabel *panelHeading(const QString &text, QWidget *panel, const char *name);

// The steps: ① the import or the typed list, ② the check, ③ the placement priorities
// (moved here, kept in the sheet), ⑤ the placement, ⑥ the output, and 关闭. The step in
// hand is painted green.
class PlacementSteps : public QFrame {
    Q_OBJECT
public:
    enum class Step { Import, Manual, Check, Place, Output };
    PlacementSteps(organisation::PlacementSheet &sheet, QWidget *parent);

    // Paints the import step as the one to take first.
    void markFirstStep();
    void activate(Step step);
    // The bindings of the last import, under 导入的对应结果.
    void showMapping(const QStringList &summary);

signals:
    void stepAsked(Step step);
    void closeAsked();

private:
    // The priority list beside its numbers, with ↑ and ↓.
    QGridLayout *priorities(QLabel *numbers);
    void movePriority(int step);

    organisation::PlacementSheet &m_sheet;
    std::array<QPushButton *, 5> m_steps{};   // by Step
    QListWidget *m_importResultList = nullptr;
    QListWidget *m_priorityList = nullptr;
    QPushButton *m_priorityUpButton = nullptr;
    QPushButton *m_priorityDownButton = nullptr;
    QColor m_face;
};

// The set-up of a list to type: the number of students and the subjects.
class ManualEntryPanel : public QFrame {
    Q_OBJECT
public:
    ManualEntryPanel(organisation::PlacementSheet &sheet, QWidget *parent);
    void focusCount();

signals:
    // The sheet holds the typed list set up.
    void listSetUp();
    void cancelAsked();

private:
    void confirmClicked();

    organisation::PlacementSheet &m_sheet;
    QLineEdit *m_studentCountBox = nullptr;
    QLineEdit *m_subjectsBox = nullptr;
};

// The work report: a progress bar with "总计…人现…人" and the report's text. Its 取消
// hides it.
class PlacementReportPanel : public QFrame {
    Q_OBJECT
public:
    explicit PlacementReportPanel(QWidget *parent);
    // Shown, empty, painted before the work starts.
    void start();
    // The bar and "总计…人现…人" after row `row` of `rows`.
    void showRowProgress(int row, int rows);
    void showProgress(int value, int maximum);
    // The bar full and the report's text.
    void finish(const QString &report);
    // The report without filling the bar.
    void showReport(const QString &report);

private:
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QPlainTextEdit *m_reportBox = nullptr;
};

// The class count of step ⑤, typed into the sheet. 确定 with a count asks the window to
// place; 取消 hides the panel.
class ClassCountPanel : public QFrame {
    Q_OBJECT
public:
    ClassCountPanel(organisation::PlacementSheet &sheet, QWidget *parent);
    // Shown with the count's box in focus.
    void ask();

signals:
    void countConfirmed(int classes);

private:
    void confirmClicked();

    organisation::PlacementSheet &m_sheet;
    QLineEdit *m_classCountBox = nullptr;
};

// The output of step ⑥: the classes written back into the source worksheet, the class
// lists, or the list in its order.
class PlacementOutputPanel : public QFrame {
    Q_OBJECT
public:
    enum class Output { WriteBack, ByClass, OriginalOrder };
    explicit PlacementOutputPanel(QWidget *parent);

signals:
    void outputAsked(Output output);
    void cancelAsked();

private:
    Output m_output = Output::ByClass;
};

} // namespace tessaly
