// Printing a graphical view in pages (grid columns first, the scene to their right) and the
// export of its grid to an Excel workbook.

#include <algorithm>
#include <any>
#include <memory>

#include <boost/numeric/conversion/cast.hpp>

#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QPainter>
#include <QUrl>

#include "domain/project/Project.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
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

}  // namespace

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
    if (m_graphics != nullptr && GetSceneWidget().GetKeepAspectRatio()) {
        const QPointF axisScale = GetDevicePixelScale(*m_graphics, painter);
        const Axis* vertical = GetVerticalAxis();
        const Axis* horizontal = GetHorizontalAxis();
        const double axisWidth = vertical != nullptr && !vertical->isHidden() ? vertical->width() * axisScale.x() : 0.0;
        const double axisHeight =
            horizontal != nullptr && !horizontal->isHidden() ? horizontal->height() * axisScale.y() : 0.0;
        area = FitAspectRatio(area, QSizeF(paperWidth - across * axisWidth, paperHeight - scaling.vertical * axisHeight));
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
        }
        paperRect.setHeight(blockHeight * gridScale.y());
        const auto [lastFirst, lastLast] = columns.back();
        const double lastColumnsWidth = m_grid->GetColumnsWidth(lastFirst, lastLast) * gridScale.x();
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
        const double sceneTotal =
            std::max(0.0, paperWidth - (columnPages - 1) * pageRect.width() - lastColumnsWidth);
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
    if (m_graphics != nullptr) {
        m_graphics->BeginPrinting();
    }
}

void GraphicalView::EndPrinting() const
{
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
    auto dialog = std::make_unique<QFileDialog>(this, tr("Export"),
                                                GetWorkingDirectory() + QLatin1Char('/') +
                                                    MakeExportFileName(QStringLiteral("xlsx")),
                                                FormatManager::GetFilter(FormatManager::Excel));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("xlsx"));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return;
    }
    QString fileName = dialog->selectedFiles().first();
    dialog.reset();
    // A typed name of another kind ("x.desktop") must never reach the system launcher.
    if (!fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        fileName += QStringLiteral(".xlsx");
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
