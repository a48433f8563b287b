/*
 * Turns mouse and key input in a graphical view into one new object, either from a press, drag and
 * release or from a series of clicked points. Both handlers keep a preview item in the scene while
 * the input runs, and their event methods return true to go on and false once the input is
 * finished or given up. Finish opens a transaction, lets MakeObject build the object from the
 * collected points, and commits and selects it through a shared helper.
 */
#include "gui/graphics/PointInputHandlers.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>

#include "domain/core/Object.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

namespace {

/// How close (|dx| + |dy|, pixels) a click must come to the first point to close the figure.
constexpr int kClosingDistance = 5;

bool IsCancelKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

bool IsFinishKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString MakeMultiPointHint()
{
    return QCoreApplication::translate("mw::gui::MultiPointInputHandler",
                                       "Left click to add points. Right click or Esc to cancel. Backspace to remove "
                                       "previous point. Double-click or Enter to finish.");
}

/// Commits the open transaction as "New <class>" and makes the object the view's only selection.
void CommitNewObject(Transaction& transaction, domain::Object* object, const QString& newText, GraphicalView& view)
{
    // No object means no commit: the transaction stays uncommitted and the selection as it was.
    if (object == nullptr) {
        return;
    }
    transaction.Commit(newText.arg(GetClassName(object->GetClassId(), false)));
    view.SetSelection(ObjectSet{object});
}

}  // namespace

// --- two points ---

DualPointInputHandler::DualPointInputHandler(GraphicalView& view, const QString& actionId, const QString& hint)
    : InputHandler(view, actionId),
      m_statusMessage(hint.isEmpty()
                          ? tr("Left click to add points. Right click or Esc to cancel. Enter to finish.")
                          : hint)
{
}

DualPointInputHandler::~DualPointInputHandler()
{
    // Deleting a graphics item also takes it out of its scene; before the first press there is
    // none and this does nothing.
    delete m_item.data();
}

bool DualPointInputHandler::LButtonDown(const Event& event)
{
    // A further press while the preview exists keeps the first start point.
    if (m_item != nullptr) {
        return true;
    }
    m_startPos = event.scenePos;
    std::unique_ptr<GraphicsObjectItem> item = MakeItem(GetView().GetSceneWidget(), m_startPos);
    if (item == nullptr) {
        return false;
    }
    // The preview takes no mouse events of its own.
    item->setEnabled(false);
    m_item = item.release();
    GetView().GetScene().addItem(m_item.data());
    return true;
}

bool DualPointInputHandler::MouseMove(const Event& event)
{
    m_endPos = event.scenePos;
    if (m_item != nullptr) {
        MoveItem(*m_item, m_startPos, event.scenePos);
    }
    return true;
}

bool DualPointInputHandler::LButtonUp(const Event& event)
{
    m_endPos = event.scenePos;
    Finish();
    return false;
}

bool DualPointInputHandler::RButtonDown(const Event&)
{
    return false;
}

// There is no earlier point to step back to, so Backspace and Delete cancel here just like Esc.
// Enter finishes at the last position seen by MouseMove.
bool DualPointInputHandler::KeyDown(const Event& event)
{
    if (IsCancelKey(event.key)) {
        return false;
    }
    if (IsFinishKey(event.key)) {
        Finish();
        return false;
    }
    return true;
}

std::optional<QCursor> DualPointInputHandler::GetCursor() const
{
    return QCursor(Qt::CrossCursor);
}

void DualPointInputHandler::Finish()
{
    // Enter or a release without a preview item creates nothing and opens no transaction.
    if (m_item == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    domain::Object* object = MakeObject(*m_item, m_startPos, m_endPos);
    CommitNewObject(transaction, object, tr("New %1"), GetView());
}

// --- clicked points ---

MultiPointInputHandler::Item::Item(SceneWidget* sceneWidget) : GraphicsItem(sceneWidget, nullptr) {}

// The marker is kept in device pixels so that it has the same size at any zoom: a first point at
// (100, 50) gives a square from (95, 45) to (104, 54). It is mapped back through the inverse
// transform to join the bounding rectangle, or repaints would cut it off where it sticks out
// beyond the polygon.
void MultiPointInputHandler::Item::UpdateGeometry(const QTransform& t)
{
    m_boundingRect = QRectF();
    m_marker = QRectF();
    if (m_polygon.isEmpty()) {
        return;
    }
    const QPointF p = t.map(m_polygon.first());
    m_marker = QRectF(p - QPointF(5.0, 5.0), QSizeF(9.0, 9.0));
    m_boundingRect = m_polygon.boundingRect() | t.inverted().mapRect(m_marker);
}

QRectF MultiPointInputHandler::Item::GetRect() const
{
    return m_boundingRect;
}

void MultiPointInputHandler::Item::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (!m_polygon.isEmpty()) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawPolyline(m_polygon);
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_closing) {
        painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
    }
    // The polyline is drawn in item coordinates, but the marker is already in device pixels, so
    // the transform must go before it is drawn.
    painter->resetTransform();
    painter->drawRect(m_marker);
    painter->restore();
}

MultiPointInputHandler::MultiPointInputHandler(GraphicalView& view, const QString& actionId)
    : InputHandler(view, actionId), m_statusMessage(MakeMultiPointHint())
{
}

MultiPointInputHandler::~MultiPointInputHandler()
{
    delete m_item.data();
}

bool MultiPointInputHandler::IsNearFirstPoint(const QPoint& pos) const
{
    // Needs at least one point, which the callers check first. The distance is taken in widget
    // pixels, so the catch area does not change with zoom: with the first point at (100, 50), a
    // click at (103, 52) gives 3 + 2 = 5 and closes, one at (104, 52) gives 6 and does not.
    const QPoint first = GetView().GetSceneWidget().MapFromScene(QPointF(m_points.front().x, m_points.front().y));
    return std::abs(first.x() - pos.x()) + std::abs(first.y() - pos.y()) <= kClosingDistance;
}

bool MultiPointInputHandler::LButtonUp(const Event& event)
{
    if (!m_points.empty() && IsNearFirstPoint(event.pos)) {
        // Repeating the first point, not the clicked one, makes the figure end exactly where it
        // began.
        m_points.push_back(m_points.front());
        Finish();
        return false;
    }
    m_points.push_back(geometry::Point{event.scenePos.x(), event.scenePos.y()});
    if (m_item == nullptr) {
        auto* item = new Item(&GetView().GetSceneWidget());
        item->SetMargin(5);
        m_item = item;
        GetView().GetScene().addItem(item);
    }
    m_item->m_polygon = ToQPolygonF(m_points);
    m_item->UpdateGeometry();
    return true;
}

bool MultiPointInputHandler::LButtonDblClk(const Event& event)
{
    // Qt sends the first click's release before the double-click, so LButtonUp has already stored
    // that point.
    if (LButtonDown(event)) {
        Finish();
    }
    return false;
}

bool MultiPointInputHandler::RButtonUp(const Event&)
{
    return false;
}

bool MultiPointInputHandler::MouseMove(const Event& event)
{
    if (m_item != nullptr) {
        const bool near = !m_points.empty() && IsNearFirstPoint(event.pos);
        m_item->m_closing = near;
        // Works on a copy: the segment to the cursor, or back to the first point when near it, is
        // only shown and never enters m_points.
        QPolygonF polygon = ToQPolygonF(m_points);
        if (near) {
            polygon.append(polygon.first());
        } else {
            polygon.append(event.scenePos);
        }
        m_item->m_polygon = polygon;
        m_item->UpdateGeometry();
    }
    return true;
}

bool MultiPointInputHandler::KeyDown(const Event& event)
{
    if (event.key == Qt::Key_Escape) {
        return false;
    }
    if (event.key == Qt::Key_Backspace || event.key == Qt::Key_Delete) {
        // Removing the only point would leave an empty list behind a live preview, so the input
        // ends instead.
        if (m_points.size() < 2) {
            return false;
        }
        m_points.pop_back();
        if (m_item != nullptr) {
            m_item->m_polygon = ToQPolygonF(m_points);
            m_item->UpdateGeometry();
        }
        return true;
    }
    if (IsFinishKey(event.key)) {
        Finish();
        return false;
    }
    return true;
}

std::optional<QCursor> MultiPointInputHandler::GetCursor() const
{
    return QCursor(Qt::CrossCursor);
}

void MultiPointInputHandler::Finish()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The list is passed on whatever its length, even empty when Enter comes before the first
    // click; MakeObject can return null to create nothing.
    domain::Object* object = MakeObject(m_points);
    CommitNewObject(transaction, object,
                    QCoreApplication::translate("mw::gui::MultiPointInputHandler", "New %1"), GetView());
}

}  // namespace mw::gui
