/*
 * Turns mouse input on draggables into the drag of a floating window and, at its end, a drop.
 * Client-area presses come in through the Qt event filter and caption presses through the native
 * one; both reach OnMousePress, which arms the state machine. OnMouseMove then makes the floating
 * window if there is none yet, moves it and tells the drop area under the cursor, and
 * OnMouseRelease hands the window to that area. SetState asserts the order none, predrag,
 * dragging, while a return to none is allowed from any state and clears what the drag had stored.
 */
#include "dock/DragManager.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include "dock/DockManager.h"
#include "dock/DropArea.h"
#include "dock/FloatingWindow.h"
#include "dock/WindowStack.h"
#include "utils/Exception.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace mw::dock {

bool NativeEventFilter::nativeEventFilter(const QByteArray& /*eventType*/, void* message, qintptr* /*result*/)
{
#ifdef Q_OS_WIN
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_NCLBUTTONDOWN && msg->wParam == HTCAPTION) {
        if (auto* draggable = dynamic_cast<Draggable*>(QWidget::find(reinterpret_cast<WId>(msg->hwnd)))) {
            // The halves are signed: x = -100 on a screen left of the primary one arrives as
            // 0xFF9C and would read as 65436 without the cast to short.
            const QPoint pos(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
            m_dragManager.OnMousePress(*draggable, true, pos);
        }
    }
#else
    Q_UNUSED(message);
    Q_UNUSED(m_dragManager);
#endif
    // False lets Windows process the press as usual, so its own move loop drags the window.
    return false;
}

DragManager& DragManager::GetInstance()
{
    static DragManager instance;
    return instance;
}

DragManager::DragManager()
{
    ASSERT(qApp);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &DragManager::OnApplicationStateChanged);
    m_nativeEventFilter = new NativeEventFilter(*this);
    QCoreApplication::instance()->installNativeEventFilter(m_nativeEventFilter);
    WindowStack::GetInstance();
}

DragManager::~DragManager()
{
    // The application may already be gone at program exit; the filter then goes with it.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(m_nativeEventFilter);
    }
    delete m_nativeEventFilter;
}

bool DragManager::eventFilter(QObject* watched, QEvent* event)
{
    auto* draggable = dynamic_cast<Draggable*>(watched);
    if (!draggable) {
        return false;
    }
    // In a caption drag the system moves the window, so the window's Move events stand in for
    // mouse moves. They carry no cursor position, hence the query.
    if (m_nonClientDrag && event->type() == QEvent::Move) {
        return OnMouseMove(*draggable, QCursor::pos());
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
        break;
    default:
        return false;
    }
    auto* mouseEvent = static_cast<QMouseEvent*>(event);
    const QPoint globalPos = mouseEvent->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouseEvent->button() == Qt::LeftButton) {
            OnMousePress(*draggable, false, globalPos);
        }
        // Not consumed, so that the widget still reacts to the click itself.
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonRelease:
        return mouseEvent->button() == Qt::LeftButton && OnMouseRelease();
    default:
        return OnMouseMove(*draggable, globalPos);
    }
}

bool DragManager::OnMousePress(Draggable& draggable, bool nonClient, const QPoint& globalPos)
{
    // While the floating window holds the grab every press goes to it: a second press there
    // cancels the drag too. A press that a child passes up to its floating window does not.
    if (m_state != STATE_NONE && m_floatingWindow && dynamic_cast<QWidget*>(&draggable) == m_floatingWindow) {
        SetState(STATE_NONE);
        return false;
    }
    m_nonClientDrag = nonClient;
    const bool isWindow = dynamic_cast<FloatingWindow*>(&draggable) != nullptr;
    // A caption press counts only on a floating window, a client press only on any other
    // draggable.
    if (nonClient != isWindow) {
        return false;
    }
    if (m_state != STATE_NONE) {
        SetState(STATE_NONE);
        return false;
    }
    ASSERT(!m_floatingWindow);
    SetState(STATE_PREDRAG);
    m_pressPos = globalPos;
    // SetState forgot the kind of drag along with the rest.
    m_nonClientDrag = nonClient;
    // A caption press already has its window, so there is no threshold to pass. The state still
    // goes through predrag because SetState accepts dragging only from there.
    if (nonClient) {
        SetState(STATE_DRAGGING);
        m_floatingWindow = dynamic_cast<FloatingWindow*>(&draggable);
    }
    return false;
}

bool DragManager::OnMouseMove(Draggable& draggable, const QPoint& globalPos)
{
    if (!m_floatingWindow) {
        if (m_state != STATE_PREDRAG) {
            return false;
        }
        auto* widget = dynamic_cast<QWidget*>(&draggable);
        if (!widget || !draggable.ExceedsDragThreshold(widget->mapFromGlobal(m_pressPos), widget->mapFromGlobal(globalPos))) {
            return false;
        }
        SetState(STATE_DRAGGING);
        // Taken before the content floats, since that can move the draggable. If the press maps to
        // (20, 10), a cursor at (600, 400) later puts the window at (580, 390).
        m_offset = draggable.MapFromGlobal(m_pressPos);
        m_floatingWindow = draggable.MakeFloatingWindow();
        ASSERT(m_floatingWindow && m_floatingWindow->isWindow());
        ASSERT(QWidget::mouseGrabber() == nullptr);
        ASSERT(m_floatingWindow);
        // From here on mouse events go to the floating window, which is why moves from other
        // draggables are turned away below.
        m_floatingWindow->grabMouse();
    } else if (dynamic_cast<QWidget*>(&draggable) != m_floatingWindow) {
        return false;
    }
    ASSERT(m_state == STATE_DRAGGING);
    ASSERT((m_nonClientDrag && QWidget::mouseGrabber() == nullptr) ||
           (!m_nonClientDrag && QWidget::mouseGrabber() == m_floatingWindow));
    if (!m_nonClientDrag) {
        m_floatingWindow->move(globalPos - m_offset);
    }
    auto* window = static_cast<FloatingWindow*>(m_floatingWindow.data());
    DropArea* area = DockManager::GetInstance().GetDropAreaAt(globalPos, *window);
    // The overlay is switched only when the area changes, so the area left behind hides its own
    // before the next one shows.
    if (area != m_dropArea) {
        if (m_dropArea) {
            m_dropArea->ShowOverlay(false);
        }
        m_dropArea = area;
        if (!m_dropArea) {
            return true;
        }
        m_dropArea->ShowOverlay(true);
        WindowStack::GetInstance().Raise(*m_floatingWindow);
    }
    if (!m_dropArea) {
        // Still over no drop area.
        return true;
    }
    m_dropArea->UpdateDropIndicator(*m_floatingWindow, globalPos);
    return true;
}

bool DragManager::OnMouseRelease()
{
    if (m_state == STATE_NONE) {
        return false;
    }
    // Both are copied because SetState clears the members. The reset comes before the drop, so the
    // grab is released and the overlay hidden by the time widgets change parents.
    QWidget* window = m_floatingWindow;
    DropArea* area = m_dropArea;
    SetState(STATE_NONE);
    // A press and release without a drag ends here unconsumed, as an ordinary click.
    if (!window) {
        return false;
    }
    if (area) {
        area->Drop(*static_cast<FloatingWindow*>(window));
    }
    return true;
}

void DragManager::SetState(State state)
{
    switch (state) {
    case STATE_DRAGGING:
        ASSERT(m_state == STATE_PREDRAG);
        break;
    case STATE_PREDRAG:
        ASSERT(m_state == STATE_NONE);
        break;
    case STATE_NONE:
        // A caption drag never takes the grab, so there may be none to release.
        if (m_floatingWindow && QWidget::mouseGrabber() == m_floatingWindow) {
            m_floatingWindow->releaseMouse();
        }
        m_floatingWindow = nullptr;
        if (m_dropArea) {
            m_dropArea->ShowOverlay(false);
            m_dropArea = nullptr;
        }
        m_pressPos = QPoint();
        m_offset = QPoint();
        m_nonClientDrag = false;
        break;
    }
    m_state = state;
}

void DragManager::OnApplicationStateChanged(Qt::ApplicationState state)
{
    // An inactive application may not get the release, so the drag ends here without a drop.
    if (state != Qt::ApplicationActive) {
        SetState(STATE_NONE);
    }
}

}  // namespace mw::dock
