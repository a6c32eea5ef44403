// The program's modules load from the executable's run path and give their
// entry points; what is not there, or is cut short, gives none.
#include "base/module_loading.h"

#include <QtTest>

#include <dlfcn.h>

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

    // A module cut short (an interrupted copy or install) is refused as a missing one is,
    // before it is mapped; a whole copy of the same file loads.
    void cutModuleIsRefused_data()
    {
        QTest::addColumn<double>("kept");   // the part of the file kept
        QTest::newRow("whole") << 1.0;
        QTest::newRow("cut in its code") << 0.5;
        QTest::newRow("last byte missing") << -1.0;
    }
    void cutModuleIsRefused()
    {
        QFETCH(double, kept);
        // The build's module folder, where the key sounds' module was found.
        void *play = programModuleFunction("key_sound", "tessalyPlayKeySoundFile");
        Dl_info info{};
        QVERIFY(play && dladdr(play, &info) && info.dli_fname);
        QFile source(QFile::decodeName(info.dli_fname));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        bytes.truncate(kept < 0 ? bytes.size() - 1 : qsizetype(bytes.size() * kept));
        const QByteArray name = "copy_" + QByteArray::number(QCoreApplication::applicationPid()) + "_"
                                + QByteArray(QTest::currentDataTag()).replace(' ', '_');
        QFile copy(QFileInfo(source).path() + QStringLiteral("/libtessaly_") + QString::fromLatin1(name)
                   + QStringLiteral(".so"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(bytes), bytes.size());
        copy.close();
        const auto removeCopy = qScopeGuard([&] { copy.remove(); });
        QCOMPARE(moduleFileWhole(copy.fileName()), kept == 1.0);
        if (kept != 1.0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cut short")));
        QCOMPARE(programModuleFunction(name.constData(), "tessalyPlayKeySoundFile") != nullptr, kept == 1.0);
    }
};

QTEST_GUILESS_MAIN(TestModuleLoading)
#include "tst_module_loading.moc"
