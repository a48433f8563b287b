/*
 * Turns a task's actual dates into a thin bar kept in both scene and device coordinates. The
 * constructor stores only the known ends, the y and the colour; UpdateGeometry derives both
 * rectangles and the path from them, and Paint draws the device rectangle, so it needs an
 * UpdateGeometry first.
 */
#include "gui/schedule/GanttViewTaskActual.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include "domain/tasks/Task.h"
#include "gui/foundation/Preferences.h"
#include "gui/schedule/GanttView.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// Device pixels of a bar end whose date is not known.
constexpr double kOpenEndLength = 50.0;
constexpr double kActualBarHeight = 4.0;

}  // namespace

GanttViewTaskActual::GanttViewTaskActual(const GanttView& view, const domain::Task& task, int rowTop, int rowHeight)
{
    const date::Date start = task.actualStartTime();
    const date::Date finish = task.actualFinishTime();
    ASSERT(task.actualStartTime().IsValid() || task.actualFinishTime().IsValid());
    if (start.IsValid()) {
        m_startX = view.GetDateCoordinate(start);
        m_hasStart = true;
    }
    if (finish.IsValid()) {
        m_finishX = view.GetDateCoordinate(finish);
        m_hasFinish = true;
    }
    // The 2.0 is half of kActualBarHeight, which centres the bar: a row at 100 of height 21 gives
    // floor(8.5) = 8, so the bar spans y 108 to 112.
    m_y = rowTop + static_cast<int>(std::floor(rowHeight * 0.5 - 2.0));
    m_color = GetPreferences().actualsColor;
}

void GanttViewTaskActual::UpdateGeometry(const QTransform& transform)
{
    // Rebuilt from the stored dates on each call, because the end of this method overwrites
    // m_rect.
    if (m_hasStart && m_hasFinish) {
        m_rect = QRectF(m_startX, m_y, m_finishX - m_startX, kActualBarHeight);
    } else if (m_hasStart) {
        m_rect = QRectF(m_startX, m_y, 0.0, kActualBarHeight);
    } else {
        m_rect = QRectF(m_finishX, m_y, 0.0, kActualBarHeight);
    }
    m_deviceRect = transform.mapRect(m_rect);
    // setLeft keeps the right edge in place: a finish at device x 300 gives a bar from 250 to 300.
    if (!m_hasStart) {
        m_deviceRect.setLeft(m_deviceRect.right() - kOpenEndLength);
    } else if (!m_hasFinish) {
        m_deviceRect.setWidth(kOpenEndLength);
    }
    // Mapping back gives the scene rectangle and path the open end's length at the current zoom.
    m_rect = transform.inverted().mapRect(m_deviceRect);
    m_path = QPainterPath();
    m_path.addRect(m_rect);
}

void GanttViewTaskActual::Paint(QPainter& painter) const
{
    if (m_hasStart && m_hasFinish) {
        painter.setBrush(m_color);
        painter.setPen(QPen(Qt::white, 1.0, Qt::SolidLine));
    } else {
        QColor clear = m_color;
        clear.setAlpha(0);
        QColor white(Qt::white);
        QColor clearWhite = white;
        clearWhite.setAlpha(0);
        QLinearGradient fill(QPointF(m_deviceRect.left(), 0.0), QPointF(m_deviceRect.left() + m_deviceRect.width(), 0.0));
        QLinearGradient outline = fill;
        // The colour sits at the known end and fades towards the open one.
        fill.setColorAt(0.0, m_hasStart ? m_color : clear);
        fill.setColorAt(1.0, m_hasStart ? clear : m_color);
        outline.setColorAt(0.0, m_hasStart ? white : clearWhite);
        outline.setColorAt(1.0, m_hasStart ? clearWhite : white);
        painter.setBrush(fill);
        painter.setPen(QPen(QBrush(outline), 1.0, Qt::SolidLine));
    }
    painter.drawRect(m_deviceRect);
}

}  // namespace mw::gui
