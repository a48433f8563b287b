/*
 * Constructs Web Map Service layers for loading, for new layers under view settings and as copies;
 * the data sits in the properties.
 */
#include "presentation/graphics/WmsMap.h"

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

WmsMap::WmsMap(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Map(manager, objectId)
{
}

WmsMap::WmsMap(ViewSettings& parent) : Map(parent) {}

// Copies value by value under the new owner; a property not listed here would start at its
// default.
WmsMap::WmsMap(const WmsMap& other)
    : Map(other),
      url{this, other.url()},
      westBoundLongitude{this, other.westBoundLongitude()},
      eastBoundLongitude{this, other.eastBoundLongitude()},
      southBoundLatitude{this, other.southBoundLatitude()},
      northBoundLatitude{this, other.northBoundLatitude()},
      tiled{this, other.tiled()}
{
}

WmsMap::~WmsMap() = default;

}  // namespace mw::presentation
