#include <string>

#include <gtest/gtest.h>

#include "domain/core/LegacyPropertyNames.h"

namespace {

TEST(LegacyPropertyNamesTest, RewritesStoredNamesToCurrentOnes)
{
    struct Case {
        const char* stored;
        const char* current;
    };
    const Case cases[] = {
        {"total", "quantity"},
        {"total_u", "quantity_u"},
        {"totalActual_u", "actualQuantity_u"},
        {"totalRemaining", "remainingQuantity"},
        // Anchored rules leave longer components alone, unanchored ones work inside words.
        {"totalAmount", "totalQuantity"},
        {"amounts", "quantitys"},
        {"stationPrecision", "stationResolution"},
        {"timePrecision", "timeResolution"},
        {"precision", "precision"},
        {"LSP1", "localStockPileBefore"},
        {"LSP2", "localStockPileAfter"},
        {"LSP3", "LSP3"},
        {"quantityType", "material"},
        {"nullMaterialType", "nullMaterial"},
        {"resourceType", "resource"},
        {"defaultResourceType", "defaultResource"},
        // The whole-component rule wins over the prefix rule that follows it.
        {"resourceTypes", "resourceUnits"},
        {"resourceLeveling", "autoLevelResources"},
        {"automaticFinishTime", "autoFinishTime"},
        {"constraint", "maxUnits"},
        {"leveling", "canLevel"},
        {"resourcePriority", "priority"},
        {"maximizeUsage", "mustHaul"},
        {"isDurationCalculated", "autoDuration"},
        {"haulPriority", "haulConstraint"},
        {"onlyMaximizeUsageTasks", "onlyMustHaulTasks"},
        {"resourceViewSettings", "resourceGraphViewSettings"},
        // The material rules run before "amount", so one pass stops at quantityType.
        {"amountType", "quantityType"},
        // Components of a dotted path are rewritten one by one; dots are kept.
        {"location.map", "location.productionRates"},
        {"map.name", "productionRates.name"},
        {"mapping", "mapping"},
        {".total..map.", ".quantity..productionRates."},
        {"", ""},
        {"quantity", "quantity"},
        {"resourceUnits", "resourceUnits"},
        {"autoFinishTime", "autoFinishTime"},
        {"mustHaul", "mustHaul"},
    };
    for (const Case& c : cases) {
        std::string name = c.stored;
        mw::domain::UpdateLegacyPropertyName(name);
        EXPECT_EQ(name, c.current) << "stored name \"" << c.stored << "\"";
    }
}

TEST(LegacyPropertyNamesTest, SecondPassMayRewriteAgain)
{
    std::string name = "amountType";
    mw::domain::UpdateLegacyPropertyName(name);
    mw::domain::UpdateLegacyPropertyName(name);
    EXPECT_EQ(name, "material");
}

}  // namespace
