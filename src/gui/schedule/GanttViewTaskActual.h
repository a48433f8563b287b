#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QTransform;

namespace mw::domain {
class Task;
}

namespace mw::gui {

class GanttView;

/// The thin actual-progress bar inside a Gantt bar, from the actual start to the actual
/// finish. An open end is drawn 50 pixels long and fades out. Owned by its GanttViewTask,
/// which updates and paints it; not a scene item of its own.
class GanttViewTaskActual {
public:
    /// The task must have an actual start or finish.
    GanttViewTaskActual(const GanttView& view, const domain::Task& task, int rowTop, int rowHeight);

    void UpdateGeometry(const QTransform& transform);
    /// Follows its row `dy` pixels down (up where negative); the next UpdateGeometry places it.
    void MoveDown(int dy) { m_y += dy; }
    /// Expects the painter's transform reset to device pixels.
    void Paint(QPainter& painter) const;

    const QRectF& GetRect() const { return m_rect; }
    const QRectF& GetDeviceRect() const { return m_deviceRect; }
    const QPainterPath& GetPath() const { return m_path; }
    bool HasStart() const { return m_hasStart; }
    bool HasFinish() const { return m_hasFinish; }

private:
    int m_y = 0;
    double m_startX = 0.0;
    bool m_hasStart = false;
    double m_finishX = 0.0;
    bool m_hasFinish = false;
    QRectF m_rect;
    QRectF m_deviceRect;
    QColor m_color;
    QPainterPath m_path;
};

}  // namespace mw::gui
