#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>

#include "date/Date.h"
#include "date/DateTypes.h"

class QPainter;

namespace mw::date {
class Calendar;
}
namespace mw::domain {
class Location;
class Task;
struct Chunk;
}  // namespace mw::domain

namespace mw::gui {

class CalendarWorkSpans;
class TimeLocationView;

/// The drawing of one task's progress in the time-location view: a polyline along the
/// stations over time (vertical over holidays, broken at axis gaps), or for a non-linear
/// task one rectangle per station interval. Widths are device pixels. Owned by its item.
class TimeLocationTaskLine {
public:
    struct Segment {
        double x1 = 0.0;
        date::Date d1;
        double x2 = 0.0;
        date::Date d2;
    };
    using Segments = std::vector<Segment>;

    /// Reads the task only here; `calendar` is shared with the view's cache, `actual` draws
    /// recorded progress (always a line from each chunk's first to its second station).
    TimeLocationTaskLine(const TimeLocationView& view, const domain::Task& task, const std::vector<domain::Chunk>& chunks,
                         std::shared_ptr<const date::Calendar> calendar, bool actual);
    /// The same with the task's pen and brush as GetObjectPen(task, 1.0) and
    /// GetObjectBrush(task, 0.25) give them, read beforehand.
    TimeLocationTaskLine(const TimeLocationView& view, const domain::Task& task, const std::vector<domain::Chunk>& chunks,
                         std::shared_ptr<const date::Calendar> calendar, bool actual, const QPen& pen,
                         const QBrush& brush);
    ~TimeLocationTaskLine();

    /// With `start` the drawing begins at that date and is stretched in time by `scale`
    /// (a drag preview); call after every change of the transform.
    void UpdateGeometry(const QTransform& transform, const std::optional<date::Date>& start, double scale);
    /// Whether UpdateGeometry without a drag would keep the path: it is laid out for the
    /// calendar axis's finest interval of now and not for a drag.
    bool IsPathCurrent() const;
    void Paint(QPainter& painter) const;
    void SetDotted();

    bool IsNonLinear() const { return m_nonLinear; }
    const QPainterPath& GetPath() const { return m_path; }
    /// The hit-test band and the outline with the markers: stroked in device pixels at the
    /// first call after a change of the transform, since most lines are never hit-tested.
    const QPainterPath& GetShape() const;
    const QPainterPath& GetMarkerPath() const { return m_markerPath; }
    const QPainterPath& GetBoundingShape() const;
    /// The bounding rectangles of GetShape() and GetBoundingShape(), without stroking.
    QRectF GetShapeRect() const { return m_shapeRect; }
    QRectF GetBoundingRect() const { return m_boundingRect; }
    const QPen& GetPen() const { return m_pen; }
    const Segments& GetSegments() const { return m_segments; }
    bool ShowsMarkers() const { return m_showMarkers; }
    /// The fractions of the marker path's length at which markers are drawn for a path of
    /// `length` pixels; one marker at the start when the distance or the length is not positive.
    static std::vector<double> MakeMarkerPercentages(double length, double distance);
    /// Folds a path angle in degrees into (-90, 90], so that markers never stand upside down.
    static double FoldMarkerAngle(double degrees);

private:
    /// The pieces of the station range between axis gaps with the time split by axis length.
    Segments MakeSegments(const domain::Location& location, double from, double to, const date::Date& start,
                          const date::Date& finish) const;
    void MergeSegments();
    double ToY(const date::Date& date) const;
    /// The path in scene coordinates: it depends on the transform only through the
    /// calendar axis's finest interval, at which holidays are shown.
    QPainterPath MakePath(const std::optional<date::Date>& start, double scale, date::Interval interval) const;
    QPainterPath MakeStroke(double width) const;
    double GetBoundingWidth() const;
    /// The bounds of a round-capped stroke of m_path: half its width beyond the path all round.
    QRectF MakeStrokeRect(double width) const;

    bool m_nonLinear = false;
    const TimeLocationView* m_view;
    QPainterPath m_path;
    mutable std::optional<QPainterPath> m_shape;
    QPainterPath m_markerPath;
    QPen m_pen;
    QBrush m_brush;
    Segments m_segments;
    std::shared_ptr<const date::Calendar> m_calendar;
    date::WeekDay m_firstDayOfWeek = date::SUN;
    QString m_markerSymbol;
    double m_markerSize = 0.0;
    double m_markerDistance = 0.0;
    double m_markerOffset = 0.0;
    bool m_showMarkers = false;
    mutable std::optional<QPainterPath> m_boundingShape;
    QRectF m_shapeRect;
    QRectF m_boundingRect;
    /// What m_path and the strokes were made for.
    QTransform m_transform;
    date::Interval m_pathInterval = date::Interval::Invalid;
    bool m_pathPreview = true;
    std::shared_ptr<const CalendarWorkSpans> m_workSpans;
    QString m_label;
    QColor m_labelColor;
    QFont m_labelFont;
};

}  // namespace mw::gui
