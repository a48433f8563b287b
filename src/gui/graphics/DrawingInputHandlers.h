#pragma once

#include <QByteArray>
#include <QString>

#include "gui/graphics/PointInputHandlers.h"

namespace mw::gui {

// The drawing tools of the graphical views. Each creates its object as a child of the
// view's settings, on top of the view's drawn objects.

/// Clicked corners make a `Polygon`; at least three corners, the closing click not counted.
class PolygonInputHandler : public MultiPointInputHandler {
public:
    explicit PolygonInputHandler(GraphicalView& view);

protected:
    domain::Object* MakeObject(const std::vector<geometry::Point>& points) override;
};

/// A drag from one end to the other makes a `Line`.
class LineInputHandler : public DualPointInputHandler {
public:
    explicit LineInputHandler(GraphicalView& view);

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;
};

/// A drag from one corner to the opposite one makes a `Rectangle`, corners in drag order.
class RectangleInputHandler : public DualPointInputHandler {
public:
    explicit RectangleInputHandler(GraphicalView& view);

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;
};

/// A drag over the bounding box makes an `Ellipse`, corners in drag order.
class EllipseInputHandler : public DualPointInputHandler {
public:
    explicit EllipseInputHandler(GraphicalView& view);

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;
};

/// A drag makes a `TextBox` centred on the dragged rect, sized in screen pixels; the view
/// then opens its editor.
class TextBoxInputHandler : public DualPointInputHandler {
public:
    explicit TextBoxInputHandler(GraphicalView& view);

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;
};

/// Places an image file: a click puts it at one picture pixel per screen pixel, a drag
/// stretches it over the dragged rect. The view hands it the file first.
class ImageInputHandler : public DualPointInputHandler {
    Q_OBJECT

public:
    explicit ImageInputHandler(GraphicalView& view);

    void SetImage(const QString& fileName, const QByteArray& data);

protected:
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& start) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current) override;
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& start, const QPointF& end) override;

private:
    QString m_fileName;
    QByteArray m_data;
};

}  // namespace mw::gui
