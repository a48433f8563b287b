#include "gui/graphics/GraphicsItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QGraphicsOpacityEffect>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

namespace {

/// Qt's opacity effect paints the item into a picture as large as the item's bounds in device
/// pixels, wherever they reach: a Gantt bar, whose bounds are its whole row band, took a
/// picture millions of pixels wide at a deep zoom, for every dimmed bar and every paint. This
/// one paints only the part of the item that the painter can reach, then lays it on at the
/// effect's opacity, as Qt's does.
class DimmingEffect final : public QGraphicsOpacityEffect {
public:
    using QGraphicsOpacityEffect::QGraphicsOpacityEffect;

protected:
    void draw(QPainter* painter) override
    {
        const QPaintDevice& device = *painter->device();
        // Qt's own way where it makes no picture (fully opaque or transparent), and on a device
        // without a size, as printing plays through: there only a picture of the bounds fits.
        if (opacity() >= 1.0 || opacity() <= 0.0 || device.width() <= 0 || device.height() <= 0) {
            QGraphicsOpacityEffect::draw(painter);
            return;
        }
        const QTransform world = painter->worldTransform();
        QRectF reach(0.0, 0.0, device.width(), device.height());
        if (painter->hasClipping()) {
            reach &= world.mapRect(painter->clipBoundingRect());
        }
        const QRect area = (world.mapRect(sourceBoundingRect(Qt::LogicalCoordinates)) & reach).toAlignedRect();
        if (area.isEmpty()) {
            return;
        }
        const qreal ratio = device.devicePixelRatio();
        QPixmap picture((QSizeF(area.size()) * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter inner(&picture);
            inner.setRenderHints(painter->renderHints());
            // Whole pixels: items that draw at device pixels stay as sharp as on the widget.
            inner.setWorldTransform(world * QTransform::fromTranslate(-area.x(), -area.y()));
            drawSource(&inner);
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setOpacity(opacity());
        painter->drawPixmap(area.topLeft(), picture);
        painter->restore();
    }
};

}  // namespace

/// The items of one scene widget that follow its view transform, in one array that a
/// transform change walks: a connection per item would have the signal visit tens of
/// thousands of separately allocated slots in every frame of a scroll or zoom. Beside each
/// item the device rect of a parked one (stale, see GraphicsItem::SetParkingAllowed), so that
/// the walk reads the items off screen from this array and does not touch them. A child of
/// the scene widget; items that outlive it are let go.
class TransformFollowers : public QObject {
public:
    /// The list of the scene widget, made at its first item.
    static TransformFollowers& Of(SceneWidget& sceneWidget)
    {
        auto* followers = sceneWidget.findChild<TransformFollowers*>(QString(), Qt::FindDirectChildrenOnly);
        return followers != nullptr ? *followers : *new TransformFollowers(sceneWidget);
    }

    ~TransformFollowers() override
    {
        for (GraphicsItem* item : m_items) {
            if (item != nullptr) {
                item->m_followers = nullptr;
            }
        }
    }

    void Add(GraphicsItem& item)
    {
        item.m_followers = this;
        item.m_followerIndex = m_items.size();
        m_items.push_back(&item);
        m_parked.push_back(Parked{});
    }

    void Remove(GraphicsItem& item)
    {
        const std::size_t index = item.m_followerIndex;
        item.m_followers = nullptr;
        m_parked[index].parked = false;
        if (m_walking) {
            // The walk goes on over the array; the gap closes after it.
            m_items[index] = nullptr;
            m_gaps = true;
            return;
        }
        m_items[index] = m_items.back();
        m_parked[index] = m_parked.back();
        m_items[index]->m_followerIndex = index;
        m_items.pop_back();
        m_parked.pop_back();
    }

    /// The item's device rect under the transform of its last refresh.
    void Park(const GraphicsItem& item, const QRectF& device)
    {
        m_parked[item.m_followerIndex] = Parked{device, item.m_geometryTransform, true};
    }

    void Unpark(const GraphicsItem& item) { m_parked[item.m_followerIndex].parked = false; }

private:
    struct Parked {
        QRectF device;
        QTransform last;
        bool parked = false;
    };

    explicit TransformFollowers(SceneWidget& sceneWidget) : QObject(&sceneWidget), m_sceneWidget(sceneWidget)
    {
        connect(&sceneWidget, &SceneWidget::TransformationChanged, this, [this] { Walk(); });
    }

    void Walk()
    {
        m_walking = true;
        const QTransform& transform = m_sceneWidget.GetTransform();
        const QRectF widgetRect(m_sceneWidget.rect());
        // Items made during the walk take the new transform as they enter their scene.
        const std::size_t count = m_items.size();
        for (std::size_t i = 0; i < count; ++i) {
            GraphicsItem* item = m_items[i];
            if (item == nullptr) {
                continue;
            }
            // One pixel to spare against the rounding of the item's own test.
            const Parked& parked = m_parked[i];
            if (parked.parked &&
                !GraphicsItem::MayReach(parked.device, parked.last, transform, widgetRect, 1.0)) {
                continue;
            }
            RunBehindBarrier([item] { item->OnTransformationChanged(); });
        }
        m_walking = false;
        if (m_gaps) {
            m_gaps = false;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                if (GraphicsItem* item = m_items[i]) {
                    item->m_followerIndex = kept;
                    m_parked[kept] = m_parked[i];
                    m_items[kept++] = item;
                }
            }
            m_items.resize(kept);
            m_parked.resize(kept);
        }
    }

    SceneWidget& m_sceneWidget;
    std::vector<GraphicsItem*> m_items;
    std::vector<Parked> m_parked;
    bool m_walking = false;
    bool m_gaps = false;
};

GraphicsItem::GraphicsItem(SceneWidget* sceneWidget, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_sceneWidget(sceneWidget)
{
    if (m_sceneWidget != nullptr) {
        TransformFollowers::Of(*m_sceneWidget).Add(*this);
    }
}

GraphicsItem::~GraphicsItem()
{
    if (m_followers != nullptr) {
        m_followers->Remove(*this);
    }
}

QRectF GraphicsItem::GetSceneRect() const
{
    const_cast<GraphicsItem*>(this)->EnsureGeometry();
    return sceneBoundingRect();
}

std::optional<GraphicsItem::DrawnExtent> GraphicsItem::GetDrawnExtent() const
{
    return std::nullopt;
}

QPointF GraphicsItem::GetCenter() const
{
    return boundingRect().center();
}

QPainterPath GraphicsItem::GetShape() const
{
    return QPainterPath();
}

bool GraphicsItem::IsGeometryFixed() const
{
    return false;
}

const QTransform& GraphicsItem::GetViewTransform() const
{
    static const QTransform identity;
    return m_sceneWidget != nullptr ? m_sceneWidget->GetTransform() : identity;
}

QTransform GraphicsItem::GetDeviceOffset(const QPainter& painter) const
{
    const QTransform offset = (sceneTransform() * GetViewTransform()).inverted() * painter.transform();
    // Onto the widget this is the identity but for rounding, and an effect's picture lies at
    // whole pixels: kept exact, so that drawing at device pixels stays as sharp as before.
    return QTransform::fromTranslate(std::round(offset.dx()), std::round(offset.dy()));
}

void GraphicsItem::UpdateMarginSize()
{
    if (m_margin == 0) {
        m_marginSize = QSizeF(0.0, 0.0);
        return;
    }
    const QRectF inScene = GetViewTransform().inverted().mapRect(QRectF(0.0, 0.0, m_margin, m_margin));
    m_marginSize = sceneTransform().inverted().mapRect(inScene).size();
}

void GraphicsItem::UpdateGeometry()
{
    Unpark();
    if (!IsGeometryFixed()) {
        prepareGeometryChange();
    }
    m_geometryStale = false;
    ++m_geometryRevision;
    m_geometryTransform = GetViewTransform();
    UpdateMarginSize();
    UpdateGeometry(m_geometryTransform);
    m_itemRect = GetRect();
    update();
}

void GraphicsItem::EnsureGeometry()
{
    if (m_geometryStale) {
        UpdateGeometry();
    }
}

void GraphicsItem::OnTransformationChanged()
{
    if (m_scrollInvariant && !m_geometryStale && KeepsGeometryUnder(m_geometryTransform, GetViewTransform())) {
        // A scroll: the geometry stands, made for the new transform as much as for the last.
        const QTransform last = m_geometryTransform;
        m_geometryTransform = GetViewTransform();
        OnGeometryKept(last, m_geometryTransform);
        return;
    }
    if (!m_geometryDeferred || m_sceneWidget == nullptr || isSelected() ||
        MayShowIn(GetViewTransform(), QRectF(m_sceneWidget->rect()))) {
        UpdateGeometry();
        return;
    }
    m_geometryStale = true;
    const QTransform& last = m_geometryTransform;
    if (m_parkingAllowed && m_followers != nullptr && group() == nullptr && last.type() <= QTransform::TxScale &&
        last.m11() != 0.0 && last.m22() != 0.0) {
        m_followers->Park(*this, last.mapRect(sceneBoundingRect()));
    }
}

void GraphicsItem::SetGeometryDeferred(bool deferred)
{
    m_geometryDeferred = deferred;
}

void GraphicsItem::SetParkingAllowed(bool allowed)
{
    m_parkingAllowed = allowed;
}

void GraphicsItem::SetScrollInvariant(bool invariant)
{
    m_scrollInvariant = invariant;
}

bool GraphicsItem::KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const
{
    return m_scrollInvariant && last.type() <= QTransform::TxScale && transform.type() <= QTransform::TxScale &&
           last.m11() == transform.m11() && last.m22() == transform.m22();
}

bool GraphicsItem::IsKeptSince(std::size_t revision, const QTransform& transform) const
{
    return !m_geometryStale && m_geometryRevision == revision && KeepsGeometryUnder(m_geometryTransform, transform);
}

void GraphicsItem::OnGeometryKept(const QTransform&, const QTransform&) {}

void GraphicsItem::Unpark()
{
    if (m_followers != nullptr) {
        m_followers->Unpark(*this);
    }
}

bool GraphicsItem::MayShowIn(const QTransform& transform, const QRectF& widgetRect) const
{
    const QTransform& last = m_geometryTransform;
    if (last.type() > QTransform::TxScale || last.m11() == 0.0 || last.m22() == 0.0) {
        return true;
    }
    return MayReach(last.mapRect(sceneBoundingRect()), last, transform, widgetRect, 0.0);
}

bool GraphicsItem::MayReach(const QRectF& device, const QTransform& last, const QTransform& transform,
                            const QRectF& widgetRect, double tolerance)
{
    // Beyond this many pixels of the item's device rect no drawn part reaches, whatever the
    // rounding to pixels; the item's own size bounds its offsets from the scene points.
    constexpr double kSlack = 64.0;
    if (last.type() > QTransform::TxScale || transform.type() > QTransform::TxScale || last.m11() == 0.0 ||
        last.m22() == 0.0) {
        return true;
    }
    // Both transforms scale and translate only: the step from the last device rect to the
    // new one does too.
    const double sx = transform.m11() / last.m11();
    const double sy = transform.m22() / last.m22();
    const double reach = device.width() + device.height() + kSlack;
    const double dx = reach * std::abs(1.0 - std::abs(sx)) + kSlack + tolerance;
    const double dy = reach * std::abs(1.0 - std::abs(sy)) + kSlack + tolerance;
    const double x1 = (device.left() - last.dx()) * sx + transform.dx();
    const double x2 = (device.right() - last.dx()) * sx + transform.dx();
    const double y1 = (device.top() - last.dy()) * sy + transform.dy();
    const double y2 = (device.bottom() - last.dy()) * sy + transform.dy();
    return std::max(x1, x2) + dx >= widgetRect.left() && std::min(x1, x2) - dx <= widgetRect.right() &&
           std::max(y1, y2) + dy >= widgetRect.top() && std::min(y1, y2) - dy <= widgetRect.bottom();
}

void GraphicsItem::SetMargin(int pixels)
{
    if (pixels == m_margin) {
        return;
    }
    m_margin = pixels;
    UpdateMarginSize();
    Unpark();
}

void GraphicsItem::SetOpacity(double opacity)
{
    if (opacity < 1.0) {
        auto* effect = new DimmingEffect;
        effect->setOpacity(opacity);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

QRectF GraphicsItem::boundingRect() const
{
    return m_itemRect.adjusted(-m_marginSize.width(), -m_marginSize.height(), m_marginSize.width(),
                               m_marginSize.height());
}

void GraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent*) {}

void GraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}

void GraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {}

void GraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {}

QVariant GraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneHasChanged) {
        UpdateGeometry();
    } else if (change == ItemSelectedHasChanged || change == ItemParentHasChanged ||
               change == ItemPositionHasChanged || change == ItemTransformHasChanged) {
        // What the kept device rect or the item's own test rests on has changed.
        Unpark();
    }
    return QGraphicsObject::itemChange(change, value);
}

}  // namespace mw::gui
