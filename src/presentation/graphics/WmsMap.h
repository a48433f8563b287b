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

    static const char* GetStaticClassName();
    static const serialization::ClassIdType& GetStaticClassId();
    static serialization::VersionType GetStaticClassVersion() { return 1; }

    const char* GetClassName() const override;
    serialization::ClassIdType GetClassId() const override;
    serialization::VersionType GetClassVersion() const override;
    bool IsKindOf(const serialization::ClassIdType& classId) const override;
    WmsMap* Clone() const override;

    domain::ValueProperty<std::string, "url"> url{this};
    domain::ValueProperty<double, "westBoundLongitude"> westBoundLongitude{this, 0.0};
    domain::ValueProperty<double, "eastBoundLongitude"> eastBoundLongitude{this, 0.0};
    domain::ValueProperty<double, "southBoundLatitude"> southBoundLatitude{this, 0.0};
    domain::ValueProperty<double, "northBoundLatitude"> northBoundLatitude{this, 0.0};
    domain::ValueProperty<bool, "tiled"> tiled{this, true};
};

}  // namespace mw::presentation
