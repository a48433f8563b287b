#pragma once

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

/// The settings of the map view; its layers are the inherited layer list, into which
/// the presentation settings put every location of the project.
class MapViewSettings : public ViewSettings {
public:
    MapViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit MapViewSettings(domain::Object& parent);
    MapViewSettings(const MapViewSettings& other);
    ~MapViewSettings() override;

    MW_OBJECT_CLASS(MapViewSettings, ViewSettings, "mw::presentation::MapViewSettings",
                    "adc4f900-631a-4173-99aa-9c07ae0bea22", 1)
};

}  // namespace mw::presentation
