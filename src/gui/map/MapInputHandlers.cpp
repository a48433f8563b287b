#include "gui/map/MapInputHandlers.h"

#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/document/Transaction.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/map/MapViewItems.h"
#include "gui/map/MapViewLocation.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/views/SceneWidget.h"
#include "gui/widgets/CoordinateSpanDialog.h"
#include "gui/widgets/ScopedStatusMessage.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// Manhattan pixels within which a click closes the ring.
constexpr int kClosingDistance = 5;

bool IsFinishKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

/// Commits the new object as "New <class>" and selects it; nothing without one.
void CommitNewObject(GraphicalView& view, Transaction& transaction, domain::Object* object, const char* context)
{
    if (object == nullptr) {
        return;
    }
    transaction.Commit(
        QCoreApplication::translate(context, "New %1").arg(GetClassName(object->GetClassId(), false)));
    view.SetSelection(ObjectSet{object});
}

}  // namespace

/// The clicked points as a polyline, with a square on the first point that fills red while
/// a click would close the ring.
class LocationInputHandler::Preview : public GraphicsItem {
public:
    explicit Preview(SceneWidget* sceneWidget) : GraphicsItem(sceneWidget, nullptr) { SetMargin(5); }

    void SetPolygon(const QPolygonF& polygon, bool closing)
    {
        m_polygon = polygon;
        m_closing = closing;
        UpdateGeometry();
    }

    void UpdateGeometry(const QTransform& t) override
    {
        m_marker = QRectF();
        m_bounds = QRectF();
        if (m_polygon.isEmpty()) {
            return;
        }
        const QPointF p = t.map(m_polygon.front());
        m_marker = QRectF(p - QPointF(5.0, 5.0), QSizeF(9.0, 9.0));
        m_bounds = m_polygon.boundingRect() | t.inverted().mapRect(m_marker);
    }
    using GraphicsItem::UpdateGeometry;

    QRectF GetRect() const override { return m_bounds; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->save();
        painter->setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        if (!m_polygon.isEmpty()) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->drawPolyline(m_polygon);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (m_closing) {
            painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
        }
        painter->resetTransform();
        painter->drawRect(m_marker);
        painter->restore();
    }

private:
    QPolygonF m_polygon;
    QRectF m_bounds;
    QRectF m_marker;
    bool m_closing = false;
};

LocationInputHandler::LocationInputHandler(GraphicalView& view)
    : InputHandler(view, QStringLiteral("InsertLocation")),
      m_statusMessage(std::make_unique<ScopedStatusMessage>(QCoreApplication::translate(
          "mw::gui::MultiPointInputHandler", "Left click to add points. Right click or Esc to cancel. Backspace to "
                                             "remove previous point. Double-click or Enter to finish.")))
{
}

LocationInputHandler::~LocationInputHandler()
{
    delete m_preview.data();
}

bool LocationInputHandler::IsNearFirstPoint(const QPoint& pos) const
{
    const QPoint first = GetView().GetSceneWidget().MapFromScene(ToQPointF(m_points.front()));
    return std::abs(first.x() - pos.x()) + std::abs(first.y() - pos.y()) <= kClosingDistance;
}

void LocationInputHandler::UpdatePreview(const std::optional<QPointF>& pointer)
{
    if (m_preview.isNull()) {
        return;
    }
    QPolygonF polygon = ToQPolygonF(m_points);
    bool closing = false;
    if (pointer) {
        closing = !m_points.empty() && IsNearFirstPoint(GetView().GetSceneWidget().MapFromScene(*pointer));
        polygon << (closing ? polygon.front() : *pointer);
    }
    m_preview->SetPolygon(polygon, closing);
}

bool LocationInputHandler::LButtonUp(const Event& event)
{
    if (!m_points.empty() && IsNearFirstPoint(event.pos)) {
        m_points.push_back(m_points.front());
        Finish();
        return false;
    }
    m_points.emplace_back(event.scenePos.x(), event.scenePos.y());
    if (m_preview.isNull()) {
        m_preview = new Preview(&GetView().GetSceneWidget());
        GetView().GetScene().addItem(m_preview);
    }
    UpdatePreview(std::nullopt);
    return true;
}

bool LocationInputHandler::LButtonDblClk(const Event&)
{
    Finish();
    return false;
}

bool LocationInputHandler::RButtonUp(const Event&)
{
    return false;
}

bool LocationInputHandler::MouseMove(const Event& event)
{
    UpdatePreview(event.scenePos);
    return true;
}

bool LocationInputHandler::KeyDown(const Event& event)
{
    if (event.key == Qt::Key_Escape) {
        return false;
    }
    if (event.key == Qt::Key_Backspace || event.key == Qt::Key_Delete) {
        if (m_points.size() < 2) {
            return false;
        }
        m_points.pop_back();
        UpdatePreview(std::nullopt);
        return true;
    }
    if (IsFinishKey(event.key)) {
        Finish();
        return false;
    }
    return true;
}

std::optional<QCursor> LocationInputHandler::GetCursor() const
{
    return QCursor(Qt::CrossCursor);
}

void LocationInputHandler::Finish()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    CommitNewObject(GetView(), transaction, MakeObject(m_points), "mw::gui::MultiPointInputHandler");
}

domain::Object* LocationInputHandler::MakeObject(const std::vector<geometry::Point>& points)
{
    if (points.size() < 2) {
        return nullptr;
    }
    domain::Project* project = GetProject();
    ASSERT(project != nullptr);
    std::vector<domain::Object*> bare;
    for (domain::Location* location : project->GetLocations(true)) {
        if (!location->HasGeometry()) {
            bare.push_back(location);
        }
    }
    domain::Location* location = nullptr;
    if (!bare.empty()) {
        ObjectSelectionDialog dialog(domain::Location::GetStaticClassId(), bare, 2, &GetView());
        dialog.exec();
        if (dialog.GetSelection().empty()) {
            return nullptr;
        }
        location = dynamic_cast<domain::Location*>(dialog.GetSelection().front());
        ASSERT(location != nullptr);
    } else {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        location = new domain::Location(*project);
        location->NotifyCreated();
        transaction.Commit(tr("New location"));
    }
    if (points.front() == points.back()) {
        location->polygon.Set(domain::Location::Outline(points.begin(), points.end() - 1));
    } else {
        domain::Location::Centerline centerline;
        double station = 0.0;
        const geometry::Point* previous = nullptr;
        for (const geometry::Point& point : points) {
            if (previous != nullptr) {
                station += geometry::GetDistance(*previous, point);
            }
            centerline[station] = point;
            previous = &point;
        }
        location->centerline.Set(centerline);
        CoordinateSpanDialog dialog(*location, &GetView());
        dialog.exec();
    }
    return location;
}

IntersectionInputHandler::IntersectionInputHandler(GraphicalView& view)
    : InputHandler(view, QStringLiteral("InsertIntersection")),
      m_statusMessage(std::make_unique<ScopedStatusMessage>(QCoreApplication::translate(
          "mw::gui::DualPointInputHandler", "Left click to add points. Right click or Esc to cancel. Enter to finish.")))
{
}

IntersectionInputHandler::~IntersectionInputHandler()
{
    delete m_item.data();
}

bool IntersectionInputHandler::LButtonDown(const Event& event)
{
    if (!m_item.isNull()) {
        return true;
    }
    m_startPos = event.scenePos;
    m_item = MakeItem(m_startPos);
    if (m_item.isNull()) {
        return false;
    }
    m_item->setEnabled(false);
    GetView().GetScene().addItem(m_item);
    return true;
}

bool IntersectionInputHandler::MouseMove(const Event& event)
{
    m_endPos = event.scenePos;
    if (!m_item.isNull()) {
        MoveItem(*m_item, m_startPos, event.scenePos);
    }
    return true;
}

bool IntersectionInputHandler::LButtonUp(const Event& event)
{
    m_endPos = event.scenePos;
    Finish();
    return false;
}

bool IntersectionInputHandler::RButtonDown(const Event&)
{
    return false;
}

bool IntersectionInputHandler::KeyDown(const Event& event)
{
    if (event.key == Qt::Key_Escape || event.key == Qt::Key_Backspace || event.key == Qt::Key_Delete) {
        return false;
    }
    if (IsFinishKey(event.key)) {
        Finish();
        return false;
    }
    return true;
}

std::optional<QCursor> IntersectionInputHandler::GetCursor() const
{
    return QCursor(Qt::CrossCursor);
}

void IntersectionInputHandler::Finish()
{
    if (m_item.isNull()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    CommitNewObject(GetView(), transaction, MakeObject(m_startPos, m_endPos), "mw::gui::DualPointInputHandler");
}

MapViewIntersection* IntersectionInputHandler::MakeItem(const QPointF& point)
{
    MapViewLocation* item = FindLocationItemAt(GetView(), point);
    if (item == nullptr) {
        return nullptr;
    }
    m_locationFrom = item->GetLocation();
    m_stationFrom = m_locationFrom->GetStationAtCoordinate(geometry::Point(point.x(), point.y()));
    m_locationTo = nullptr;
    return new MapViewIntersection(nullptr, &GetView().GetSceneWidget(), nullptr);
}

void IntersectionInputHandler::MoveItem(MapViewIntersection& item, const QPointF&, const QPointF& point)
{
    m_locationTo = nullptr;
    if (MapViewLocation* target = FindLocationItemAt(GetView(), point, &item)) {
        m_locationTo = target->GetLocation();
        m_stationTo = m_locationTo->GetStationAtCoordinate(geometry::Point(point.x(), point.y()));
        if (m_locationTo == m_locationFrom && utils::AreEqual(m_stationTo, m_stationFrom, 1e-9, 1e-9)) {
            m_locationTo = nullptr;
        }
    }
    const QPointF from = ToQPointF(m_locationFrom->GetCoordinateAtStation(m_stationFrom));
    const QPointF to = m_locationTo != nullptr ? ToQPointF(m_locationTo->GetCoordinateAtStation(m_stationTo)) : point;
    item.SetLine(QLineF(from, to));
}

domain::Object* IntersectionInputHandler::MakeObject(const QPointF& pressPoint, const QPointF& releasePoint)
{
    ASSERT(m_locationFrom);
    if (m_locationTo == nullptr) {
        return nullptr;
    }
    // The mouse travel in single precision, not the distance between the snapped stations.
    const float dx = static_cast<float>(releasePoint.x()) - static_cast<float>(pressPoint.x());
    const float dy = static_cast<float>(releasePoint.y()) - static_cast<float>(pressPoint.y());
    const double length = static_cast<double>(std::hypot(dx, dy));
    auto* intersection =
        new domain::Intersection(*m_locationFrom, m_stationFrom, *m_locationTo, m_stationTo, length, true);
    intersection->NotifyCreated();
    return intersection;
}

}  // namespace mw::gui
