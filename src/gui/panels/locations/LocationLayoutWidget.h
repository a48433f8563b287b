#pragma once

#include <QWidget>

namespace mw::presentation {
class LocationLayout;
}

namespace mw::gui {

/// Stand-in for the page of the main and side locations of a layout: it says that the page comes
/// later.
class LocationLayoutWidget : public QWidget {
public:
    LocationLayoutWidget(presentation::LocationLayout& layout, QWidget* parent);
};

}  // namespace mw::gui
