#include <gtest/gtest.h>

#include "MassHaulTestFixture.h"
#include "gui/masshaul/DensityMap.h"
#include "presentation/charts/LocationLayout.h"

namespace mw::gui::test {
namespace {

using presentation::ViewSettings;

class MassHaulTasksTest : public MassHaulTest {
protected:
    /// The band's (base, thickness, solid thickness) at scene x.
    static std::tuple<double, double, double> At(const MassHaulTask& band, double x)
    {
        return {GetValueAt(band.GetBase(), x).value_or(-1.0), GetValueAt(band.GetAmounts(), x).value_or(-1.0),
                GetValueAt(band.GetFilledAmounts(), x).value_or(0.0)};
    }
    domain::Material& NewCutMaterial(const std::string& name)
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = &domain::test::Create<domain::Material>(Project());
            material->SetName(name);
            material->AddOrUpdateDestination(*fill, 1.0);
        });
        return *material;
    }
    domain::Haul& NewHaul(domain::Task& source, double from, double to, domain::Task& destination, double quantity)
    {
        domain::Haul* haul = nullptr;
        InTransaction([&] {
            const double d0 = *destination.startStation();
            const double d1 = *destination.endStation();
            haul = &domain::test::Create<domain::Haul>(source, from, (from + to) / 2, to, destination, d0,
                                                       (d0 + d1) / 2, d1, quantity, *source.material(), nullptr, 0.0,
                                                       domain::Route{}, date::Date(), date::Date(), false);
        });
        return *haul;
    }
};

TEST_F(MassHaulTasksTest, BandsStackPerSideAndTheHighestStackReachesHalf)
{
    domain::Task& first = NewTask("First", cut, 100.0, 300.0, 5000.0);
    domain::Task& second = NewTask("Second", cut, 150.0, 250.0, 2000.0);
    domain::Task& below = NewTask("Below", fill, 100.0, 300.0, 4000.0);
    MassHaulView& view = ShowView();
    // Densities per scene unit: 25000, 20000 and 20000; the cut stack peaks at 45000.
    const double unit = 0.5 / 45000.0;
    const auto [firstBase, firstHeight, firstSolid] = At(*BandOf(first, true), 0.2);
    EXPECT_DOUBLE_EQ(firstBase, 0.0);
    EXPECT_DOUBLE_EQ(firstHeight, 25000.0 * unit);
    const auto [secondBase, secondHeight, secondSolid] = At(*BandOf(second, true), 0.2);
    EXPECT_DOUBLE_EQ(secondBase, 25000.0 * unit);
    EXPECT_DOUBLE_EQ(secondBase + secondHeight, 0.5);
    const auto [belowBase, belowHeight, belowSolid] = At(*BandOf(below, false), 0.2);
    EXPECT_DOUBLE_EQ(belowBase, 0.0);
    EXPECT_DOUBLE_EQ(belowHeight, 20000.0 * unit);
    EXPECT_TRUE(BandOf(first, true)->IsSourceSide());
    EXPECT_FALSE(BandOf(below, false)->IsSourceSide());
    EXPECT_EQ(BandOf(first, false), nullptr);
    // Back from the scene: half the view's height over a tenth of the axis is the peak
    // density over a tenth of the stations of the road.
    EXPECT_DOUBLE_EQ(view.GetAmountScale(), 90000.0);
    EXPECT_DOUBLE_EQ(view.GetAmount(0.5, 0.1), 4500.0);
    // Drawn mirrored above the line.
    EXPECT_DOUBLE_EQ(BandOf(first, true)->GetSceneRect().top(), -firstHeight);
    EXPECT_DOUBLE_EQ(BandOf(first, true)->GetSceneRect().bottom(), 0.0);
    EXPECT_DOUBLE_EQ(BandOf(below, false)->GetSceneRect().bottom(), belowHeight);
}

TEST_F(MassHaulTasksTest, DrawOrderAndScaleOfTheMaterialsDecideTheStack)
{
    struct Case {
        const char* name;
        std::optional<int> drawOrder;
        std::optional<double> scale;
        int position;       ///< from the centre line
        double thickness;   ///< of the band, in units of one task's density
    };
    const Case cases[] = {{"two", 2, std::nullopt, 4, 1.0},    {"zero a", 0, 2.0, 1, 2.0},
                          {"zero b", std::nullopt, 0.0, 2, 1.0}, {"minus one", -1, -3.0, 0, 1.0},
                          {"zero c", 0, 1.0, 3, 1.0}};
    std::vector<domain::Task*> tasks;
    for (const Case& c : cases) {
        domain::Material& material = NewCutMaterial(c.name);
        InTransaction([&] {
            if (c.drawOrder) {
                material.SetProperty("MassHaulView/drawOrder", *c.drawOrder);
            }
            if (c.scale) {
                material.SetProperty("MassHaulView/scale", *c.scale);
            }
        });
        tasks.push_back(&NewTask(c.name, &material, 100.0, 200.0, 1000.0));
    }
    ShowView();
    // Six densities in all; the stack reaches 0.5.
    const double unit = 0.5 / 6.0;
    std::vector<double> bottoms(5);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const auto [base, height, solid] = At(*BandOf(*tasks[i], true), 0.15);
        EXPECT_NEAR(height, cases[i].thickness * unit, 1e-12) << cases[i].name;
        bottoms[static_cast<std::size_t>(cases[i].position)] = base;
    }
    // Positions 0..4 lie one above the other; only "zero a" is twice as thick.
    EXPECT_NEAR(bottoms[0], 0.0, 1e-12);
    EXPECT_NEAR(bottoms[1], 1.0 * unit, 1e-12);
    EXPECT_NEAR(bottoms[2], 3.0 * unit, 1e-12);
    EXPECT_NEAR(bottoms[3], 4.0 * unit, 1e-12);
    EXPECT_NEAR(bottoms[4], 5.0 * unit, 1e-12);
}

TEST_F(MassHaulTasksTest, TheHauledPartOfAPlannedBandIsSolid)
{
    struct Haul {
        double from;
        double to;
        double quantity;
    };
    struct Case {
        const char* name;
        std::vector<Haul> hauls;
        /// Solid share of the band's thickness at stations 150 and 250.
        double at150;
        double at250;
    };
    const Case cases[] = {
        {"none", {}, 0.0, 0.0},
        {"half from the first half", {{100, 200, 500}}, 1.0, 0.0},
        {"a quarter spread over all", {{100, 300, 250}}, 0.25, 0.25},
        {"all", {{100, 200, 1000}}, 1.0, 1.0},
        {"more than there is over the first half", {{100, 200, 400}, {100, 200, 400}}, 1.0, 0.0},
        {"over no amount", {{300, 400, 500}}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // Each case on a road of its own, shown alone.
        domain::Location* own = nullptr;
        InTransaction([&] {
            own = &NewLocation(c.name, 0.0, 1000.0);
            Settings().activeLocation.Set(own);
        });
        domain::Task& source = NewTask(c.name, cut, 100.0, 300.0, 1000.0, own);
        domain::Task& destination = NewTask("Fill", fill, 600.0, 800.0, 1000.0, own);
        for (const Haul& haul : c.hauls) {
            NewHaul(source, haul.from, haul.to, destination, haul.quantity);
        }
        ShowView();
        const auto [base150, height150, solid150] = At(*BandOf(source, true), 0.15);
        const auto [base250, height250, solid250] = At(*BandOf(source, true), 0.25);
        EXPECT_NEAR(solid150, c.at150 * height150, 1e-12) << c.name;
        EXPECT_NEAR(solid250, c.at250 * height250, 1e-12) << c.name;
    }
}

TEST_F(MassHaulTasksTest, ArrivingHaulsFillTheDestinationBand)
{
    domain::Task& source = NewTask("Cut", cut, 100.0, 300.0, 1000.0);
    domain::Task& destination = NewTask("Fill", fill, 600.0, 800.0, 1000.0);
    domain::Haul& haul = NewHaul(source, 100.0, 300.0, destination, 300.0);
    // The destination's own stations and quantity count on its side.
    EXPECT_DOUBLE_EQ(haul.destinationQuantity(), 300.0);
    ShowView();
    const auto [base, height, solid] = At(*BandOf(destination, false), 0.7);
    EXPECT_NEAR(solid, 0.3 * height, 1e-12);
}

TEST_F(MassHaulTasksTest, ActualBandsStartAtTheirMaterialsBaseAndStayWithinItsPlan)
{
    domain::Task& planned = NewTask("Planned", cut, 100.0, 300.0, 1000.0);
    domain::Material& rock = NewCutMaterial("Rock");
    InTransaction([&] { rock.SetProperty("MassHaulView/drawOrder", 1); });
    domain::Task& above = NewTask("Above", &rock, 100.0, 300.0, 1000.0);
    InTransaction([&] {
        // Four times the planned density over the first half, a quarter of it over the second.
        planned.AddActual(100.0, 200.0, 2000.0, date::Date(2024, 1, 1), date::Date(2024, 1, 2));
        planned.AddActual(200.0, 300.0, 125.0, date::Date(2024, 1, 2), date::Date(2024, 1, 3));
        above.AddActual(100.0, 300.0, 500.0, date::Date(2024, 1, 1), date::Date(2024, 1, 2));
    });
    SetMode(ViewSettings::PLAN_AND_ACTUALS);
    ShowView();
    // Two planned bands of 5000 per scene unit make the stack; actuals do not raise it.
    const double unit = 0.5 / 10000.0;
    const auto actualBand = [&](const domain::Task& task) { return BandOf(task, true); };
    const auto [base150, height150, solid150] = At(*actualBand(planned), 0.15);
    EXPECT_DOUBLE_EQ(base150, 0.0);
    EXPECT_DOUBLE_EQ(height150, 5000.0 * unit);
    EXPECT_DOUBLE_EQ(solid150, height150);
    const auto [base250, height250, solid250] = At(*actualBand(planned), 0.25);
    EXPECT_DOUBLE_EQ(height250, 1250.0 * unit);
    // The second material's actual band starts on its own planned base, not on actuals.
    const auto [aboveBase, aboveHeight, aboveSolid] = At(*actualBand(above), 0.15);
    EXPECT_DOUBLE_EQ(aboveBase, 5000.0 * unit);
    EXPECT_DOUBLE_EQ(aboveHeight, 2500.0 * unit);
    EXPECT_DOUBLE_EQ(m_view->GetAmountScale(), 20000.0);
    // Both a planned and an actual band of each task: four bands, the planned ones hatched.
    const auto bands = ItemsOf<MassHaulTask>();
    EXPECT_EQ(bands.size(), 4u);
    int hatched = 0;
    for (const MassHaulTask* band : bands) {
        hatched += band->GetFilledAmounts().empty() ? 1 : 0;
    }
    EXPECT_EQ(hatched, 2);

    SetMode(ViewSettings::ACTUALS);
    ShowView();
    ASSERT_EQ(ItemsOf<MassHaulTask>().size(), 2u);
    // Alone, the actuals make the stack: 20000 over the first half of both tasks.
    const auto [onlyBase, onlyHeight, onlySolid] = At(*BandOf(planned, true), 0.15);
    EXPECT_DOUBLE_EQ(onlyHeight, 20000.0 / 22500.0 * 0.5);
    EXPECT_DOUBLE_EQ(onlySolid, onlyHeight);
}

TEST_F(MassHaulTasksTest, TasksThatNeedNoHaulOrHoldNothingBecomeMarkersInPlanOnly)
{
    domain::Task& spoil = NewTask("Spoil", fill, 300.0, 500.0, 1000.0);
    domain::Task& empty = NewTask("Empty", cut, 600.0, 700.0, 0.0);
    InTransaction([&] {
        spoil.mustHaul.Set(false);
        empty.Add(600.0, 700.0, 0.0, true);
    });
    ShowView();
    ASSERT_NE(m_view->GetItem(&spoil, true), nullptr);
    ASSERT_NE(m_view->GetItem(&spoil, false), nullptr);
    // A point marker at the centre of mass, 0.02 wide, in both bands.
    const auto* marker = dynamic_cast<const MassHaulRect*>(m_view->GetItem(&spoil, true));
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->GetMarkerRect().center().x(), 0.4, 1e-12);
    EXPECT_NEAR(marker->GetMarkerRect().width(), 0.02, 1e-12);
    // A range marker over each interval of a task that holds nothing.
    const auto* range = dynamic_cast<const MassHaulRect*>(m_view->GetItem(&empty, false));
    ASSERT_NE(range, nullptr);
    EXPECT_NEAR(range->GetMarkerRect().left(), 0.6, 1e-12);
    EXPECT_NEAR(range->GetMarkerRect().right(), 0.7, 1e-12);
    EXPECT_NE(m_view->GetItem(&empty, true), nullptr);
    EXPECT_TRUE(ItemsOf<MassHaulTask>().empty());
    EXPECT_DOUBLE_EQ(m_view->GetAmountScale(), 0.0);

    SetMode(ViewSettings::ACTUALS);
    ShowView();
    EXPECT_TRUE(ItemsOf<MassHaulRect>().empty());
}

TEST_F(MassHaulTasksTest, TheDensityOfEachTaskIsSpreadOverItsPieces)
{
    // The road shown in two pieces with a side road between: one band per piece, both of
    // the same height, together holding the task's whole amount.
    domain::Location* side = nullptr;
    InTransaction([&] {
        side = &NewLocation("Side", 0.0, 1000.0);
        auto& root = domain::test::Create<presentation::LocationLayout>(*presentation::FindSettings(Project()));
        auto& mainLayout = domain::test::Create<presentation::LocationLayout>(root, *road);
        auto& sideLayout = domain::test::Create<presentation::LocationLayout>(mainLayout, *side);
        sideLayout.stackStation.Set(std::nullopt);
        sideLayout.stationParent.Set(500.0);
        Settings().activeLocation.Set(&root);
    });
    domain::Task& task = NewTask("Across", cut, 400.0, 600.0, 1000.0);
    MassHaulView& view = ShowView();
    const MassHaulTask& band = *BandOf(task, true);
    EXPECT_EQ(std::distance(band.GetAmounts().begin(), band.GetAmounts().end()), 2);
    double total = 0.0;
    for (const auto& [interval, height] : band.GetAmounts()) {
        total += (interval.upper() - interval.lower()) * height;
    }
    EXPECT_NEAR(view.GetAmount(total, 1.0), 1000.0, 1e-9);
}

}  // namespace
}  // namespace mw::gui::test
