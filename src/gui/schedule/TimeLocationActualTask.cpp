/*
 * Draws a task's recorded progress through one TimeLocationTaskLine, which the constructor builds
 * and the item owns for its lifetime. UpdateGeometry lays that line out, and the shape, rectangle,
 * hit-test and paint calls then read from it. Chunks that all span the whole task are first folded
 * into one, which gives a single line from the earliest to the latest recorded time.
 */
#include "gui/schedule/TimeLocationActualTask.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>

#include "date/Calendar.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/Task.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/schedule/TimeLocationTaskLine.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

namespace {

/// Actuals recorded over the whole task (stations 0 to 1) become one chunk over all their times.
std::vector<domain::Chunk> MergeWholeTaskChunks(const std::vector<domain::Chunk>& chunks)
{
    if (chunks.empty()) {
        return chunks;
    }
    for (const domain::Chunk& chunk : chunks) {
        // The comparison is exact, and a single chunk over part of the stations keeps the whole
        // list as it is: one from 0 to 0.5 beside one from 0 to 1 prevents merging.
        if (chunk.cellStart != 0.0 || chunk.cellEnd != 1.0) {
            return chunks;
        }
    }
    domain::Chunk merged = chunks.front();
    // Only the two dates are cleared; the other fields stay those of the first chunk. The loop
    // skips invalid dates, so 3 to 5 May and 1 to 2 May become 1 to 5 May.
    merged.workStart = date::Date();
    merged.workFinish = date::Date();
    const auto earlier = [](date::Date& into, const date::Date& date, bool earliest) {
        if (date.IsValid() && (!into.IsValid() || (earliest ? date < into : into < date))) {
            into = date;
        }
    };
    for (const domain::Chunk& chunk : chunks) {
        for (const date::Date& date : {chunk.workStart, chunk.workFinish}) {
            earlier(merged.workStart, date, true);
            earlier(merged.workFinish, date, false);
        }
    }
    return {merged};
}

}  // namespace

TimeLocationActualTask::TimeLocationActualTask(TimeLocationView& view, const domain::Task& task,
                                               const std::vector<domain::Chunk>& chunks,
                                               std::shared_ptr<const date::Calendar> calendar)
    : GraphicsItem(view.HasScene() ? &view.GetSceneWidget() : nullptr, nullptr), m_task(&task)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable);
    SetGeometryDeferred(true);
    m_line = std::make_unique<TimeLocationTaskLine>(view, task, MergeWholeTaskChunks(chunks), std::move(calendar), true);
    m_line->SetDotted();
    m_tooltip = MakeToolTip(task, MakeActualToolTipProperties(), QString());
}

TimeLocationActualTask::~TimeLocationActualTask() = default;

QStringList TimeLocationActualTask::MakeActualToolTipProperties()
{
    return {QStringLiteral("actualStartTime"), QStringLiteral("actualFinishTime"), QStringLiteral("material"),
            QStringLiteral("actualQuantity_u")};
}

QPainterPath TimeLocationActualTask::GetShape() const
{
    return m_line->GetMarkerPath();
}

void TimeLocationActualTask::UpdateGeometry(const QTransform& transform)
{
    // Actuals are not dragged, so the line gets no replacement start date and a time scale of 1.
    m_line->UpdateGeometry(transform, std::nullopt, 1.0);
}

bool TimeLocationActualTask::KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const
{
    // The line's path can go out of date while the transform stays the same, so both conditions
    // must hold before the old layout is kept.
    return m_line->IsPathCurrent() && GraphicsItem::KeepsGeometryUnder(last, transform);
}

bool TimeLocationActualTask::contains(const QPointF& point) const
{
    return boundingRect().contains(point) && shape().contains(point);
}

QPainterPath TimeLocationActualTask::shape() const
{
    return m_line->GetShape();
}

QRectF TimeLocationActualTask::GetRect() const
{
    return m_line->GetShapeRect();
}

void TimeLocationActualTask::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    m_line->Paint(*painter);
}

void TimeLocationActualTask::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setToolTip(m_tooltip);
    GraphicsItem::hoverMoveEvent(event);
}

}  // namespace mw::gui
