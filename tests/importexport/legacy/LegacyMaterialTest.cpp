/*
 * Tests how materials, their units and the links between them are converted. A class-48 material
 * lists destinations, outputs and a factor per unit; the import turns these into conversion
 * coefficients and, for some kinds of destination, refinings. The helpers write the records in
 * that form, with AddMaterialBasics supplying the units and the style that the others refer to by
 * fixed ids. Results are read through domain::Material, and the factors kept by the archive
 * through the test access class.
 */
#include <gtest/gtest.h>

#include "domain/locations/Material.h"
#include "legacy/LegacyImportFixture.h"
#include "legacy/LegacyTestAccess.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;
using Access = MarlowenInputArchiveTestAccess;
using Factors = std::vector<std::pair<std::uint64_t, double>>;

constexpr std::uint64_t kCubic = 1;
constexpr std::uint64_t kTon = 2;
// Has the same name as kCubic but a different id, which lets a test tell lookup by record from
// lookup by name.
constexpr std::uint64_t kCubicAgain = 3;

LegacyValue FactorMap(const Factors& factors)
{
    std::vector<std::pair<LegacyValue, LegacyValue>> entries;
    for (const auto& [unit, factor] : factors) {
        // Unit 0 gives a nil key, which the import must refuse.
        entries.emplace_back(V::Ref(unit), V::Double(factor));
    }
    return V::Map(std::move(entries));
}

/// Units, a style and its font that every material record refers to.
void AddMaterialBasics(LegacyArchiveBuilder& builder)
{
    AddNamedRecord(builder, kCubic, 1, "m3");
    AddNamedRecord(builder, kTon, 1, "t");
    AddNamedRecord(builder, kCubicAgain, 1, "m3");
    AddStyle(builder, 8, 0x804020, 9);
    AddFont(builder, 9);
}

/// A class-48 material of unit `unit` whose destination records are of other classes.
LegacyRecord& AddMaterial(LegacyArchiveBuilder& builder, std::uint64_t id, const std::string& name,
                          std::uint64_t unit, const Factors& factors, std::vector<std::uint64_t> destinations,
                          std::vector<std::uint64_t> outputs = {})
{
    std::vector<LegacyValue> destinationRefs;
    for (const std::uint64_t destination : destinations) {
        // Ids are passed on as given, duplicates and 0 included, since tests rely on both.
        destinationRefs.push_back(V::Ref(destination));
    }
    std::vector<LegacyValue> outputRefs;
    for (const std::uint64_t output : outputs) {
        outputRefs.push_back(V::Ref(output));
    }
    return AddNamedRecord(builder, id, 48, name)
        .Add(210, V::Ref(unit))
        .Add(408, FactorMap(factors))
        .Add(405, V::List(std::move(destinationRefs)))
        .Add(400, V::List(std::move(outputRefs)))
        .Add(201, V::Ref(8));
}

/// A destination record that no conversion of its own reads (class 1).
void AddDestination(LegacyArchiveBuilder& builder, std::uint64_t id, const std::string& name, std::uint64_t unit,
                    int kind, const Factors& factors = {})
{
    // Kind 4 refines the material into its outputs, kind 3 refines it into itself, and kind 0 has
    // no refinings. The record becomes a material because a class-48 record lists it as a
    // destination.
    AddNamedRecord(builder, id, 1, name).Add(210, V::Ref(unit)).Add(404, V::Int32(kind)).Add(408, FactorMap(factors));
}

class LegacyMaterialTest : public LegacyImportTest {};

TEST_F(LegacyMaterialTest, DestinationsTakeTheFactorOfTheirUnit)
{
    LegacyArchiveBuilder builder;
    AddMaterialBasics(builder);
    // Destination 20 is listed twice on purpose; the repeat must neither fail nor change its
    // factor.
    AddMaterial(builder, 10, "Sand", kCubic, {{kTon, 1.8}, {kCubicAgain, 1.1}}, {20, 21, 20});
    AddDestination(builder, 20, "Fill", kTon, 0);
    AddDestination(builder, 21, "Embankment", kCubic, 0);
    Import(builder);
    auto* sand = Find<domain::Material>(10);
    auto* fill = Find<domain::Material>(20);
    auto* embankment = Find<domain::Material>(21);
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->unit.Get(), "m3");
    EXPECT_EQ(sand->name.Get(), "Sand");
    EXPECT_EQ(fill->name.Get(), "Fill");
    EXPECT_EQ(fill->GetCoeffFrom(*sand), 1.8);
    // Embankment is measured in record 1, the material's own unit, for which no factor is listed,
    // so the coefficient is 1.0. The 1.1 belongs to record 3 and is not used, although both are
    // called "m3".
    EXPECT_EQ(embankment->GetCoeffFrom(*sand), 1.0);
    EXPECT_TRUE(fill->GetRefinings(*sand).empty());
    // Two unit records of one name: the later in id order wins.
    const std::unordered_map<std::string, double> factors{{"t", 1.8}, {"m3", 1.1}};
    EXPECT_EQ(Access::GetUnitFactors(*m_archive, sand), factors);
    // 0x804020 from the shared style, with red in the lowest byte.
    EXPECT_EQ(sand->GetPropertyValue<serialization::Color>("color", {}),
              serialization::Color::FromArgb(255, 0x20, 0x40, 0x80));
}

TEST_F(LegacyMaterialTest, FacilitiesRefineTheirInputs)
{
    LegacyArchiveBuilder builder;
    AddMaterialBasics(builder);
    AddMaterial(builder, 10, "Rock", kCubic, {{kTon, 2.0}}, {20, 30}, {40, 41, 42});
    AddDestination(builder, 20, "Crusher", kTon, 4);
    AddDestination(builder, 30, "Stockpile", kCubic, 3);
    AddDestination(builder, 40, "Gravel", kCubic, 0, {{kTon, 0.5}});
    AddDestination(builder, 41, "Dust", kCubic, 0, {{kCubic, 0.25}});
    AddDestination(builder, 42, "Fines", kCubic, 0, {{kTon, 0.0}});
    Import(builder);
    auto* rock = Find<domain::Material>(10);
    auto* crusher = Find<domain::Material>(20);
    auto* stockpile = Find<domain::Material>(30);
    EXPECT_EQ(crusher->GetCoeffFrom(*rock), 2.0);
    // The crusher works in tons: 2.0 for rock divided by 0.5 for gravel gives a yield of 4.0.
    EXPECT_EQ(crusher->GetRefiningCoeff(*rock, *Find<domain::Material>(40)), 4.0);
    // The output's factor is looked up by the destination's unit, which Dust lacks.
    EXPECT_EQ(crusher->GetRefiningCoeff(*rock, *Find<domain::Material>(41)), 2.0);
    // A factor of 0 would make an infinite yield: no refining.
    EXPECT_FALSE(crusher->IsRefinable(*rock, *Find<domain::Material>(42)));
    // A stockpile gives out what it takes in, so its single refining is from rock to rock, and the
    // three outputs are not added.
    EXPECT_EQ(stockpile->GetRefiningCoeff(*rock, *rock), 1.0);
    EXPECT_EQ(stockpile->GetRefinings(*rock).size(), 1U);
}

TEST_F(LegacyMaterialTest, PlainMaterialsTakeUnitAndStyleOnly)
{
    for (const std::uint32_t classCode : {46U, 52U}) {
        LegacyArchiveBuilder builder;
        AddMaterialBasics(builder);
        // No factors, destinations or outputs are written, so these two classes must import
        // without those fields.
        AddNamedRecord(builder, 10, classCode, "Topsoil").Add(210, V::Ref(kTon)).Add(201, V::Ref(8));
        Import(builder);
        auto* topsoil = Find<domain::Material>(10);
        ASSERT_NE(topsoil, nullptr) << classCode;
        EXPECT_EQ(topsoil->unit.Get(), "t");
        EXPECT_FALSE(topsoil->HasConversions());
        EXPECT_TRUE(Access::GetUnitFactors(*m_archive, topsoil).empty());
        EXPECT_EQ(topsoil->GetPropertyValue<int>("lineWidth", 0), 3);
    }
}

TEST_F(LegacyMaterialTest, NilAndNegativeLinksFail)
{
    const auto error = [this](const Factors& factors, std::vector<std::uint64_t> destinations) {
        LegacyArchiveBuilder builder;
        AddMaterialBasics(builder);
        AddMaterial(builder, 10, "Sand", kCubic, factors, std::move(destinations));
        AddDestination(builder, 20, "Fill", kTon, 0);
        return ImportError(builder);
    };
    EXPECT_EQ(error({}, {0}), "!objectId.is_nil()");
    // The nil unit fails although no destination would use its factor.
    EXPECT_EQ(error({{0, 1.0}}, {}), "!objectId.is_nil()");
    EXPECT_EQ(error({{kTon, -1.0}}, {20}), "NEGATIVE");
    // Differs from the case above in the sign of the factor alone, which shows that the rest of
    // the archive is valid.
    EXPECT_EQ(error({{kTon, 1.0}}, {20}), "");
}

}  // namespace
}  // namespace mw::importexport::test
