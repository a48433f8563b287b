/*
 * Turns two scene points into a new task: x gives its dates through the view's horizontal axis, y
 * of the press point gives its row. MakeItem supplies the rubber band, MoveItem lays it out again
 * from both points, and MakeObject creates the task from the same two points. MoveItem and
 * MakeObject both use GetRowAt on the start point, so the band and the task agree on the row.
 */
#include "gui/schedule/GanttTaskInputHandler.h"

#include <utility>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/schedule/GanttView.h"
#include "gui/views/SceneWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

constexpr double kInputBarHeight = 8.0;

}  // namespace

GanttTaskInputHandler::GanttTaskInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertTask"), QString()), m_view(dynamic_cast<GanttView&>(view))
{
}

GanttTaskInputHandler::~GanttTaskInputHandler() = default;

int GanttTaskInputHandler::GetRowAt(const QPointF& scenePoint) const
{
    const GraphicalView::Table* grid = m_view.GetGrid();
    ASSERT(grid);
    // Scene y follows the grid's scrolled viewport, so the row is looked up in widget pixels.
    const QPoint pixel = m_view.GetSceneWidget().MapFromScene(scenePoint);
    const int row = grid->rowAt(pixel.y());
    // rowAt gives -1 where there is no row; the last row stands in, which is again -1 when the
    // grid is empty.
    return row >= 0 ? row : grid->GetRowCount() - 1;
}

std::unique_ptr<GraphicsObjectItem> GanttTaskInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    return std::make_unique<RectangleGraphicsItem>(QRectF(start, start), &widget, nullptr);
}

void GanttTaskInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    const GraphicalView::Table* grid = m_view.GetGrid();
    ASSERT(grid);
    // The row comes from the start point alone, so vertical movement during the drag leaves the
    // band in its row.
    const int row = GetRowAt(start);
    const int top = grid->rowViewportPosition(row);
    // Half the bar height above the row's middle: a row 20 high at scene y 40 gives 40 + 10 - 4 =
    // 46, so the bar covers 46 to 54.
    const double y = m_view.GetSceneWidget().MapToScene(QPoint(0, top)).y() + grid->rowHeight(row) * 0.5 - 4.0;
    // The cast relies on MakeItem creating the item. A drag to the left gives a negative width,
    // which normalized() turns round.
    static_cast<RectangleGraphicsItem&>(item).SetRect(
        QRectF(QPointF(start.x(), y), QPointF(current.x(), y + kInputBarHeight)).normalized());
}

domain::Object* GanttTaskInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start, const QPointF& end)
{
    const Axis* axis = m_view.GetHorizontalAxis();
    date::Date first = ToDate(axis->ToValue(start.x()).toDateTime());
    date::Date last = ToDate(axis->ToValue(end.x()).toDateTime());
    // A drag from 10 March back to 3 March still starts on the 3rd; equal dates stay as they are.
    if (last < first) {
        std::swap(first, last);
    }
    // The order and the row are both taken before the task exists, so the new task cannot affect
    // either.
    const bool sorted = m_view.StoreRowOrder();
    ASSERT(m_view.GetGrid());
    const int row = GetRowAt(start);

    auto* task = new domain::Task(*GetProject());
    task->NotifyCreated();
    task->startTime.Set(first);
    task->finishTime.Set(last);
    // The task goes into the tree where it was drawn, beside the task of that row.
    m_view.PlaceNewObject(*task, row, sorted);
    m_view.RevealSoon(*task);
    return task;
}

}  // namespace mw::gui
