// The table widget painted onto any device, and its page breaks.

#include <QPainter>
#include <QSignalBlocker>

#include "gui/foundation/Icons.h"
#include "gui/foundation/PlayThroughDevice.h"
#include "gui/tables/HeaderView.h"
#include "gui/tables/TableWidget.h"

namespace mw::gui {

namespace {

/// The header drawn as printed, without its style sheet and section highlight, for as long as
/// this lives. A header that has neither is left alone: each change of the style sheet
/// polishes the header again, which measures every one of its sections. The header's signals
/// are held meanwhile: the style goes and comes back within one page, so the table need not
/// lay itself out for the passing style (measuring every row of the other header) and back.
class PrintedHeader {
public:
    // The style sheet and highlight are read before the blocker is made and before either is
    // changed, so the destructor puts back what was found here.
    explicit PrintedHeader(HeaderView& header)
        : m_header(header), m_styleSheet(header.styleSheet()), m_highlight(header.highlightSections()),
          m_blocker(header)
    {
        if (!m_styleSheet.isEmpty()) {
            m_header.setStyleSheet(QString());
        }
        if (m_highlight) {
            m_header.setHighlightSections(false);
        }
    }
    // A copy would put the style and highlight back a second time, possibly while the other one
    // still needs them away.
    PrintedHeader(const PrintedHeader&) = delete;
    PrintedHeader& operator=(const PrintedHeader&) = delete;
    ~PrintedHeader()
    {
        if (!m_styleSheet.isEmpty()) {
            m_header.setStyleSheet(m_styleSheet);
        }
        if (m_highlight) {
            m_header.setHighlightSections(true);
        }
    }

private:
    HeaderView& m_header;
    QString m_styleSheet;
    bool m_highlight;
    // Members are destroyed after the destructor's body has run, so the header's signals are still
    // held while its style sheet comes back.
    QSignalBlocker m_blocker;
};

}  // namespace

void TableWidget::Render(QPainter& painter)
{
    // Ranges include both ends. A table without rows passes a last row of -1, which the other
    // overload takes as nothing to paint.
    Render(painter, 0, GetRowCount() - 1, 0, GetColumnCount() - 1);
}

void TableWidget::Render(QPaintDevice* device)
{
    // Qt allows one active painter per device, so the caller must have none open on it. This one
    // ends on return.
    QPainter painter(device);
    Render(painter);
}

// Paints cells first, then grid lines, then headers, with the block's corner at the painter's
// origin. The save and restore calls are paired, so the painter comes back as it was given.
void TableWidget::Render(QPainter& painter, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (firstRow > lastRow || firstColumn > lastColumn) {
        return;
    }
    // The cast is unchecked: both headers of the table have to be HeaderView objects.
    auto* horizontal = static_cast<HeaderView*>(horizontalHeader());
    auto* vertical = static_cast<HeaderView*>(verticalHeader());
    const int headerHeight = horizontal->isVisible() ? horizontal->height() : 0;
    const int headerWidth = vertical->isVisible() ? vertical->width() : 0;
    // Positions are relative to the viewport, so the scroll offset cancels out: a first column at
    // -30 and a last one at 170, 80 wide, give 170 + 80 + 30 = 280.
    const int blockWidth =
        columnViewportPosition(lastColumn) + columnWidth(lastColumn) - columnViewportPosition(firstColumn);
    const int blockHeight = rowViewportPosition(lastRow) + rowHeight(lastRow) - rowViewportPosition(firstRow);
    const QPointF scale = GetDevicePixelScale(*this, painter);
    const double sx = scale.x();
    const double sy = scale.y();

    painter.save();
    painter.scale(sx, sy);
    painter.save();
    painter.translate(headerWidth, headerHeight);
    int y = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (isRowHidden(row)) {
            continue;
        }
        int x = 0;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (isColumnHidden(column)) {
                continue;
            }
            const QModelIndex index = m_model->index(row, column);
            painter.save();
            // The scale is taken off for the cell, so its origin is given in scaled units: with sx
            // = 2, a cell at x = 100 starts at 200.
            painter.scale(1 / sx, 1 / sy);
            painter.translate(sx * x, sy * y);
            {
                // The cell is painted at the screen's resolution and scaled to the device's.
                QStyleOptionViewItem option;
                option.initFrom(this);
                // Must follow initFrom, which fills in the widget's own state and rectangle. With
                // the enabled flag alone, focus and hover on screen do not reach the paper.
                option.state = QStyle::State_Enabled;
                option.rect = QRect(0, 0, columnWidth(column), rowHeight(row));
                option.textElideMode = Qt::ElideNone;
                // The inner block ends the cell's painter before its device, and both before the
                // outer painter is restored.
                PlayThroughDevice device(painter);
                QPainter cellPainter(&device);
                itemDelegateForIndex(index)->paint(&cellPainter, option, index);
            }
            painter.restore();
            x += columnWidth(column);
        }
        y += rowHeight(row);
    }
    // Drawn after the cells, whose backgrounds would otherwise cover the lines. Rows of 20 and 30
    // get lines at 20 and 50; hidden ones add neither line nor distance.
    painter.setPen(Qt::lightGray);
    y = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (!isRowHidden(row)) {
            y += rowHeight(row);
            painter.drawLine(0, y, blockWidth, y);
        }
    }
    int x = 0;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        if (!isColumnHidden(column)) {
            x += columnWidth(column);
            painter.drawLine(x, 0, x, blockHeight);
        }
    }
    // Drops the shift past the headers: from here on, coordinates count from the block's outer
    // corner.
    painter.restore();
    painter.save();
    painter.setPen(Qt::black);
    if (headerHeight > 0) {
        const PrintedHeader printed(*horizontal);
        painter.save();
        painter.scale(1 / sx, 1 / sy);
        x = headerWidth;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (!isColumnHidden(column)) {
                PrintSection(*horizontal, painter, QRectF(sx * x, 0, sx * columnWidth(column), sy * headerHeight),
                             column);
                x += columnWidth(column);
            }
        }
        painter.restore();
    }
    if (headerWidth > 0) {
        const PrintedHeader printed(*vertical);
        painter.save();
        painter.scale(1 / sx, 1 / sy);
        y = headerHeight;
        for (int row = firstRow; row <= lastRow; ++row) {
            if (!isRowHidden(row)) {
                PrintSection(*vertical, painter, QRectF(0, sy * y, sx * headerWidth, sy * rowHeight(row)), row);
                y += rowHeight(row);
            }
        }
        painter.restore();
    }
    // The scale is in force again, so these lines use plain table units. They come after the
    // sections so that those cannot paint over them.
    if (headerHeight > 0) {
        x = headerWidth;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (!isColumnHidden(column)) {
                x += columnWidth(column);
                painter.drawLine(x, 0, x, headerHeight);
            }
        }
        painter.drawLine(0, headerHeight, blockWidth + headerWidth, headerHeight);
    }
    if (headerWidth > 0) {
        y = headerHeight;
        for (int row = firstRow; row <= lastRow; ++row) {
            if (!isRowHidden(row)) {
                y += rowHeight(row);
                painter.drawLine(0, y, headerWidth, y);
            }
        }
        painter.drawLine(headerWidth, 0, headerWidth, headerHeight + blockHeight);
    }
    painter.restore();
    painter.restore();
}

// The rectangle arrives already scaled, so rounding it to whole units is not magnified by the
// scale.
void TableWidget::PrintSection(HeaderView& header, QPainter& painter, const QRectF& rect, int section)
{
    // Render takes the header's style sheet and highlight away around its sections.
    header.PaintSection(&painter, rect.toRect(), section);
}

// Splits the printed columns into ranges of first and last column, both included. The list is
// empty when there is no column to print or when one is too wide for a page.
TableWidget::PageList TableWidget::GetColumnPages(double pageWidth) const
{
    PageList pages;
    // The row header takes its width from every page.
    const double available = pageWidth - verticalHeader()->width();
    // Unless all columns are printed, printing starts at the leftmost column in view; columnAt
    // gives -1 where there is none.
    const int start = m_allColumnsPrinted ? 0 : std::max(columnAt(0), 0);
    const int candidates = m_printLastColumn || m_allColumnsPrinted ? GetColumnCount() : GetColumnCount() - 1;
    int last = 0;
    for (int column = 0; column < candidates; ++column) {
        // Finds the last column whose right edge lies within the widget: one at 200, 100 wide,
        // ends at 299 and counts from a width of 299 on.
        if (m_allColumnsPrinted || columnViewportPosition(column) + columnWidth(column) - 1 <= width()) {
            last = column;
        }
    }
    if (candidates <= 0) {
        return pages;
    }
    int first = start;
    int i = first;
    // From here on, sum is the width of columns first to i, including i. Widths of 100, 100 and
    // 100 with 250 available give the pages 0-1 and 2-2.
    double sum = columnWidth(first);
    for (;;) {
        if (i > last) {
            pages.emplace_back(first, i - 1);
            return pages;
        }
        // A column that exactly fills the space already counts as too wide.
        if (sum >= available) {
            if (i == first) {
                return {};
            }
            pages.emplace_back(first, i - 1);
            // i stays put: the column that overflowed opens the next page.
            first = i;
            sum = columnWidth(i);
        } else {
            ++i;
            sum += i <= last ? columnWidth(i) : 0;
        }
    }
}

TableWidget::PageList TableWidget::GetRowPages(double pageHeight) const
{
    PageList pages;
    const double available = pageHeight - horizontalHeader()->height();
    const int last = IsLastRowPrinted() ? GetRowCount() - 1 : GetRowCount() - 2;
    // Rows start at the top of the table, wherever it is scrolled.
    int d = 0;
    for (;;) {
        double sum = 0;
        int i = d;
        while (sum < available) {
            if (i > last) {
                // Fails only when there are no rows to print, which leaves the list empty.
                if (i > d) {
                    pages.emplace_back(d, i - 1);
                }
                return pages;
            }
            sum += rowHeight(i);
            ++i;
        }
        // Row e reached the limit and moves to the next page. Rows of 20 with 50 available sum to
        // 60 at the third, so the page is 0-1 and the next starts at 2.
        const int e = i - 1;
        // No row fits, also when the header alone is taller than the page.
        if (e <= d) {
            return {};
        }
        pages.emplace_back(d, e - 1);
        d = e;
    }
}

// Tells an empty table from one that does not fit, since the page lists are empty for both. The
// counts must follow the same settings as GetColumnPages and GetRowPages.
bool TableWidget::HasPrintableCells() const
{
    const int rows = IsLastRowPrinted() ? GetRowCount() : GetRowCount() - 1;
    const int columns = m_printLastColumn || m_allColumnsPrinted ? GetColumnCount() : GetColumnCount() - 1;
    return rows > 0 && columns > 0;
}

// Row header included: a header of 40 and columns spanning 0 to 200 give 240.
int TableWidget::GetColumnsWidth(int first, int last) const
{
    return verticalHeader()->width() + columnViewportPosition(last) + columnWidth(last) - columnViewportPosition(first);
}

int TableWidget::GetRowsHeight(int first, int last) const
{
    return horizontalHeader()->height() + rowViewportPosition(last) + rowHeight(last) - rowViewportPosition(first);
}

}  // namespace mw::gui
