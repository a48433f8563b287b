/*
 * Creates tile layers and turns a URL template plus a tile position into the address of one tile.
 * Creating a layer under view settings can also change the project, while loading and copying do
 * not. FillTileUrl works apart from the layer: its caller passes in template, position and
 * subdomain and gets the filled text back.
 */
#include "presentation/graphics/TileMap.h"

#include "domain/project/Project.h"
#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

TileMap::TileMap(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Map(manager, objectId)
{
}

TileMap::TileMap(ViewSettings& parent) : Map(parent)
{
    domain::Project& project = GetProject();
    if (project.coordinateSystem().empty()) {
        project.coordinateSystem.Set(kWebMercator);
    }
}

// Each property is rebuilt with this object as its owner. A property added to the class must be
// listed here too, or a copy silently gets its default.
TileMap::TileMap(const TileMap& other)
    : Map(other),
      url{this, other.url()},
      tileWidth{this, other.tileWidth()},
      tileHeight{this, other.tileHeight()},
      minZoom{this, other.minZoom()},
      maxZoom{this, other.maxZoom()},
      subdomains{this, other.subdomains()},
      customAreaOfUse{this, other.customAreaOfUse()},
      westBoundLongitude{this, other.westBoundLongitude()},
      eastBoundLongitude{this, other.eastBoundLongitude()},
      southBoundLatitude{this, other.southBoundLatitude()},
      northBoundLatitude{this, other.northBoundLatitude()}
{
}

TileMap::~TileMap() = default;

bool TileMap::IsCustomAreaOfUse() const
{
    return customAreaOfUse();
}

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // expanded again. `from` must not be empty, because an empty text matches everywhere.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Builds one base-4 digit per zoom level, highest bit first: the column's bit adds 1, the row's
// bit adds 2. For x=5 (101), y=2 (010) and zoom 3 the digits are 1, 2 and 1, giving "121".
std::string MakeQuadKey(int x, int y, int zoom)
{
    std::string key;
    for (int level = zoom; level > 0; --level) {
        const unsigned mask = 1u << (level - 1);
        char digit = '0';
        if ((static_cast<unsigned>(x) & mask) != 0) {
            digit += 1;
        }
        if ((static_cast<unsigned>(y) & mask) != 0) {
            digit += 2;
        }
        key += digit;
    }
    return key;
}

}  // namespace

std::string FillTileUrl(const std::string& urlTemplate, int x, int y, int zoom, const std::string& subdomain)
{
    std::string url = urlTemplate;
    // The quadkey first: its digits never contain a placeholder.
    if (url.find("{q}") != std::string::npos) {
        // A zoom outside 1 to 31 is passed as 0, which yields an empty key and keeps the shift in
        // MakeQuadKey within range.
        ReplaceAll(url, "{q}", MakeQuadKey(x, y, zoom > 0 && zoom < 32 ? zoom : 0));
    }
    ReplaceAll(url, "{x}", std::to_string(x));
    ReplaceAll(url, "{y}", std::to_string(y));
    ReplaceAll(url, "{z}", std::to_string(zoom));
    // The subdomain is free text and goes in last, so a placeholder inside it is not filled.
    ReplaceAll(url, "{s}", subdomain);
    return url;
}

}  // namespace mw::presentation
