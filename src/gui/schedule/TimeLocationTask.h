#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include "date/TimeDuration.h"
#include "gui/graphics/HaulTarget.h"
#include "gui/graphics/TaskItem.h"

class QPainter;

namespace mw::domain {
struct Chunk;
}

namespace mw::gui {

class TimeLocationTaskLine;
class TimeLocationView;

/// Fills `path` (device coordinates) with `color` and outlines it with `pen`, each faded
/// from top to bottom by `factors` (the alpha at `startY`, half way and `finishY`). With
/// `solidWhereFlat`, a fade that changes nothing is drawn with a plain brush and pen.
void PaintFadedPath(QPainter& painter, const QPainterPath& path, const QPen& pen, const QColor& color,
                    const double (&factors)[3], double startY, double finishY, bool solidWhereFlat);

/// The scene item of one planned task or sum task in the time-location view: a line or
/// rectangles (TimeLocationTaskLine) when start and finish are known, otherwise rectangles
/// over the task's axis ranges that fade where an end is missing. Owned by the view's scene.
class TimeLocationTask : public TaskItem, public HaulTarget {
    Q_OBJECT

public:
    /// A planned task; `chunks` are its planned chunks, `calendar` the view's shared copy
    /// of its work calendar.
    TimeLocationTask(TimeLocationView& view, const domain::Task& task, const std::vector<domain::Chunk>& chunks,
                     std::shared_ptr<const date::Calendar> calendar);
    /// The same with the view's values read beforehand (ReadViewValues, time vertical).
    TimeLocationTask(TimeLocationView& view, const domain::Task& task, const std::vector<domain::Chunk>& chunks,
                     std::shared_ptr<const date::Calendar> calendar, const ViewValues& values);
    /// A sum task over the shown `tasks` below it; fails "task.IsSumTask()" or
    /// "GetTimingKind() == StartAndFinish" for anything else.
    TimeLocationTask(TimeLocationView& view, const domain::Task& task, const std::vector<const domain::Task*>& tasks);
    TimeLocationTask(TimeLocationView& view, const domain::Task& task, const std::vector<const domain::Task*>& tasks,
                     const ViewValues& values);
    ~TimeLocationTask() override;

    /// No line, or a line of rectangles: the label goes inside, not along the item.
    bool IsRectangular() const;
    const TimeLocationTaskLine* GetLine() const { return m_line.get(); }
    const std::vector<std::pair<double, double>>& GetRanges() const { return m_ranges; }
    double GetCenterX() const { return m_centerX; }
    /// Whether these rectangles (no line) are `other`'s for the same task: the same timing
    /// kind, times, station ranges, pen, brush and marking, neither of them dragged, so that
    /// they draw, hit-test and drag alike whatever else of the task differs.
    bool IsSameRectanglesAs(const TimeLocationTask& other) const;
    /// 0 start, 1 middle, 2 finish; a device point under `transform`.
    QPointF GetDependencyPoint(const QTransform& transform, int which) const;

    QRectF GetSceneRect() const override;
    QPainterPath GetShape() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    QRectF GetRect() const override;
    bool KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const override;
    double GetStartCoordinate() const override { return m_startY; }
    double GetFinishCoordinate() const override { return m_finishY; }
    std::vector<QPointF> MakeDependencyLine(const QTransform& transform, const TaskItem* successor,
                                            domain::DependencyType type,
                                            domain::DependencyHardness hardness) const override;
    QPainterPath GetPath() const override { return m_criticalPath; }
    bool IsNearerStart(const QPointF& scenePos) const override;
    bool IsOverResizeHandle(const QPoint& widgetPos) const override;
    void MoveTo(double startCoordinate) override;
    void ResizeTo(double coordinate) override;
    QPointF GetHaulEndPoint() const override;

    QPainterPath shape() const override;
    /// Outside the bounding rectangle without stroking the line's hit-test band.
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void OnGeometryKept(const QTransform& last, const QTransform& transform) override;

private:
    void SetCenterX();
    bool HasLinearLine() const;
    /// A coordinate on the device under the geometry's transform.
    double ToDeviceY(double y) const;

    std::unique_ptr<TimeLocationTaskLine> m_line;
    std::vector<std::pair<double, double>> m_ranges;
    TimeLocationView* m_tlView;
    QPainterPath m_path;
    QPainterPath m_shape;
    QPainterPath m_criticalPath;
    QRectF m_rect;
    QPen m_pen;
    QBrush m_brush;
    date::TimeDuration m_duration;
    double m_startX = 0.0;
    double m_endX = 0.0;
    double m_startY = 0.0;
    double m_finishY = 0.0;
    /// The start and finish coordinates that the geometry was laid out for.
    double m_laidStartY = 0.0;
    double m_laidFinishY = 0.0;
    double m_centerX = 0.0;
    QPainterPath m_startEdges;
};

}  // namespace mw::gui
