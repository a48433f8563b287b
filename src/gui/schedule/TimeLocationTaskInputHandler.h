#pragma once

#include "gui/graphics/PointInputHandlers.h"

namespace mw::gui {

/// The mode in which the planner draws a new task in the time-location view: a plain drag
/// makes a non-linear task (rubber-band rectangle), a drag started with Shift a linear one
/// whose haul order follows the drag across the stations.
class TimeLocationTaskInputHandler : public DualPointInputHandler {
    Q_OBJECT

public:
    /// `view` is a time-location view; the view owns the handler.
    explicit TimeLocationTaskInputHandler(GraphicalView& view);
    ~TimeLocationTaskInputHandler() override;

    bool IsNonLinearTask() const { return m_nonLinearTask; }

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;

private:
    bool m_nonLinearTask = true;
};

}  // namespace mw::gui
