#pragma once

#include <QComboBox>
#include <QString>

#include "date/Date.h"

namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// Editable box of a point in time in a date-time format, with the calendar and the work-date
/// mode that place a picked day in work time and the day its pop-up shows without a date.
class DateTimeEdit : public QComboBox {
    Q_OBJECT

public:
    DateTimeEdit(const QString& format, QWidget* parent = nullptr);

    const QString& GetFormat() const { return m_format; }
    void SetCalendar(const domain::Calendar* calendar) { m_calendar = calendar; }
    const domain::Calendar* GetCalendar() const { return m_calendar; }
    /// A work-date mode: 0 no adjustment, 1 the beginning, 2 the end of the day's work.
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void SetDefaultDate(const date::Date& date) { m_defaultDate = date; }
    const date::Date& GetDefaultDate() const { return m_defaultDate; }

private:
    QString m_format;
    const domain::Calendar* m_calendar = nullptr;
    int m_mode = 0;
    date::Date m_defaultDate;
};

}  // namespace mw::gui
