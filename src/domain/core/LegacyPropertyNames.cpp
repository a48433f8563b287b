#include "domain/core/LegacyPropertyNames.h"

#include <array>
#include <utility>

#include "serialization/PropertyAccess.h"

namespace mw::domain {

namespace {

// Applied in this order, every rule to the result of the one before: the whole-component
// rules for resourceTypes must run before the prefix rule for resourceType, and the
// material rules before "amount", so that amountType ends as quantityType.
constexpr std::array<std::pair<const char*, const char*>, 26> kRules{{
    {"quantityType", "material"},
    {"materialType", "material"},
    {"QuantityType", "Material"},
    {"MaterialType", "Material"},
    {"amount", "quantity"},
    {"Amount", "Quantity"},
    {"^total(_u)?$", "quantity$1"},
    {"^totalActual(_u)?$", "actualQuantity$1"},
    {"^totalRemaining(_u)?$", "remainingQuantity$1"},
    {"^resourceLeveling$", "autoLevelResources"},
    {"^automaticFinishTime$", "autoFinishTime"},
    {"^constraint$", "maxUnits"},
    {"^leveling$", "canLevel"},
    {"^map$", "productionRates"},
    {"^resourceTypes$", "resourceUnits"},
    {"resourceType", "resource"},
    {"ResourceType", "Resource"},
    {"^resourcePriority$", "priority"},
    {"^maximizeUsage$", "mustHaul"},
    {"^isDurationCalculated$", "autoDuration"},
    {"^haulPriority$", "haulConstraint"},
    {"^onlyMaximizeUsageTasks$", "onlyMustHaulTasks"},
    {"^resourceViewSettings$", "resourceGraphViewSettings"},
    {"^LSP1$", "localStockPileBefore"},
    {"^LSP2$", "localStockPileAfter"},
    {"^(station|time)Precision$", "$1Resolution"},
}};

}  // namespace

void UpdateLegacyPropertyName(std::string& name)
{
    for (const auto& [pattern, replacement] : kRules) {
        name = serialization::ReplaceInPropertyPath(name, pattern, replacement);
    }
}

}  // namespace mw::domain
