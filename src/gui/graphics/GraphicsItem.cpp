#include "gui/graphics/GraphicsItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QGraphicsOpacityEffect>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

/// The items of one scene widget that follow its view transform, in one array that a
/// transform change walks: a connection per item would have the signal visit tens of
/// thousands of separately allocated slots in every frame of a scroll or zoom. A child of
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
    }

    void Remove(GraphicsItem& item)
    {
        const std::size_t index = item.m_followerIndex;
        item.m_followers = nullptr;
        if (m_walking) {
            // The walk goes on over the array; the gap closes after it.
            m_items[index] = nullptr;
            m_gaps = true;
            return;
        }
        m_items[index] = m_items.back();
        m_items[index]->m_followerIndex = index;
        m_items.pop_back();
    }

private:
    explicit TransformFollowers(SceneWidget& sceneWidget) : QObject(&sceneWidget)
    {
        connect(&sceneWidget, &SceneWidget::TransformationChanged, this, [this] { Walk(); });
    }

    void Walk()
    {
        m_walking = true;
        // Items made during the walk take the new transform as they enter their scene.
        const std::size_t count = m_items.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (GraphicsItem* item = m_items[i]) {
                RunBehindBarrier([item] { item->OnTransformationChanged(); });
            }
        }
        m_walking = false;
        if (m_gaps) {
            m_gaps = false;
            std::size_t kept = 0;
            for (GraphicsItem* item : m_items) {
                if (item != nullptr) {
                    item->m_followerIndex = kept;
                    m_items[kept++] = item;
                }
            }
            m_items.resize(kept);
        }
    }

    std::vector<GraphicsItem*> m_items;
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
    if (!IsGeometryFixed()) {
        prepareGeometryChange();
    }
    m_geometryStale = false;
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
    if (!m_geometryDeferred || m_sceneWidget == nullptr || isSelected() ||
        MayShowIn(GetViewTransform(), QRectF(m_sceneWidget->rect()))) {
        UpdateGeometry();
    } else {
        m_geometryStale = true;
    }
}

bool GraphicsItem::MayShowIn(const QTransform& transform, const QRectF& widgetRect) const
{
    // Beyond this many pixels of the item's device rect no drawn part reaches, whatever the
    // rounding to pixels; the item's own size bounds its offsets from the scene points.
    constexpr double kSlack = 64.0;
    const QTransform& last = m_geometryTransform;
    if (last.type() > QTransform::TxScale || transform.type() > QTransform::TxScale || last.m11() == 0.0 ||
        last.m22() == 0.0) {
        return true;
    }
    // Both transforms scale and translate only: the step from the last device rect to the
    // new one does too.
    const double sx = transform.m11() / last.m11();
    const double sy = transform.m22() / last.m22();
    const QRectF device = last.mapRect(sceneBoundingRect());
    const double reach = device.width() + device.height() + kSlack;
    const double dx = reach * std::abs(1.0 - std::abs(sx)) + kSlack;
    const double dy = reach * std::abs(1.0 - std::abs(sy)) + kSlack;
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
}

void GraphicsItem::SetOpacity(double opacity)
{
    if (opacity < 1.0) {
        auto* effect = new QGraphicsOpacityEffect;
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
    }
    return QGraphicsObject::itemChange(change, value);
}

}  // namespace mw::gui
