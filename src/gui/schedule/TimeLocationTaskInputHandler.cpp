/*
 * Turns a drag in the time-location view into a new task. MakeItem supplies the rubber band,
 * MoveItem stretches it to the pointer, and MakeObject builds the task from the two end points
 * alone: vertical positions become dates, horizontal ones stations. The kind of task is decided in
 * MakeItem and read again in MakeObject, so MakeItem has to run first in each drag.
 */
#include "gui/schedule/TimeLocationTaskInputHandler.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/ChooseLocation.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/LineGraphicsItem.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "utils/Exception.h"

namespace mw::gui {

TimeLocationTaskInputHandler::TimeLocationTaskInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertTask"),
                            tr("Left click and drag to add non-linear task. Hold Shift to add linear task. Right click "
                               "or Esc to cancel."))
{
}

TimeLocationTaskInputHandler::~TimeLocationTaskInputHandler() = default;

std::unique_ptr<GraphicsObjectItem> TimeLocationTaskInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    // Shift is sampled once, here. MakeObject reads the stored flag, so letting go of Shift in
    // mid-drag changes neither the rubber band nor the task's order.
    m_nonLinearTask = !QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    if (m_nonLinearTask) {
        return std::make_unique<RectangleGraphicsItem>(QRectF(start, start), &widget, nullptr);
    }
    return std::make_unique<LineGraphicsItem>(QLineF(start, start), QPen(), QBrush(), &widget, nullptr);
}

void TimeLocationTaskInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    if (auto* line = dynamic_cast<LineGraphicsItem*>(&item)) {
        line->SetLine(QLineF(start, current));
    } else if (auto* rectangle = dynamic_cast<RectangleGraphicsItem*>(&item)) {
        rectangle->SetRect(QRectF(start, current));
    }
}

domain::Object* TimeLocationTaskInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start,
                                                         const QPointF& end)
{
    GraphicalView& view = GetView();
    Axis* timeAxis = view.GetVerticalAxis();
    ASSERT(timeAxis != nullptr);
    date::Date first = ToDate(timeAxis->ToValue(start.y()).toDateTime());
    date::Date second = ToDate(timeAxis->ToValue(end.y()).toDateTime());
    // A drag towards earlier dates ends before it starts; the swap keeps startTime at or before
    // finishTime.
    if (second < first) {
        std::swap(first, second);
    }

    const DrawnLocationRange range = ChooseDrawnLocationRange(view, start.x(), end.x());
    const domain::Location* location = range.location;
    const double pressStation = range.pressStation;
    const double releaseStation = range.releaseStation;
    domain::TaskOrder order = domain::TaskOrder::NON_LINEAR;
    if (!m_nonLinearTask) {
        // Pressing at station 300 and releasing at 100 gives HIGH, the reverse gives LOW, and
        // equal stations give LOW.
        order = pressStation > releaseStation ? domain::TaskOrder::HIGH : domain::TaskOrder::LOW;
    }

    domain::Project* project = GetProject();
    ASSERT(project != nullptr);
    auto* task = domain::AnnounceCreated(new domain::Task(*project));
    task->startTime.Set(first);
    task->finishTime.Set(second);
    task->location.Set(const_cast<domain::Location*>(location));
    // The stations are stored in ascending order, so the direction of the drag survives only in
    // the task's order.
    task->Add(std::min(pressStation, releaseStation), std::max(pressStation, releaseStation), 0.0, true);
    task->order.Set(order);
    return task;
}

}  // namespace mw::gui
