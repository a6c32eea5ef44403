/*
 * Checks the paper preview's paging and page-layout arithmetic, and how it behaves over a live
 * grid. The pure functions (pageCount, pageRows, lastPageBySize, rowsPerPage, layoutPreviewPage,
 * edgeAt) are given numbers directly. The other tests go through PreviewFixture, which opens a
 * PaperPreview over a FlexGrid with two header rows. They then drive it by calling its page slots
 * or by emitting the grid's mouse signals. A page turn shows up as body rows set to height 0, an
 * edge drag as a change to the preview's geometry, and closing as the grid getting its rows,
 * scroll bars and parent back.
 */
#include "fixtures/window_controls.h"
#include "widgets/flex_grid.h"
#include "reports/paper_preview.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tessaly;
using namespace tessaly::reports;
namespace pv = tessaly::test::paper_preview;
using namespace Qt::StringLiterals;

namespace {

// A grid of `rows` rows (two header rows) in its own parent, as a window holds it.
struct PreviewFixture {
    QWidget window;
    FlexGrid *grid = new FlexGrid(&window);
    // Parented to the window like the grid, so Qt destroys both with the fixture.
    PaperPreview *preview = new PaperPreview(kTranscriptPage, u"成绩单预览图"_s, &window);

    explicit PreviewFixture(int rows)
    {
        window.resize(900, 700);
        grid->setCols(4);
        grid->setRows(rows);
        grid->setFixedRows(2);
        // Column 0 holds each row's own index, so a row's text names it.
        for (int r = 0; r < rows; ++r)
            grid->setTextMatrix(r, 0, QString::number(r));
        // The preview is opened while hidden and the tests read its state and geometry without
        // showing it, which is why the toolbar check activates the layout by hand.
        preview->hide();
        preview->OpenPaperPreview(grid, u"    初一各科成绩报表    "_s, QDate(2025, 10, 15));
    }
    // Row 0 is a header row; the tests size pages in multiples of this height, e.g. 10 ×
    // rowHeight() for ten rows a page.
    int rowHeight() const { return grid->RowHeight(0); }
    // A press on the edge zone at (x, y), a drag to (toX, toY) and the release.
    void drag(int x, int y, int toX, int toY)
    {
        // The hover with no button comes first: the press grabs the edge the last hover was over,
        // as pressAwayFromTheEdgesMovesNothing shows.
        emit grid->MouseMove(0, 0, x, y);
        emit grid->MouseDown(1, 0, x, y);
        emit grid->MouseMove(1, 0, toX, toY);
        emit grid->MouseUp(1, 0, toX, toY);
    }
    // Rows turned over by paging have height 0, so an empty list means every row is shown.
    QList<int> hiddenRows() const
    {
        QList<int> hidden;
        for (int r = 0; r < grid->Rows(); ++r)
            if (grid->RowHeight(r) == 0)
                hidden << r;
        return hidden;
    }
};

// Inclusive at both ends: range(2, 41) is 40 rows.
QList<int> range(int first, int last)
{
    QList<int> rows;
    for (int r = first; r <= last; ++r)
        rows << r;
    return rows;
}

} // namespace

class PaperPreviewTest : public QObject {
    Q_OBJECT
private slots:
    // The two header rows repeat on each page, so a page of R rows carries R − 2 body rows. 50
    // rows have 48 body rows, 8 a page, which makes 6 pages; 18 rows give 16 / 8 = 2; 7 rows at R
    // 3 give 5 pages of one row; a grid of headers only still has one page.
    void paging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::newRow("50 rows, R 10") << 50 << 10 << 6;
        QTest::newRow("exactly full") << 18 << 10 << 2;
        QTest::newRow("headers only") << 2 << 10 << 1;
        QTest::newRow("R 3: one row a page") << 7 << 3 << 5;
    }
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QCOMPARE(pageCount(rows, perPage), pages);
        // The last page must reach the grid's last row, however full it is.
        QCOMPARE(pageRows(pages, perPage).last >= rows - 1, true);
    }

    // Every case keeps R at 15, so 13 body rows a page and page p starts at row 2 + 13 (p − 1);
    // with 0 as the third argument the answer is 8, the page holding row 99 (98 body rows over
    // 13), and no case goes past it.
    void lastPageBySize_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("last");
        QTest::newRow("100 rows, 20 fit") << 100 << 40 << 7;
        QTest::newRow("header and one row") << 2 << 40 << 0;
        QTest::newRow("three rows") << 3 << 40 << 1;
        // Page 7 starts at row 80: with 12 rows shown, row 99 needs page 8.
        QTest::newRow("the rest does not fit") << 100 << 12 << 8;
        QTest::newRow("never beyond the last row's page") << 100 << 0 << 8;
    }
    void lastPageBySize()
    {
        QFETCH(int, rows);
        QFETCH(int, shown);
        QFETCH(int, last);
        QCOMPARE(reports::lastPageBySize(rows, 15, shown), last);
    }

    // With R 10 a page has 8 body rows: page 1 is rows 2–9, and page 6 starts at 2 + 5 × 8 = 42
    // and ends at 49.
    void pageRowsOfFiftyRows()
    {
        QCOMPARE(pageRows(1, 10).first, 2);
        QCOMPARE(pageRows(1, 10).last, 9);
        QCOMPARE(pageRows(6, 10).first, 42);
        QCOMPARE(pageRows(6, 10).last, 49);
    }

    // The table height is divided by the header row height and truncated: 14300 / 900 = 15.9 gives
    // 15, while 1000 / 900 = 1 and a negative height fall back to kMinRowsPerPage.
    void rowsPerPageIsClamped()
    {
        QCOMPARE(rowsPerPage(14300, 900), 15);
        QCOMPARE(rowsPerPage(1000, 900), kMinRowsPerPage);
        QCOMPARE(rowsPerPage(-500, 300), kMinRowsPerPage);
        QCOMPARE(rowsPerPage(14300, 0), 14300);   // a hidden header row divides by nothing
    }

    // The second to fifth arguments are title top, table left, table width and table height; the
    // last is subtracted when placing the page label, as pageLabelLeft = 950 + 9440 − 600 − 200
    // shows.
    void transcriptPageLayout()
    {
        const PreviewGeometry g = layoutPreviewPage({}, 1100, 950, 9440, 14300, 9700, 300, 600);
        QCOMPARE(g.titleTop, 1100);
        QCOMPARE(g.titleLeft, 1000);
        QCOMPARE(g.labelTop, 1550);
        QCOMPARE(g.tableTop, 1800);
        QCOMPARE(g.dateLeft, 1150);
        QCOMPARE(g.pageLabelLeft, 950 + 9440 - 600 - 200);
        QCOMPARE(g.paperWidth, 9700);
        QCOMPARE(g.paperHeight, 16700);
        QCOMPARE(g.scrollMax, 10360);
        // 14300 / 300 is 47.7, so 47 whole rows fit and the table is cut to 47 × 300 = 14100.
        QCOMPARE(g.rowsPerPage, 47);
        QCOMPARE(g.tableHeight, 47 * 300);

        // The report's header row of 900: 15 rows, 13500 high.
        const PreviewGeometry report = layoutPreviewPage({}, 1100, 700, 10240, 14300, 11450, 900, 600);
        // A 900 header row: 14300 / 900 truncates to 15 rows, 15 × 900 = 13500.
        QCOMPARE(report.rowsPerPage, 15);
        QCOMPARE(report.tableHeight, 13500);
    }

    void layoutKeepsZeroArgumentsAndClampsTheRest()
    {
        const PreviewGeometry g = layoutPreviewPage({}, 1100, 950, 9440, 14300, 9700, 300, 600);
        // A zero in one of those positions keeps that value from the geometry passed first.
        const PreviewGeometry kept = layoutPreviewPage(g, 0, 0, 0, 0, 9700, 300, 600);
        QCOMPARE(kept.titleTop, 1100);
        QCOMPARE(kept.tableLeft, 950);
        QCOMPARE(kept.tableWidth, 9440);
        QCOMPARE(kept.tableHeight, g.tableHeight);

        // A negative title top and table left clamp to 0, and a negative width to kMinTableWidth.
        // A height of 100 holds no 300-high row, so the page gets kMinRowsPerPage rows and the
        // table grows to 3 × 300.
        const PreviewGeometry narrow = layoutPreviewPage(g, -400, -30, -10, 100, 9700, 300, 600);
        QCOMPARE(narrow.titleTop, 0);
        QCOMPARE(narrow.tableLeft, 0);
        QCOMPARE(narrow.tableWidth, kMinTableWidth);
        QCOMPARE(narrow.rowsPerPage, kMinRowsPerPage);
        QCOMPARE(narrow.tableHeight, 3 * 300);
        QCOMPARE(narrow.scrollMax >= narrow.scrollMin, true);
    }

    // edgeAt tests against a 2000 × 3000 table: x 1960 is 40 inside the right edge and y 2990 is
    // 10 above the bottom. At (0, 0) both the left and top zones match and Left wins, so the left
    // edge is tested before the top.
    void edgeZones_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("edge");
        QTest::newRow("left") << 10 << 500 << int(Edge::Left);
        QTest::newRow("right") << 1960 << 500 << int(Edge::Right);
        QTest::newRow("bottom") << 500 << 2990 << int(Edge::Bottom);
        QTest::newRow("top") << 500 << 5 << int(Edge::Top);
        QTest::newRow("corner: left first") << 0 << 0 << int(Edge::Left);
        QTest::newRow("inside") << 500 << 500 << int(Edge::None);
    }
    void edgeZones()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, edge);
        QCOMPARE(int(edgeAt(x, y, 2000, 3000)), edge);
    }

    void openingShowsTitleDateAndFirstPage()
    {
        PreviewFixture f(50);
        QCOMPARE(f.preview->state(), PaperPreview::Shown);
        // Opening moves the grid onto the paper sheet and sets its scroll bars to 0; closing gives
        // back 3.
        QCOMPARE(f.grid->parentWidget(), pv::paperSheet(f.preview));
        QCOMPARE(pv::titleBox(f.preview)->text(), u"    初一各科成绩报表    "_s);
        QVERIFY(pv::drawnAtLabel(f.preview)->text().startsWith(u"制表时间:"_s));
        QCOMPARE(pv::pageLabel(f.preview)->text(), u"第1页"_s);
        QCOMPARE(f.grid->ScrollBars(), 0);
        // The paper box with its caption on the toolbar.
        QCOMPARE(pv::paperLabel(f.preview)->text(), u"选打印纸"_s);
        QVERIFY(pv::paperLabel(f.preview)->isVisibleTo(f.preview));
        // The preview was never shown, so the toolbar layout is activated here to give the label
        // and the combo real geometries before they are compared.
        pv::toolbar(f.preview)->layout()->activate();
        QVERIFY(pv::paperLabel(f.preview)->geometry().right() < pv::paperCombo(f.preview)->geometry().left());
    }

    void pageTurnsHideAndShowRows()
    {
        PreviewFixture f(50);
        // The zeros keep title top, table left and width, and only the height changes, to ten
        // rows. R becomes 10, so pages hold 8 body rows.
        f.preview->LayoutPreviewPage(0, 0, 0, 10 * f.rowHeight());
        QCOMPARE(f.preview->rowsPerPage(), 10);

        f.preview->previousPageClicked();   // page 1: nothing
        QCOMPARE(f.preview->currentPage(), 1);
        // Eight clicks go past page 6, the last page of 50 rows; the extra clicks leave it there.
        for (int i = 0; i < 8; ++i)
            f.preview->nextPageClicked();
        QCOMPARE(f.preview->currentPage(), 6);
        QCOMPARE(pv::pageLabel(f.preview)->text(), u"第6页"_s);
        // Page 6 starts at row 42, so body rows 2–41 are hidden; header rows 0 and 1 never are.
        QCOMPARE(f.hiddenRows(), range(2, 41));

        f.preview->previousPageClicked();
        QCOMPARE(f.preview->currentPage(), 5);
        // Page 5 starts at 2 + 4 × 8 = 34.
        QCOMPARE(f.hiddenRows(), range(2, 33));

        // The options' 确定 sets only the label: the pages turned over can still be
        // turned back, and the next page is numbered from the page shown.
        f.preview->showFirstPageLabel();
        QCOMPARE(pv::pageLabel(f.preview)->text(), u"第1页"_s);
        QCOMPARE(f.preview->currentPage(), 5);
        QCOMPARE(f.hiddenRows(), range(2, 33));
        // The next page is numbered from the page actually shown (5), so the label reads 第6页
        // although it read 第1页 before.
        f.preview->nextPageClicked();
        QCOMPARE(pv::pageLabel(f.preview)->text(), u"第6页"_s);
        for (int i = 0; i < 5; ++i)
            f.preview->previousPageClicked();
        QCOMPARE(pv::pageLabel(f.preview)->text(), u"第1页"_s);
        QVERIFY(f.hiddenRows().isEmpty());
    }

    void edgeDrops()
    {
        PreviewFixture f(50);
        const PreviewGeometry before = f.preview->geometry();

        // A top edge dropped 300 lower moves the title and the table down by 300.
        f.drag(400, 5, 400, 300);
        QCOMPARE(f.preview->geometry().titleTop, before.titleTop + 300);
        QCOMPARE(f.preview->geometry().tableTop, before.tableTop + 300);
        // After the release the preview is Dropped with no edge held, so moves change nothing
        // until the next press on an edge.
        QCOMPARE(f.preview->state(), PaperPreview::Dropped);
        QCOMPARE(f.preview->grabbedEdge(), Edge::None);

        // Press and release on the right edge zone without moving: the width stays.
        const int w = f.preview->geometry().tableWidth;
        emit f.grid->MouseMove(0, 0, w - 10, 500);
        emit f.grid->MouseDown(1, 0, w - 10, 500);
        emit f.grid->MouseUp(1, 0, w - 10, 500);
        QCOMPARE(f.preview->geometry().tableWidth, w);

        // The right edge dragged far past the left one: the narrowest table.
        f.drag(w - 10, 500, -5000, 500);
        QCOMPARE(f.preview->geometry().tableWidth, kMinTableWidth);

        // The left edge dragged left of the paper stops at 0.
        f.drag(10, 500, -5000, 500);
        QCOMPARE(f.preview->geometry().tableLeft, 0);
    }

    void bottomDropKeepsAtLeastThreeRowsAndAValidPage()
    {
        PreviewFixture f(50);
        const int h = f.rowHeight();
        f.preview->LayoutPreviewPage(0, 0, 0, 10 * h);
        for (int i = 0; i < 5; ++i)
            f.preview->nextPageClicked();
        QCOMPARE(f.preview->currentPage(), 6);

        // Up by two rows: R 8, pages of 6 rows; page 6 still exists (rows 32 to 37).
        const int bottom = 10 * h;
        f.drag(400, bottom - 10, 400, bottom - 10 - 2 * h);
        QCOMPARE(f.preview->rowsPerPage(), 8);
        QCOMPARE(f.preview->currentPage(), 6);

        // Dragged above the table's top: three rows a page, never zero.
        f.drag(400, 8 * h - 10, 400, -3000);
        QCOMPARE(f.preview->rowsPerPage(), kMinRowsPerPage);
        QCOMPARE(f.preview->geometry().tableHeight, 3 * h);
        // Three rows a page leave one body row each: 48 body rows make 48 pages.
        QCOMPARE(pageCount(50, f.preview->rowsPerPage()), 48);

        // Much taller again: page 6 is beyond the last page and falls back to it.
        f.drag(400, 3 * h - 10, 400, 60 * h);
        QCOMPARE(f.preview->rowsPerPage(), 60);
        QCOMPARE(f.preview->currentPage(), 1);
        QCOMPARE(pv::pageLabel(f.preview)->text(), u"第1页"_s);
    }

    void pressAwayFromTheEdgesMovesNothing()
    {
        PreviewFixture f(50);
        const PreviewGeometry before = f.preview->geometry();
        // The hover away cancels the left zone, so the press grabs nothing and a drag of 1500
        // leaves the table where it was.
        emit f.grid->MouseMove(0, 0, 10, 500);    // over the left edge zone
        emit f.grid->MouseMove(0, 0, 500, 500);   // and away again
        emit f.grid->MouseDown(1, 0, 500, 500);
        emit f.grid->MouseMove(1, 0, 2000, 500);
        emit f.grid->MouseUp(1, 0, 2000, 500);
        QCOMPARE(f.preview->geometry().tableLeft, before.tableLeft);
    }

    void closingRestoresRowsAndHandsTheGridBack()
    {
        PreviewFixture f(50);
        QSignalSpy closed(f.preview, &PaperPreview::closed);
        f.preview->LayoutPreviewPage(0, 0, 0, 10 * f.rowHeight());
        f.preview->nextPageClicked();
        // Closing after a page turn must still bring back the hidden rows, emit closed once and
        // restore three scroll bars.
        f.preview->ClosePaperPreview();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(f.preview->state(), PaperPreview::Closed);
        QVERIFY(f.hiddenRows().isEmpty());
        QCOMPARE(f.grid->ScrollBars(), 3);
        QVERIFY(f.grid->parentWidget() != pv::paperSheet(f.preview));

        // Mouse events after closing do nothing.
        emit f.grid->MouseDown(1, 0, 10, 10);
        QCOMPARE(f.preview->state(), PaperPreview::Closed);
    }
};

QTEST_MAIN(PaperPreviewTest)
#include "tst_paper_preview.moc"
