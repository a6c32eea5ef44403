#include "os/heap.h"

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
};

QTEST_GUILESS_MAIN(HeapTest)
#include "tst_heap.moc"
