#pragma once

#include <QGraphicsScene>

namespace mw::gui {

/// The scene of a graphical view. It draws its items as the plain scene does, but a run of
/// rectangle items that draw nothing but their rect (RectangleGraphicsItem::IsDrawnInRuns)
/// is drawn with one set-up of the painter instead of a saved and restored state per item:
/// views show tens of thousands of them.
class GraphicalScene : public QGraphicsScene {
public:
    explicit GraphicalScene(QObject* parent = nullptr);

protected:
    void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[], const QStyleOptionGraphicsItem options[],
                   QWidget* widget) override;

private:
    /// Draws rectangle items that draw only their rect, in their order.
    static void DrawRun(QPainter& painter, QGraphicsItem* const items[], int count);
};

}  // namespace mw::gui
