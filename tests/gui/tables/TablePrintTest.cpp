/*
 * Checks how a table is cut into printed pages and painted onto a device other than the screen.
 * PrintTable fixes the section sizes, so page breaks and pixel positions can be worked out by
 * hand. The page tests compare ranges as text; the render tests probe pixels or check that the
 * widget on screen is unchanged. The last test joins both halves through a PDF in memory.
 */
#include <memory>
#include <vector>

#include <QHeaderView>
#include <QImage>
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "gui/tables/TableWidget.h"

namespace mw::gui {
namespace {

/// A table of `rows` x `columns` with fixed section sizes, laid out at 400 x 300.
class PrintTable : public TableWidget {
public:
    PrintTable(int rows, int columns, int columnWidth, int rowHeight)
    {
        SetColumnCount(columns);
        SetRowCount(rows);
        SetColumnsResizable(true);
        // A header raises a size below its minimum to that minimum, so without these two lines
        // small widths and heights could come out larger than asked.
        horizontalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setMinimumSectionSize(1);
        for (int column = 0; column < columns; ++column) {
            setColumnWidth(column, columnWidth);
        }
        for (int row = 0; row < rows; ++row) {
            setRowHeight(row, rowHeight);
        }
        resize(400, 300);
        show();
        UpdateLayout();
    }
    bool IsLastRowPrinted() const override { return m_lastRowPrinted; }

    using TableWidget::m_printLastColumn;
    bool m_lastRowPrinted = true;
};

// Both ends of a page are inclusive: rows 0 and 1 on one page and row 2 on the next give "0-1
// 2-2". An empty list gives an empty text.
QString Pages(const TableWidget::PageList& pages)
{
    QStringList texts;
    for (const auto& [first, last] : pages) {
        texts.append(QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return texts.join(QLatin1Char(' '));
}

TEST(TablePrintTest, RowPagesStayBelowTheAvailableHeight)
{
    PrintTable table(5, 2, 50, 50);
    const int header = table.horizontalHeader()->height();
    // A page must stay strictly below the limit: two rows of 50 fill exactly 100, so one goes on a
    // page, while 101 takes two.
    EXPECT_EQ(Pages(table.GetRowPages(100 + header)), QStringLiteral("0-0 1-1 2-2 3-3 4-4"));
    EXPECT_EQ(Pages(table.GetRowPages(101 + header)), QStringLiteral("0-1 2-3 4-4"));
    table.m_lastRowPrinted = false;
    EXPECT_EQ(Pages(table.GetRowPages(101 + header)), QStringLiteral("0-1 2-3"));
    // A single row of 50 does not stay below 50 either; the result is then no pages, not one that
    // overflows.
    EXPECT_TRUE(table.GetRowPages(50 + header).empty());
    EXPECT_EQ(table.GetRowsHeight(1, 2), header + 100);
}

TEST(TablePrintTest, ColumnPagesStartAtTheFirstColumnInView)
{
    PrintTable table(3, 6, 60, 20);
    EXPECT_EQ(Pages(table.GetColumnPages(130)), QStringLiteral("0-1 2-3 4-5"));
    table.m_printLastColumn = false;
    EXPECT_EQ(Pages(table.GetColumnPages(130)), QStringLiteral("0-1 2-3 4-4"));
    EXPECT_TRUE(table.GetColumnPages(60).empty());
    EXPECT_EQ(table.GetColumnsWidth(0, 0), 60);
    // Only the columns in view are printed, from the first one scrolled into view.
    PrintTable wide(3, 12, 60, 20);
    // Of 720 pixels of columns, a table 400 wide shows six whole ones; the seventh, cut off at the
    // edge, is left out.
    EXPECT_EQ(Pages(wide.GetColumnPages(130)), QStringLiteral("0-1 2-3 4-5"));
    wide.horizontalScrollBar()->setValue(3);
    ASSERT_EQ(wide.columnAt(0), 3);
    EXPECT_EQ(Pages(wide.GetColumnPages(130)), QStringLiteral("3-4 5-6 7-8"));
    // A table printed whole takes every column, scrolled or not, the last one too.
    wide.SetAllColumnsPrinted(true);
    wide.m_printLastColumn = false;
    EXPECT_EQ(Pages(wide.GetColumnPages(130)), QStringLiteral("0-1 2-3 4-5 6-7 8-9 10-11"));
    EXPECT_TRUE(wide.HasPrintableCells());
}

/// The row (in image pixels) at which the colour first appears in column x.
int FirstRowOf(const QImage& image, int x, QColor color)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == color) {
            return y;
        }
    }
    return -1;
}

// Paints the table into an image that states `scale` times the table's resolution, so the same
// logical size covers `scale` times as many pixels. At 96 dpi and scale 2 that is 96 * 2 * 10000 /
// 254 = 7559 dots per metre, about 192 dpi.
QImage RenderAt(TableWidget& table, int scale)
{
    QImage image(400 * scale, 300 * scale, QImage::Format_RGB32);
    image.setDotsPerMeterX(table.logicalDpiX() * scale * 10000 / 254);
    image.setDotsPerMeterY(table.logicalDpiY() * scale * 10000 / 254);
    image.fill(Qt::white);
    QPainter painter(&image);
    table.Render(painter);
    return image;
}

TEST(TablePrintTest, RenderLeavesHiddenRowsOutAndScalesToTheDevice)
{
    PrintTable table(4, 2, 80, 30);
    table.SetBackground(0, 0, QColor(Qt::red));
    table.SetBackground(2, 0, QColor(Qt::blue));
    table.setRowHidden(1, true);
    const int header = table.horizontalHeader()->height();
    const QImage single = RenderAt(table, 1);
    // The header's bottom line and the grid line below row 0 take the first pixel row of
    // the cells under them.
    EXPECT_EQ(FirstRowOf(single, 40, Qt::red), header + 1);
    // Row 2 follows row 0 directly: the hidden row takes no space.
    EXPECT_EQ(FirstRowOf(single, 40, Qt::blue), header + 31);
    // No vertical header is printed: the cells start at the left edge.
    EXPECT_EQ(single.pixelColor(2, header + 10), QColor(Qt::red));
    const QImage twice = RenderAt(table, 2);
    // The grid line stays one device pixel thick: the position is doubled, the 1 is not.
    EXPECT_EQ(FirstRowOf(twice, 80, Qt::blue), 2 * (header + 30) + 1);
    // Column 0 ends at device pixel 160; the two probes lie 4 pixels to either side.
    EXPECT_EQ(twice.pixelColor(2 * 80 - 4, 2 * header + 10), QColor(Qt::red));
    EXPECT_NE(twice.pixelColor(2 * 80 + 4, 2 * header + 10), QColor(Qt::red));
}

TEST(TablePrintTest, RenderGivesTheHeadersBackTheirStyleAndHighlight)
{
    PrintTable table(3, 2, 80, 30);
    table.verticalHeader()->show();
    table.UpdateLayout();
    const QString horizontal = table.horizontalHeader()->styleSheet();
    const QString vertical = table.verticalHeader()->styleSheet();
    // With empty style sheets the comparisons below would pass even if Render cleared them.
    ASSERT_FALSE(horizontal.isEmpty());
    ASSERT_FALSE(vertical.isEmpty());
    const QImage printed = RenderAt(table, 1);
    EXPECT_FALSE(printed.isNull());
    EXPECT_EQ(table.horizontalHeader()->styleSheet(), horizontal);
    EXPECT_EQ(table.verticalHeader()->styleSheet(), vertical);
    EXPECT_TRUE(table.horizontalHeader()->highlightSections());
    EXPECT_TRUE(table.verticalHeader()->highlightSections());
}

TEST(TablePrintTest, RenderLeavesTheTableOnScreenLaidOutAsItWas)
{
    PrintTable table(3, 2, 80, 30);
    table.verticalHeader()->show();
    table.UpdateLayout();
    QHeaderView* headers[] = {table.horizontalHeader(), table.verticalHeader()};
    // A QSignalSpy can be neither copied nor moved, hence the pointers. Each header adds its
    // geometry spy, then its resize spy, so spies[3] watches the row heights.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QHeaderView* header : headers) {
        spies.push_back(std::make_unique<QSignalSpy>(header, &QHeaderView::geometriesChanged));
        spies.push_back(std::make_unique<QSignalSpy>(header, &QHeaderView::sectionResized));
    }
    const QRect horizontal = headers[0]->geometry();
    const QRect vertical = headers[1]->geometry();
    const QRect viewport = table.viewport()->geometry();
    const QImage printed = RenderAt(table, 1);
    EXPECT_FALSE(printed.isNull());
    // Printing the headers without their style is not a change of the screen's layout.
    for (const auto& spy : spies) {
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
    }
    EXPECT_EQ(headers[0]->geometry(), horizontal);
    EXPECT_EQ(headers[1]->geometry(), vertical);
    EXPECT_EQ(table.viewport()->geometry(), viewport);
    // Nor does it keep the headers from telling their later changes.
    table.setRowHeight(1, 45);
    EXPECT_EQ(spies[3]->count(), 1);
}

TEST(TablePrintTest, RowPagesPrintedToPdfReadBackPageByPage)
{
    PrintTable table(9, 2, 80, 40);
    for (int row = 0; row < 9; ++row) {
        table.SetBackground(row, 0, QColor(Qt::red));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At the table's own resolution one writer unit is one table pixel, so the page height needs
    // no conversion. It is read after the page size and margins are set, since both change it.
    writer.setResolution(table.logicalDpiY());
    writer.setPageSize(QPageSize(QSizeF(400, 180), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const double pageHeight = writer.height();
    const TableWidget::PageList pages = table.GetRowPages(pageHeight);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages.back().second, 8);
    {
        // The writer completes the document when the painter ends, so the block closes before the
        // buffer is read.
        QPainter painter(&writer);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.newPage();
            }
            table.Render(painter, pages[i].first, pages[i].second, 0, 1);
            EXPECT_LT(table.GetRowsHeight(pages[i].first, pages[i].second), pageHeight);
        }
    }
    buffer.close();
    // The document reads from this device while it renders, so the device is declared first and
    // outlives it.
    QBuffer input(&buffer.buffer());
    input.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&input);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(document.pageCount(), static_cast<int>(pages.size()));
    // One pixel per point. The probe is the middle of row 0, 20 below the header, converted from
    // writer units: a header of 24 and a page of 240 give 180 * 44 / 240 = 33.
    const QImage image = document.render(0, QSize(400, 180));
    const QColor cell =
        image.pixelColor(40, 180 * (table.horizontalHeader()->height() + 20) / static_cast<int>(pageHeight));
    EXPECT_GT(cell.red(), 200);
    EXPECT_LT(cell.green(), 60);
}

}  // namespace
}  // namespace mw::gui
