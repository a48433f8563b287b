/*
 * Draws a line as a filled outline with flat, square, round or arrow ends and an optional dash
 * pattern. The setters store a value and call UpdateGeometry, which builds the outline in device
 * pixels, so that widths and heads are measured in pixels whatever the zoom, and stores it mapped
 * back to the scene. One path runs from the start end through the dashes to the far end, each
 * helper continuing where the last stopped. Dragging changes m_line through MovePoint, and
 * CommitMove writes the result to the presentation::Line.
 */
#include "gui/graphics/LineGraphicsItem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>

#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Line.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// The unit vector of a Qt angle (degrees, counter-clockwise with y up) in device coordinates.
QPointF Direction(double degrees)
{
    // Device y grows downwards, hence the minus below: 90 degrees gives (0, -1), which points up.
    const double radians = qDegreesToRadians(degrees);
    return QPointF(std::cos(radians), -std::sin(radians));
}

/// The scene points where the line crosses the edges of the rect, nearest to its first end
/// first; a corner counts once.
std::vector<QPointF> FindCrossings(const QLineF& line, const QRectF& rect)
{
    const QLineF edges[] = {QLineF(rect.topLeft(), rect.bottomLeft()), QLineF(rect.topRight(), rect.bottomRight()),
                            QLineF(rect.topLeft(), rect.topRight()), QLineF(rect.bottomLeft(), rect.bottomRight())};
    std::vector<std::pair<double, QPointF>> found;
    for (const QLineF& edge : edges) {
        QPointF crossing;
        if (line.intersects(edge, &crossing) == QLineF::BoundedIntersection) {
            found.emplace_back(QLineF(line.p1(), crossing).length(), crossing);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QPointF> result;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Crossings at the same distance from the first end are the same point. A line from (-5,
        // -5) to (15, 15) meets all four edges of a rect from (0, 0) to (10, 10), but only at two
        // corners, so two points remain.
        if (i > 0 && utils::AreEqual(found[i].first, found[i - 1].first)) {
            continue;
        }
        result.push_back(found[i].second);
    }
    return result;
}

}  // namespace

// Needs a non-null line, whose values it copies; drawing and dragging then work on the copies
// until CommitMove.
LineGraphicsItem::LineGraphicsItem(presentation::Line* line, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : GraphicsObjectItem(line, sceneWidget, parent),
      m_line(line->x1(), line->y1(), line->x2(), line->y2()),
      m_linePen(QBrush(ToQColor(line->strokeColor().GetValue(), true)), line->strokeWidth(), Qt::SolidLine,
                Qt::SquareCap, Qt::BevelJoin),
      m_lineBrush(ToQColor(line->color().GetValue(), true)),
      m_startWidth(line->startWidth()),
      m_endWidth(line->endWidth()),
      m_headLength(line->headLength()),
      m_headThickness(line->headThickness()),
      m_startType(line->startType()),
      m_endType(line->endType()),
      m_lineObject(line)
{
}

LineGraphicsItem::LineGraphicsItem(const QLineF& line, const QPen& pen, const QBrush& brush, SceneWidget* sceneWidget,
                                   QGraphicsItem* parent)
    : GraphicsObjectItem(nullptr, sceneWidget, parent), m_line(line), m_linePen(pen), m_lineBrush(brush)
{
}

LineGraphicsItem::LineGraphicsItem(SceneWidget* sceneWidget, QGraphicsItem* parent)
    : LineGraphicsItem(QLineF(), QPen(), QBrush(), sceneWidget, parent)
{
}

LineGraphicsItem::~LineGraphicsItem() = default;

void LineGraphicsItem::SetLine(const QLineF& line)
{
    m_line = line;
    UpdateGeometry();
}

void LineGraphicsItem::SetStartWidth(double width)
{
    m_startWidth = width;
    UpdateGeometry();
}

void LineGraphicsItem::SetEndWidth(double width)
{
    m_endWidth = width;
    UpdateGeometry();
}

void LineGraphicsItem::SetHeadLength(double length)
{
    m_headLength = length;
    UpdateGeometry();
}

void LineGraphicsItem::SetHeadThickness(double thickness)
{
    m_headThickness = thickness;
    UpdateGeometry();
}

void LineGraphicsItem::SetStartType(int type)
{
    m_startType = type;
    UpdateGeometry();
}

void LineGraphicsItem::SetEndType(int type)
{
    m_endType = type;
    UpdateGeometry();
}

void LineGraphicsItem::SetLineStyle(int style)
{
    m_lineStyle = style;
    switch (style) {
    case Qt::DashLine:
        m_dashPattern = {3, 1};
        break;
    case Qt::DotLine:
        m_dashPattern = {1, 1};
        break;
    case Qt::DashDotLine:
        m_dashPattern = {3, 1, 1, 1};
        break;
    case Qt::DashDotDotLine:
        m_dashPattern = {3, 1, 1, 1, 1, 1};
        break;
    // The old pattern stays; UpdateGeometry checks the style first and ignores the pattern for a
    // solid line.
    default:
        break;
    }
    UpdateGeometry();
}

// Appends one end to the outline, with `angle` pointing outwards along the line. The corners run
// from the left side, seen looking outwards, to the right side, so that two ends joined one after
// the other enclose the body without crossing. `newFigure` starts a separate subpath; otherwise
// the first corner is joined to the current point.
void LineGraphicsItem::AddLineEnd(QPainterPath& path, const QPointF& point, double angle, int type, double width,
                                  double headLength, double headThickness, bool newFigure)
{
    const QPointF u = Direction(angle + 90.0) * (width / 2.0);
    const QPointF v = -u;
    const auto start = [&](const QPointF& p) {
        if (newFigure) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    };
    // An arrow needs a head length: without one (the thickness would divide by it) the end is flat.
    if (type == presentation::Line::ARROW && !(headLength > 0.0)) {
        type = presentation::Line::FLAT;
    }
    switch (type) {
    case presentation::Line::FLAT:
        start(point + u);
        path.lineTo(point + v);
        break;
    case presentation::Line::SQUARE: {
        const QPointF e = Direction(angle) * (width / 2.0);
        start(point + u + e);
        path.lineTo(point + v + e);
        break;
    }
    case presentation::Line::ROUND: {
        start(point + u);
        const double radius = width / 2.0;
        double from = QLineF(QPointF(), u).angle();
        from = std::fmod(from, 360.0);
        if (from < 0.0) {
            from += 360.0;
        }
        // The negative sweep runs clockwise from u around the outer side to v.
        path.arcTo(QRectF(point.x() - radius, point.y() - radius, 2.0 * radius, 2.0 * radius), from, -180.0);
        break;
    }
    case presentation::Line::ARROW: {
        // The point itself is the tip. With point (100, 0), angle 0, width 2, head length 10 and
        // thickness 4 the corners are (90, -1), (90, -4), (100, 0), (90, 4) and (90, 1), so the
        // thickness counts to each side of the axis.
        const QPointF b = -Direction(angle) * headLength;
        const QPointF c = Direction(angle + 90.0) * headThickness;
        start(point + b + u);
        path.lineTo(point + b + c);
        path.lineTo(point);
        path.lineTo(point + b - c);
        path.lineTo(point + b + v);
        break;
    }
    default:
        break;
    }
}

// Continues the outline after the start end with the dashes of the part in view, and returns
// whether the far end must begin a new figure. Walking only that part keeps the number of dashes
// bounded by the view, however far the line is zoomed in. p1, p2, the widths and the head are in
// device pixels, while m_line and the view rect are in scene coordinates.
bool LineGraphicsItem::AddDashes(QPainterPath& path, const QTransform& t, const QPointF& p1, const QPointF& p2,
                                 double startWidth, double endWidth, double head) const
{
    const QRectF visible = GetSceneWidget() != nullptr ? GetSceneWidget()->GetViewRect() : QRectF();
    const bool firstVisible = visible.contains(m_line.p1());
    const bool secondVisible = visible.contains(m_line.p2());
    QPointF a = p1;
    QPointF b = p2;
    // Whether the current figure is open, so that the next corner continues it.
    bool open = true;
    if (!(firstVisible && secondVisible)) {
        if (!firstVisible) {
            path.closeSubpath();
            open = false;
        }
        const std::vector<QPointF> crossings = FindCrossings(m_line, visible);
        if (crossings.empty()) {
            // Without a crossing the stretch gets zero length, and the method returns below
            // without adding a dash.
            b = a;
        } else if (firstVisible) {
            b = t.map(crossings.front());
        } else if (secondVisible) {
            a = t.map(crossings.front());
        } else {
            a = t.map(crossings.front());
            b = t.map(crossings.back());
        }
    }
    const double length = QLineF(a, b).length();
    if (!(length > 0.0)) {
        return !open;
    }
    const double lineLength = QLineF(p1, p2).length();
    const auto widthAt = [&](const QPointF& p) {
        // Linear taper over the whole line: from width 2 to 6, a point a quarter of the way along
        // gets 2 + 4 * 0.25 = 3.
        return lineLength > 0.0 ? startWidth + (endWidth - startWidth) * QLineF(p1, p).length() / lineLength
                                : startWidth;
    };
    const double widthA = widthAt(a);
    const double widthB = widthAt(b);
    const QPointF direction = (b - a) / length;
    const QPointF normal(-direction.y(), direction.x());
    if (!firstVisible) {
        // The first dash starts where the line enters the view.
        path.moveTo(a + normal * (widthA / 2.0));
        path.lineTo(a - normal * (widthA / 2.0));
        open = true;
    }
    // An arrow head in view already covers its own length, so the dashes start after it or stop
    // before it.
    const double startReserve = m_startType == presentation::Line::ARROW && firstVisible ? head : 0.0;
    const double endReserve = m_endType == presentation::Line::ARROW && secondVisible ? head : 0.0;
    double h = startReserve;
    std::size_t i = 0;
    bool first = true;
    // Even pattern indices are dashes and odd ones gaps, which survives the wrap because the
    // patterns have even lengths. With {3, 1}, width 4 and 40 pixels without heads, the first dash
    // ends at 12, the next runs from 16 to 28, and the one opened at 32 is still open when h
    // reaches 44; the far end then closes it.
    while (length - endReserve > h) {
        const double w = widthA + (widthB - widthA) * h / length;
        const QPointF o = a + direction * h;
        // The first dash is already open, either from the start end or from the edge of the view.
        if (!first) {
            if (i % 2 == 1) {
                path.lineTo(o - normal * (w / 2.0));
                path.lineTo(o + normal * (w / 2.0));
                path.closeSubpath();
                open = false;
            } else {
                path.moveTo(o + normal * (w / 2.0));
                path.lineTo(o - normal * (w / 2.0));
                open = true;
            }
        }
        first = false;
        // Dash lengths scale with the width; a hairline still advances by a pixel, or the
        // loop would never end.
        h += std::max(w * m_dashPattern[i], 1.0);
        i = (i + 1) % m_dashPattern.size();
    }
    return !open;
}

void LineGraphicsItem::UpdateGeometry(const QTransform& t)
{
    GraphicsObjectItem::UpdateGeometry(t);
    const QPointF p1 = t.map(m_line.p1());
    const QPointF p2 = t.map(m_line.p2());
    const double half = QLineF(p1, p2).length() / 2.0;
    // Limiting each head to half the line keeps two arrows from overlapping, and the thickness
    // shrinks in step: length 10 and thickness 4 on a line of 12 pixels become 6 and 2.4.
    const double head = std::min(m_headLength, half);
    const double thick = m_headLength > 0.0 ? head / m_headLength * m_headThickness : 0.0;
    const double startWidth = std::min(m_startWidth, half);
    const double endWidth = std::min(m_endWidth, half);
    const double startAngle = QLineF(p2, p1).angle();
    const double endAngle = QLineF(p1, p2).angle();

    QPainterPath path;
    AddLineEnd(path, p1, startAngle, m_startType, startWidth, head, thick, true);
    bool gap = false;
    if (m_lineStyle != Qt::SolidLine && !m_dashPattern.empty()) {
        gap = AddDashes(path, t, p1, p2, startWidth, endWidth, head);
    }
    AddLineEnd(path, p2, endAngle, m_endType, endWidth, head, thick, gap);
    path.closeSubpath();

    const QTransform inverse = t.inverted();
    m_path = inverse.map(path);
    // The pen straddles the outline, so half its width is added in pixels before the rect is
    // mapped to the scene.
    const double grow = m_linePen.widthF() / 2.0;
    m_lineRect = inverse.mapRect(path.boundingRect().adjusted(-grow, -grow, grow, grow));

    // The hit band keeps the full head and at least 5 pixels of width, however short the line.
    QPainterPath hit;
    // The two ends are joined without a break even for a dashed line, so its gaps can be hit too.
    AddLineEnd(hit, p1, startAngle, m_startType, std::max(5.0, m_startWidth), m_headLength, m_headThickness, true);
    AddLineEnd(hit, p2, endAngle, m_endType, std::max(5.0, m_endWidth), m_headLength, m_headThickness, false);
    hit.closeSubpath();
    m_hitPath = inverse.map(hit);
    update();
}

QRectF LineGraphicsItem::GetRect() const
{
    return m_handleBounds | m_lineRect;
}

int LineGraphicsItem::GetPointCount() const
{
    return 2;
}

QPointF LineGraphicsItem::GetPoint(int index) const
{
    ASSERT_MSG(index == 0 || index == 1, "false");
    return index == 0 ? m_line.p1() : m_line.p2();
}

// Changes the end point alone: the outline, bounds and hit band stay as they were until
// UpdateGeometry runs.
void LineGraphicsItem::MovePoint(int index, const QPointF& delta, const QPoint&)
{
    ASSERT_MSG(index == 0 || index == 1, "false");
    if (index == 0) {
        m_line.setP1(m_line.p1() + delta);
    } else {
        m_line.setP2(m_line.p2() + delta);
    }
}

// Needs an item built from a presentation::Line; all four coordinates are set within one
// transaction.
void LineGraphicsItem::CommitMove() const
{
    ASSERT_MSG(m_lineObject != nullptr, "m_lineObject");
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_lineObject->x1.Set(m_line.x1());
    m_lineObject->y1.Set(m_line.y1());
    m_lineObject->x2.Set(m_line.x2());
    m_lineObject->y2.Set(m_line.y2());
    transaction.Commit(tr("Move line"));
}

QPainterPath LineGraphicsItem::shape() const
{
    return m_hitPath;
}

void LineGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->save();
    SetupPainter(*painter);
    // The path is mapped to device pixels below, so the painter's own transform must not apply
    // again.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_linePen);
    painter->setBrush(m_lineBrush);
    painter->drawPath(GetViewTransform().map(m_path));
    // Restored before the base class paints, so that it gets the painter as it was handed in.
    painter->restore();
    GraphicsObjectItem::paint(painter, option, widget);
}

}  // namespace mw::gui
