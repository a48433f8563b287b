#include "presentation/views/MassHaulViewSettings.h"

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

MassHaulViewSettings::~MassHaulViewSettings() = default;

}  // namespace mw::presentation
