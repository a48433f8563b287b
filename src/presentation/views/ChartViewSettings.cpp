#include "presentation/views/ChartViewSettings.h"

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

ChartViewSettings::~ChartViewSettings() = default;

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
