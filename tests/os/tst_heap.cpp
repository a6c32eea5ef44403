#include "os/heap.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tessaly;

class HeapTest : public QObject {
    Q_OBJECT
private slots:
    // A block of a size the engine frees on every statement stays in the heap after
    // it is freed: taken again, it costs no new pages from the system.
    void freedBlocksStayForReuse()
    {
#if defined(__GLIBC__)
        if (!keepFreedHeapForReuse())
            QSKIP("the allocator takes no such setting here");
        const size_t size = 1024 * 1024;
        const size_t mappedBefore = mallinfo2().hblkhd;
        void *block = std::malloc(size);
        QVERIFY(block);
        std::memset(block, 1, size);
        QCOMPARE(mallinfo2().hblkhd, mappedBefore);   // from the heap, not a mapping of its own
        const size_t heapWithBlock = mallinfo2().arena;
        std::free(block);
        QCOMPARE(mallinfo2().arena, heapWithBlock);   // not handed back to the system
        QVERIFY(mallinfo2().keepcost >= size);
#else
        QSKIP("not the GNU C library");
#endif
    }

    // The grown top is there before anything asks for it, and the system was
    // asked to back it with large pages: the heap's mapping says so.
    void topGrownInLargePages()
    {
#if defined(__GLIBC__)
        if (!keepFreedHeapForReuse() || !growHeapInLargePages())
            QSKIP("the allocator or the system takes no such request here");
        QVERIFY(mallinfo2().keepcost >= size_t(kHeapGrownAheadBytes));
        const size_t size = 1024 * 1024;
        void *block = std::malloc(size);   // from the grown top
        QVERIFY(block);
        const auto address = reinterpret_cast<quintptr>(block) + size / 2;
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QVERIFY(maps.open(QIODevice::ReadOnly | QIODevice::Text));
        bool inside = false;
        QByteArray flags;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QList<QByteArray> range = line.split(' ').value(0).split('-');
            bool startRead = false, endRead = false;
            if (range.size() == 2) {
                const quintptr start = range[0].toULongLong(&startRead, 16), end = range[1].toULongLong(&endRead, 16);
                if (startRead && endRead) {
                    inside = start <= address && address < end;
                    continue;
                }
            }
            if (inside && line.startsWith("VmFlags:"))
                flags = line;
        }
        std::free(block);
        QVERIFY2(flags.split(' ').contains("hg"), flags.constData());
#else
        QSKIP("not the GNU C library");
#endif
    }
};

QTEST_GUILESS_MAIN(HeapTest)
#include "tst_heap.moc"
