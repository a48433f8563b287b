#pragma once

#include <QLineEdit>

namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// Line editor of a duration; with a calendar the duration is work time of that calendar.
class DurationEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DurationEdit(QWidget* parent = nullptr);

    void SetCalendar(const domain::Calendar* calendar) { m_calendar = calendar; }
    const domain::Calendar* GetCalendar() const { return m_calendar; }

private:
    const domain::Calendar* m_calendar = nullptr;
};

}  // namespace mw::gui
