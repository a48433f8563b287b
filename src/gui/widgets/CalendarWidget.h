#pragma once

#include <map>

#include <QCalendarWidget>
#include <QRect>

#include "date/Date.h"

namespace mw::date {
class Calendar;
}

namespace mw::gui {

/// Month calendar that shades the non-working days of a work-time calendar, shows a day's
/// work hours as its tool tip and, in range mode, selects a range of days by dragging.
class CalendarWidget : public QCalendarWidget {
    Q_OBJECT

public:
    /// Does not take ownership of `calendar`, which may be null (then the open project's
    /// default calendar shades the days and no work hours are shown).
    CalendarWidget(const date::Calendar* calendar, bool rangeSelection, QWidget* parent = nullptr);

    /// The earlier and the later of the dragged days, at midnight; invalid before a drag.
    date::Date GetSelectionStart() const;
    date::Date GetSelectionFinish() const;
    date::Date GetSelectionBegin() const { return GetSelectionStart(); }
    date::Date GetSelectionEnd() const { return GetSelectionFinish(); }

    /// The day whose cell, as last painted, holds the point of the calendar's table view.
    date::Date GetDayAt(const QPoint& tablePoint) const;
    /// The text of the day's tool tip; empty without a calendar.
    QString MakeToolTip(const date::Date& day) const;
    /// Paints every day again, after a change of the calendar.
    using QCalendarWidget::updateCells;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintCell(QPainter* painter, const QRect& rect, QDate day) const override;

private:
    /// The day whose painted cell lies under the point of the screen.
    date::Date GetDayAtGlobal(const QPoint& globalPoint) const;
    bool IsWorkDay(const date::Date& day) const;

    const date::Calendar* m_calendar;
    /// Filled while painting (a const operation), emptied when the month changes.
    mutable std::map<date::Date, QRect> m_cellRects;
    bool m_rangeSelection;
    bool m_dragging = false;
    QWidget* m_viewport = nullptr;
    date::Date m_rangeStart;
    date::Date m_rangeEnd;
};

}  // namespace mw::gui
