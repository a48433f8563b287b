/*
 * Draws one curve handed over as scene points and answers questions about it. The constructor
 * turns the points into a line path and a fill path once, and painting and hit testing reuse
 * these. On a pointer move, ShowCursorInfo asks FindNearestPoint for the closest curve point in
 * device pixels, then turns it into text through the view's location axis and value scale. That
 * scale must belong to the same build as the points, since the item stores y as a fraction of the
 * largest amount.
 */
#include "gui/masshaul/MassCurveItem.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include "domain/locations/Location.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/LabelItem.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassCurveView.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/MassCurve.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// Device pixels within which the pointer counts as near the curve.
constexpr double kNearDistance = 100.0;

/// The point of the segment from a to b nearest to p.
QPointF NearestOnSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    // Projects p onto the line through a and b; t is the fraction of the way from a to b. With a =
    // (0, 0), b = (10, 0) and p = (4, 3), t is 40 / 100 = 0.4 and the result (4, 0). For p = (15,
    // 3), t would be 1.5 and is clamped to 1, which gives b.
    const QPointF d = b - a;
    const double lengthSquared = QPointF::dotProduct(d, d);
    // A segment shorter than 1e-9 counts as a point; this also keeps the division below from
    // dividing by zero.
    if (lengthSquared <= 1e-9 * 1e-9) {
        return a;
    }
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / lengthSquared, 0.0, 1.0);
    return a + t * d;
}

// Also formats the amount in ShowCursorInfo, so both numbers of the read-out look alike.
QString StationToString(double value)
{
    return ToString(value, QLocale(), 0, false);
}

}  // namespace

MassCurveItem::MassCurveItem(MassCurveView& view, const presentation::MassCurve& curve,
                             const std::vector<QPointF>& points)
    : GraphicsItem(&view.GetSceneWidget(), nullptr),
      m_view(&view),
      m_points(points),
      m_pen(GetObjectPen(curve, 0.8)),
      m_brush(GetObjectBrush(curve, 0.4)),
      m_unit(QString::fromStdString(curve.unit()))
{
    setFlag(ItemIsSelectable, true);
    m_linePath.reserve(static_cast<int>(m_points.size()));
    // Three elements more than the points: the start at (0, 0), the line to (1, 0) and the closing
    // line.
    m_fillPath.reserve(static_cast<int>(m_points.size()) + 3);
    if (!m_points.empty()) {
        m_linePath.moveTo(m_points.front());
    }
    // The outline runs from (0, 0) over the curve to (1, 0) and closes along the zero line. Points
    // (0, -0.5) and (1, -0.5) thus give a rectangle of height 0.5. Without points it collapses
    // onto the zero line.
    m_fillPath.moveTo(0.0, 0.0);
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        if (i > 0) {
            m_linePath.lineTo(m_points[i]);
        }
        m_fillPath.lineTo(m_points[i]);
    }
    m_fillPath.lineTo(1.0, 0.0);
    m_fillPath.closeSubpath();
    // The same polyline; the copy shares its elements.
    m_shapePath = m_linePath;
}

MassCurveItem::~MassCurveItem() = default;

// The curve line alone, in contrast to shape(), which returns the filled area.
QPainterPath MassCurveItem::GetShape() const
{
    return m_shapePath;
}

// Nothing depends on the zoom: the paths stay in scene coordinates and paint() maps them at each
// drawing.
void MassCurveItem::UpdateGeometry(const QTransform&) {}

QRectF MassCurveItem::GetRect() const
{
    // x runs from 0 to 1 along the axis, and y from -1 to 1 after the division by the largest
    // amount, so the rectangle is the same for each curve.
    return QRectF(0.0, -1.0, 1.0, 2.0);
}

QPainterPath MassCurveItem::shape() const
{
    return m_fillPath;
}

void MassCurveItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The paths are mapped by hand and drawn without a transform, so the pen width counts in
    // device pixels and is not stretched by the different scales of x and y.
    const QTransform transform = painter->transform();
    painter->resetTransform();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_brush);
    painter->drawPath(transform.map(m_fillPath));
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(transform.map(m_linePath));
    painter->restore();
}

std::optional<QPointF> MassCurveItem::FindNearestPoint(const QPointF& scenePosition) const
{
    if (m_points.size() < 2) {
        return std::nullopt;
    }
    // Runs on every pointer move over curves of many thousand points: points are mapped by
    // hand for affine transforms, segments whose box lies too far away are passed over, and
    // distances are compared squared.
    const QTransform& transform = GetViewTransform();
    // Below TxProject a transform has no perspective part, so the two linear sums in toDevice are
    // exact and the general map() is not needed.
    const bool affine = transform.type() < QTransform::TxProject;
    const auto toDevice = [&transform, affine](const QPointF& q) {
        return affine ? QPointF(transform.m11() * q.x() + transform.m21() * q.y() + transform.dx(),
                                transform.m12() * q.x() + transform.m22() * q.y() + transform.dy())
                      : transform.map(q);
    };
    const QPointF p = transform.map(scenePosition);
    std::optional<QPointF> candidate;
    // Starting at the squared limit makes the limit part of the search: a candidate is taken only
    // if it is nearer than 100 pixels.
    double best = kNearDistance * kNearDistance;
    QPointF previous = toDevice(m_points.front());
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const QPointF next = toDevice(m_points[i]);
        // Compares the segment's bounding box with the pointer on all four sides. With the pointer
        // at x = 500, a segment from 620 to 640 is 120 away and is skipped without a projection.
        const bool tooFar = std::min(previous.x(), next.x()) - p.x() >= kNearDistance ||
                            p.x() - std::max(previous.x(), next.x()) >= kNearDistance ||
                            std::min(previous.y(), next.y()) - p.y() >= kNearDistance ||
                            p.y() - std::max(previous.y(), next.y()) >= kNearDistance;
        if (!tooFar) {
            const QPointF nearest = NearestOnSegment(p, previous, next);
            const QPointF d = nearest - p;
            const double distance = QPointF::dotProduct(d, d);
            // Strictly nearer: of equally near segments the earlier one stays.
            if (distance < best) {
                candidate = nearest;
                best = distance;
            }
        }
        previous = next;
    }
    if (!candidate) {
        return std::nullopt;
    }
    // The search ran in device pixels; callers expect scene coordinates.
    return transform.inverted().map(*candidate);
}

QString MassCurveItem::MakeStationText(const QPointF& point) const
{
    const auto stations = m_view->GetLocationAxis()->GetStationsAtCoordinate(point.x());
    if (stations.size() == 1) {
        // Names are escaped because the text is rich text. Both values go into one arg() call, so
        // a "%2" within a name is not taken for a placeholder.
        const auto& [location, station] = stations.front();
        return tr("<b>%1</b><br>Station: %2")
            .arg(QString::fromStdString(location->GetName()).toHtmlEscaped(), StationToString(station));
    }
    QStringList parts;
    for (const auto& [location, station] : stations) {
        parts << tr("<b>%1</b>: Station: %2")
                     .arg(QString::fromStdString(location->GetName()).toHtmlEscaped(), StationToString(station));
    }
    return parts.join(QStringLiteral(";<br>"));
}

double MassCurveItem::GetValueAt(double x) const
{
    // Expects points in ascending x and returns scene y, not an amount. Between (0.2, 0) and (0.4,
    // -0.5), x = 0.3 gives -0.25. Where two points share an x, the first pair that reaches it
    // decides.
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const QPointF& a = m_points[i - 1];
        const QPointF& b = m_points[i];
        if (utils::IsLessOrEqual(a.x(), x) && utils::IsLessOrEqual(x, b.x())) {
            if (utils::AreEqual(a.x(), b.x())) {
                return a.y();
            }
            return utils::MapRange(x, a.x(), b.x(), a.y(), b.y());
        }
    }
    return 0.0;
}

void MassCurveItem::ShowCursorInfo(const QPointF& scenePosition)
{
    const std::optional<QPointF> point = FindNearestPoint(scenePosition);
    if (!point) {
        HideCursorInfo();
        return;
    }
    // Label and cross are created and deleted together, so testing one of them is enough. Later
    // moves reuse them.
    if (m_label == nullptr) {
        m_label = new LabelItem(QString(), *point, GetSceneWidget(), false, false);
        m_label->setParentItem(this);
        m_cross = new CrossItem(true, true);
        m_cross->setParentItem(this);
    }
    const double amount = m_view->SceneToValue(point->y());
    m_label->SetAnchor(*point, false);
    m_cross->SetPosition(*point);
    m_label->SetText(MakeStationText(*point) + tr("<br>Amount: ") + StationToString(amount) + QStringLiteral(" ") +
                     m_unit.toHtmlEscaped());
}

void MassCurveItem::HideCursorInfo()
{
    // Resetting the pointers lets ShowCursorInfo create new items and makes a repeated call
    // harmless.
    delete m_label;
    m_label = nullptr;
    delete m_cross;
    m_cross = nullptr;
}

}  // namespace mw::gui
