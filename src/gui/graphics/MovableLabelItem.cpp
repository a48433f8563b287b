#include "gui/graphics/MovableLabelItem.h"

#include <cmath>

#include <QCache>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "domain/core/Object.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/ItemCursors.h"
#include "gui/graphics/ItemDialogs.h"
#include "gui/graphics/RotatedTextCache.h"
#include "gui/graphics/TaskItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// A text in a font, as measured by its bounds.
struct MeasuredText {
    QString text;
    QFont font;
    bool operator==(const MeasuredText&) const = default;
};

size_t qHash(const MeasuredText& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font);
}

/// The text's bounds in the font. A rebuild of a view makes its labels anew, mostly with
/// the texts of the last one: they are laid out once, not at every rebuild.
QRect MeasureText(const QFont& font, const QString& text)
{
    // Enough for the labels of a road plan in a few fonts.
    static QCache<MeasuredText, QRect> measured(200000);
    MeasuredText key{text, font};
    if (const QRect* bounds = measured.object(key)) {
        return *bounds;
    }
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(), 0, text);
    measured.insert(std::move(key), new QRect(bounds));
    return bounds;
}

}  // namespace

QPolygonF DrawText(QPainter* painter, const QPainterPath& path, const QFont& font, const QColor& color,
                   const QTransform& transform, const QString& text, double percent, const QRect* textBounds)
{
    ASSERT(path.elementCount() > 0);
    const QPainterPath devicePath = transform.map(path);
    // On quarter pixels and thousandths of a degree: the steps in which the cache of rotated
    // texts tells placements apart, so that a label draws alike from it and without it.
    const QPointF exact = devicePath.pointAtPercent(percent);
    const QPointF point(std::round(exact.x() * 4.0) / 4.0, std::round(exact.y() * 4.0) / 4.0);
    const double angle = std::round(utils::WrapToRange(-devicePath.angleAtPercent(percent), -90.0, 90.0) * 1000.0) / 1000.0;
    QTransform placement;
    placement.translate(point.x(), point.y());
    placement.rotate(angle);
    const QRect bounds = textBounds != nullptr ? *textBounds : QFontMetrics(font).boundingRect(QRect(), 0, text);
    const QRectF box(-bounds.width() * 0.5, -bounds.height() - 2.0, bounds.width(), bounds.height());
    if (painter != nullptr) {
        if (RotatedTextCache::CanDraw(*painter)) {
            RotatedTextCache::Instance().Draw(*painter, point, angle, box, text, font, color);
        } else {
            painter->save();
            painter->resetTransform();
            painter->setFont(font);
            painter->setPen(color);
            painter->setTransform(placement);
            painter->drawText(box, Qt::AlignLeft, text);
            painter->restore();
        }
    }
    QTransform outline;
    outline.translate(exact.x(), exact.y());
    outline.rotate(angle);
    return (outline * transform.inverted()).map(QPolygonF(box));
}

MovableLabelItem::MovableLabelItem(GraphicalView& view, GraphicsItem* target, const QString& text, bool hinting,
                                   const domain::Object* object, const QString& propertyName,
                                   const QStringList& toolTipProperties, double defaultPosition, bool follow)
    : GraphicsItem(view.HasScene() ? &view.GetSceneWidget() : nullptr, nullptr),
      m_view(view),
      m_target(target),
      m_object(object),
      m_propertyName(propertyName),
      m_text(text),
      m_font(GetObjectFont(*object)),
      m_color(GetObjectFontColor(*object)),
      m_position(object->GetPropertyValue<double>(propertyName.toStdString(), defaultPosition)),
      m_cursor(MakeMoveTextCursor()),
      m_toolTipProperties(toolTipProperties)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsSelectable, true);
    SetMargin(5);
    SetGeometryDeferred(true);
    m_font.setHintingPreference(hinting ? QFont::PreferDefaultHinting : QFont::PreferNoHinting);
    m_textBounds = MeasureText(m_font, m_text);
    if (auto* taskItem = follow ? dynamic_cast<TaskItem*>(target) : nullptr) {
        connect(taskItem, &TaskItem::Moved, this, [this] { UpdateGeometry(); });
    }
}

MovableLabelItem::~MovableLabelItem() = default;

QRectF MovableLabelItem::GetSceneRect() const
{
    return QRectF();
}

bool MovableLabelItem::MayShowIn(const QTransform& transform, const QRectF& widgetRect) const
{
    // The text runs along the target's shape at a share of its length on screen, so under
    // a zoom it may move anywhere along the target: bound it by the target and the text.
    if (m_pressed) {
        return true;
    }
    const double reach = m_textBounds.width() + m_textBounds.height() + 64.0;
    return transform.mapRect(m_target->sceneBoundingRect()).adjusted(-reach, -reach, reach, reach).intersects(widgetRect);
}

bool MovableLabelItem::KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const
{
    // The outline runs along the target's shape: it moves with the view while the target's
    // geometry does.
    return !m_pressed && GraphicsItem::KeepsGeometryUnder(last, transform) &&
           m_target->IsKeptSince(m_targetRevision, transform);
}

void MovableLabelItem::UpdateGeometry(const QTransform& transform)
{
    m_target->EnsureGeometry();
    m_targetRevision = m_target->GetGeometryRevision();
    m_path = QPainterPath();
    m_path.addPolygon(
        DrawText(nullptr, m_target->GetShape(), m_font, m_color, transform, m_text, m_position, &m_textBounds));
    m_path.closeSubpath();
    m_rect = m_path.boundingRect();
}

QRectF MovableLabelItem::GetRect() const
{
    return m_rect;
}

std::optional<GraphicsItem::DrawnExtent> MovableLabelItem::GetDrawnExtent() const
{
    const QPainterPath path = m_target->GetShape();
    if (path.elementCount() == 0 || m_text.isEmpty()) {
        return std::nullopt;
    }
    // The text turns about its point on the target at any angle: a circle about that point
    // that holds the box DrawText places there.
    const QTransform& transform = GetViewTransform();
    const QPointF point =
        mapToScene(transform.inverted().map(transform.map(path).pointAtPercent(m_position)));
    const double reach = std::hypot(m_textBounds.width() * 0.5, m_textBounds.height() + 2.0) + 1.0;
    return DrawnExtent{QRectF(point, QSizeF(0.0, 0.0)), QMarginsF(reach, reach, reach, reach)};
}

QPainterPath MovableLabelItem::shape() const
{
    return m_path;
}

void MovableLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    DrawText(painter, m_target->GetShape(), m_font, m_color, painter->transform(), m_text, m_position,
             &m_textBounds);
    painter->restore();
}

void MovableLabelItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    RunBehindBarrier([&] { m_view.HideCursorInfo(); });
    if (!m_toolTip) {
        m_toolTip = MakeToolTip(*m_object, m_toolTipProperties, QString());
    }
    setToolTip(*m_toolTip);
    setCursor(m_cursor);
    GraphicsItem::hoverMoveEvent(event);
}

void MovableLabelItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void MovableLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    RunBehindBarrier([&] {
        m_view.HideCursorInfo();
        if (m_pressed) {
            m_position = ClosestPathPercentage(m_target->GetShape(), event->scenePos());
            m_moved = true;
            UpdateGeometry();
            setCursor(m_cursor);
        }
    });
}

void MovableLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    const bool moved = m_moved;
    m_pressed = false;
    m_moved = false;
    if (!moved) {
        return;
    }
    RunBehindBarrier([&] {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        const_cast<domain::Object*>(m_object)->SetProperty(m_propertyName.toStdString(), m_position);
        transaction.Commit(tr("Move label"));
    });
}

void MovableLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    OpenObjectDialogLater(*m_object);
}

}  // namespace mw::gui
