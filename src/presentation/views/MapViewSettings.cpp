#include "presentation/views/MapViewSettings.h"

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

MapViewSettings::~MapViewSettings() = default;

}  // namespace mw::presentation
