#pragma once

#include <QLineEdit>

#include "date/TimeDuration.h"

namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// Line editor of a duration; with a calendar the duration is work time of that calendar,
/// whose hours per day, week, month and year convert the units.
class DurationEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DurationEdit(QWidget* parent = nullptr);

    /// Does not take ownership; null counts in the project's default calendar.
    void SetCalendar(const domain::Calendar* calendar) { m_calendar = calendar; }
    const domain::Calendar* GetCalendar() const { return m_calendar; }

    void SetDuration(const date::TimeDuration& duration);
    /// Invalid for text that does not read as a duration.
    date::TimeDuration GetDuration() const;

private:
    const domain::Calendar* m_calendar = nullptr;
};

}  // namespace mw::gui
