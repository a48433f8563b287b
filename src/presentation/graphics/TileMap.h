#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presentation/graphics/Map.h"

namespace mw::presentation {

/// A map layer assembled from the tiles of a web tile server: a URL template ("{x}", "{y}",
/// "{z}", "{s}", "{q}" filled by the map view), tile size, zoom range, subdomains and an
/// optional custom area of use in degrees on WGS 84. Makes no request itself.
class TileMap : public Map {
public:
    /// The coordinate system a new tile layer gives a project that has none.
    static constexpr const char* kWebMercator = "EPSG:3857";

    TileMap(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A map layer; the project's coordinate system becomes "EPSG:3857" when it is empty.
    explicit TileMap(ViewSettings& parent);
    /// All values copied; the project is left alone.
    TileMap(const TileMap& other);
    TileMap& operator=(const TileMap&) = delete;
    ~TileMap() override;

    MW_OBJECT_CLASS(TileMap, Map, "mw::presentation::TileMap", "93d0a725-e7b8-439e-a5d1-1b7ec170a57e", 1)

    /// The edit policy of the four bounds: editable only with a custom area of use.
    bool IsCustomAreaOfUse() const;

    using EditableBound = serialization::CustomEditable<bool (TileMap::*)() const, &TileMap::IsCustomAreaOfUse>;

    domain::ValueProperty<std::string, "url"> url{this};
    domain::ValueProperty<std::int32_t, "tileWidth"> tileWidth{this, 256};
    domain::ValueProperty<std::int32_t, "tileHeight"> tileHeight{this, 256};
    domain::ValueProperty<std::int32_t, "minZoom"> minZoom{this, 0};
    domain::ValueProperty<std::int32_t, "maxZoom"> maxZoom{this, 0};
    domain::ValueProperty<std::vector<std::string>, "subdomains"> subdomains{this};
    domain::ValueProperty<bool, "customAreaOfUse"> customAreaOfUse{this, false};
    domain::ValueProperty<double, "westBoundLongitude", serialization::DefaultGet, serialization::DefaultSet,
                          EditableBound>
        westBoundLongitude{this, -180.0};
    domain::ValueProperty<double, "eastBoundLongitude", serialization::DefaultGet, serialization::DefaultSet,
                          EditableBound>
        eastBoundLongitude{this, 180.0};
    domain::ValueProperty<double, "southBoundLatitude", serialization::DefaultGet, serialization::DefaultSet,
                          EditableBound>
        southBoundLatitude{this, -90.0};
    domain::ValueProperty<double, "northBoundLatitude", serialization::DefaultGet, serialization::DefaultSet,
                          EditableBound>
        northBoundLatitude{this, 90.0};
};

/// Fills a tile URL template: "{x}", "{y}", "{z}" by the tile's column, row and zoom, "{s}"
/// by the subdomain and "{q}" by the tile's quadkey. The result still has to pass
/// IsFetchableUrl before it is fetched.
std::string FillTileUrl(const std::string& urlTemplate, int x, int y, int zoom, const std::string& subdomain);

}  // namespace mw::presentation
