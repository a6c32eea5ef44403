#pragma once
// 打印学籍调查表 (caption "学籍调查表"): the register survey of a class.
//
// Choose a grade group and a class: the class's register
// columns fill the read-only survey grid (nobody signs in here). "打印" writes the
// register sheet into a new workbook and opens it for the user. The window only
// reads the database.
//
// The rules are in survey_sheet.h.
#include "kit/class_choice.h"
#include "kit/window_base.h"
#include "register/survey_sheet.h"

#include <QList>
#include <memory>
#include <QWidget>

namespace tessaly {

class FlexGrid;

class SurveySheetWindow : public QWidget, public FormWindow {
    Q_OBJECT
public:
    explicit SurveySheetWindow(WindowHost &host, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The survey grid's rows, grid row r showing row r - 1.
    const QList<reg::SurveyRow> &surveyRows() const { return m_rows; }

public slots:
    void Form_Load() override;
    void gradeGroupChosen(int index);
    void classChosen(int index);
    void FillSurveyGrid(const QVector<QVector<QVariant>> &members);
    void printClicked();   // ExportSurveySheet
    void closeClicked();

protected:
    // No row of the class chosen before.
    void forgetChoiceResults() override;

private:
    FlexGrid *m_surveyGrid = nullptr;
    std::unique_ptr<ClassChoice> m_choice;   // grade group → class
    QList<reg::SurveyRow> m_rows;
};

} // namespace tessaly
