/*
 * Turns the mouse and key events of a view's scene widget into calls of overridable entries, one
 * handler standing for one editing mode. Each Deliver method packs the Qt event into an Event with
 * MakeEvent and passes on the bool of the matching entry. The entries here do nothing and answer
 * true, so a mode overrides just the ones it needs. A zoom or scroll moves the scene under a
 * resting pointer, so OnTransformationChanged calls MouseMove with the current pointer position,
 * unless a real move is being delivered.
 */
#include "gui/graphics/InputHandler.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/services/ActionManager.h"
#include "gui/views/SceneWidget.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

/// Set while a real mouse move is delivered, so that the synthetic move a zoom or scroll
/// sends from inside it does not re-enter the handler. Shared by all views (GUI thread).
bool g_deliveringMove = false;

QAction* FindAction(const QString& id)
{
    if (id.isEmpty()) {
        return nullptr;
    }
    return ActionManager::GetInstance()->GetAction(id);
}

}  // namespace

// The action is looked up by id here and again in the destructor, so no pointer to it is kept in
// between. Activate has to be called separately: GetCursor is virtual and would not reach a
// derived class's override from this constructor.
InputHandler::InputHandler(GraphicalView& view, const QString& actionId) : m_view(view), m_actionId(actionId)
{
    if (view.HasScene()) {
        connect(&view.GetSceneWidget(), &SceneWidget::TransformationChanged, this,
                [this] { OnTransformationChanged(); });
    }
    if (QAction* action = FindAction(m_actionId)) {
        // Read before the next call overwrites it; an action must be checkable for its checked
        // state to show.
        m_wasCheckable = action->isCheckable();
        action->setCheckable(true);
        action->setChecked(true);
    }
}

// Undoes the constructor's change to the action. A second handler for the same action that is
// built before this one is destroyed would be left with its action unchecked.
InputHandler::~InputHandler()
{
    if (QAction* action = FindAction(m_actionId)) {
        action->setChecked(false);
        action->setCheckable(m_wasCheckable);
    }
}

bool InputHandler::LButtonDown(const Event&)
{
    return true;
}

bool InputHandler::LButtonUp(const Event&)
{
    return true;
}

bool InputHandler::RButtonDown(const Event&)
{
    return true;
}

bool InputHandler::RButtonUp(const Event&)
{
    return true;
}

bool InputHandler::MButtonDown(const Event&)
{
    return true;
}

bool InputHandler::MButtonUp(const Event&)
{
    return true;
}

bool InputHandler::LButtonDblClk(const Event&)
{
    return true;
}

bool InputHandler::RButtonDblClk(const Event&)
{
    return true;
}

bool InputHandler::MouseMove(const Event&)
{
    return true;
}

bool InputHandler::KeyDown(const Event&)
{
    return true;
}

bool InputHandler::KeyUp(const Event&)
{
    return true;
}

std::optional<QCursor> InputHandler::GetCursor() const
{
    return std::nullopt;
}

void InputHandler::Activate()
{
    const std::optional<QCursor> cursor = GetCursor();
    if (m_view.HasScene()) {
        m_view.GetSceneWidget().SetOverrideCursor(cursor);
    }
    // Bit 1 stands for the vertical axis and bit 2 for the horizontal one: a cross cursor with
    // both axes gives 1 | 2 = 3, any other cursor gives 0.
    int guideLines = 0;
    if (cursor && cursor->shape() == Qt::CrossCursor) {
        if (m_view.GetVerticalAxis() != nullptr) {
            guideLines |= 1;
        }
        if (m_view.GetHorizontalAxis() != nullptr) {
            guideLines |= 2;
        }
    }
    m_view.SetGuideLines(guideLines);
}

InputHandler::Event InputHandler::MakeEvent(QMouseEvent* event) const
{
    Event result;
    result.pos = event->pos();
    result.scenePos = m_view.GetSceneWidget().MapToScene(result.pos);
    result.control = event->modifiers().testFlag(Qt::ControlModifier);
    result.shift = event->modifiers().testFlag(Qt::ShiftModifier);
    result.key = -1;
    // Qt reports no button for a move, so this is false for real moves even while the right button
    // is held.
    result.rightButton = event->button() == Qt::RightButton;
    result.qtEvent = event;
    return result;
}

InputHandler::Event InputHandler::MakeEvent(QKeyEvent* event) const
{
    Event result;
    SceneWidget& scene = m_view.GetSceneWidget();
    // A key event carries no pointer position, so it is read from the screen and mapped into the
    // widget.
    result.pos = scene.mapFromGlobal(QCursor::pos());
    result.scenePos = scene.MapToScene(result.pos);
    result.control = event->modifiers().testFlag(Qt::ControlModifier);
    result.shift = event->modifiers().testFlag(Qt::ShiftModifier);
    result.key = event->key();
    result.rightButton = false;
    result.qtEvent = event;
    return result;
}

bool InputHandler::DeliverMousePress(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return LButtonDown(MakeEvent(event));
    case Qt::RightButton:
        return RButtonDown(MakeEvent(event));
    case Qt::MiddleButton:
        return MButtonDown(MakeEvent(event));
    // Other buttons have no entry and leave the mode running.
    default:
        return true;
    }
}

bool InputHandler::DeliverMouseRelease(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return LButtonUp(MakeEvent(event));
    case Qt::RightButton:
        return RButtonUp(MakeEvent(event));
    case Qt::MiddleButton:
        return MButtonUp(MakeEvent(event));
    default:
        return true;
    }
}

bool InputHandler::DeliverMouseDoubleClick(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return LButtonDblClk(MakeEvent(event));
    case Qt::RightButton:
        return RButtonDblClk(MakeEvent(event));
    default:
        return true;
    }
}

bool InputHandler::DeliverMouseMove(QMouseEvent* event)
{
    utils::ScopedValueRollback delivering(g_deliveringMove, true);
    return MouseMove(MakeEvent(event));
}

bool InputHandler::DeliverKeyPress(QKeyEvent* event)
{
    return KeyDown(MakeEvent(event));
}

bool InputHandler::DeliverKeyRelease(QKeyEvent* event)
{
    return KeyUp(MakeEvent(event));
}

void InputHandler::OnTransformationChanged()
{
    // If the entry handling a real move scrolls the view, the signal arrives here before that
    // entry has returned; without this check MouseMove would be called from inside itself.
    if (g_deliveringMove) {
        return;
    }
    SceneWidget& scene = m_view.GetSceneWidget();
    Event event;
    event.pos = scene.mapFromGlobal(QCursor::pos());
    event.scenePos = scene.MapToScene(event.pos);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    event.control = modifiers.testFlag(Qt::ControlModifier);
    event.shift = modifiers.testFlag(Qt::ShiftModifier);
    // The answer of MouseMove is dropped below, so a synthetic move cannot end the mode.
    event.rightButton = QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    // Runs from inside the scene widget's signal: nothing may unwind through Qt.
    RunBehindBarrier([&] { MouseMove(event); });
}

}  // namespace mw::gui
