#pragma once
// The creation panel of 任课教师录入成绩 (Frame6): the kind of the new exam
// (期中, 期末 or 测验), its name (Text7; a quiz's is typed, with the subject and
// 测验 beside it) and its full mark (Text8). The panel shows a draft
// (exam_creation.h) and sends every choice and keystroke to it; 保存新考 and
// 取消 are the window's to carry out.
#include "score_entry/exam_creation.h"

#include <QGroupBox>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessaly {

class NewExamPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit NewExamPanel(QWidget *parent);

    const score::NewExamDraft &draft() const { return m_draft; }
    // Sets the panel up for the subject's exams of today (the window shows it). The full mark keeps what
    // was typed for the same subject and teacher; for another it starts again
    // from `usualFullMark`.
    void open(const QString &subject, const QString &teacher, const QDate &today,
              const std::function<QString()> &usualFullMark);
    // The exam a creation asks for (NewExamDraft::compose).
    score::NewExamDraft::Request compose();
    // The name box shows the name of the exam opened.
    void showExamName(const QString &name);
    // The exam asked for exists: name and full mark are typed again, nothing is created.
    void startAgain();
    void setCreateEnabled(bool enabled);
    void focusName();
    void focusFullMark();

signals:
    void createAsked();
    void cancelAsked();

private:
    void build();
    void chooseTerm(school::ExamKind term);
    void chooseQuiz();
    void showDraft();

    QRadioButton *m_midTermOption = nullptr;
    QRadioButton *m_finalOption = nullptr;
    QRadioButton *m_quizOption = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QLabel *m_quizLabel = nullptr;
    QLineEdit *m_fullMarkBox = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    score::NewExamDraft m_draft;
    QString m_subject;
    QString m_teacher;
    QDate m_today;
    QString m_fullMarkTypedFor;   // subject and teacher the full mark was typed for
};

} // namespace tessaly
