#pragma once

#include "gui/graphics/PointInputHandlers.h"

namespace mw::gui {

/// The mode in which the planner draws a new task in the mass-haul view: a click (or a drag
/// that stays at one station) makes a non-linear task at that station, a drag a linear task
/// over the dragged stations whose amount matches the dragged area, cut above the centre
/// line and fill below it.
class MassHaulTaskInputHandler : public DualPointInputHandler {
    Q_OBJECT

public:
    /// `view` is a mass-haul view; the view owns the handler.
    explicit MassHaulTaskInputHandler(GraphicalView& view);
    ~MassHaulTaskInputHandler() override;

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;
};

}  // namespace mw::gui
