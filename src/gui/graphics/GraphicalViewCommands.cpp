// Modes, zoom, z-order, visibility and locking commands of the graphical view.

#include <QAction>
#include <QGraphicsItem>
#include <QMenu>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/BasicInputHandlers.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/services/ActionManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/GraphicsObject.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Turns each command into work for another part: an input handler for a mode, a view rectangle for
// a zoom, a transaction over objects for z-order, visibility and locking. With m_graphics null the
// zoom commands do nothing and no mode is available. The same availability test decides whether a
// mode can be entered and whether its shared action is enabled, so the two agree. Edits of objects
// loop over the whole set and commit once at the end, which makes one command one transaction.
constexpr double kZoomStep = 1.3;

// Indexed by the numeric value of InputMode, so the order must stay Select, Zoom, Pan, Split, with
// Select at 0.
const char* const kModeActionIds[] = {"SelectMode", "ZoomMode", "PanMode", "SplitMode"};

// Only objects that pass this test take part in the z-order commands. The casts accept derived
// classes too.
bool IsLayer(const domain::Object& object)
{
    return dynamic_cast<const domain::Location*>(&object) != nullptr ||
           dynamic_cast<const presentation::GraphicsObject*>(&object) != nullptr;
}

/// A drawn object's own flag, any other object's flag of this view.
void SetViewFlag(GraphicalView& view, domain::Object& object, const char* name, bool value)
{
    if (auto* graphics = dynamic_cast<presentation::GraphicsObject*>(&object)) {
        // For a drawn object, any name other than "visible" lands on the locked flag, so a third
        // flag would need a branch of its own here.
        if (std::string(name) == "visible") {
            graphics->visible.Set(value);
        } else {
            graphics->locked.Set(value);
        }
        return;
    }
    object.SetDynamicProperty(view.MakeSettingsKey(QString::fromLatin1(name)).toStdString(), value);
}

}  // namespace

bool GraphicalView::IsModeAvailable(InputMode mode) const
{
    ASSERT_MSG(mode != InputMode::Count, "false");
    if (m_graphics == nullptr) {
        return false;
    }
    // Split is refused here even when graphics are present. On such an answer SetMode returns
    // before its switch, and UpdateModeActions disables the action.
    return mode == InputMode::Select || mode == InputMode::Zoom || mode == InputMode::Pan;
}

QAction* GraphicalView::GetActionForMode(InputMode mode) const
{
    ASSERT_MSG(mode != InputMode::Count, "false");
    // Guards the array index: a mode outside Select to Split has no entry and yields null, which
    // callers have to test for.
    if (mode < InputMode::Select || mode > InputMode::Split) {
        return nullptr;
    }
    return ActionManager::GetInstance()->GetAction(QString::fromLatin1(kModeActionIds[static_cast<int>(mode)]));
}

void GraphicalView::SetMode(InputMode mode)
{
    ASSERT_MSG(mode != InputMode::Count, "false");
    ASSERT_MSG(mode != InputMode::None, "false");
    // Choosing the current mode again keeps the handler in place instead of replacing it with a
    // fresh one.
    if (!IsModeAvailable(mode) || mode == GetMode()) {
        return;
    }
    switch (mode) {
    case InputMode::Select:
        SetInputHandler(new SelectInputHandler(*this));
        break;
    case InputMode::Zoom:
        SetInputHandler(new ZoomInputHandler(*this));
        break;
    case InputMode::Pan:
        SetInputHandler(new PanInputHandler(*this));
        break;
    case InputMode::Split:
        SetInputHandler(new SplitInputHandler(*this));
        break;
    default:
        break;
    }
}

void GraphicalView::UpdateModeActions(bool active)
{
    // The actions belong to one shared manager, so a view that is not active must not overwrite
    // the state meant for the active one.
    if (!IsActiveView()) {
        return;
    }
    ActionManager& actions = *ActionManager::GetInstance();
    for (InputMode mode : {InputMode::Select, InputMode::Zoom, InputMode::Pan, InputMode::Split}) {
        QAction* action = GetActionForMode(mode);
        if (action == nullptr) {
            continue;
        }
        // Disabling alone would leave the check mark standing, so it is cleared as well.
        if (!active) {
            actions.SetEnabled(action, false);
            action->setChecked(false);
            continue;
        }
        actions.SetEnabled(action, IsModeAvailable(mode));
        action->setChecked(GetMode() == mode);
    }
}

// The class is ignored: dropping the current input handler ends whichever insertion is running,
// and the result is true even if there was none.
bool GraphicalView::CancelInsertObject(const ClassIdType&)
{
    SetInputHandler(nullptr);
    return true;
}

void GraphicalView::Zoom(double zoom)
{
    if (m_graphics == nullptr || zoom <= 0.0) {
        return;
    }
    SceneWidget& scene = GetSceneWidget();
    // The visible rectangle shrinks as the zoom grows. Going from zoom 1 to 2 gives a factor of
    // 0.5, so a view from x = 0 to 200 becomes 100 wide and runs from 50 to 150.
    const double factor = scene.GetZoom() / zoom;
    const QRectF view = scene.GetViewRect();
    const QPointF centre = view.center();
    QRectF result = view;
    // setWidth moves only the right edge, so the left edge is shifted afterwards to bring the
    // centre back. An axis that cannot be zoomed keeps its extent.
    if (scene.m_horizontallyZoomable) {
        result.setWidth(view.width() * factor);
        result.moveLeft(centre.x() - result.width() / 2.0);
    }
    if (scene.m_verticallyZoomable) {
        result.setHeight(view.height() * factor);
        result.moveTop(centre.y() - result.height() / 2.0);
    }
    scene.SetViewRect(result);
}

void GraphicalView::ZoomToExtents()
{
    if (m_graphics == nullptr) {
        return;
    }
    GetSceneWidget().SetViewRect(GetSceneWidget().GetSceneRect());
    SyncSceneToGrid();
}

void GraphicalView::ZoomIn()
{
    if (m_graphics != nullptr) {
        GetSceneWidget().Zoom(true, kZoomStep);
    }
}

void GraphicalView::ZoomOut()
{
    if (m_graphics != nullptr) {
        GetSceneWidget().Zoom(false, kZoomStep);
    }
}

void GraphicalView::ZoomToSelection()
{
    if (m_graphics == nullptr || GetSelection().empty()) {
        return;
    }
    QRectF bounds;
    for (domain::Object* object : GetSelection()) {
        const auto it = m_objectItems.find(object);
        // A selected object may have no items in this scene; it then adds nothing to the bounds.
        if (it == m_objectItems.end()) {
            continue;
        }
        for (const QGraphicsItem* item : it->second) {
            const auto* graphicsItem = dynamic_cast<const GraphicsItem*>(item);
            // Uniting with the null start rectangle yields the other rectangle unchanged, so the
            // origin is not pulled into the bounds.
            bounds |= graphicsItem != nullptr ? graphicsItem->GetSceneRect() : item->sceneBoundingRect();
        }
    }
    // Only a size of zero in both directions stops the zoom. A horizontal line with bounds of 50
    // by 0 still goes on.
    if (bounds.width() == 0.0 && bounds.height() == 0.0) {
        return;
    }
    GetSceneWidget().ZoomToRect(bounds);
    // One step back out, by kZoomStep, leaves a margin so that the selection does not touch the
    // edges of the view.
    ZoomOut();
}

namespace {

using Reorder = void (presentation::ViewSettings::*)(const domain::Object*);

// Applies the given ViewSettings member function to each layer in the selection, within one
// transaction. Other selected objects are passed over, and without settings no transaction is
// started.
void ReorderSelection(GraphicalView& view, Reorder reorder, const QString& message)
{
    presentation::ViewSettings* settings = view.GetViewSettings();
    if (settings == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : view.GetSelection()) {
        if (IsLayer(*object)) {
            (settings->*reorder)(object);
        }
    }
    transaction.Commit(message);
}

}  // namespace

void GraphicalView::BringToFront()
{
    ReorderSelection(*this, &presentation::ViewSettings::BringToFront, tr("Bring to front"));
}

void GraphicalView::SendToBack()
{
    ReorderSelection(*this, &presentation::ViewSettings::SendToBack, tr("Send to back"));
}

void GraphicalView::BringForward()
{
    ReorderSelection(*this, &presentation::ViewSettings::BringForward, tr("Bring forward"));
}

void GraphicalView::SendBackward()
{
    ReorderSelection(*this, &presentation::ViewSettings::SendBackward, tr("Send backward"));
}

// Takes the objects from the caller, so showing or hiding a whole class works without changing the
// selection. An empty set still runs through to Commit.
void GraphicalView::SetObjectsVisible(const ObjectSet& objects, bool visible)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : objects) {
        SetViewFlag(*this, *object, "visible", visible);
    }
    transaction.Commit(visible ? tr("Show objects") : tr("Hide objects"));
}

void GraphicalView::ShowSelected()
{
    SetObjectsVisible(GetSelection(), true);
}

void GraphicalView::HideSelected()
{
    SetObjectsVisible(GetSelection(), false);
}

void GraphicalView::LockSelected()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : GetSelection()) {
        SetViewFlag(*this, *object, "locked", true);
    }
    transaction.Commit(tr("Lock objects"));
}

void GraphicalView::UnlockSelected()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : GetSelection()) {
        SetViewFlag(*this, *object, "locked", false);
    }
    transaction.Commit(tr("Unlock objects"));
}

void GraphicalView::AddContextMenuActions(QMenu& menu, gui::Table* table)
{
    // One layer is enough to offer the z-order entries, since ReorderSelection skips whatever else
    // is selected.
    bool layers = false;
    for (const domain::Object* object : GetSelection()) {
        layers = layers || IsLayer(*object);
    }
    if (layers) {
        ActionManager& actions = *ActionManager::GetInstance();
        for (const char* id : {"BringToFront", "SendToBack", "BringForward", "SendBackward"}) {
            if (QAction* action = actions.GetAction(QString::fromLatin1(id))) {
                menu.addAction(action);
            }
        }
        menu.addSeparator();
    }
    // QMenu collapses neighbouring separators by default, so this one does not show twice after
    // the z-order entries.
    menu.addSeparator();
    DocumentView::AddContextMenuActions(menu, table);
}

}  // namespace mw::gui
