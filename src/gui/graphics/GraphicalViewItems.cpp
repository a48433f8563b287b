// The graphical view's lookups of task items and dates, and its cursor read-out.

#include <QGraphicsItem>

#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/TaskItem.h"
#include "utils/Exception.h"

namespace mw::gui {

TaskItem* GraphicalView::GetTaskItem(const domain::Object* object) const
{
    const auto it = m_objectItems.find(object);
    if (it == m_objectItems.end()) {
        return nullptr;
    }
    for (QGraphicsItem* item : it->second) {
        if (auto* taskItem = dynamic_cast<TaskItem*>(item)) {
            return taskItem;
        }
    }
    return nullptr;
}

date::Date GraphicalView::GetDateAtCoordinate(double) const
{
    ASSERT_MSG(false, "false");
    return date::Date();
}

void GraphicalView::ShowCursorInfo(const QPointF&) {}

void GraphicalView::HideCursorInfo() {}

}  // namespace mw::gui
