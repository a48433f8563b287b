#include "presentation/views/MassHaulViewSettings.h"

#include <boost/uuid/string_generator.hpp>

#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

MassHaulViewSettings::MassHaulViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      showTaskLabels{this, true},
      displayMode{this, PLAN}
{
}

MassHaulViewSettings::MassHaulViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      showTaskLabels{this, true},
      displayMode{this, PLAN}
{
}

MassHaulViewSettings::MassHaulViewSettings(const MassHaulViewSettings& other)
    : ViewSettings(other),
      showTaskLabels{this, other.showTaskLabels()},
      displayMode{this, other.displayMode()}
{
}

const char* MassHaulViewSettings::GetStaticClassName()
{
    return "mw::presentation::MassHaulViewSettings";
}

const serialization::ClassIdType& MassHaulViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("53a31a94-51e0-4b37-b516-1d9843cb7c0f");
    return id;
}

serialization::VersionType MassHaulViewSettings::GetStaticClassVersion()
{
    return 1;
}

MassHaulViewSettings::~MassHaulViewSettings() = default;

const char* MassHaulViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType MassHaulViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType MassHaulViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool MassHaulViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ViewSettings::IsKindOf(classId);
}

domain::Object* MassHaulViewSettings::Clone() const
{
    auto* copy = new MassHaulViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}
}  // namespace mw::presentation
