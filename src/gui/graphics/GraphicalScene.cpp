#include "gui/graphics/GraphicalScene.h"

#include <typeinfo>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "gui/graphics/RectangleGraphicsItem.h"

namespace mw::gui {

namespace {

/// The item when the scene would draw it by a call of its paint alone: top-level, without
/// children, clips, effect or cache, visible and not fully transparent.
const RectangleGraphicsItem* AsRunItem(const QGraphicsItem* item)
{
    constexpr QGraphicsItem::GraphicsItemFlags kOwnDrawing =
        QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape |
        QGraphicsItem::ItemIgnoresTransformations | QGraphicsItem::ItemHasNoContents;
    // Only the class itself: a subclass may paint more than the rect.
    if (typeid(*item) != typeid(RectangleGraphicsItem)) {
        return nullptr;
    }
    const auto* rectangle = static_cast<const RectangleGraphicsItem*>(item);
    if (!rectangle->IsDrawnInRuns() || rectangle->parentItem() != nullptr ||
        !rectangle->childItems().isEmpty() || rectangle->graphicsEffect() != nullptr ||
        (rectangle->flags() & kOwnDrawing) != 0 || rectangle->cacheMode() != QGraphicsItem::NoCache ||
        !rectangle->isVisible() || rectangle->opacity() < 0.001) {
        return nullptr;
    }
    return rectangle;
}

}  // namespace

GraphicalScene::GraphicalScene(QObject* parent) : QGraphicsScene(parent) {}

void GraphicalScene::drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                               const QStyleOptionGraphicsItem options[], QWidget* widget)
{
    // Without items the scene only polishes what waits for it, as it does before drawing.
    QGraphicsScene::drawItems(painter, 0, items, options, widget);
    // A view's widget brings its exposed region, which the runs would not cull by.
    if (widget != nullptr || minimumRenderSize() > 0.0) {
        QGraphicsScene::drawItems(painter, numItems, items, options, widget);
        return;
    }
    // The items come in stacking order and a run item is a subtree of its own, so cutting the
    // list between runs keeps every subtree in one piece and the order of the drawing.
    int begin = 0;
    bool inRun = false;
    for (int i = 0; i <= numItems; ++i) {
        const bool runItem = i < numItems && AsRunItem(items[i]) != nullptr;
        if (i < numItems && runItem == inRun) {
            continue;
        }
        if (inRun) {
            DrawRun(*painter, items + begin, i - begin);
        } else if (i > begin) {
            QGraphicsScene::drawItems(painter, i - begin, items + begin, options + begin, widget);
        }
        begin = i;
        inRun = runItem;
    }
}

void GraphicalScene::DrawRun(QPainter& painter, QGraphicsItem* const items[], int count)
{
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < count; ++i) {
        static_cast<const RectangleGraphicsItem*>(items[i])->DrawRect(painter);
    }
    painter.restore();
}

}  // namespace mw::gui
