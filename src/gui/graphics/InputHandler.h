#pragma once

#include <optional>

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

class QInputEvent;
class QKeyEvent;
class QMouseEvent;

namespace mw::gui {

class GraphicalView;

/// One editing mode of a graphical view: turns the scene widget's mouse and key events
/// into actions. Every entry answers whether the mode goes on; false makes the view fall
/// back to a fresh selection handler. The view owns its handler.
class InputHandler : public QObject {
public:
    /// What every entry is handed.
    struct Event {
        /// Scene-widget pixels.
        QPoint pos;
        QPointF scenePos;
        bool control = false;
        bool shift = false;
        /// The Qt key code of a key event; -1 for mouse events.
        int key = -1;
        /// The event's button is the right one (synthetic moves: the right button is held).
        bool rightButton = false;
        /// The Qt event being delivered; null for synthetic moves. Not owned.
        QInputEvent* qtEvent = nullptr;
    };

    /// `actionId` names the action of the mode, kept checked while the handler lives;
    /// empty for modes without one.
    InputHandler(GraphicalView& view, const QString& actionId);
    ~InputHandler() override;

    virtual bool LButtonDown(const Event& event);
    virtual bool LButtonUp(const Event& event);
    virtual bool RButtonDown(const Event& event);
    virtual bool RButtonUp(const Event& event);
    virtual bool MButtonDown(const Event& event);
    virtual bool MButtonUp(const Event& event);
    virtual bool LButtonDblClk(const Event& event);
    virtual bool RButtonDblClk(const Event& event);
    virtual bool MouseMove(const Event& event);
    virtual bool KeyDown(const Event& event);
    virtual bool KeyUp(const Event& event);
    /// No cursor lets the scene widget show the cursors of the items under the pointer.
    virtual std::optional<QCursor> GetCursor() const;

    /// Shows the handler's cursor and sets the view's guide lines to match it.
    void Activate();

    // Delivery of the scene widget's Qt events to the entries; each returns the entry's result.
    bool DeliverMousePress(QMouseEvent* event);
    bool DeliverMouseRelease(QMouseEvent* event);
    bool DeliverMouseDoubleClick(QMouseEvent* event);
    bool DeliverMouseMove(QMouseEvent* event);
    bool DeliverKeyPress(QKeyEvent* event);
    bool DeliverKeyRelease(QKeyEvent* event);

    GraphicalView& GetView() const { return m_view; }
    const QString& GetActionId() const { return m_actionId; }

protected:
    Event MakeEvent(QMouseEvent* event) const;
    Event MakeEvent(QKeyEvent* event) const;

private:
    /// Keeps rubber bands and previews under the pointer when the view moves beneath it.
    void OnTransformationChanged();

    GraphicalView& m_view;
    QString m_actionId;
    bool m_wasCheckable = false;
};

}  // namespace mw::gui
