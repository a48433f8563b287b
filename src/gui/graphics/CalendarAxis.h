#pragma once

#include <array>
#include <optional>

#include <QFont>
#include <QLocale>
#include <QRect>

#include "date/Date.h"
#include "gui/graphics/Axis.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::date {
class Calendar;
}
namespace mw::domain {
class Task;
}

namespace mw::gui {

/// The date axis of the time views: maps the fixed range 2000-01-01 to 2099-12-31 23:59:59
/// UTC onto scene 0..1, labels the visible time in up to three rows of intervals (coarse to
/// fine, Automatic rows chosen from the space available), draws the calendar grid, the
/// non-working time, the project's start and finish and the status span into the scene,
/// sets the status span by a left-button drag and zooms to an interval on a double click.
class CalendarAxis : public Axis {
    Q_OBJECT

public:
    using IntervalKind = presentation::CalendarAxisInterval;

    /// Reads the view's settings and the project at once.
    explicit CalendarAxis(GraphicalView& view);
    ~CalendarAxis() override;

    void Rebuild() override;
    void DrawGrid(QPainter& painter, const QRect& rect) override;
    void UpdateScale() override;
    double ToCoordinate(const QVariant& value) const override;
    /// A UTC QDateTime; an invalid one outside 0..1.
    QVariant ToValue(double coordinate) const override;
    int GetValueType() const override;
    /// One day from the project's start.
    double GetMinimumViewExtent() const override;
    double GetContentsMargin() const override;
    void Paint(QPainter& painter, const QRect& rect) override;
    /// Also keeps the axis as thick as its rows across the new direction.
    void SetOrientation(Qt::Orientation orientation) override;
    /// Fails "date.IsValid()" for the invalid date.
    virtual double MapToScene(const date::Date& date) const;

    using Axis::ToPixel;
    int ToPixel(const date::Date& date) const;
    /// The smallest effective row interval; Day when no row is drawn.
    IntervalKind GetFinestInterval() const;
    /// The step of the finest drawn row (bottom, else middle, else top); Day when none.
    date::Interval GetFinestDateInterval() const;
    /// The allowed, late and red ranges of a task being moved, shown instead of the status span.
    void SetMovingTaskColors(const domain::Task& task);
    void ClearMovingTaskColors();
    /// The effective interval of the drawn row under the point, else the finest effective one.
    IntervalKind GetIntervalAt(const QPoint& point) const;

    IntervalKind GetTopInterval() const { return m_topInterval; }
    IntervalKind GetMidInterval() const { return m_midInterval; }
    IntervalKind GetBottomInterval() const { return m_bottomInterval; }
    const date::Date& GetStatusStart() const { return m_statusStart; }
    const date::Date& GetStatusFinish() const { return m_statusFinish; }
    const date::Date& GetHoverBegin() const { return m_hoverBegin; }
    const date::Date& GetHoverEnd() const { return m_hoverEnd; }

    /// The row step of an interval kind from Hour to Decade; others fail "false".
    static date::Interval FitToInterval(IntervalKind kind);
    /// The label of the interval of `kind` that begins at `date` (UTC, default locale).
    static QString MakeLabel(IntervalKind kind, const date::Date& date);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    /// With a null painter only tests whether every label of the row fits.
    bool DrawRow(IntervalKind kind, QPainter* painter, const QRect& row, const date::Date& first,
                 const date::Date& last) const;
    /// The visible dates clamped to the time range; false when invalid or empty.
    bool GetVisibleRange(date::Date& first, date::Date& last) const;
    void DrawGridLines(QPainter& painter, const QRect& rect, IntervalKind kind, const date::Date& first,
                       const date::Date& last) const;
    void DrawMovingTaskColors(QPainter& painter, const QRect& rect) const;
    /// A band along the axis from `begin` to `end`, across the rect from `across0` to `across1`.
    QRect MakeBand(int begin, int end, int across0, int across1) const;
    /// 20 pixels per row that is not None, across the axis.
    void ApplySize();
    void CommitStatusDrag();
    void RepaintView();

    /// What the effective row intervals follow: the mapping of the axis's direction, the
    /// visible span, the font, the locale of the labels and the row settings.
    struct ScaleInputs {
        bool horizontal = true;
        double scale = 0.0;
        double offset = 0.0;
        double start = 0.0;
        double end = 0.0;
        QFont font;
        QLocale locale;
        IntervalKind top = IntervalKind::None;
        IntervalKind mid = IntervalKind::None;
        IntervalKind bottom = IntervalKind::None;
        bool operator==(const ScaleInputs&) const = default;
    };
    ScaleInputs GetScaleInputs() const;

    date::Date m_projectStart;
    date::Date m_projectFinish;
    const date::Calendar* m_calendar = nullptr;
    IntervalKind m_topInterval = IntervalKind::None;
    IntervalKind m_midInterval = IntervalKind::None;
    IntervalKind m_bottomInterval = IntervalKind::None;
    IntervalKind m_topSetting = IntervalKind::None;
    IntervalKind m_midSetting = IntervalKind::None;
    IntervalKind m_bottomSetting = IntervalKind::None;
    bool m_dragging = false;
    date::Date m_statusStart;
    date::Date m_statusFinish;
    std::array<QRect, 3> m_rowRects;
    date::Date m_allowedBegin;
    date::Date m_yellowBegin;
    date::Date m_redBegin;
    date::Date m_hoverBegin;
    date::Date m_hoverEnd;
    /// The inputs of the last UpdateScale: the same ones choose the same intervals again, as
    /// on every page down one column of a printout.
    std::optional<ScaleInputs> m_scaleInputs;
};

}  // namespace mw::gui
