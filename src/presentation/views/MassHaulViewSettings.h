#pragma once

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

/// The options of the mass-haul view.
class MassHaulViewSettings : public ViewSettings {
public:
    MassHaulViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit MassHaulViewSettings(domain::Object& parent);
    MassHaulViewSettings(const MassHaulViewSettings& other);
    ~MassHaulViewSettings() override;

    MW_OBJECT_CLASS(MassHaulViewSettings, ViewSettings, "mw::presentation::MassHaulViewSettings",
                    "53a31a94-51e0-4b37-b516-1d9843cb7c0f", 1)

    domain::ValueProperty<bool, "showTaskLabels"> showTaskLabels;
    domain::ValueProperty<DisplayMode, "displayMode"> displayMode;
};

}  // namespace mw::presentation
