#pragma once

#include <QWidget>

namespace mw::domain {
class Calendar;
}

namespace mw::gui {

/// Stand-in for the page of the work-time generators of a calendar: it says that the page comes
/// later.
class CalendarGeneratorsWidget : public QWidget {
public:
    CalendarGeneratorsWidget(domain::Calendar& calendar, QWidget* parent);
};

}  // namespace mw::gui
