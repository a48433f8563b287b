#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>

#include "gui/graphics/HaulTarget.h"
#include "gui/graphics/TaskItem.h"

namespace mw::gui {

class GanttView;
class GanttViewTaskActual;

/// The bar of one task row of the Gantt view: the planned bar shaped by the task's kind
/// (bar, sum-task bracket, milestone) and known dates, the optional actual and baseline
/// bars, the completed part, the row number on the left and the label on the right. Scene y
/// is the grid's pixel rows; everything is drawn in device pixels. Owned by the scene.
class GanttViewTask : public TaskItem, public HaulTarget {
    Q_OBJECT

public:
    enum Flags { PlanFlag = 1, ActualFlag = 2, BaselineFlag = 4 };
    enum ShapeKind { BarShape = 0, SumTaskShape = 1, MilestoneShape = 2 };

    /// `flags` of Flags; without PlanFlag the bar can be neither moved nor resized.
    GanttViewTask(GanttView& view, const domain::Task& task, int rowTop, int rowHeight, const QString& rowText,
                  const QString& label, QGraphicsItem* parent, int flags);
    ~GanttViewTask() override;

    QRectF GetSceneRect() const override;
    QPointF GetCenter() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    bool IsGeometryFixed() const override;
    QRectF GetRect() const override;
    /// The bars, with the row text left of them and the label right of them in pixels.
    std::optional<DrawnExtent> GetDrawnExtent() const override;
    double GetStartCoordinate() const override;
    double GetFinishCoordinate() const override;
    std::vector<QPointF> MakeDependencyLine(const QTransform& transform, const TaskItem* successor,
                                            domain::DependencyType type,
                                            domain::DependencyHardness hardness) const override;
    QPainterPath GetPath() const override;
    /// The resize zone: the last (or first) pixels of the bar, up to 10, and 5 beyond it.
    bool IsOverResizeHandle(const QPoint& widgetPos) const override;
    void MoveTo(double startCoordinate) override;
    void ResizeTo(double coordinate) override;
    /// Follows its row, of the same height, to `rowTop`, as if built there.
    void MoveToRow(int rowTop);
    int GetRowTop() const { return static_cast<int>(m_rowBand.top()); }
    QPointF GetHaulEndPoint() const override;

    /// The planned bar in scene coordinates.
    const QRectF& GetTaskRect() const { return m_rect; }
    /// The drawn bar in device pixels.
    const QRect& GetDeviceRect() const { return m_deviceRect; }
    const GanttViewTaskActual* GetActual() const { return m_actual.get(); }
    int GetFlags() const { return m_flags; }
    int GetShapeKind() const { return m_shapeKind; }
    /// The completed fraction of the planned bar, 0..1, along work time.
    double GetCompletion() const { return m_completion; }
    int GetCompletedWidth() const { return m_completedWidth; }
    const QPainterPath& GetBaselinePath() const { return m_baselinePath; }
    bool HasBaseline() const { return m_baselineStart <= m_baselineFinish; }
    const QString& GetRowText() const { return m_rowText; }
    const QString& GetLabel() const { return m_label; }
    /// Device-pixel left edge of the row text and of the label, as painted.
    int GetRowTextRight() const;
    int GetLabelLeft() const;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPainterPath MakeShapePath(const QRectF& rect) const;

    int m_flags;
    QRectF m_rect;
    QRect m_deviceRect{0, 0, -1, -1};
    GanttView* m_view;
    QColor m_color;
    QString m_rowText;
    QString m_label;
    /// The row's band; the critical outline can widen the item's rect beyond it.
    QRectF m_rowBand;
    QRectF m_band;
    QPainterPath m_path;
    QPainterPath m_shape;
    int m_shapeKind = BarShape;
    QFont m_font;
    std::unique_ptr<GanttViewTaskActual> m_actual;
    QColor m_fontColor;
    QPainterPath m_criticalPath;
    double m_baselineStart = 0.0;
    double m_baselineFinish = -1.0;
    QPainterPath m_baselinePath;
    double m_completion = 0.0;
    int m_completedWidth = 0;
};

}  // namespace mw::gui
