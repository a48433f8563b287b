#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariant>
#include <QWidget>

#include "gui/foundation/Renderable.h"

namespace mw::gui {

class GraphicalView;
class SceneWidget;

/// A ruler along one direction of a graphical view's scene: converts between the values it
/// shows (doubles or date-times) and scene coordinates, paints its ticks, draws its grid
/// into the scene background and turns the wheel into scrolling or zooming along itself.
/// Has no Qt parent until installed in the view's AxisSceneWidget, which then owns it.
class Axis : public QWidget, public Renderable {
    Q_OBJECT

public:
    ~Axis() override;

    /// Called whenever the view rebuilds its scene from the model.
    virtual void Rebuild();
    /// Grid lines or bands in the scene widget's pixel coordinates, under the items.
    virtual void DrawGrid(QPainter& painter, const QRect& widgetRect);
    /// A number that changes whenever DrawGrid would draw anything else into the same rect
    /// with the same painter state, for a frame that keeps the grid's picture; none (the
    /// default) when the grid follows more than the axis knows.
    virtual std::optional<std::uint64_t> GetGridGeneration() const;
    /// Recomputes the tick step after a resize or a change of the scene transformation.
    virtual void UpdateScale();
    virtual double ToCoordinate(const QVariant& value) const = 0;
    virtual QVariant ToValue(double coordinate) const = 0;
    /// QMetaType::Double or QMetaType::QDateTime.
    virtual int GetValueType() const = 0;
    /// The smallest scene extent to which the view may be zoomed along this axis.
    virtual double GetMinimumViewExtent() const = 0;
    /// The fraction of the contents' extent that the view adds at each end.
    virtual double GetContentsMargin() const = 0;
    /// Paints the ruler into the widget rect.
    virtual void Paint(QPainter& painter, const QRect& rect) = 0;
    virtual QString MakeToolTip(double coordinate) const;
    virtual void SetOrientation(Qt::Orientation orientation);

    void Render(QPainter& painter) override;
    void Render(QPaintDevice* device) override;

    bool IsHorizontal() const { return m_orientation == Qt::Horizontal; }
    Qt::Orientation GetOrientation() const { return m_orientation; }
    bool IsReversed() const { return m_reversed; }
    void SetReversed(bool reversed) { m_reversed = reversed; }
    GraphicalView& GetView() const { return m_view; }
    SceneWidget& GetSceneWidget() const;
    /// The view rect's left and right (horizontal) or top and bottom (vertical), in scene units.
    double GetVisibleStart() const;
    double GetVisibleEnd() const;
    int ToPixel(const QVariant& value) const;
    QVariant ValueAtPixel(int pixel) const;
    QColor GetGridColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Resized();

protected:
    /// Needs the view's scene side to exist already.
    explicit Axis(GraphicalView& view);

    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GraphicalView& m_view;
    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_reversed = false;
    /// Wheel rotation not yet worth a whole zoom step (high-resolution wheels, touchpads).
    int m_wheelZoomRemainder = 0;
};

}  // namespace mw::gui
