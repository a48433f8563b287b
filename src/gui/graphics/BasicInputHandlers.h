#pragma once

#include <QPoint>
#include <QPointF>

#include "gui/foundation/ViewTypes.h"
#include "gui/graphics/InputHandler.h"

class QGraphicsRectItem;

namespace mw::gui {

/// The default mode: clicks and rubber bands select, presses the scene accepts drag items,
/// a double click or Return opens the object dialog, Delete removes the selection.
class SelectInputHandler : public InputHandler {
public:
    explicit SelectInputHandler(GraphicalView& view);
    ~SelectInputHandler() override;

    bool LButtonDown(const Event& event) override;
    bool LButtonUp(const Event& event) override;
    bool RButtonDown(const Event& event) override;
    bool RButtonUp(const Event& event) override;
    bool LButtonDblClk(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    bool KeyUp(const Event& event) override;

    bool HasRubberBand() const { return m_rubberBand != nullptr; }

private:
    void DeleteRubberBand();
    void OpenObjectDialog();

    QGraphicsRectItem* m_rubberBand = nullptr;
    QPointF m_pressScenePos;
    QPoint m_pressPos;
    ObjectSet m_baseSelection;
};

/// Drags the scene: the grabbed scene point stays under the pointer. Escape ends the mode.
class PanInputHandler : public InputHandler {
public:
    explicit PanInputHandler(GraphicalView& view);

    bool LButtonDown(const Event& event) override;
    bool LButtonUp(const Event& event) override;
    bool MButtonDown(const Event& event) override;
    bool MButtonUp(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    bool IsDragging() const { return m_dragging; }

private:
    QPointF m_pressScenePos;
    bool m_dragging = false;
};

/// A click zooms in about the point, a drag zooms to the dragged rect, a right click zooms
/// out. Escape ends the mode.
class ZoomInputHandler : public InputHandler {
public:
    explicit ZoomInputHandler(GraphicalView& view);
    ~ZoomInputHandler() override;

    bool LButtonDown(const Event& event) override;
    bool LButtonUp(const Event& event) override;
    bool RButtonUp(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    bool HasRubberBand() const { return m_rubberBand != nullptr; }

private:
    void DeleteRubberBand();

    QGraphicsRectItem* m_rubberBand = nullptr;
    QPointF m_pressScenePos;
};

/// Each release opens the split-by-station dialog for the stations that the view's
/// horizontal location axis shows under the pointer. Escape ends the mode.
class SplitInputHandler : public InputHandler {
public:
    explicit SplitInputHandler(GraphicalView& view);

    bool LButtonUp(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;
};

}  // namespace mw::gui
