#include "gui/masshaul/MassHaulTask.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QStringList>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/masshaul/ItemLabel.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

QPainterPath MakePath(const std::vector<QPolygonF>& polygons, const QTransform& transform)
{
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        path.addPolygon(transform.map(polygon));
        path.closeSubpath();
    }
    return path;
}

}  // namespace

QString MakeTaskToolTip(const domain::Task& task)
{
    return MakeToolTip(task,
                       {QStringLiteral("material"), QStringLiteral("quantity_u"), QStringLiteral("hauledQuantity_u"),
                        QStringLiteral("unhauledQuantity_u"), QStringLiteral("location"),
                        QStringLiteral("startStation_u"), QStringLiteral("endStation_u"),
                        QStringLiteral("startTime_u"), QStringLiteral("finishTime_u")},
                       QString());
}

MassHaulTask::MassHaulTask(MassHaulView& view, const domain::Task& task, DensityMap&& base,
                           DensityMap&& filledAmounts, DensityMap&& amounts)
    : MassHaulItem(&view.GetSceneWidget(), nullptr),
      m_task(&task),
      m_base(std::move(base)),
      m_filledAmounts(std::move(filledAmounts)),
      m_amounts(std::move(amounts))
{
    m_amountPolygons = MakePolygons(m_amounts, m_base);
    m_filledPolygons = MakePolygons(m_filledAmounts, m_base);
    // A task's material is looked up through its children each time: once is enough.
    const domain::Material* material = task.GetMaterial();
    m_sourceSide = material != nullptr && domain::CanBeHaulSource(*material);

    m_outlinePen = QPen(QBrush(QColor(100, 100, 100)), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    ReadLook(view, material);

    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable);
    // The bands sit 2 pixels off the centre line, outside the rect below.
    SetMargin(3);

    QPainterPath all;
    for (const QPolygonF& polygon : m_amountPolygons) {
        all.addPolygon(polygon);
    }
    m_rect = all.boundingRect();
    if (m_sourceSide) {
        const double bottom = m_rect.bottom();
        m_rect.setTop(-bottom);
        m_rect.setBottom(0.0);
    } else {
        m_rect.setTop(0.0);
    }
}

MassHaulTask::~MassHaulTask() = default;

QRectF MassHaulTask::GetSceneRect() const
{
    QRectF rect;
    for (const QPolygonF& polygon : m_amountPolygons) {
        QRectF bounds = polygon.boundingRect();
        if (m_sourceSide) {
            bounds = QRectF(QPointF(bounds.left(), -bounds.bottom()), QPointF(bounds.right(), -bounds.top()));
        }
        rect = rect.isNull() ? bounds : rect.united(bounds);
    }
    return rect;
}

QTransform MassHaulTask::MakeDrawingTransform() const
{
    QTransform transform;
    transform.translate(0.0, m_haulOffset);
    if (m_sourceSide) {
        transform.scale(1.0, -1.0);
    }
    return transform;
}

void MassHaulTask::UpdateGeometry(const QTransform& viewTransform)
{
    const QTransform inverse = viewTransform.inverted();
    const double offset = inverse.mapRect(QRectF(0.0, 0.0, 2.0, 2.0)).height();
    m_haulOffset = m_sourceSide ? -offset : offset;
    const QTransform drawing = MakeDrawingTransform();
    m_amountPath = MakePath(m_amountPolygons, drawing);
    m_filledPath = MakePath(m_filledPolygons, drawing);
    // The hatching keeps its pixel size at every zoom.
    m_patternBrush.setTransform(inverse);
}

bool MassHaulTask::IsGeometryFixed() const
{
    return true;
}

QRectF MassHaulTask::GetRect() const
{
    return m_rect;
}

QPointF MassHaulTask::GetHaulPoint(double x, bool upper) const
{
    std::optional<double> baseY = GetValueAt(m_base, x);
    std::optional<double> amountsY = GetValueAt(m_amounts, x);
    ASSERT(baseY);
    if (!amountsY) {
        const std::optional<double> nearest = FindNearestPositive(m_amounts, x);
        if (!nearest) {
            return QPointF(x, 0.0);
        }
        x = *nearest;
        baseY = GetValueAt(m_base, x);
        amountsY = GetValueAt(m_amounts, x);
        ASSERT(amountsY);
        ASSERT(baseY);
    }
    double y = 0.0;
    if (m_sourceSide) {
        y = -((upper ? 0.8 : 0.2) * *amountsY + *baseY);
    } else {
        y = (upper ? 0.2 : 0.8) * *amountsY + *baseY;
    }
    return QPointF(x, y);
}

bool MassHaulTask::HasFixedHaulPoint() const
{
    return false;
}

const domain::Location* MassHaulTask::GetLocation() const
{
    return m_task->location();
}

const domain::Object* MassHaulTask::GetObject() const
{
    return m_task;
}

double MassHaulTask::GetHaulOffset() const
{
    return m_haulOffset;
}

QPointF MassHaulTask::GetHaulEndPoint() const
{
    return GetCenter();
}

QPainterPath MassHaulTask::shape() const
{
    return m_amountPath;
}

void MassHaulTask::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_patternBrush);
    if (GetSceneWidget() != nullptr && GetSceneWidget()->IsPrinting()) {
        // Printer drivers scale brush patterns with the page; hatch lines stay thin.
        FillPathWithPattern(*painter, m_amountPath, 1.0);
    } else {
        painter->drawPath(m_amountPath);
    }
    painter->setBrush(m_solidBrush);
    painter->drawPath(m_filledPath);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(m_outlinePen);
    painter->drawPath(m_amountPath);
    painter->restore();

    if (m_label.isEmpty()) {
        return;
    }
    painter->save();
    const QTransform transform = painter->transform();
    painter->resetTransform();
    painter->setFont(m_labelFont);
    painter->setPen(m_labelColor);
    const QTransform drawing = MakeDrawingTransform();
    for (const QPolygonF& polygon : m_amountPolygons) {
        const QPolygonF mapped = transform.map(drawing.map(polygon));
        DrawFittedText(*painter, mapped.boundingRect(), m_label, Qt::transparent, Qt::white);
    }
    painter->restore();
}

void MassHaulTask::ReadLook(const MassHaulView& view, const domain::Material* material)
{
    // A task without material takes its colour from the task itself.
    const domain::Object& colourSource = material != nullptr ? static_cast<const domain::Object&>(*material)
                                                             : static_cast<const domain::Object&>(*m_task);
    m_solidBrush = GetObjectBrush(colourSource, 1.0);
    // The hatch keeps the transform that the last geometry update gave it.
    const QTransform hatchTransform = m_patternBrush.transform();
    m_patternBrush = m_solidBrush;
    m_patternBrush.setStyle(Qt::DiagCrossPattern);
    m_patternBrush.setTransform(hatchTransform);
    ItemLabel label = view.ShowsTaskLabels() ? MakeItemLabel(*m_task, view) : ItemLabel();
    m_label = std::move(label.text);
    m_labelReadsOnlyTask = label.readsOnlyItsObject;
    m_labelColor = GetObjectFontColor(*m_task);
    m_labelFont = GetObjectFont(*m_task);
}

void MassHaulTask::RefreshLook(const MassHaulView& view, bool objectChanged)
{
    if (m_toolTip) {
        m_toolTip.reset();
        setToolTip(QString());
    }
    // Font, colours and fill read the task and its material alone.
    if (!objectChanged && m_labelReadsOnlyTask) {
        return;
    }
    const QColor fill = m_solidBrush.color();
    const QString label = m_label;
    const QColor labelColor = m_labelColor;
    const QFont labelFont = m_labelFont;
    ReadLook(view, m_task->GetMaterial());
    if (m_solidBrush.color() != fill || m_label != label || m_labelColor != labelColor || m_labelFont != labelFont) {
        update();
    }
}

QString MassHaulTask::GetToolTip() const
{
    if (!m_toolTip) {
        m_toolTip = MakeTaskToolTip(*m_task);
    }
    return *m_toolTip;
}

void MassHaulTask::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (const QString text = GetToolTip(); !text.isEmpty()) {
        setToolTip(text);
    }
    MassHaulItem::hoverMoveEvent(event);
}

void MassHaulTask::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    RunBehindBarrier([this] {
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(const_cast<domain::Task&>(*m_task), GetSceneWidget());
        }
    });
}

}  // namespace mw::gui
