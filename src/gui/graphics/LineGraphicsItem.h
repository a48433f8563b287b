#pragma once

#include <vector>

#include <QBrush>
#include <QLineF>
#include <QPainterPath>
#include <QPen>

#include "gui/graphics/GraphicsObjectItem.h"

namespace mw::presentation {
class Line;
}

namespace mw::gui {

/// The scene item of a drawn line, or a preview without object: a body whose width runs
/// from the start width to the end width, an end shape at each end (flat, square, round or
/// arrow) and optional dashes. Widths and head sizes are device pixels, so the line keeps
/// them at every zoom; its two ends are the handles.
class LineGraphicsItem : public GraphicsObjectItem {
    Q_OBJECT

public:
    /// The line object is not owned.
    LineGraphicsItem(presentation::Line* line, SceneWidget* sceneWidget, QGraphicsItem* parent);
    /// A preview: widths and head sizes 1, flat ends, solid.
    LineGraphicsItem(const QLineF& line, const QPen& pen, const QBrush& brush, SceneWidget* sceneWidget,
                     QGraphicsItem* parent);
    LineGraphicsItem(SceneWidget* sceneWidget, QGraphicsItem* parent);
    ~LineGraphicsItem() override;

    presentation::Line* GetObject() const { return m_lineObject; }
    const QLineF& GetLine() const { return m_line; }
    /// The drawn outline and the hit area, scene coordinates.
    const QPainterPath& GetPath() const { return m_path; }
    const QPainterPath& GetHitPath() const { return m_hitPath; }
    const std::vector<double>& GetDashPattern() const { return m_dashPattern; }

    void SetLine(const QLineF& line);
    void SetStartWidth(double width);
    void SetEndWidth(double width);
    void SetHeadLength(double length);
    void SetHeadThickness(double thickness);
    void SetStartType(int type);
    void SetEndType(int type);
    /// The dashed styles bring their own pattern; other styles keep the current one.
    void SetLineStyle(int style);

    /// Adds the shape of one end at `point` to the path; the angle (degrees, Qt's
    /// convention) points away from the line. An arrow without head length ends flat.
    static void AddLineEnd(QPainterPath& path, const QPointF& point, double angle, int type, double width,
                           double headLength, double headThickness, bool newFigure);

    void UpdateGeometry(const QTransform& viewTransform) override;
    QRectF GetRect() const override;
    int GetPointCount() const override;
    QPointF GetPoint(int index) const override;
    void MovePoint(int index, const QPointF& delta, const QPoint& screenDelta) override;
    void CommitMove() const override;
    using GraphicsItem::UpdateGeometry;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    /// Adds the dashes along the visible stretch of the line; true when no figure is left
    /// open, so that the end shape starts one of its own.
    bool AddDashes(QPainterPath& path, const QTransform& t, const QPointF& p1, const QPointF& p2, double startWidth,
                   double endWidth, double head) const;

    QLineF m_line;
    QPen m_linePen;
    QBrush m_lineBrush;
    double m_startWidth = 1.0;
    double m_endWidth = 1.0;
    double m_headLength = 1.0;
    double m_headThickness = 1.0;
    int m_startType = 0;
    int m_endType = 0;
    QPainterPath m_path;
    QPainterPath m_hitPath;
    QRectF m_lineRect;
    presentation::Line* m_lineObject = nullptr;
    int m_lineStyle = Qt::SolidLine;
    std::vector<double> m_dashPattern;
};

}  // namespace mw::gui
