#pragma once

#include "gui/graphics/PointInputHandlers.h"

namespace mw::gui {

class GanttView;

/// Draws a new task into the Gantt chart: press at the start in the row where the task is
/// to go, drag along the calendar axis, release at the finish. The rubber band sits at the
/// bar position of the row under the press point, and the new task takes that row's place
/// in the grid ("New <class>").
class GanttTaskInputHandler : public DualPointInputHandler {
    Q_OBJECT

public:
    /// The view must be a GanttView.
    explicit GanttTaskInputHandler(GraphicalView& view);
    ~GanttTaskInputHandler() override;

    /// The grid row under a scene point as the scene widget shows it; the last row below
    /// the rows.
    int GetRowAt(const QPointF& scenePoint) const;

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;

private:
    GanttView& m_view;
};

}  // namespace mw::gui
