/*
 * Draws one arc for a group of hauls between two items, with a label that can be dragged to
 * reshape it. The constructor sums quantities, mean distances and mean stations and fixes the end
 * positions, colours and label; UpdateGeometry then computes the paths for the current view
 * transform, and painting and hit tests use those results. Label rectangle and device line are in
 * widget pixels, the other paths in scene coordinates, so pointer positions must be mapped before
 * they are compared with the label. A finished drag is stored in one haul of the group, from which
 * LoadPosition reads it when an arc is next built.
 */
#include "gui/masshaul/MassHaulHaul.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <map>

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPathStroker>

#include "domain/locations/Haul.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/HaulPath.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// "x" stores the label's fraction of the way from source to destination, 0 to 1, not a scene
// coordinate; "y" stores a scene height.
const QString kPositionKey = QStringLiteral("x");
const QString kHeightKey = QStringLiteral("y");

// An invalid date means no opinion: the other date wins, and the result is invalid only when both
// are. Hauls without times thus leave the group's range alone.
date::Date Earlier(const date::Date& a, const date::Date& b)
{
    if (!a.IsValid()) {
        return b;
    }
    return b.IsValid() && b < a ? b : a;
}

date::Date Later(const date::Date& a, const date::Date& b)
{
    if (!a.IsValid()) {
        return b;
    }
    return b.IsValid() && a < b ? b : a;
}

/// The scene x of an item's mean station: 0 for an item that takes no x.
double GetEndX(const GraphicalView& view, const MassHaulItem& item, double weighted, double total)
{
    if (item.HasFixedHaulPoint()) {
        return 0.0;
    }
    const auto* axis = dynamic_cast<const LocationAxis*>(view.GetHorizontalAxis());
    const domain::Location* location = item.GetLocation();
    std::optional<double> position;
    if (axis != nullptr && location != nullptr) {
        // The weighted sum divided by the total is the mean station: 100 with quantity 30 and 200
        // with quantity 10 give 5000 / 40 = 125. A total not above 0 skips the division.
        position = axis->GetCoordinate(*location, total > 0.0 ? weighted / total : weighted, false, nullptr, true);
    }
    // An end that takes an x must have a coordinate on the axis; the value is dereferenced right
    // after.
    ASSERT(position);
    return *position;
}

QString FormatAmount(double value, int decimals)
{
    return ToString(value, QLocale(), decimals, false);
}

}  // namespace

// The view and both end items are kept as pointers and used again on later updates, so they must
// outlive the arc. The list of hauls is copied, the hauls themselves are not.
MassHaulHaul::MassHaulHaul(GraphicalView& view, const MassHaulItem& source, const MassHaulItem& destination,
                           const HaulVector& hauls, bool calculated, double maxQuantity)
    : GraphicsItem(&view.GetSceneWidget(), nullptr),
      m_view(&view),
      m_source(&source),
      m_destination(&destination),
      m_hauls(hauls),
      m_calculated(calculated)
{
    ASSERT(!hauls.empty());
    // A drag will be stored in the first haul, unless LoadPosition finds another that already
    // holds a position.
    m_positionHaul = hauls.front();
    LoadPosition(view, hauls);
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable, true);
    SetMargin(2);

    double total = 0.0;
    double destinationTotal = 0.0;
    double sourceStations = 0.0;
    double destinationStations = 0.0;
    for (const domain::Haul* haul : hauls) {
        const domain::Material* material = haul->sourceMaterial();
        // The lookup has to come before the sums, whose operator[] creates the entry. It keeps the
        // materials unique and in the order first met; a null material is a key like any other.
        if (m_quantities.find(material) == m_quantities.end()) {
            m_materials.push_back(material);
        }
        m_quantities[material] += haul->quantity();
        // Holds distance times quantity until the loop below turns it into a mean: 500 with
        // quantity 10 and 800 with quantity 20 give 21000 / 30 = 700.
        m_distances[material] += haul->distance() * haul->quantity();
        m_start = Earlier(m_start, haul->startTime());
        m_finish = Later(m_finish, haul->finishTime());
        if (!source.HasFixedHaulPoint()) {
            sourceStations += haul->sourceCenterStation() * haul->quantity();
        }
        if (!destination.HasFixedHaulPoint()) {
            // The destination end is weighted with the amounts that arrive, which are summed apart
            // from those at the source.
            destinationStations += haul->destinationCenterStation() * haul->destinationQuantity();
        }
        total += haul->quantity();
        destinationTotal += haul->destinationQuantity();
    }
    for (auto& [material, distance] : m_distances) {
        const double quantity = m_quantities[material];
        distance = quantity > 0.0 ? distance / quantity : 0.0;
    }

    const double sourceX = GetEndX(view, source, sourceStations, total);
    const double destinationX = GetEndX(view, destination, destinationStations, destinationTotal);
    // Just the x of these points is carried on: UpdateGeometry asks the items again, with the side
    // that the control height calls for.
    m_sourcePoint = source.GetHaulPoint(sourceX, true);
    m_destinationPoint = destination.GetHaulPoint(destinationX, false);

    // The tool tip is written when the pointer first comes over the arc: a rebuild makes
    // thousands of arcs whose tips nobody reads.
    m_label = MakeHaulLabel();
    // The size in pixels is fixed here; UpdateGeometry merely moves the rectangle's centre.
    m_labelRect = QRectF(GetTextRect(m_label, m_font, 0));

    // The first haul stands for the whole group; without a source task the arc is gray.
    const domain::Task* sourceTask = hauls.front()->GetSource();
    QColor color = sourceTask != nullptr ? GetObjectColor(*sourceTask, 1.0, false) : QColor(Qt::gray);
    const double luminance = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    // Bright colours are darkened and the rest lightened. Pure yellow has luminance 0.299 + 0.587
    // = 0.886 and is darkened, pure red with 0.299 is lightened.
    color = luminance > 0.5 ? color.darker(200) : color.lighter(150);
    // A group total against a maximum that is no positive number draws the thinnest line.
    const double share = maxQuantity > 0.0 && std::isfinite(total / maxQuantity) ? total / maxQuantity : 0.0;
    // The width runs from 1 to 3: a group with half of its unit's largest total gets 2.
    m_pen = QPen(color, 1.0 + 2.0 * share, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_brush = QBrush(color);
}

MassHaulHaul::~MassHaulHaul() = default;

void MassHaulHaul::LoadPosition(const GraphicalView& view, const HaulVector& hauls)
{
    const QString positionKey = view.MakeSettingsKey(kPositionKey);
    const QString heightKey = view.MakeSettingsKey(kHeightKey);
    // The first haul in group order with a usable pair decides; pairs on later hauls are not
    // looked at.
    for (const domain::Haul* haul : hauls) {
        const std::any position = GetPropertyValue(*haul, positionKey);
        const auto* px = std::any_cast<double>(&position);
        if (px == nullptr) {
            continue;
        }
        const std::any height = GetPropertyValue(*haul, heightKey);
        const auto* py = std::any_cast<double>(&height);
        ASSERT(py);
        // A damaged file may hold values that no pixel can stand for.
        if (!std::isfinite(*px) || !std::isfinite(*py)) {
            continue;
        }
        // The fraction is forced between the ends, while the height is taken as stored.
        m_position = std::clamp(*px, 0.0, 1.0);
        m_controlHeight = *py;
        // A later drag writes to this same haul, so the new values replace the ones just read.
        m_positionHaul = haul;
        m_loaded = true;
        return;
    }
}

// A height that was loaded or dragged takes precedence over the computed level.
void MassHaulHaul::SetDefaultHeight(double y)
{
    if (m_loaded) {
        return;
    }
    m_controlHeight = y;
    // Outside a scene the geometry follows when the arc enters one.
    if (scene() != nullptr) {
        UpdateGeometry();
    }
}

void MassHaulHaul::UpdateGeometry(const QTransform& viewTransform)
{
    // Scene y grows downwards, so a control height smaller than the item's centre y means that the
    // arc leaves on the upper side: with the centre at 0, a height of -0.7 passes true.
    m_sourcePoint = m_source->GetHaulPoint(m_sourcePoint.x(), m_controlHeight < m_source->GetCenter().y());
    m_destinationPoint =
        m_destination->GetHaulPoint(m_destinationPoint.x(), m_controlHeight < m_destination->GetCenter().y());
    const QPointF p1 = viewTransform.map(m_sourcePoint + QPointF(0.0, m_source->GetHaulOffset()));
    const QPointF p2 = viewTransform.map(m_destinationPoint + QPointF(0.0, m_destination->GetHaulOffset()));
    const double controlY = viewTransform.map(QPointF(0.0, m_controlHeight)).y();
    // The path is computed from pixel positions and mapped back, because the item is held in scene
    // coordinates.
    const HaulPaths paths = MakeHaulPath(p1, p2, controlY);
    const QTransform inverse = viewTransform.inverted();
    m_linePath = inverse.map(paths.line);
    m_arrowPath = inverse.map(paths.arrowHead);
    m_dotPath = inverse.map(paths.dot);
    // The fraction is applied in pixels from source to destination, whichever lies further left:
    // from 300 to 100 a position of 0.25 puts the label at 250.
    m_labelRect.moveCenter(QPointF(p1.x() + (p2.x() - p1.x()) * m_position, controlY));
    m_labelCenter = inverse.map(m_labelRect.center());

    // The hit shape is built when the scene first asks for it: a rebuild makes thousands of
    // arcs that are never hit-tested before the next one.
    m_deviceLine = paths.line;
    m_inverse = inverse;
    m_hitShape.reset();
    // The margin of 2.5 pixels is half the stroke width of 5 used in shape() and contains(); a
    // wider stroke would reach outside the bounds.
    const QRectF line = inverse.mapRect(paths.line.boundingRect().adjusted(-2.5, -2.5, 2.5, 2.5));
    m_rect = line.united(inverse.mapRect(m_labelRect)).united(m_dotPath.boundingRect()).united(
        m_arrowPath.boundingRect());
}

QRectF MassHaulHaul::GetRect() const
{
    return m_rect;
}

QPainterPath MassHaulHaul::shape() const
{
    if (!m_hitShape) {
        QPainterPathStroker stroker;
        stroker.setWidth(5.0);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath label;
        label.addRect(m_labelRect);
        // Stroke and label are joined in pixels, where the band is equally wide in all directions,
        // and mapped afterwards. Dot and arrow head are already in scene coordinates.
        QPainterPath shape = m_inverse.map(stroker.createStroke(m_deviceLine).united(label));
        shape.addPath(m_dotPath);
        shape.addPath(m_arrowPath);
        m_hitShape = std::move(shape);
    }
    return *m_hitShape;
}

bool MassHaulHaul::contains(const QPointF& point) const
{
    // The line's band, the label, the dot and the arrow head, each tested alone: joining
    // them into the shape is the costly step, and the scene tests every arc under the
    // cursor, also just before a rebuild drops them.
    if (!m_rect.contains(point)) {
        return false;
    }
    if (m_dotPath.contains(point) || m_arrowPath.contains(point)) {
        return true;
    }
    // Inverting the stored inverse gives back the transform of the last UpdateGeometry, the one
    // that m_deviceLine and m_labelRect belong to.
    const QPointF device = m_inverse.inverted().map(point);
    if (m_labelRect.contains(device)) {
        return true;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(5.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Stroking costs more than the rectangle and path tests above, so it comes last. Its settings
    // must match those in shape(), or the two would disagree about a hit.
    return stroker.createStroke(m_deviceLine).contains(device);
}

void MassHaulHaul::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_pen);
    const QTransform transform = painter->transform();
    // Without the painter's transform the pen width counts in device pixels; the paths are mapped
    // by hand instead.
    painter->resetTransform();
    // Drawn before the brush is set, since drawPath would otherwise fill the area under the curve.
    painter->drawPath(transform.map(m_linePath));
    painter->setBrush(m_brush);
    painter->drawPath(transform.map(m_arrowPath));
    painter->drawPath(transform.map(m_dotPath));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::black);
    painter->setFont(m_font);
    // The last colour tells the groups apart: white for calculated hauls, gray for the others.
    DrawFittedTextAt(*painter, transform.map(m_labelCenter), m_label, m_pen.color(),
                     m_calculated ? QColor(Qt::white) : QColor(Qt::gray));
    painter->restore();
}

QPointF MassHaulHaul::ToWidget(const QPointF& scenePos) const
{
    return GetViewTransform().map(scenePos);
}

void MassHaulHaul::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // An empty tip marks an arc not yet hovered; the text is built once and kept.
    if (toolTip().isEmpty()) {
        setToolTip(MakeToolTipText());
    }
    GraphicsItem::hoverEnterEvent(event);
}

void MassHaulHaul::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The move cursor appears just where a left press would start a drag.
    if (m_labelRect.contains(ToWidget(event->scenePos()))) {
        setCursor(m_moveCursor);
    } else {
        unsetCursor();
    }
    GraphicsItem::hoverMoveEvent(event);
}

void MassHaulHaul::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    unsetCursor();
    GraphicsItem::hoverLeaveEvent(event);
}

void MassHaulHaul::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF position = ToWidget(event->scenePos());
    // A press beside the label is a plain click on the arc: the selection handles it.
    if (event->button() != Qt::LeftButton || !m_labelRect.contains(position)) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_moved = false;
    // Keeps the grabbed spot under the pointer: with the centre at 200 and a press at 190 the
    // offset is 10, so a pointer at 240 puts the centre at 250.
    m_dragOffset = m_labelRect.center() - position;
    event->accept();
}

void MassHaulHaul::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    RunBehindBarrier([&] {
        const QPointF target = ToWidget(event->scenePos()) + m_dragOffset;
        const QPoint pixel(static_cast<int>(std::lround(target.x())), static_cast<int>(std::lround(target.y())));
        const QPointF scene = GetSceneWidget()->MapToScene(pixel);
        const double width = m_destinationPoint.x() - m_sourcePoint.x();
        // Ends above each other leave no fraction: the label stays in the middle.
        const double position = utils::AreEqual(width, 0.0, 1e-12, 1e-12)
                                    ? 0.5
                                    : utils::InverseLerp(m_sourcePoint.x(), m_destinationPoint.x(), scene.x());
        m_position = std::clamp(position, 0.0, 1.0);
        // The height is not limited, so the label can be pulled across an item's centre;
        // UpdateGeometry then switches the side on which the arc meets that item.
        m_controlHeight = scene.y();
        m_moved = true;
        UpdateGeometry();
    });
}

void MassHaulHaul::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    // Read before the flags are cleared. They are reset ahead of the transaction, so the drag is
    // over whatever happens there, and a press without movement stores nothing.
    const bool moved = m_dragging && m_moved;
    m_dragging = false;
    m_moved = false;
    if (!moved) {
        return;
    }
    RunBehindBarrier([&] {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // The arc sees its hauls as const; this is the one place where it changes one.
        auto* haul = const_cast<domain::Haul*>(m_positionHaul);
        haul->SetProperty(m_view->MakeSettingsKey(kPositionKey).toStdString(), m_position);
        // Both values are written in the same transaction, as LoadPosition expects a height
        // wherever it finds a position.
        haul->SetProperty(m_view->MakeSettingsKey(kHeightKey).toStdString(), m_controlHeight);
        // From now on SetDefaultHeight leaves the dragged height alone.
        m_loaded = true;
        UpdateGeometry();
        transaction.Commit(tr("Move haul"));
    });
}

// QGraphicsItem's own handler would pass a double click on to mousePressEvent; with the empty body
// the second press starts no drag.
void MassHaulHaul::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {}

// Merges the materials by unit, one line per unit in the order of the unit names. The distances
// must already be means, so the constructor calls this after its averaging loop.
QString MassHaulHaul::MakeHaulLabel() const
{
    struct UnitTotal {
        double quantity = 0.0;
        double weightedDistance = 0.0;
    };
    std::map<QString, UnitTotal> units;
    for (const domain::Material* material : m_materials) {
        const QString unit = material != nullptr ? QString::fromStdString(material->unit()) : QString();
        UnitTotal& total = units[unit];
        const double quantity = m_quantities.at(material);
        total.quantity += quantity;
        // Weights the means again by quantity: 30 at distance 100 and 10 at distance 500 in the
        // same unit give 8000 / 40 = 200.
        total.weightedDistance += m_distances.at(material) * quantity;
    }
    const QString lengthUnit = QString::fromStdString(m_hauls.front()->GetProject().lengthUnit());
    QStringList lines;
    for (const auto& [unit, total] : units) {
        const double distance = total.quantity > 0.0 ? total.weightedDistance / total.quantity : 0.0;
        lines << QStringLiteral("%1 %2, %3 %4")
                     .arg(FormatAmount(total.quantity, 0), unit, FormatAmount(distance, 0), lengthUnit);
    }
    return lines.join(QLatin1Char('\n'));
}

// Unlike the label, this lists each material on its own line. The title is the name of the first
// haul, even when the group holds several.
QString MassHaulHaul::MakeToolTipText() const
{
    QString text = QStringLiteral("<p style='white-space: pre'><b>%1</b></p>").arg(
        QString::fromStdString(m_hauls.front()->GetName()).toHtmlEscaped());
    if (m_start.IsValid() || m_finish.IsValid()) {
        text += QStringLiteral("<p>%1 - %2</p>")
                    .arg(ToString(m_start, QString(), false), ToString(m_finish, QString(), false));
    }
    const QString lengthUnit = QString::fromStdString(m_hauls.front()->GetProject().lengthUnit()).toHtmlEscaped();
    QStringList lines;
    for (const domain::Material* material : m_materials) {
        const QString name = material != nullptr ? QString::fromStdString(material->GetName()) : QString();
        const QString unit = material != nullptr ? QString::fromStdString(material->unit()) : QString();
        // Names and units are escaped because the tip is rich text, where a "<" in a name would be
        // read as markup.
        lines << QStringLiteral("%1: %2 %3, %4 %5")
                     .arg(name.toHtmlEscaped(), FormatAmount(m_quantities.at(material), -1), unit.toHtmlEscaped(),
                          FormatAmount(m_distances.at(material), -1), lengthUnit);
    }
    return text + tr("<p><u>Amounts</u><br/>%1</p>").arg(lines.join(QStringLiteral("<br/>")));
}

}  // namespace mw::gui
