/*
 * Builds the new-exam group box and keeps its widgets and a NewExamDraft in step. The kind buttons
 * call the draft's chooseTerm or chooseQuiz, and showDraft then copies the draft's name and quiz
 * label back into the boxes. Typing in the name and full-mark boxes writes straight into the
 * draft. open() has to run before a kind is chosen, because each choice passes the stored subject
 * and date to the draft. The create and cancel buttons only emit signals; compose, startAgain and
 * the focus methods serve the window that handles them.
 */
#include "score_entry/new_exam_panel.h"

#include "kit/form_layout.h"
#include "kit/window_base.h"
#include "widgets/units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaly {

namespace {

const QString kCreationNote = QStringLiteral(
    "    注意：在创建新的考试前，请一定先查看<已有的考试>，不要创建名称不同，实为同一次考试的新考名称。");

} // namespace

NewExamPanel::NewExamPanel(QWidget *parent) : QGroupBox(QStringLiteral("创建新的考试"), parent)
{
    setObjectName(QStringLiteral("Frame6"));
    build();
    // Both term buttons share one handler that passes the kind; the quiz button has its own
    // because it also moves the focus to the name box.
    connect(m_midTermOption, &QRadioButton::clicked, this, [this] { chooseTerm(school::ExamKind::MidTerm); });
    connect(m_finalOption, &QRadioButton::clicked, this, [this] { chooseTerm(school::ExamKind::Final); });
    connect(m_quizOption, &QRadioButton::clicked, this, &NewExamPanel::chooseQuiz);
    // textChanged also fires for setText and clear, so the draft's name follows every change
    // showDraft, showExamName and startAgain make to the box.
    connect(m_nameBox, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.name = text; });
    connect(m_fullMarkBox, &QLineEdit::textChanged, this, [this](const QString &text) { m_draft.fullMark = text; });
    // textEdited fires only for the user's own typing, not for setText, so this records the
    // subject and teacher the mark was typed under. For subject A and teacher B the key is "A\nB",
    // which is what open() compares against.
    connect(m_fullMarkBox, &QLineEdit::textEdited, this,
            [this] { m_fullMarkTypedFor = m_subject + QLatin1Char('\n') + m_teacher; });
    connect(m_createButton, &QPushButton::clicked, this, &NewExamPanel::createAsked);
    connect(m_cancelButton, &QPushButton::clicked, this, &NewExamPanel::cancelAsked);
}

void NewExamPanel::build()
{
    m_midTermOption = named(new QRadioButton(QStringLiteral("期中"), this), "Option1");
    m_finalOption = named(new QRadioButton(QStringLiteral("期末"), this), "Option2");
    m_quizOption = named(new QRadioButton(QStringLiteral("测验"), this), "Option3");
    m_nameBox = named(new QLineEdit(this), "Text7");
    // The name box starts disabled; showDraft enables it only for a quiz, whose name is typed
    // rather than made by the draft.
    m_nameBox->setEnabled(false);
    m_quizLabel = named(new QLabel(this), "lblLabels17");
    m_fullMarkBox = named(new QLineEdit(this), "Text8");
    m_createButton = named(new QPushButton(QStringLiteral("保存新考(&C)"), this), "Command3");
    // Nothing can be created until a kind is chosen; showDraft enables the button.
    m_createButton->setEnabled(false);
    m_cancelButton = named(new QPushButton(QStringLiteral("取消"), this), "Command19");
    auto *note = new QLabel(kCreationNote, this);
    note->setWordWrap(true);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("新考类别："), this));
    kinds->addWidget(m_midTermOption);
    kinds->addWidget(m_finalOption);
    kinds->addWidget(m_quizOption);
    kinds->addStretch();
    // The name box as wide as the design's (3795 twips); the row's rest stays empty.
    m_nameBox->setMinimumWidth(twipsToPixels(3795));
    auto *name = new QHBoxLayout;
    name->addWidget(m_nameBox);
    name->addWidget(m_quizLabel);
    name->addWidget(new QLabel(QStringLiteral("满分:"), this));
    name->addWidget(m_fullMarkBox);
    name->addStretch();
    // Caps the full-mark box at the width of eight digits in its own font, so it stays narrow
    // however much room the row gives.
    m_fullMarkBox->setMaximumWidth(m_fullMarkBox->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    auto *creation = new QVBoxLayout(this);
    creation->addLayout(kinds);
    creation->addLayout(name);
    creation->addWidget(note);
    creation->addLayout(buttonRow({m_createButton, m_cancelButton}));
}

void NewExamPanel::open(const QString &subject, const QString &teacher, const QDate &today,
                        const std::function<QString()> &usualFullMark)
{
    m_subject = subject;
    m_teacher = teacher;
    m_today = today;
    // The key always holds a newline, so an empty key never matches. A mark typed for this same
    // subject and teacher survives reopening. For any other pair, usualFullMark is called only
    // now, and the key is cleared. Its setText does not fire textEdited, so the key stays empty.
    if (m_fullMarkTypedFor != subject + QLatin1Char('\n') + teacher) {
        m_fullMarkBox->setText(usualFullMark());
        m_fullMarkTypedFor.clear();
    }
}

void NewExamPanel::showDraft()
{
    m_nameBox->setEnabled(m_draft.kind == school::ExamKind::Quiz);
    m_nameBox->setText(m_draft.name);
    m_quizLabel->setText(m_draft.quizLabel);
    // Any chosen kind allows creation; startAgain and setCreateEnabled can turn it off again.
    m_createButton->setEnabled(true);
}

void NewExamPanel::chooseTerm(school::ExamKind term)
{
    m_draft.chooseTerm(term, m_subject, m_today);
    showDraft();
}

void NewExamPanel::chooseQuiz()
{
    m_draft.chooseQuiz(m_subject);
    showDraft();
    m_nameBox->setFocus();
}

score::NewExamDraft::Request NewExamPanel::compose()
{
    // Uses the subject and date stored by the last open().
    return m_draft.compose(m_subject, m_today);
}

void NewExamPanel::showExamName(const QString &name)
{
    m_nameBox->setText(name);
}

void NewExamPanel::startAgain()
{
    // Clearing fires textChanged, so the draft's name and full mark are emptied too. The chosen
    // kind is kept, so picking a kind again re-enables the button.
    m_nameBox->clear();
    m_fullMarkBox->clear();
    m_createButton->setEnabled(false);
}

void NewExamPanel::setCreateEnabled(bool enabled)
{
    m_createButton->setEnabled(enabled);
}

void NewExamPanel::focusName()
{
    m_nameBox->setFocus();
}

void NewExamPanel::focusFullMark()
{
    m_fullMarkBox->setFocus();
}

} // namespace tessaly
