#include "gui/graphics/GraphicsItem.h"

#include <QGraphicsOpacityEffect>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {

GraphicsItem::GraphicsItem(SceneWidget* sceneWidget, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_sceneWidget(sceneWidget)
{
    if (m_sceneWidget != nullptr) {
        connect(m_sceneWidget, &SceneWidget::TransformationChanged, this,
                [this] { RunBehindBarrier([this] { UpdateGeometry(); }); });
    }
}

GraphicsItem::~GraphicsItem() = default;

QRectF GraphicsItem::GetSceneRect() const
{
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
    UpdateMarginSize();
    UpdateGeometry(GetViewTransform());
    m_itemRect = GetRect();
    update();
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
