#pragma once

#include <string>

#include "presentation/graphics/Map.h"

namespace mw::presentation {

/// A map layer whose picture comes from an OGC Web Map Service: the service address with
/// the query items "version", "format" and "layers", the box of the layers in degrees on
/// WGS 84, and whether to request tile by tile. Makes no request itself.
class WmsMap : public Map {
public:
    WmsMap(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    explicit WmsMap(ViewSettings& parent);
    WmsMap(const WmsMap& other);
    WmsMap& operator=(const WmsMap&) = delete;
    ~WmsMap() override;

    MW_OBJECT_CLASS(WmsMap, Map, "mw::presentation::WmsMap", "7b806f2f-bc3d-4a76-afcf-7fff3bbf1c7c", 1)

    domain::ValueProperty<std::string, "url"> url{this};
    domain::ValueProperty<double, "westBoundLongitude"> westBoundLongitude{this, 0.0};
    domain::ValueProperty<double, "eastBoundLongitude"> eastBoundLongitude{this, 0.0};
    domain::ValueProperty<double, "southBoundLatitude"> southBoundLatitude{this, 0.0};
    domain::ValueProperty<double, "northBoundLatitude"> northBoundLatitude{this, 0.0};
    domain::ValueProperty<bool, "tiled"> tiled{this, true};
};

}  // namespace mw::presentation
