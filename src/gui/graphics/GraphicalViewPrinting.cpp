// Printing a graphical view in pages (grid columns first, the scene to their right) and the
// export of its grid to an Excel workbook.

#include <algorithm>
#include <any>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <boost/numeric/conversion/cast.hpp>

#include <QDesktopServices>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QPainter>
#include <QUrl>

#include "domain/project/Project.h"
#include "gui/foundation/ExcelFileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/tables/ExcelExport.h"
#include "gui/views/SceneWidget.h"
#include "gui/widgets/ProgressDialog.h"
#include "presentation/reports/PrintSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The scalings of the print settings, at least 1; a view without scene spreads over no
/// further pages, whatever another view of the project asked for.
struct Scaling {
    int horizontal = 1;
    int vertical = 1;
};

Scaling GetScaling(const presentation::PrintSettings* settings, bool hasScene)
{
    Scaling scaling;
    if (settings != nullptr && hasScene) {
        scaling.horizontal = std::max(1, settings->horizontalScaling());
        scaling.vertical = std::max(1, settings->verticalScaling());
    }
    return scaling;
}

/// The rect widened or heightened about its centre to the aspect ratio of `target`.
QRectF FitAspectRatio(const QRectF& area, const QSizeF& target)
{
    if (target.width() <= 0.0 || target.height() <= 0.0 || area.width() <= 0.0 || area.height() <= 0.0) {
        return area;
    }
    const double ratio = target.width() / target.height();
    QRectF result = area;
    if (area.width() / area.height() < ratio) {
        result.setWidth(area.height() * ratio);
    } else {
        result.setHeight(area.width() / ratio);
    }
    result.moveCenter(area.center());
    return result;
}

/// How far one item reaches along one axis of the scene: its scene geometry from `low` to
/// `high`, and the device pixels it draws below and above them.
struct Reach {
    double low;
    double high;
    double lowPixels;
    double highPixels;
};

/// The range from `low` to `high` widened until everything that `reaches` draws fits on
/// `pixels` device pixels showing it; unchanged when that could never fit.
std::pair<double, double> WidenToReaches(double low, double high, const std::vector<Reach>& reaches, double pixels)
{
    if (reaches.empty() || !(pixels > 0.0) || !(high > low)) {
        return {low, high};
    }
    // The pixels take more of the scene as the range widens: widen until it holds them.
    double first = low;
    double last = high;
    for (int pass = 0; pass < 100; ++pass) {
        const double perPixel = (last - first) / pixels;
        double needFirst = first;
        double needLast = last;
        for (const Reach& reach : reaches) {
            needFirst = std::min(needFirst, reach.low - reach.lowPixels * perPixel);
            needLast = std::max(needLast, reach.high + reach.highPixels * perPixel);
        }
        const double tolerance = (last - first) * 1e-9;
        if (needFirst >= first - tolerance && needLast <= last + tolerance) {
            break;
        }
        first = needFirst;
        last = needLast;
        // Texts wider than the paper would widen it without end.
        if (last - first > 64.0 * (high - low)) {
            return {low, high};
        }
    }
    return {first, last};
}

/// Calls `visit` with each visible item in `rect` that draws in pixels beside its scene
/// geometry, and that extent.
template <class Visit>
void ForEachDrawnExtent(const QGraphicsScene& scene, const QRectF& rect, Visit&& visit)
{
    for (const QGraphicsItem* item : scene.items(rect, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        const auto* graphics = dynamic_cast<const GraphicsItem*>(item);
        if (graphics == nullptr || !item->isVisible()) {
            continue;
        }
        if (const std::optional<GraphicsItem::DrawnExtent> extent = graphics->GetDrawnExtent()) {
            visit(*extent);
        }
    }
}

/// How far below `rowsBottom`, up to `room`, the items across the area's width draw, in scene
/// units of a scene that counts its height in the grid's pixels; 0 when nothing does.
double GetDrawnDepthBelow(const QGraphicsScene& scene, const QRectF& area, double rowsBottom, double room)
{
    if (!(room > 0.0)) {
        return 0.0;
    }
    const QRectF below(QPointF(area.left(), rowsBottom), QPointF(area.right(), rowsBottom + room));
    double depth = 0.0;
    ForEachDrawnExtent(scene, below, [&](const GraphicsItem::DrawnExtent& extent) {
        const QRectF& anchor = extent.scene;
        if (anchor.right() >= below.left() && anchor.left() <= below.right()) {
            depth = std::max(depth, anchor.bottom() + extent.pixels.bottom() - rowsBottom);
        }
    });
    return std::min(depth, room);
}

}  // namespace

QRectF GraphicalView::WidenToDrawnItems(const QRectF& area, double widthPixels, double heightPixels) const
{
    if (m_scene == nullptr || !area.isValid()) {
        return area;
    }
    // With a grid every row is printed, and the rows decide the height.
    const bool rows = m_grid != nullptr;
    QRectF searched = area;
    if (rows) {
        const QRectF contents = GetSceneWidget().GetSceneRect();
        searched.setTop(std::min(area.top(), contents.top()));
        searched.setBottom(std::max(area.bottom(), contents.bottom()));
    }
    const bool flippedX = GetSceneWidget().IsHorizontallyFlipped();
    const bool flippedY = GetSceneWidget().IsVerticallyFlipped();
    std::vector<Reach> across;
    std::vector<Reach> down;
    ForEachDrawnExtent(*m_scene, searched, [&](const GraphicsItem::DrawnExtent& extent) {
        const QRectF& scene = extent.scene;
        const QMarginsF& pixels = extent.pixels;
        const bool inX = scene.left() >= area.left() && scene.right() <= area.right();
        const bool inY = scene.top() >= area.top() && scene.bottom() <= area.bottom();
        const bool meetsX = scene.right() >= area.left() && scene.left() <= area.right();
        const bool meetsY = rows || (scene.bottom() >= area.top() && scene.top() <= area.bottom());
        if (inX && meetsY) {
            across.push_back({scene.left(), scene.right(), flippedX ? pixels.right() : pixels.left(),
                              flippedX ? pixels.left() : pixels.right()});
        }
        if (!rows && inY && meetsX) {
            down.push_back({scene.top(), scene.bottom(), flippedY ? pixels.bottom() : pixels.top(),
                            flippedY ? pixels.top() : pixels.bottom()});
        }
    });
    const auto [left, right] = WidenToReaches(area.left(), area.right(), across, widthPixels);
    const auto [top, bottom] = WidenToReaches(area.top(), area.bottom(), down, heightPixels);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int GraphicalView::CountPages(QPainter& painter, const QRectF& pageRect) const
{
    const Scaling scaling = GetScaling(GetPrintSettings(), m_graphics != nullptr);
    if (m_grid == nullptr) {
        return scaling.horizontal * scaling.vertical;
    }
    const QPointF scale = GetDevicePixelScale(*m_grid, painter);
    const TableWidget::PageList columns = m_grid->GetColumnPages(pageRect.width() / scale.x());
    const TableWidget::PageList rows = m_grid->GetRowPages(pageRect.height() / scale.y());
    // Nothing fits: PrintContents would print nothing on any of them.
    if (columns.empty() || rows.empty()) {
        return 0;
    }
    return boost::numeric_cast<int>(static_cast<long long>(rows.size()) *
                                    (static_cast<long long>(columns.size()) + scaling.horizontal - 1));
}

void GraphicalView::PrintContents(QPainter& painter, const QRectF& pageRect, int page) const
{
    const presentation::PrintSettings* settings = GetPrintSettings();
    const Scaling scaling = GetScaling(settings, m_graphics != nullptr);
    TableWidget::PageList columns;
    TableWidget::PageList rows;
    QPointF gridScale(1.0, 1.0);
    if (m_grid != nullptr) {
        gridScale = GetDevicePixelScale(*m_grid, painter);
        columns = m_grid->GetColumnPages(pageRect.width() / gridScale.x());
        rows = m_grid->GetRowPages(pageRect.height() / gridScale.y());
        if (columns.empty() || rows.empty()) {
            return;
        }
    }
    const int columnPages = boost::numeric_cast<int>(columns.size());
    const int across = m_grid != nullptr ? columnPages - 1 + scaling.horizontal : scaling.horizontal;
    const int column = (page - 1) % across;
    int row = (page - 1) / across;
    if (m_graphics != nullptr && GetSceneWidget().IsVerticallyFlipped()) {
        row = scaling.vertical - 1 - row;
    }

    const double paperWidth = pageRect.width() * across;
    const double paperHeight = pageRect.height() * scaling.vertical;
    QRectF area;
    if (settings != nullptr && settings->useCustomViewRect()) {
        area = QRectF(QPointF(settings->customViewRectLeft(), settings->customViewRectTop()),
                      QPointF(settings->customViewRectRight(), settings->customViewRectBottom()));
    } else if (m_graphics != nullptr) {
        area = m_graphics->GetScreenViewRect();
    }
    // The scene's share of the paper: with a grid, what its columns leave on the last of their
    // pages and the pages right of it.
    double lastColumnsWidth = 0.0;
    if (m_grid != nullptr) {
        const auto [lastFirst, lastLast] = columns.back();
        lastColumnsWidth = m_grid->GetColumnsWidth(lastFirst, lastLast) * gridScale.x();
    }
    const double sceneTotal = m_grid != nullptr
                                  ? std::max(0.0, paperWidth - (columnPages - 1) * pageRect.width() - lastColumnsWidth)
                                  : paperWidth;
    if (m_graphics != nullptr) {
        const QPointF axisScale = GetDevicePixelScale(*m_graphics, painter);
        const Axis* vertical = GetVerticalAxis();
        const Axis* horizontal = GetHorizontalAxis();
        const double axisWidth = vertical != nullptr && !vertical->isHidden() ? vertical->width() * axisScale.x() : 0.0;
        const double axisHeight =
            horizontal != nullptr && !horizontal->isHidden() ? horizontal->height() * axisScale.y() : 0.0;
        // The scene widget's pixels over all pages, each page's axes taken off.
        const double widthPixels = (sceneTotal - scaling.horizontal * axisWidth) / axisScale.x();
        const double heightPixels = (paperHeight - scaling.vertical * axisHeight) / axisScale.y();
        const QSizeF pixels(widthPixels, heightPixels);
        if (page == 1 || !m_widenedArea || !(m_widenedArea->area == area) || m_widenedArea->pixels != pixels) {
            const QRectF shown = area;
            const bool keepAspectRatio = GetSceneWidget().GetKeepAspectRatio();
            // What the items draw in pixels past the area is printed whole; fitting the aspect
            // ratio changes the scale, so the two go on until neither changes the area.
            for (int pass = 0; pass < 4; ++pass) {
                QRectF widened = WidenToDrawnItems(area, widthPixels, heightPixels);
                if (keepAspectRatio) {
                    widened = FitAspectRatio(widened, QSizeF(paperWidth - across * axisWidth,
                                                             paperHeight - scaling.vertical * axisHeight));
                }
                const bool same = widened == area;
                area = widened;
                if (same) {
                    break;
                }
            }
            // Every page of the printout looks at the items once.
            m_widenedArea = WidenedArea{shown, pixels, area};
        }
        area = m_widenedArea->widened;
    }

    QRectF paperRect = pageRect;
    QRectF sceneRect;
    if (m_grid != nullptr) {
        if (page == 1) {
            m_pageCache.clear();
        }
        double x = area.x();
        if (column > 0) {
            const auto previous = m_pageCache.find({column - 1, row});
            if (previous != m_pageCache.end()) {
                x = previous->second.x() + previous->second.width();
            }
        }
        ASSERT_MSG(row >= 0 && row < static_cast<int>(rows.size()), "verticalPage < pageRows.size()");
        const auto [first, last] = rows[static_cast<std::size_t>(row)];
        double height = 0.0;
        double blockHeight = 0.0;
        double y = 0.0;
        if (last < first) {
            blockHeight = m_grid->horizontalHeader()->isHidden() ? 0.0 : m_grid->horizontalHeader()->height();
        } else {
            height = m_grid->rowViewportPosition(last) + m_grid->rowHeight(last) - m_grid->rowViewportPosition(first);
            blockHeight = m_grid->GetRowsHeight(first, last);
            y = m_grid->rowViewportPosition(first) - m_grid->rowViewportPosition(0);
            // Below the last row the scene goes on: what it draws there (a text box) is printed
            // as far as the last page has room for it.
            if (m_graphics != nullptr && m_scene != nullptr && row == static_cast<int>(rows.size()) - 1) {
                const double room = pageRect.height() / gridScale.y() - blockHeight;
                const double extra = GetDrawnDepthBelow(*m_scene, area, y + height, room);
                height += extra;
                blockHeight += extra;
            }
        }
        paperRect.setHeight(blockHeight * gridScale.y());
        if (column < columnPages) {
            const auto [c1, c2] = columns[static_cast<std::size_t>(column)];
            painter.save();
            painter.translate(pageRect.topLeft());
            m_grid->Render(painter, first, last, c1, c2);
            painter.restore();
            if (column == columnPages - 1) {
                paperRect.setLeft(paperRect.left() + lastColumnsWidth);
            } else {
                paperRect.setWidth(0.0);
            }
        }
        const double width = sceneTotal > 0.0 ? paperRect.width() / sceneTotal * area.width() : 0.0;
        sceneRect = QRectF(x, y, width, height);
        m_pageCache[{column, row}] = sceneRect;
    } else {
        const double height = pageRect.height() / paperHeight * area.height();
        const double width = paperWidth > 0.0 ? pageRect.width() / paperWidth * area.width() : 0.0;
        sceneRect = QRectF(area.x() + column * width, area.y() + row * height, width, height);
    }

    if (m_graphics != nullptr) {
        m_graphics->Render(painter, paperRect, sceneRect, settings != nullptr ? settings->rasterizationQuality() : 1.0);
    }
    if (m_grid != nullptr) {
        painter.save();
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(QPointF(paperRect.left(), pageRect.top()), QPointF(paperRect.left(), pageRect.bottom()));
        painter.restore();
    }
}

int GraphicalView::CountAdditionalPages() const
{
    const presentation::PrintSettings* settings = GetPrintSettings();
    return m_legend != nullptr && settings != nullptr && settings->printLegendPage() ? 1 : 0;
}

bool GraphicalView::HasPrintableContents() const
{
    return m_grid == nullptr || m_grid->HasPrintableCells();
}

void GraphicalView::PrintAdditionalPage(QPainter& painter, const QRectF& pageRect, int) const
{
    ASSERT_MSG(m_legend, "m_legend");
    m_legend->Print(painter, pageRect);
}

void GraphicalView::BeginPrinting() const
{
    m_widenedArea.reset();
    if (m_graphics != nullptr) {
        m_graphics->BeginPrinting();
    }
}

void GraphicalView::EndPrinting() const
{
    m_widenedArea.reset();
    if (m_graphics != nullptr) {
        m_graphics->EndPrinting();
    }
}

int GraphicalView::GetExcelExportFlags() const
{
    return 255;
}

void GraphicalView::OnExportToExcel()
{
    if (m_grid == nullptr) {
        return;
    }
    // A typed name of another kind ("x.desktop") must never reach the system launcher: the
    // dialog gives every name the workbook's extension.
    const QString fileName = AskExcelFileName(
        this, tr("Export"), GetWorkingDirectory() + QLatin1Char('/') + MakeExportFileName(QStringLiteral("xlsx")));
    if (fileName.isEmpty()) {
        return;
    }
    int decimals = 0;
    if (const domain::Project* project = GetProject()) {
        decimals = std::any_cast<int>(GetPropertyValue(*project, QStringLiteral("decimalPlaces")));
    }
    // The worker writes a copy: a refresh during the export may rebuild the grid's rows.
    const ExcelSheetSnapshot snapshot =
        m_grid->MakeExcelSnapshot(static_cast<unsigned>(GetExcelExportFlags()), decimals);
    ProgressDialog progress(tr("Exporting..."), this);
    progress.Run([&snapshot, &fileName] { WriteExcelWorkbook(snapshot, fileName); });
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

}  // namespace mw::gui
