// The program's modules load from the executable's run path and give their
// entry points; what is not there gives none.
#include "base/module_loading.h"

#include <QtTest>

using namespace tessaly;

class TestModuleLoading : public QObject {
    Q_OBJECT

private slots:
    void entryPoints_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<bool>("found");
        QTest::newRow("key sounds") << QByteArray("key_sound") << QByteArray("tessalyPlayKeySoundFile") << true;
        QTest::newRow("printer") << QByteArray("text_printer") << QByteArray("tessalyPrintTextPages") << true;
        QTest::newRow("no such function") << QByteArray("key_sound") << QByteArray("tessalyPrintTextPages") << false;
        QTest::newRow("no such module") << QByteArray("no_such") << QByteArray("tessalyPlayKeySoundFile") << false;
    }

    void entryPoints()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QFETCH(bool, found);
        if (!found)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        QCOMPARE(programModuleFunction(module.constData(), symbol.constData()) != nullptr, found);
    }
};

QTEST_GUILESS_MAIN(TestModuleLoading)
#include "tst_module_loading.moc"
