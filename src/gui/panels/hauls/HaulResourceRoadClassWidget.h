#pragma once

#include "gui/panels/hauls/RoadClassWidget.h"

namespace mw::domain {
class HaulResource;
}

namespace mw::gui {

/// The road classes a haul resource may drive on: all except the ticked ones, or none except
/// the ticked ones. Each change is one step. Does not take ownership.
class HaulResourceRoadClassWidget : public RoadClassWidget {
    Q_OBJECT

public:
    HaulResourceRoadClassWidget(domain::HaulResource& haulResource, QWidget* parent);

    /// Refills the list and the rule from the haul resource.
    void Update() override;

protected:
    void OnModeChanged(bool firstOption) override;
    void OnRoadClassesChanged(const std::unordered_set<std::string>& roadClasses) override;

private:
    domain::HaulResource* m_haulResource;
};

}  // namespace mw::gui
