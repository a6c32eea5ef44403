/*
 * Sets up the shared record window for a head teacher's notes on single students, and adds a
 * person combo that lists the whole-class entry first, then the class's students. Choosing an
 * entry stores its index and a mode: 0 for the whole class, 1 for one student. loadRecords() then
 * lists through listedSubject(), and listFilled() writes the matching count above the list. A new
 * record is allowed only for a student picked from the combo who is also the person shown.
 * Messages address the class context's head teacher. Choosing a grade group clears the combo and
 * that state, and choosing a class reloads the students and lists the whole class.
 */
#include "records/development_record_window.h"

#include "kit/selection.h"
#include "kit/window_names.h"
#include "widgets/messages.h"
#include "records/record_lists.h"
#include "school/class_members.h"
#include "school/teacher_title.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace tessaly {

using namespace records;

namespace {

// The constructor and gradeGroupChosen use the same heading, so a reset restores exactly the
// initial caption.
const QString kListHeading = QStringLiteral("原有的发展记录:");

} // namespace

DevelopmentRecordWindow::DevelopmentRecordWindow(WindowHost &host, QWidget *parent)
    : RecordWindow(host, parent,
                   {.name = kDevelopmentRecordWindow,
                    .caption = QStringLiteral("学生健康发展记录"),
                    .widthTwips = 8985,
                    .heightTwips = 6165,
                    .gradeLabel = QStringLiteral("选年级组:"),
                    .classLabel = QStringLiteral("选择班级:"),
                    .thirdLabel = QStringLiteral("选择学生:"),
                    .listHeading = kListHeading,
                    .recordLabel = QStringLiteral("学生发展记录"),
                    .heading = QStringLiteral("======班主任编写发展记录======"),
                    .note = QStringLiteral("本记录意在帮助班主任随时记录学生的点滴成绩或问题，掌握学生健康发展轨迹，"
                                           "与学校领导、任课教师共享学生发展信息。实现“皮格马利翁效应”。"),
                    .hint = QStringLiteral("　　请选择年级组、班级，并且班主任登陆后，才可进行编辑。"),
                    .kind = DocumentKind::DevelopmentRecord,
                    .classHeadingWord = QStringLiteral("记录"),
                    .addingWord = QStringLiteral("行为记录--"),
                    .shownWord = QStringLiteral("行为记录--"),
                    .emptyText = QStringLiteral("请填写新的行为记录后再保存"),
                    .printTitle = QStringLiteral("学生行为记录")})
{
    // QComboBox::activated fires only on a user's choice, not when the code sets the index, so
    // classChosen sets its state directly.
    connect(personCombo, &QComboBox::activated, this, &DevelopmentRecordWindow::personChosen);
}

void DevelopmentRecordWindow::LoadRecordList(int mode)
{
    // The mode must be stored before loadRecords(), because listedSubject() and listFilled() read
    // it during the load.
    m_mode = mode;
    loadRecords();
}

QString DevelopmentRecordWindow::listedSubject() const
{
    // Mode 0 gives an empty subject; mode 1 gives the chosen entry's text.
    return m_mode == 1 ? chosenStudent() : QString();
}

void DevelopmentRecordWindow::listFilled()
{
    const int n = int(listedRows().size());
    // For example, with 4 listed rows in mode 1 the caption is the student count text for the
    // chosen name and 4; in mode 0 it is the class count text for 4.
    listCaption->setText(m_mode == 1 ? studentRecordCountText(chosenStudent(), n) : classRecordCountText(n));
}

void DevelopmentRecordWindow::personChosen()
{
    const int index = personCombo->currentIndex();
    // -1 means the combo is empty, for example after a grade group change, and nothing is chosen.
    if (index < 0)
        return;
    m_personIndex = index;
    forgetChoiceResults();
    // Index 0 is the whole-class entry put first by classChosen, so any other index lists one
    // student.
    LoadRecordList(index == 0 ? 0 : 1);
}

bool DevelopmentRecordWindow::addRefused()
{
    // A student chosen from the class's list, not the whole class nor a typed name.
    if (classShown() && m_personIndex > 0 && shownPerson() == chosenStudent() && chosenStudent() != kWholeClassEntry)
        return false;
    showNotice(this, QStringLiteral("只有选择一个学生个人名单，才能为其添加记录。"), kTitleHintDots);
    return true;
}

QString DevelopmentRecordWindow::newRecordSubject() const
{
    // The new record's subject is the chosen student's name, unlike the daily window, which uses
    // the class name.
    return chosenStudent();
}

void DevelopmentRecordWindow::showDuplicate(const QString &displayName)
{
    // The head teacher is taken from the class context, with the title placed after the bracketed
    // name, rather than from the shown person.
    showNotice(this,
               QStringLiteral("尊敬的(") + context()->headTeacher() + QStringLiteral(")")
                   + school::teacherTitleAfter(context()->headTeacher()) + QStringLiteral(",您要添加的（") + displayName
                   + QStringLiteral("）已存在了,直接选中进行“修改记录”即可。"),
               kTitleHintDots);
}

// The display name is not used; the question names the chosen student instead.
bool DevelopmentRecordWindow::confirmAdd(const QString &)
{
    return askYesNo(this,
                    QStringLiteral("尊敬的(") + context()->headTeacher() + QStringLiteral(")")
                        + school::teacherTitleAfter(context()->headTeacher()) + QStringLiteral(",您确实要为(")
                        + chosenStudent() + QStringLiteral(")同学新添加一个行为记录吗?"),
                    kTitleHintDots);
}

QString DevelopmentRecordWindow::printedHeadTeacher() const
{
    return context()->headTeacher();
}

void DevelopmentRecordWindow::gradeGroupChosen()
{
    // The combo, its list and the index are cleared together, so chosenStudent() returns an empty
    // text until a class is chosen.
    personCombo->clear();
    m_people.clear();
    m_personIndex = -1;
    m_mode = 0;
    listCaption->setText(kListHeading);
}

void DevelopmentRecordWindow::classChosen()
{
    // The whole-class entry goes first, so combo indexes and m_people indexes match, and students
    // start at index 1.
    m_people = QStringList{kWholeClassEntry};
    const school::MemberRows students =
        loadClassMembers(connection(), context()->identity(), {QStringLiteral("姓名")}, this);
    // Only the one requested column is asked for, so value(0) of each row is the student's name.
    for (const QVector<QVariant> &s : students.rows)
        m_people << s.value(0).toString();
    personCombo->clear();
    personCombo->addItems(m_people);
    // Setting the index in code does not emit activated, so the index and the whole-class listing
    // are set here by hand.
    personCombo->setCurrentIndex(0);
    m_personIndex = 0;
    LoadRecordList(0);
    recordBox->clear();
}

void DevelopmentRecordWindow::signInShown(bool signedIn, ClassContext::Shown when)
{
    // Only a sign-in toggle shows a status; the class step shows nothing, unlike the daily window.
    if (when != ClassContext::Shown::Toggle)
        return;
    if (signedIn)
        showStatus(QStringLiteral("已经登陆"), QStringLiteral("　　可以为本班学生编写发展记录了。"));
    else
        showStatus(QStringLiteral("退出了登陆"), QStringLiteral("　　不可以编写学生发展记录了。"));
    recordList->clearSelection();
}

} // namespace tessaly
