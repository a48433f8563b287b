#include "presentation/views/ChartViewSettings.h"

#include <boost/uuid/string_generator.hpp>

#include "presentation/charts/Chart.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"

namespace mw::presentation {

ChartViewSettings::ChartViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId),
      chart{this, nullptr},
      showLabels{this, true}
{
}

ChartViewSettings::ChartViewSettings(domain::Object& parent)
    : ViewSettings(parent),
      chart{this, nullptr},
      showLabels{this, true}
{
}

ChartViewSettings::ChartViewSettings(const ChartViewSettings& other)
    : ViewSettings(other),
      chart{this, other.GetChart()},
      showLabels{this, other.showLabels()}
{
}

const char* ChartViewSettings::GetStaticClassName()
{
    return "mw::presentation::ChartViewSettings";
}

const serialization::ClassIdType& ChartViewSettings::GetStaticClassId()
{
    static const serialization::ClassIdType id = boost::uuids::string_generator{}("962a601b-7ada-48c4-bd79-a4b76d38b0c4");
    return id;
}

serialization::VersionType ChartViewSettings::GetStaticClassVersion()
{
    return 1;
}

ChartViewSettings::~ChartViewSettings() = default;

const char* ChartViewSettings::GetClassName() const
{
    return GetStaticClassName();
}

serialization::ClassIdType ChartViewSettings::GetClassId() const
{
    return GetStaticClassId();
}

serialization::VersionType ChartViewSettings::GetClassVersion() const
{
    return GetStaticClassVersion();
}

bool ChartViewSettings::IsKindOf(const ClassIdType& classId) const
{
    return classId == GetStaticClassId() || ViewSettings::IsKindOf(classId);
}

domain::Object* ChartViewSettings::Clone() const
{
    auto* copy = new ChartViewSettings(*this);
    try {
        copy->NotifyCreated();
    } catch (...) {
        copy->Destroy();
        throw;
    }
    return copy;
}

Chart* ChartViewSettings::GetChart() const
{
    if (Chart* stored = chart.GetStored()) {
        return stored;
    }
    if (const Object* settings = parent()) {
        for (Object* child : settings->children()) {
            if (auto* definition = dynamic_cast<Chart*>(child)) {
                return definition;
            }
        }
    }
    return nullptr;
}

void ChartViewSettings::RestoreSubjects()
{
    ViewSettings::RestoreSubjects();
    // The fallback is watched too; clearing a reference that is already null is no change.
    if (const Chart* definition = GetChart()) {
        WhenDestroyed(*definition, [this] { chart.Set(nullptr); });
    }
}

}  // namespace mw::presentation
