#pragma once

#include <QWidget>

namespace mw::domain {
class HaulResource;
}

namespace mw::gui {

/// Stand-in for the page of the road classes a haul resource may use: it says that the page comes
/// later.
class HaulResourceRoadClassWidget : public QWidget {
public:
    HaulResourceRoadClassWidget(domain::HaulResource& haulResource, QWidget* parent);
};

}  // namespace mw::gui
