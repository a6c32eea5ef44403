// The program's modules load from their folder and give their entry points. A
// module cut short, damaged, of another build or no file at all is refused
// before it is mapped: the refusal names the file and asks for a reinstall
// (a workbook's too, when its format's module is refused), and the program goes on.
#include "base/module_image.h"
#include "base/module_loading.h"
#include "workbook/import_workbook.h"

#include <QtTest>

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

using namespace tessaly;
using namespace Qt::StringLiterals;

namespace {

// Set in a child: the key sound module it loads, or the workbook it opens, printing
// "loaded" or "refused" and the refusal.
const char *const kChildVariable = "TESSALY_LOAD_MODULE";
const char *const kEntry = "tessalyPlayKeySoundFile";

int loadInChild(const QString &workbook)
{
    QTextStream out(stdout);
    QString error;
    if (workbook.isEmpty() ? programModuleFunction("key_sound", kEntry) != nullptr
                           : ImportWorkbook::open(workbook, &error) != nullptr)
        out << "loaded\n";
    else
        out << "refused\t" << (workbook.isEmpty() ? programModuleRefusal("key_sound") : error) << "\n";
    return 0;
}

// The first program header of `type` whose flags include `flags` in the ELF file `bytes`.
Elf64_Phdr programHeader(const QByteArray &bytes, quint32 type, quint32 flags = 0)
{
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.constData() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == type && (segment.p_flags & flags) == flags)
            return segment;
    }
    return {};
}

void flipBytes(QByteArray &bytes, quint64 from, quint64 count)
{
    for (quint64 i = from; i < from + count; ++i)
        bytes[qsizetype(i)] = char(bytes[qsizetype(i)] ^ 0x5a);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

class TestModuleLoading : public QObject {
    Q_OBJECT

private slots:
    void entryPoints_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<bool>("found");
        QTest::newRow("key sounds") << QByteArray("key_sound") << QByteArray(kEntry) << true;
        QTest::newRow("printer") << QByteArray("text_printer") << QByteArray("tessalyPrintTextPages") << true;
        QTest::newRow("no such function") << QByteArray("key_sound") << QByteArray("tessalyPrintTextPages") << false;
        QTest::newRow("no such module") << QByteArray("no_such") << QByteArray(kEntry) << false;
    }

    void entryPoints()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QFETCH(bool, found);
        if (!found)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("请重新安装本程序")));
        QCOMPARE(programModuleFunction(module.constData(), symbol.constData()) != nullptr, found);
        const QString file = QStringLiteral("libtessaly_%1.so").arg(QString::fromLatin1(module));
        QCOMPARE(programModuleRefusal(module.constData()).contains(file), !found);
    }

    // A copy of this test in a program folder of its own, a module in the module
    // folder beside it as each row leaves it there, loaded by the child (the key
    // sound module) or through a workbook of its format: a whole module loads,
    // stripped too as a package is made; every other is refused in the child,
    // which neither stops nor hangs.
    void damagedModuleIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("workbook");   // opened in the child; none: the key sounds played
        QTest::addColumn<bool>("loads");
        const QString none;
        const QString xls = QStringLiteral(TESSALY_WORKBOOKS "/peer/date.xls");
        const QString xlsx = QStringLiteral(TESSALY_WORKBOOKS "/peer/date.xlsx");
        QTest::newRow("whole") << u"whole"_s << none << true;
        QTest::newRow("stripped") << u"stripped"_s << none << true;
        QTest::newRow("cut in its code") << u"cut"_s << none << false;
        QTest::newRow("last byte missing") << u"last byte"_s << none << false;
        QTest::newRow("bytes changed in its code") << u"code"_s << none << false;
        QTest::newRow("dynamic section damaged") << u"dynamic"_s << none << false;
        QTest::newRow("another library exporting the entry point") << u"foreign"_s << none << false;
        QTest::newRow("a named pipe") << u"pipe"_s << none << false;
        QTest::newRow("a folder") << u"folder"_s << none << false;
        QTest::newRow(".xls, whole") << u"whole"_s << xls << true;
        QTest::newRow(".xls, bytes changed in its code") << u"code"_s << xls << false;
        QTest::newRow(".xlsx, stripped") << u"stripped"_s << xlsx << true;
        QTest::newRow(".xlsx, another library") << u"foreign"_s << xlsx << false;
        QTest::newRow(".xlsx, a named pipe") << u"pipe"_s << xlsx << false;
    }
    void damagedModuleIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, workbook);
        QFETCH(bool, loads);
        const QString module = workbook.isEmpty()          ? u"libtessaly_key_sound.so"_s
                               : workbook.endsWith(u".xls") ? u"libtessaly_ole_stream.so"_s
                                                            : u"libtessaly_xlsx_book.so"_s;
        QByteArray bytes = readFile(programModuleFolders().last() + QLatin1Char('/') + module);
        QVERIFY(elfFileWhole(bytes));

        QTemporaryDir program;
        QVERIFY(program.isValid());
        const QString bin = program.filePath(u"bin"_s);
        const QString folder = QDir::cleanPath(
            bin + QLatin1Char('/') + QDir(QCoreApplication::applicationDirPath()).relativeFilePath(programModuleFolders().first()));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(folder));
        const QString executable = bin + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), executable));
        const QString path = folder + QLatin1Char('/') + module;

        if (damage == u"cut")
            bytes.truncate(bytes.size() / 2);
        else if (damage == u"last byte")
            bytes.chop(1);
        else if (damage == u"code") {
            const Elf64_Phdr code = programHeader(bytes, PT_LOAD, PF_X);
            flipBytes(bytes, code.p_offset + code.p_filesz / 2, 64);
        } else if (damage == u"dynamic") {
            const Elf64_Phdr dynamic = programHeader(bytes, PT_DYNAMIC);
            flipBytes(bytes, dynamic.p_offset, dynamic.p_filesz);
        } else if (damage == u"foreign")
            bytes = readFile(QStringLiteral(TESSALY_FOREIGN_MODULE));
        if (damage == u"pipe")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (damage == u"folder")
            QVERIFY(QDir().mkdir(path));
        else {
            QVERIFY(writeFile(path, bytes));
            QCOMPARE(elfFileWhole(bytes), damage != u"cut" && damage != u"last byte");
        }
        if (damage == u"stripped") {
            QCOMPARE(QProcess::execute(QStringLiteral(TESSALY_STRIP), {path}), 0);
            QVERIFY(readFile(path).size() < bytes.size());
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), workbook);
        child.setProcessEnvironment(env);
        child.start(executable, {});
        const bool finished = child.waitForFinished(60000);
        if (!finished)
            child.kill();
        QVERIFY2(finished, "the child hangs");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        if (loads) {
            QCOMPARE(out, u"loaded"_s);
            return;
        }
        QVERIFY2(out.startsWith(u"refused\t"_s), qPrintable(out));
        QVERIFY2(out.contains(u"本程序的组件“%1”"_s.arg(QDir::toNativeSeparators(path))), qPrintable(out));
        QVERIFY2(out.contains(u"重新安装本程序"_s), qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return loadInChild(qEnvironmentVariable(kChildVariable));
    QCoreApplication app(argc, argv);
    TestModuleLoading test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_loading.moc"
