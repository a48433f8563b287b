#pragma once

#include <functional>
#include <optional>

#include <QBrush>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include "utils/Series.h"

class QImage;

namespace mw::charts {

/// One curve of a time-series chart: points sorted by x (the calendar coordinate, 0..1) with
/// values in the series' own unit, drawn as a line, a filled area and point markers. A stacked
/// series draws the running sum of itself and the stacked series before it; its area is the
/// band between that sum and the curve below. The chart sets the transform that maps values
/// onto its unit square; pens and markers are sized in device pixels.
class TimeSeries : public QGraphicsItem {
public:
    /// How neighbouring points are joined.
    enum class LineType {
        Linear,      ///< a straight line
        StepBefore,  ///< a value holds back to the previous point
        StepAfter,   ///< a value holds until the next point
    };
    /// Display flags.
    enum Flag {
        MarkerFlag = 1,  ///< a marker at every point
        LineFlag = 2,    ///< the line
    };

    /// A one-pixel line in a random named colour, no visible fill.
    explicit TimeSeries(QGraphicsItem* parent = nullptr);
    ~TimeSeries() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    /// The point of the data nearest to p.x, with the value there; p.y plays no part. Fails on
    /// a series without points or without a value at that x.
    virtual QPointF GetNearestPoint(const QPointF& p, bool display) const;
    /// Rebuilds the drawn data and paths: `stack` is the running sum of the stacked series
    /// before this one, `outline` the closed area under the previous series, which this
    /// series' fill leaves out and which it replaces by its own. A stacked series fills the
    /// band between the stack below it and its own top.
    virtual void UpdatePaths(utils::Series& stack, QPainterPath* outline);

    /// The colour of both pens; the brush takes it and keeps its opacity.
    void SetColor(const QColor& color);
    void SetWidth(double width);
    double GetWidth() const { return m_pen.widthF(); }
    void SetMarkerWidth(double width);
    double GetMarkerWidth() const { return m_markerPen.widthF(); }
    /// The brush's alpha as a fraction 0..1.
    void SetFillOpacity(double opacity);
    double GetFillOpacity() const;
    void SetBrush(const QBrush& brush);
    const QBrush& GetBrush() const { return m_brush; }
    /// The line pen; the marker pen is the same pen five times as wide.
    void SetPen(const QPen& pen);
    void SetLinePen(const QPen& pen);
    const QPen& GetLinePen() const { return m_pen; }
    void SetMarkerPen(const QPen& pen);
    const QPen& GetMarkerPen() const { return m_markerPen; }

    // These take effect at the chart's next layout pass.
    void SetName(const QString& name) { m_name = name; }
    const QString& GetName() const { return m_name; }
    void SetFlags(int flags);
    int GetFlags() const { return m_flags; }
    void SetStacked(bool stacked) { m_stacked = stacked; }
    bool IsStacked() const { return m_stacked; }
    void SetLineType(LineType type) { m_lineType = type; }
    LineType GetLineType() const { return m_lineType; }
    /// The cursor reads an interpolated series at the pointer's own x instead of snapping to
    /// the nearest point.
    void SetInterpolated(bool interpolated) { m_interpolated = interpolated; }
    bool IsInterpolated() const { return m_interpolated; }
    /// What the data is worth between its points.
    void SetDataFill(utils::Fill fill) { m_data.SetFill(fill); }

    void SetValueFormatter(std::function<QString(double)> formatter) { m_valueFormatter = std::move(formatter); }
    /// The formatter's text, or the value with six significant digits without one.
    QString FormatValue(double value) const;

    /// Sets the point: the points stay sorted by x, and an x within 1e-9 of an existing one
    /// replaces that point's value.
    void AddPoint(const QPointF& point);
    /// The value at x of the drawn (stacked) data, or of the data as added.
    std::optional<double> GetValueAt(double x, bool display) const;
    /// Repaints only when the highlight changes.
    void SetHighlight(std::optional<double> x);
    const std::optional<double>& GetHighlight() const { return m_highlight; }

    const utils::Series& GetData() const { return m_data; }
    const utils::Series& GetDisplayData() const { return m_displayData; }
    const QPainterPath& GetLinePath() const { return m_linePath; }
    const QPainterPath& GetFillPath() const { return m_fillPath; }
    const QPolygonF& GetMarkers() const { return m_markers; }

    /// Draws the fill, the line and the markers, not the highlight, through the painter's
    /// world transform. The chart draws its series' curves through this into its picture:
    /// `raster`, when given, is the image the painter draws on, into which step curves in
    /// solid colours are then drawn directly rather than through the painter's paths.
    void PaintCurve(QPainter& painter, QImage* raster = nullptr) const;
    /// How far, in device pixels, the drawing reaches beyond the paths.
    double GetPaintMargin() const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    /// The fill and the line of PaintCurve as the painter draws their paths, within `shown`
    /// (the series' coordinates) at `transform`, on a painter without a transform.
    void PaintCurveWithPainter(QPainter& painter, const QTransform& transform, const QRectF& shown, bool filled,
                               bool lined) const;
    void PaintHighlight(QPainter& painter) const;
    /// The chart draws the curves anew at its next paint.
    void ForgetChartPicture();

    QBrush m_brush{Qt::SolidPattern};
    QPen m_markerPen;
    QPen m_pen;
    int m_flags = LineFlag;
    QString m_name;
    utils::Series m_data{utils::Fill::DefaultValue, 0.0};
    utils::Series m_displayData;
    /// A stacked series' lower edge: the stack before it, closed across 0..1.
    utils::Series m_lowerCurve;
    bool m_stacked = false;
    LineType m_lineType = LineType::Linear;
    QPainterPath m_linePath;
    QPainterPath m_fillPath;
    QPolygonF m_markers;
    std::optional<double> m_highlight;
    bool m_interpolated = false;
    std::function<QString(double)> m_valueFormatter;
};

}  // namespace mw::charts
