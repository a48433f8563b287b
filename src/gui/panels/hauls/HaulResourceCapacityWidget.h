#pragma once

#include <QWidget>

namespace mw::domain {
class HaulResource;
}

namespace mw::gui {

/// Stand-in for the page of the capacities of a haul resource per material: it says that the page
/// comes later.
class HaulResourceCapacityWidget : public QWidget {
public:
    HaulResourceCapacityWidget(domain::HaulResource* haulResource, QWidget* parent);
};

}  // namespace mw::gui
