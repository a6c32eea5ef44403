// The class tree: its content from 教导处 rows, the tree built from a school,
// the class a node chooses, and the pictures of expanded and collapsed nodes.
#include "fixtures/test_school.h"
#include "kit/class_tree.h"
#include "kit/session.h"
#include "widgets/messages.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tessaly;
using tessaly::test::TestSchool;
using namespace Qt::StringLiterals;

namespace {

// Builds one 教导处 row in the column order classTreeFromRows reads: kind, name, grade group, actual
// name, head teacher. Trailing columns left out stay null QVariants, which lets the data rows test
// null handling.
QVector<QVariant> row(const QVariant &kind, const QVariant &name, const QVariant &group = {},
                      const QVariant &actual = {}, const QVariant &head = {})
{
    return {kind, name, group, actual, head};
}

// "grade group: class key, class key" per root.
QStringList outline(const QList<GradeGroupNode> &groups)
{
    QStringList out;
    for (const GradeGroupNode &g : groups) {
        QStringList keys;
        for (const ClassNode &c : g.classes)
            keys << c.key;
        out << g.name + u": "_s + keys.join(u", "_s);
    }
    return out;
}

// Reads the built widget back: each top-level item's text, then each child as its shown text, '='
// and the key ClassTree::keyOf gives for it. A test thus sees both what the user sees and what the
// node will choose.
QStringList outline(const QTreeWidget &tree)
{
    QStringList out;
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
        const QTreeWidgetItem *root = tree.topLevelItem(g);
        QStringList children;
        for (int i = 0; i < root->childCount(); ++i)
            children << root->child(i)->text(0) + u'=' + ClassTree::keyOf(root->child(i));
        out << root->text(0) + u": "_s + children.join(u", "_s);
    }
    return out;
}

// 初一年级组 with 三班 and 四班, in the tree.
void buildTwoClasses(TestSchool &school, ClassTree &tree)
{
    // All rows are written and the fixture's database closed before BuildClassTree opens the same
    // file through its own connection.
    school.addGradeGroup(u"初一年级组"_s);
    school.addClass(u"初一年级组"_s, u"三班"_s);
    school.addClass(u"初一年级组"_s, u"四班"_s);
    school.closeDb();
    ScriptedResponder responder;
    Session s;
    s.openpath = school.dbPath();
    db::Connection data(school.dbPath());
    tree.BuildClassTree(data);
    // Any message at all would mean the build reported a problem, so none may be shown.
    QVERIFY(responder.shown().isEmpty());
}

} // namespace

class TestClassTree : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void rowsMakeTheTree_data();
    void rowsMakeTheTree();
    void builtFromTheSchool();
    void noGradeGroupOrClass();
    void nodesChooseClasses();
    void pictures();
    void clicksAndKeysReport();
};

void TestClassTree::keys_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("key");
    // In every row the key is the grade group's first two characters and the class name. The
    // actual name follows in parentheses only when there is one, then 班主任: and the head teacher,
    // which may be empty.
    QTest::newRow("all parts") << u"初一年级组"_s << u"三班"_s << u"实验班"_s << u"王老师"_s
                               << u"初一三班(实验班)班主任:王老师"_s;
    QTest::newRow("no actual name") << u"高二年级组"_s << u"二十一班"_s << QString() << u"李四"_s
                                    << u"高二二十一班班主任:李四"_s;
    QTest::newRow("no head teacher") << u"一年级组"_s << u"一班"_s << u"火箭班"_s << QString()
                                     << u"一年一班(火箭班)班主任:"_s;
}

void TestClassTree::keys()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, actual);
    QFETCH(QString, head);
    QFETCH(QString, key);
    QCOMPARE(classNodeKey(group, name, actual, head), key);
}

void TestClassTree::rowsMakeTheTree_data()
{
    using Rows = QVector<QVector<QVariant>>;
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("tree");
    const QString g = u"年级组名"_s;
    const QString c = u"班级名"_s;
    // Roots follow the order of the 年级组名 rows, not the order classes appear, and a class may come
    // before its group. Within a group classes keep row order, and a class with no actual name has
    // no parentheses in its key.
    QTest::newRow("row order, classes before their grade group")
        << Rows{row(c, u"二班"_s, u"初二年级组"_s), row(g, u"初二年级组"_s), row(g, u"初一年级组"_s),
                row(c, u"一班"_s, u"初一年级组"_s, u"A"_s, u"甲"_s), row(c, u"三班"_s, u"初二年级组"_s)}
        << QStringList{u"初二年级组: 初二二班班主任:, 初二三班班主任:"_s, u"初一年级组: 初一一班(A)班主任:甲"_s};
    // A class whose grade group has no 年级组名 row (初三年级组), or whose group is null, is dropped with
    // no error.
    QTest::newRow("a class of no grade group is left out")
        << Rows{row(g, u"初一年级组"_s), row(c, u"一班"_s, u"初三年级组"_s), row(c, u"二班"_s, QVariant()),
                row(c, u"三班"_s, u"初一年级组"_s)}
        << QStringList{u"初一年级组: 初一三班班主任:"_s};
    // A row with an identical key adds nothing, but a different actual name makes a new key and a
    // second child. A repeated 年级组名 row adds no second root.
    QTest::newRow("a key twice: the first stays")
        << Rows{row(g, u"初一年级组"_s), row(c, u"一班"_s, u"初一年级组"_s, u"A"_s, u"甲"_s),
                row(c, u"一班"_s, u"初一年级组"_s, u"A"_s, u"甲"_s), row(c, u"一班"_s, u"初一年级组"_s, u"B"_s, u"甲"_s),
                row(g, u"初一年级组"_s)}
        << QStringList{u"初一年级组: 初一一班(A)班主任:甲, 初一一班(B)班主任:甲"_s};
    // A null grade-group name makes no root. A null actual name and head teacher read as empty
    // text, and a row of any other kind, such as 任课, is ignored.
    QTest::newRow("null texts count as empty, a nameless grade group is left out")
        << Rows{row(g, QVariant()), row(g, u"高一年级组"_s), row(c, u"一班"_s, u"高一年级组"_s, QVariant(), QVariant()),
                row(u"任课"_s, u"张三"_s, u"高一年级组"_s)}
        << QStringList{u"高一年级组: 高一一班班主任:"_s};
}

void TestClassTree::rowsMakeTheTree()
{
    using Rows = QVector<QVector<QVariant>>;
    QFETCH(Rows, rows);
    QFETCH(QStringList, tree);
    // classTreeFromRows is tested directly on rows, with no database or widget involved.
    QCOMPARE(outline(classTreeFromRows(rows)), tree);
}

void TestClassTree::builtFromTheSchool()
{
    TestSchool school;
    school.addClass(u"初二年级组"_s, u"一班"_s, u"赵老师"_s);   // before its grade group
    school.addGradeGroup(u"初二年级组"_s);
    school.addGradeGroup(u"初一年级组"_s);
    school.addClass(u"初一年级组"_s, u"三班"_s, u"王老师"_s, u"123"_s, u"实验班"_s);
    school.addClass(u"初一年级组"_s, u"二十一班"_s);
    school.addClass(u"高三年级组"_s, u"一班"_s);                 // no such grade group
    school.addTeaching(u"初一年级组"_s, u"三班"_s, u"语文"_s, u"李四"_s);
    school.addGradeGroup(u"高一年级组"_s);                       // no classes
    school.closeDb();

    ScriptedResponder responder;
    Session s;
    s.openpath = school.dbPath();
    db::Connection data(school.dbPath());
    ClassTree tree;
    tree.BuildClassTree(data);
    QVERIFY(responder.shown().isEmpty());
    // Roots come in the table order of the grade-group rows, and 高一年级组 appears with no children.
    // Children show only the class name, while keyOf carries the full key; the 高三 class and the
    // teaching row add nothing.
    QCOMPARE(outline(tree), (QStringList{u"初二年级组: 一班=初二一班班主任:赵老师"_s,
                                         u"初一年级组: 三班=初一三班(实验班)班主任:王老师, 二十一班=初一二十一班班主任:"_s,
                                         u"高一年级组: "_s}));

    // Built again: the same tree, nothing doubled.
    tree.BuildClassTree(data);
    // A second build gives the same three roots and two children under the second root, so it
    // replaces the content rather than appending to it.
    QCOMPARE(tree.topLevelItemCount(), 3);
    QCOMPARE(tree.topLevelItem(1)->childCount(), 2);
}

void TestClassTree::noGradeGroupOrClass()
{
    TestSchool school;
    school.addTeaching(u"初一年级组"_s, u"三班"_s, u"语文"_s, u"李四"_s);
    school.closeDb();
    ScriptedResponder responder;
    Session s;
    s.openpath = school.dbPath();
    db::Connection data(school.dbPath());
    ClassTree tree;
    tree.BuildClassTree(data);
    // With no 年级组名 row, a teaching row alone does not count: exactly this one message is shown and
    // the widget stays empty.
    QCOMPARE(responder.texts(), QStringList{u"目前教导处还没进行年级组设置。"_s});
    QCOMPARE(tree.topLevelItemCount(), 0);
}

void TestClassTree::nodesChooseClasses()
{
    TestSchool school;
    school.addGradeGroup(u"初一年级组"_s);
    school.addGradeGroup(u"初二年级组"_s);
    school.addClass(u"初一年级组"_s, u"三班"_s, u"王老师"_s, u"123"_s, u"实验班"_s);
    school.closeDb();
    ScriptedResponder responder;
    Session s;
    s.openpath = school.dbPath();
    db::Connection data(school.dbPath());
    ClassTree tree;
    tree.BuildClassTree(data);

    // A class child yields a ClassNode carrying every field of its row, with the same key that
    // classNodeKey builds.
    const std::optional<ClassNode> c = tree.SelectClassNode(tree.topLevelItem(0)->child(0));
    QVERIFY(c);
    QCOMPARE(c->gradeGroup, u"初一年级组"_s);
    QCOMPARE(c->className, u"三班"_s);
    QCOMPARE(c->actualName, u"实验班"_s);
    QCOMPARE(c->headTeacher, u"王老师"_s);
    QCOMPARE(c->key, u"初一三班(实验班)班主任:王老师"_s);
    // A grade group, with or without classes, chooses no class (never class 01
    // from the grade group's own numeral).
    QVERIFY(!tree.SelectClassNode(tree.topLevelItem(0)));
    QVERIFY(!tree.SelectClassNode(tree.topLevelItem(1)));
    // A null item is accepted and gives no class.
    QVERIFY(!tree.SelectClassNode(nullptr));
}

void TestClassTree::pictures()
{
    TestSchool school;
    ClassTree tree;
    buildTwoClasses(school, tree);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QTreeWidgetItem *three = root->child(0);
    QTreeWidgetItem *four = root->child(1);
    // The last class was scrolled into view: its grade group opened.
    QVERIFY(root->isExpanded());
    // BK marks an expanded grade group and BG a collapsed one; bi marks the current class and Z
    // any other class. The pictures follow each expand, collapse and current-item change, and the
    // class that was current before goes back to Z.
    QCOMPARE(ClassTree::imageOf(root), u"BK"_s);
    tree.collapseItem(root);
    QCOMPARE(ClassTree::imageOf(root), u"BG"_s);
    tree.expandItem(root);
    QCOMPARE(ClassTree::imageOf(root), u"BK"_s);
    QCOMPARE(ClassTree::imageOf(three), u"Z"_s);
    tree.setCurrentItem(three);
    QCOMPARE(ClassTree::imageOf(three), u"bi"_s);
    tree.setCurrentItem(four);
    QCOMPARE(ClassTree::imageOf(three), u"Z"_s);
    QCOMPARE(ClassTree::imageOf(four), u"bi"_s);
    tree.collapseItem(root);
    QCOMPARE(ClassTree::imageOf(root), u"BG"_s);
    // The pictures themselves differ.
    QVERIFY(ClassTree::image(u"BG"_s).pixmap(16).toImage() != ClassTree::image(u"BK"_s).pixmap(16).toImage());
}

void TestClassTree::clicksAndKeysReport()
{
    TestSchool school;
    ClassTree tree;
    buildTwoClasses(school, tree);
    // Expanding everything and waiting for the window to be exposed gives the class rows real
    // rectangles on screen for the mouse click to hit.
    tree.expandAll();
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // Each recorded emission holds NodeClick's arguments, and the first argument is the
    // QTreeWidgetItem that was reached.
    QSignalSpy clicks(&tree, &ClassTree::NodeClick);
    QTreeWidgetItem *three = tree.topLevelItem(0)->child(0);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(three).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.last().at(0).value<QTreeWidgetItem *>(), three);
    // Moving the current item with the Down key emits NodeClick as well, carrying the next class,
    // so keyboard moves report just like clicks.
    QTest::keyClick(&tree, Qt::Key_Down);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.last().at(0).value<QTreeWidgetItem *>(), tree.topLevelItem(0)->child(1));
}

QTEST_MAIN(TestClassTree)
#include "tst_class_tree.moc"
