#include "presentation/graphics/WmsMap.h"

#include <boost/uuid/string_generator.hpp>

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

const char* WmsMap::GetStaticClassName()
{
    return "mw::presentation::WmsMap";
}

const serialization::ClassIdType& WmsMap::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("7b806f2f-bc3d-4a76-afcf-7fff3bbf1c7c");
    return id;
}

const char* WmsMap::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType WmsMap::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType WmsMap::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool WmsMap::IsKindOf(const serialization::ClassIdType& classId) const
{
    return classId == GetStaticClassId() || Map::IsKindOf(classId);
}

WmsMap* WmsMap::Clone() const
{
    auto* copy = new WmsMap(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

WmsMap::WmsMap(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Map(manager, objectId)
{
}

WmsMap::WmsMap(ViewSettings& parent) : Map(parent) {}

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
