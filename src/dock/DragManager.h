#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "dock/DropArea.h"

namespace mw::dock {

class Draggable;
class DragManager;

/// Hands native caption presses of floating windows to the drag manager. Only Windows reports
/// them; elsewhere the window manager keeps them and the filter has nothing to do.
class NativeEventFilter : public QAbstractNativeEventFilter {
public:
    explicit NativeEventFilter(DragManager& dragManager) : m_dragManager(dragManager) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    DragManager& m_dragManager;
};

/// Moves frames and dock widgets with the mouse: watches the draggables through an event filter
/// and lets the drop area under the cursor show and carry out the drop.
class DragManager : public QObject {
public:
    enum State {
        STATE_NONE = 0,
        STATE_PREDRAG = 1,
        STATE_DRAGGING = 2,
    };

    static DragManager& GetInstance();

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool OnMousePress(Draggable& draggable, bool nonClient, const QPoint& globalPos);
    bool OnMouseMove(Draggable& draggable, const QPoint& globalPos);
    bool OnMouseRelease();
    void SetState(State state);
    void OnApplicationStateChanged(Qt::ApplicationState state);

    State GetState() const { return m_state; }
    QWidget* GetFloatingWindow() const { return m_floatingWindow; }
    DropArea* GetDropArea() const { return m_dropArea; }

private:
    DragManager();
    ~DragManager() override;

    State m_state = STATE_NONE;
    // Guarded: a window or area may go away in the middle of a drag.
    QPointer<QWidget> m_floatingWindow;
    QPoint m_pressPos;
    QPoint m_offset;
    bool m_nonClientDrag = false;
    QPointer<DropArea> m_dropArea;
    NativeEventFilter* m_nativeEventFilter = nullptr;
};

}  // namespace mw::dock
