#pragma once

#include <QWidget>

namespace mw::domain {
class Location;
}

namespace mw::gui {

/// Stand-in for the page of the centerline stations of a location: it says that the page comes
/// later.
class LocationCenterlineWidget : public QWidget {
public:
    LocationCenterlineWidget(domain::Location& location, QWidget* parent);
};

}  // namespace mw::gui
