/*
 * Draws a rectangle fixed in scene coordinates with a label fitted in pixels, and offers haul arcs
 * a place to meet it. The constructor reads colours, font and label from the object once, and
 * painting uses these stored values. RefreshLook reads them again after task changes and drops the
 * cached tool tip, which the next hover makes anew. The intersection flag set at construction
 * chooses the drawing, the tool tip and what a double click does.
 */
#include "gui/masshaul/MassHaulRect.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/masshaul/ItemLabel.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/ViewDialogs.h"

namespace mw::gui {

// The object, the view and the near location are kept as plain pointers, so they must outlive the
// item. The pen's width of 0 makes it cosmetic: the outline stays one pixel wide at every zoom.
MassHaulRect::MassHaulRect(GraphicalView& view, const domain::Object& object, const domain::Location* nearLocation,
                           const QRectF& rect, bool swapColours)
    : MassHaulItem(&view.GetSceneWidget(), nullptr),
      m_object(&object),
      m_rect(rect),
      m_fillBrush(GetObjectBrush(object, 0.5)),
      m_pen(QBrush(Qt::black), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
      m_labelFont(GetObjectFont(object)),
      m_view(&view),
      m_nearLocation(nearLocation),
      m_labelColor(GetObjectFontColor(object))
{
    ItemLabel label = MakeItemLabel(object, view);
    m_label = std::move(label.text);
    // Kept for RefreshLook, which may skip its work only while the label depends on nothing but
    // this object.
    m_labelReadsOnlyObject = label.readsOnlyItsObject;
    const auto* intersection = dynamic_cast<const domain::Intersection*>(&object);
    m_isIntersection = intersection != nullptr;
    setFlag(ItemIsSelectable);
    m_rectPath.addRect(m_rect);
    setAcceptHoverEvents(true);
    // A rectangle of the scene, its label fitted in pixels at paint time: off screen it
    // waits, and a scroll keeps it.
    SetGeometryDeferred(true);
    SetParkingAllowed(true);
    SetScrollInvariant(true);

    if (intersection != nullptr) {
        const domain::Location* from = intersection->GetLocationFrom();
        const domain::Location* to = intersection->locationTo();
        if (from != nullptr) {
            m_firstColor = GetObjectColor(*from, 0.390625, false);
        }
        if (to != nullptr) {
            m_secondColor = GetObjectColor(*to, 0.390625, false);
        }
        // Exchanged after both ends are read, so the triangles keep their places and only the
        // colours change sides.
        if (swapColours) {
            std::swap(m_firstColor, m_secondColor);
        }
        // The two triangles share the diagonal from bottom left to top right. A rectangle from (0,
        // 0) to (10, 4) gives (0, 0), (10, 0), (0, 4) above and (0, 4), (10, 4), (10, 0) below.
        m_upperTriangle.moveTo(m_rect.topLeft());
        m_upperTriangle.lineTo(m_rect.topRight());
        m_upperTriangle.lineTo(m_rect.bottomLeft());
        m_upperTriangle.closeSubpath();
        m_lowerTriangle.moveTo(m_rect.bottomLeft());
        m_lowerTriangle.lineTo(m_rect.bottomRight());
        m_lowerTriangle.lineTo(m_rect.topRight());
        m_lowerTriangle.closeSubpath();
    }
}

MassHaulRect::~MassHaulRect() = default;

// Nothing depends on the zoom here: rectangle and triangles are in scene units from construction
// on.
void MassHaulRect::UpdateGeometry(const QTransform&) {}

bool MassHaulRect::IsGeometryFixed() const
{
    return true;
}

QRectF MassHaulRect::GetRect() const
{
    return shape().boundingRect();
}

// The x asked for is ignored. A rectangle from (10, -30) to (30, -22) gives (20, -30) for upper
// and (20, -22) otherwise.
QPointF MassHaulRect::GetHaulPoint(double, bool upper) const
{
    return QPointF(m_rect.center().x(), upper ? m_rect.top() : m_rect.bottom());
}

bool MassHaulRect::HasFixedHaulPoint() const
{
    return true;
}

const domain::Object* MassHaulRect::GetObject() const
{
    return m_object;
}

bool MassHaulRect::IsIntersection() const
{
    return m_isIntersection;
}

// True for whatever is not an intersection; the object's type is not checked further.
bool MassHaulRect::IsTaskRect() const
{
    return !m_isIntersection;
}

QPointF MassHaulRect::GetHaulEndPoint() const
{
    return m_rect.center();
}

QPainterPath MassHaulRect::shape() const
{
    return m_rectPath;
}

void MassHaulRect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(m_pen);
    if (m_isIntersection) {
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_rect);
        painter->setPen(Qt::NoPen);
        painter->fillPath(m_upperTriangle, QBrush(m_firstColor));
        painter->fillPath(m_lowerTriangle, QBrush(m_secondColor));
    } else {
        painter->setBrush(m_fillBrush);
        painter->drawRect(m_rect);
    }
    if (!m_label.isEmpty()) {
        // Taken before the reset, since it is needed to map the rectangle to pixels. Without the
        // reset the font would scale with the zoom.
        const QTransform transform = painter->transform();
        painter->resetTransform();
        painter->setFont(m_labelFont);
        painter->setPen(m_labelColor);
        DrawFittedText(*painter, transform.mapRect(m_rect), m_label, Qt::transparent, Qt::white);
    }
    painter->restore();
}

void MassHaulRect::RefreshLook(const MassHaulView&, bool objectChanged)
{
    // Done before the early return below, so the old text goes even when only other objects
    // changed.
    if (m_toolTip) {
        m_toolTip.reset();
        setToolTip(QString());
    }
    // Fill, font and its colour read the object (a task's fill its material) alone.
    if (!objectChanged && m_labelReadsOnlyObject) {
        return;
    }
    QBrush fill = GetObjectBrush(*m_object, 0.5);
    ItemLabel itemLabel = MakeItemLabel(*m_object, *m_view);
    QString label = std::move(itemLabel.text);
    // Another label text may read other objects than the last one did, so the flag is renewed with
    // it.
    m_labelReadsOnlyObject = itemLabel.readsOnlyItsObject;
    QFont labelFont = GetObjectFont(*m_object);
    const QColor labelColor = GetObjectFontColor(*m_object);
    // Compared before the moves below empty the new values; an unchanged look costs no repaint.
    if (fill != m_fillBrush || label != m_label || labelFont != m_labelFont || labelColor != m_labelColor) {
        m_fillBrush = std::move(fill);
        m_label = std::move(label);
        m_labelFont = std::move(labelFont);
        m_labelColor = labelColor;
        update();
    }
}

QString MassHaulRect::GetToolTip() const
{
    // An empty text counts as made too, so an object that is neither intersection nor task is
    // looked at just once.
    if (!m_toolTip) {
        if (m_isIntersection) {
            m_toolTip = MakeToolTip(*m_object,
                                    {QStringLiteral("locationFrom"), QStringLiteral("stationFrom"),
                                     QStringLiteral("locationTo"), QStringLiteral("stationTo")},
                                    QString());
        } else if (const auto* task = dynamic_cast<const domain::Task*>(m_object)) {
            m_toolTip = MakeTaskToolTip(*task);
        } else {
            m_toolTip = QString();
        }
    }
    return *m_toolTip;
}

void MassHaulRect::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setToolTip(GetToolTip());
    MassHaulItem::hoverMoveEvent(event);
}

void MassHaulRect::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    RunBehindBarrier([this] {
        // The flag comes from a dynamic_cast of this same object, which is what allows the
        // static_cast. An intersection without a near location does nothing and never reaches the
        // dialog.
        if (m_isIntersection) {
            const auto& intersection = static_cast<const domain::Intersection&>(*m_object);
            if (m_nearLocation != nullptr) {
                // The view rebuilds the scene, and this item with it, once the change commits.
                m_view->SetActiveLocation(
                    const_cast<domain::Location*>(&intersection.GetOtherLocation(*m_nearLocation)));
            }
            return;
        }
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(const_cast<domain::Object&>(*m_object), m_view);
        }
    });
}

}  // namespace mw::gui
