#include "presentation/views/MapViewSettings.h"

#include <boost/uuid/string_generator.hpp>

#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

MapViewSettings::MapViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId)
{
}

MapViewSettings::MapViewSettings(domain::Object& parent)
    : ViewSettings(parent)
{
}

MapViewSettings::MapViewSettings(const MapViewSettings& other)
    : ViewSettings(other)
{
}

const char* MapViewSettings::GetStaticClassName()
{
    return "mw::presentation::MapViewSettings";
}

const serialization::ClassIdType& MapViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("adc4f900-631a-4173-99aa-9c07ae0bea22");
    return id;
}

serialization::VersionType MapViewSettings::GetStaticClassVersion()
{
    return 1;
}

MapViewSettings::~MapViewSettings() = default;

const char* MapViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType MapViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType MapViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool MapViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ViewSettings::IsKindOf(classId);
}

domain::Object* MapViewSettings::Clone() const
{
    auto* copy = new MapViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}
}  // namespace mw::presentation
