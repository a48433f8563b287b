#pragma once

#include <QComboBox>
#include <QString>

#include "date/Date.h"
#include "gui/foundation/ItemTypes.h"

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
    void SetMode(WorkDateMode mode) { m_mode = mode; }
    WorkDateMode GetMode() const { return m_mode; }
    void SetDefaultDate(const date::Date& date) { m_defaultDate = date; }
    const date::Date& GetDefaultDate() const { return m_defaultDate; }

private:
    QString m_format;
    const domain::Calendar* m_calendar = nullptr;
    WorkDateMode m_mode = NoAdjustment;
    date::Date m_defaultDate;
};

}  // namespace mw::gui
