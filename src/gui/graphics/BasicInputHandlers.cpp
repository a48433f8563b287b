/*
 * Turns mouse and key events into selecting, panning, zooming and splitting in a graphical view,
 * with one handler class for each mode. A drag is measured from the scene point stored at the
 * press; moves update the band or the view, and the release ends the gesture. The select and zoom
 * handlers show a drag with a rubber band item that they add to the scene but delete themselves.
 * The select handler offers events to the scene's items first, while the other modes act on the
 * view directly and answer false to Escape, which ends them.
 */
#include "gui/graphics/BasicInputHandlers.h"

#include <cmath>

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "gui/foundation/Icons.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

constexpr double kZoomFactor = 1.3;

// Control is tested first, so with Control and Shift both held the result is Extend with Toggle.
GraphicalView::SelectFlags ModifierFlags(const InputHandler::Event& event)
{
    if (event.control) {
        return GraphicalView::SelectFlags(GraphicalView::Extend | GraphicalView::Toggle);
    }
    if (event.shift) {
        return GraphicalView::Extend;
    }
    return GraphicalView::SelectFlags(0);
}

bool IsEscape(const InputHandler::Event& event)
{
    return event.key == Qt::Key_Escape;
}

/// A magnifier, drawn when the program's cursor image is not among the resources.
QCursor MakeZoomCursor()
{
    QPixmap pixmap(QStringLiteral(":/resources/cursors/zoom.png"));
    if (pixmap.isNull()) {
        pixmap = QPixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawEllipse(QPointF(13, 11), 8, 8);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(QPointF(19, 17), QPointF(28, 26));
    }
    // The hot spot is the centre of the drawn lens, so the point being zoomed lies in the middle
    // of the glass.
    return QCursor(pixmap, 13, 11);
}

}  // namespace

// --- selection ---

SelectInputHandler::SelectInputHandler(GraphicalView& view) : InputHandler(view, QString()) {}

// The handler may go away in the middle of a drag. Deleting the item also takes it out of the
// scene.
SelectInputHandler::~SelectInputHandler()
{
    DeleteRubberBand();
}

void SelectInputHandler::DeleteRubberBand()
{
    delete m_rubberBand;
    m_rubberBand = nullptr;
}

bool SelectInputHandler::LButtonDown(const Event& event)
{
    m_pressScenePos = event.scenePos;
    m_pressPos = event.pos;
    // The selection as it was at the press; MouseMove hands this same set to SelectObjects for
    // each new band rect, so the moves do not build on one another's results.
    m_baseSelection = GetView().GetSelection();
    SceneWidget& scene = GetView().GetSceneWidget();
    const bool accepted = scene.SendMousePress(dynamic_cast<QMouseEvent*>(event.qtEvent));
    GraphicalView::SelectFlags flags = ModifierFlags(event);
    // From here on m_rubberBand tells who owns the gesture. Null means that the scene has the
    // press and receives the moves and the release too; otherwise the handler draws a band and
    // keeps the release to itself.
    if (accepted) {
        flags = GraphicalView::SelectFlags(flags | GraphicalView::KeepIfSelected);
    } else {
        // A second button can be pressed while a band is still up; without this, the old item
        // would stay in the scene with nothing left to delete it.
        DeleteRubberBand();
        m_rubberBand = MakeRubberBandItem(QRectF(m_pressScenePos, QSizeF(0.0, 0.0)));
        GetView().GetScene().addItem(m_rubberBand);
        if (event.rightButton) {
            flags = GraphicalView::SelectFlags(flags | GraphicalView::KeepIfSelected);
        }
    }
    // The click's selection is made at the press already, so the release has only the band to
    // remove.
    GetView().SelectObjects(m_pressPos, flags, &m_baseSelection);
    return true;
}

bool SelectInputHandler::LButtonUp(const Event& event)
{
    if (m_rubberBand != nullptr) {
        DeleteRubberBand();
    } else {
        GetView().GetSceneWidget().SendMouseRelease(dynamic_cast<QMouseEvent*>(event.qtEvent));
    }
    return true;
}

bool SelectInputHandler::RButtonDown(const Event& event)
{
    return LButtonDown(event);
}

bool SelectInputHandler::RButtonUp(const Event& event)
{
    // The context menu opens only where the scene did not accept the press. The band is removed
    // before the menu appears, and the position is converted because the menu needs screen
    // coordinates.
    if (m_rubberBand != nullptr) {
        DeleteRubberBand();
        GetView().ShowContextMenu(GetView().GetSceneWidget().mapToGlobal(event.pos));
    } else {
        GetView().GetSceneWidget().SendMouseRelease(dynamic_cast<QMouseEvent*>(event.qtEvent));
    }
    return true;
}

void SelectInputHandler::OpenObjectDialog()
{
    if (!GetView().GetSelection().empty()) {
        GetView().OnProperties();
    }
}

bool SelectInputHandler::LButtonDblClk(const Event& event)
{
    // An item that takes the double click keeps it; the dialog opens only when the scene refuses
    // the event.
    if (GetView().GetSceneWidget().SendMouseDoubleClick(dynamic_cast<QMouseEvent*>(event.qtEvent))) {
        return true;
    }
    OpenObjectDialog();
    return true;
}

bool SelectInputHandler::MouseMove(const Event& event)
{
    // Without a band the move belongs to an item drag or a plain hover. A move that stays on the
    // pressed pixel is passed on as well, so a click's selection is not replaced by that of an
    // empty band.
    if (m_rubberBand == nullptr || event.pos == m_pressPos) {
        GetView().GetSceneWidget().SendMouseMove(dynamic_cast<QMouseEvent*>(event.qtEvent));
        return true;
    }
    // Dragging up or left gives negative sizes, which normalized() turns round: from (100, 80) to
    // (60, 50) the band lies at (60, 50), 40 wide and 30 high.
    m_rubberBand->setRect(QRectF(m_pressScenePos, event.scenePos).normalized());
    GetView().SelectObjects(QRect(m_pressPos, event.pos).normalized(), ModifierFlags(event), &m_baseSelection);
    GetView().GetSceneWidget().update();
    return true;
}

bool SelectInputHandler::KeyDown(const Event& event)
{
    // The scene's items see the key first, so Return or Delete typed into an item that uses it
    // neither opens the dialog nor removes the selection.
    if (GetView().GetSceneWidget().SendKeyPress(dynamic_cast<QKeyEvent*>(event.qtEvent))) {
        return true;
    }
    if (GetView().GetSelection().empty()) {
        return true;
    }
    if (event.key == Qt::Key_Return || event.key == Qt::Key_Enter) {
        OpenObjectDialog();
    } else if (event.key == Qt::Key_Delete) {
        GetView().OnDelete();
    }
    return true;
}

bool SelectInputHandler::KeyUp(const Event& event)
{
    GetView().GetSceneWidget().SendKeyRelease(dynamic_cast<QKeyEvent*>(event.qtEvent));
    return true;
}

// --- pan ---

PanInputHandler::PanInputHandler(GraphicalView& view) : InputHandler(view, QString()) {}

bool PanInputHandler::LButtonDown(const Event& event)
{
    m_pressScenePos = event.scenePos;
    m_dragging = true;
    // GetCursor chooses the open or closed hand by m_dragging, so the flag is changed before
    // Activate, here and at the release.
    Activate();
    return true;
}

bool PanInputHandler::LButtonUp(const Event&)
{
    m_dragging = false;
    Activate();
    return true;
}

bool PanInputHandler::MButtonDown(const Event& event)
{
    return LButtonDown(event);
}

bool PanInputHandler::MButtonUp(const Event& event)
{
    return LButtonUp(event);
}

bool PanInputHandler::MouseMove(const Event& event)
{
    if (!m_dragging) {
        return true;
    }
    // The press point is not moved along, because each pan brings it back under the pointer.
    // Grabbed at x 100 with the pointer now over 130, the delta is -30; after the pan the pointer
    // is over 100 again and the delta is zero.
    const QPointF delta = m_pressScenePos - event.scenePos;
    if (!utils::AreEqual(std::abs(delta.x()) + std::abs(delta.y()), 0.0)) {
        GetView().GetSceneWidget().Pan(delta);
    }
    return true;
}

bool PanInputHandler::KeyDown(const Event& event)
{
    // False for Escape alone tells the caller that the key was not consumed here; the zoom and
    // split modes answer the same way.
    return !IsEscape(event);
}

std::optional<QCursor> PanInputHandler::GetCursor() const
{
    return QCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// --- zoom ---

ZoomInputHandler::ZoomInputHandler(GraphicalView& view) : InputHandler(view, QString()) {}

ZoomInputHandler::~ZoomInputHandler()
{
    DeleteRubberBand();
}

void ZoomInputHandler::DeleteRubberBand()
{
    delete m_rubberBand;
    m_rubberBand = nullptr;
}

bool ZoomInputHandler::LButtonDown(const Event& event)
{
    m_pressScenePos = event.scenePos;
    DeleteRubberBand();
    m_rubberBand = MakeRubberBandItem(QRectF(m_pressScenePos, QSizeF(0.0, 0.0)));
    GetView().GetScene().addItem(m_rubberBand);
    return true;
}

bool ZoomInputHandler::MouseMove(const Event& event)
{
    if (m_rubberBand != nullptr) {
        m_rubberBand->setRect(QRectF(m_pressScenePos, event.scenePos).normalized());
        GetView().GetSceneWidget().update();
    }
    return true;
}

bool ZoomInputHandler::LButtonUp(const Event& event)
{
    if (m_rubberBand != nullptr) {
        DeleteRubberBand();
        GetView().GetSceneWidget().update();
    }
    SceneWidget& scene = GetView().GetSceneWidget();
    // A release on exactly the pressed point counts as a click and zooms in by kZoomFactor.
    // Pressed at (10, 20) and released at (50, 40), it zooms to the rect at (10, 20), 40 wide and
    // 20 high.
    if (event.scenePos == m_pressScenePos) {
        scene.ZoomAt(event.scenePos, true, kZoomFactor, true, true);
    } else {
        scene.ZoomToRect(QRectF(m_pressScenePos, event.scenePos).normalized());
    }
    return true;
}

bool ZoomInputHandler::RButtonUp(const Event& event)
{
    GetView().GetSceneWidget().ZoomAt(event.scenePos, false, kZoomFactor, true, true);
    return true;
}

bool ZoomInputHandler::KeyDown(const Event& event)
{
    return !IsEscape(event);
}

std::optional<QCursor> ZoomInputHandler::GetCursor() const
{
    return MakeZoomCursor();
}

// --- split ---

SplitInputHandler::SplitInputHandler(GraphicalView& view) : InputHandler(view, QString()) {}

bool SplitInputHandler::LButtonUp(const Event& event)
{
    // A refresh while the dialog runs may delete this handler: nothing of it is used after.
    if (GetViewDialogs().splitByStationDialog) {
        GetViewDialogs().splitByStationDialog(GetView(), event.scenePos);
    }
    return true;
}

bool SplitInputHandler::KeyDown(const Event& event)
{
    return !IsEscape(event);
}

std::optional<QCursor> SplitInputHandler::GetCursor() const
{
    return QCursor(Qt::CrossCursor);
}

}  // namespace mw::gui
