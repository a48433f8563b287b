/*
 * Checks the curves that ChartView builds from a project's tasks and hauls, with their values,
 * pens, legend entries and value axis. The fixture makes a chart that counts rock once and clay
 * twice. Each test adds tasks, mostly picks the curves with SetKinds, calls ShowView and then
 * reads the result through Series and Points. After a further model change the tests call ShowView
 * again, which refreshes the same view, before they read the curves anew.
 */
#include <gtest/gtest.h>

#include "ChartViewsFixture.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "domain/locations/Haul.h"
#include "gui/charts/ChartView.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/Legend.h"
#include "gui/graphics/ValueAxis.h"
#include "presentation/charts/Chart.h"
#include "presentation/views/ChartViewSettings.h"

namespace mw::gui {
namespace {

using charts::TimeSeries;

class ChartViewTest : public test::ChartViewsTest {
protected:
    ChartViewTest()
    {
        // NewMaterial runs a transaction of its own, so both materials are made before the chart's
        // transaction begins.
        rock = &NewMaterial("Rock");
        clay = &NewMaterial("Clay");
        InTransaction([&] {
            chart = &domain::test::Create<presentation::Chart>(*presentation::FindSettings(Project()));
            chart->SetName("Earthworks");
            chart->unit.Set("m3");
            chart->SetMaterialCoefficient(rock, 1.0);
            // The coefficient multiplies a material's amounts: 100 of clay add 200 to the chart's
            // total, 100 of rock add 100.
            chart->SetMaterialCoefficient(clay, 2.0);
        });
    }

    /// Only the named kinds on.
    void SetKinds(bool plannedAmounts, bool actualAmounts, bool plannedHauls, bool actualHauls)
    {
        // The curves come in the order of these parameters, without those that are off: with the
        // first two on, planned amounts are series 0 and actual amounts series 1.
        InTransaction([&] {
            chart->plannedQuantities.Set(plannedAmounts);
            chart->actualQuantities.Set(actualAmounts);
            chart->plannedHauls.Set(plannedHauls);
            chart->actualHauls.Set(actualHauls);
        });
    }

    ChartView& ShowView() { return Show(view); }
    // X and Series need ShowView first, as view is null until then. Series also needs a chart,
    // since GetChartItem returns null without one.
    double X(const date::Date& date) const { return view->MapDateToX(date); }
    const std::vector<TimeSeries*>& Series() const { return view->GetChartItem()->GetSeries(); }

    domain::Material* rock = nullptr;
    domain::Material* clay = nullptr;
    presentation::Chart* chart = nullptr;
    // Made by the first ShowView. As a member of the derived class it is destroyed before the
    // window and document that GuiTest owns.
    std::unique_ptr<ChartView> view;
};

// SetKinds is not called here, so this also checks that a new chart shows all four kinds. Colour
// tells planned from actual, and the line style tells amounts from hauls.
TEST_F(ChartViewTest, EachKindIsOneCurveNamedAndDrawnAfterIt)
{
    NewTask(*rock, 100.0, 2, 12);
    ShowView();
    ASSERT_NE(view->GetChartItem(), nullptr);
    const QColor actuals = GetPreferences().actualsColor;
    const struct {
        const char* name;
        QColor color;
        Qt::PenStyle style;
    } expected[] = {
        {"Planned amounts", Qt::black, Qt::SolidLine},
        {"Actual amounts", actuals, Qt::SolidLine},
        {"Planned hauls", Qt::black, Qt::DashLine},
        {"Actual hauls", actuals, Qt::DashLine},
    };
    // Asserted rather than expected, because the loop uses the series' index to read the table and
    // a fifth series would run past its end.
    ASSERT_EQ(Series().size(), std::size(expected));
    for (std::size_t i = 0; i < Series().size(); ++i) {
        const TimeSeries& series = *Series()[i];
        EXPECT_EQ(series.GetName(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(series.GetLinePen().color(), expected[i].color) << i;
        EXPECT_EQ(series.GetLinePen().style(), expected[i].style) << i;
        EXPECT_EQ(series.GetLinePen().widthF(), 2.0);
        EXPECT_EQ(series.GetMarkerWidth(), 10.0);
        EXPECT_EQ(series.GetBrush().style(), Qt::NoBrush);
        EXPECT_TRUE(series.IsInterpolated());
    }
    // The legend lists the curves by their lines.
    const std::vector<LegendItem> legend = view->GetLegendItems();
    ASSERT_EQ(legend.size(), 4U);
    EXPECT_EQ(legend[2].text, QStringLiteral("Planned hauls"));
    // std::get throws when the symbol holds a brush instead, so this also checks that the entry is
    // drawn as a line.
    EXPECT_EQ(std::get<QPen>(legend[2].symbol).style(), Qt::DashLine);
}

TEST_F(ChartViewTest, RunningTotalsHoldFlatToTheEndAndRatesFallBackToZero)
{
    domain::Task& task = NewTask(*clay, 100.0, 2, 12);
    // A material the chart does not count carries the project on to the 25th.
    NewTask(NewMaterial("Sand"), 100.0, 20, 25);
    SetKinds(true, false, false, false);
    ShowView();
    ASSERT_EQ(Series().size(), 1U);
    const std::vector<QPointF> total = Points(*Series()[0]);
    const double s = X(Project().startTime());
    const double f = X(Project().GetFinishTime());
    ASSERT_EQ(Project().GetFinishTime(), date::Date(2024, 1, 25));
    // Zero at the start, full at the task's finish and still full at the project's finish: that
    // shape takes three points at least.
    ASSERT_GE(total.size(), 3U);
    // From 0 at the project's start to 100 x coefficient 2, held to the project's finish.
    EXPECT_EQ(total.front(), QPointF(s, 0.0));
    EXPECT_NEAR(total.back().y(), 200.0, 1e-6);
    EXPECT_DOUBLE_EQ(total.back().x(), f);
    // The 18th lies between the clay task's finish on the 12th and the project's on the 25th, so
    // the total must already stand at 200.
    EXPECT_NEAR(*Series()[0]->GetValueAt(X(date::Date(2024, 1, 18)), false), 200.0, 1e-6);
    // The 7th is five of the task's ten days in, so about half of 200 is due; the tolerance
    // accepts 70 to 130.
    EXPECT_NEAR(*Series()[0]->GetValueAt(X(date::Date(2024, 1, 7)), false), 100.0, 30.0);
    EXPECT_NEAR(view->GetMaxValue(), 200.0, 1e-6);
    EXPECT_NEAR(view->GetValueAxis()->GetMaximum(), 200.0, 1e-6);
    EXPECT_TRUE(view->GetValueAxis()->GetTicks().size() > 1);
    EXPECT_EQ(Series()[0]->GetLineType(), TimeSeries::LineType::Linear);

    InTransaction([&] { chart->cumulative.Set(false); });
    ShowView();
    const TimeSeries& rates = *Series()[0];
    EXPECT_EQ(rates.GetLineType(), TimeSeries::LineType::StepAfter);
    // Per second over the task's work; zero before it and after it.
    const double during = X(task.startTime()) + (X(task.finishTime()) - X(task.startTime())) / 2;
    EXPECT_GT(*rates.GetValueAt(during, false), 0.0);
    // Halfway from the project's start on the 1st to the task's start on the 2nd, so before any
    // work.
    EXPECT_EQ(*rates.GetValueAt((s + X(task.startTime())) / 2, false), 0.0);
    EXPECT_EQ(rates.GetData().GetData().back().second, 0.0);
    EXPECT_TRUE(view->GetValueAxis()->GetTicks().empty());
}

TEST_F(ChartViewTest, AKindWithoutDataIsAZeroLineOverTheProject)
{
    NewTask(*rock, 100.0, 2, 12);
    SetKinds(false, false, true, false);
    ShowView();
    ASSERT_EQ(Series().size(), 1U);
    // The task has a planned amount but no hauls, so the planned hauls curve is just two points at
    // zero, at the project's start and finish.
    EXPECT_EQ(Points(*Series()[0]),
              (std::vector<QPointF>{{X(Project().startTime()), 0.0}, {X(Project().GetFinishTime()), 0.0}}));
    // With no value above zero to scale to, the axis ends at 1000.
    EXPECT_EQ(view->GetValueAxis()->GetMaximum(), 1000.0);
}

TEST_F(ChartViewTest, ActualTotalsEndNowAndSkipTasksThatDoNotCount)
{
    domain::Task& task = NewTask(*rock, 100.0, 2, 12);
    InTransaction([&] {
        task.SetActuals({{100.0, 150.0, 40.0, date::Date(2024, 1, 2), date::Date(2024, 1, 4)}});
    });
    // Not must-haul, and a material the chart does not list: neither counts.
    domain::Task& loose = NewTask(*rock, 1000.0, 2, 12);
    InTransaction([&] { loose.mustHaul.Set(false); });
    NewTask(NewMaterial("Sand"), 1000.0, 2, 12);
    SetKinds(true, true, false, false);
    ShowView();
    ASSERT_EQ(Series().size(), 2U);
    // The three tasks plan 100 + 1000 + 1000 = 2100 together; only the first one counts, which
    // leaves 100.
    EXPECT_NEAR(Points(*Series()[0]).back().y(), 100.0, 1e-6);
    const std::vector<QPointF> actual = Points(*Series()[1]);
    EXPECT_NEAR(actual.back().y(), 40.0, 1e-6);
    // The actual work ended on the 4th, yet the curve is carried on to the present moment, not to
    // the project's finish.
    EXPECT_NEAR(actual.back().x(), X(date::Date::Now()), 1e-6);
}

TEST_F(ChartViewTest, MaterialsStackInNameOrderOnlyWithOneKindShown)
{
    NewTask(*rock, 100.0, 2, 12);
    NewTask(*clay, 10.0, 5, 8);
    InTransaction([&] { chart->stackTypes.Set(true); });
    SetKinds(true, false, false, false);
    ShowView();
    // One band for each of the two materials, and the total as the last series.
    ASSERT_EQ(Series().size(), 3U);
    EXPECT_EQ(Series()[0]->GetName(), QStringLiteral("Clay"));
    EXPECT_EQ(Series()[1]->GetName(), QStringLiteral("Rock"));
    EXPECT_EQ(Series()[2]->GetName(), QStringLiteral("Planned amounts"));
    for (int i : {0, 1}) {
        EXPECT_TRUE(Series()[i]->IsStacked());
        EXPECT_EQ(Series()[i]->GetLinePen().style(), Qt::NoPen);
        EXPECT_EQ(Series()[i]->GetBrush().style(), Qt::SolidPattern);
        EXPECT_EQ(Series()[i]->GetBrush().color().alpha(), 255);
    }
    EXPECT_FALSE(Series()[2]->IsStacked());
    // The bands' top is the total: clay 10 x 2 under rock 100.
    EXPECT_NEAR(Series()[1]->GetDisplayData().GetData().back().second, 120.0, 1e-6);
    EXPECT_NEAR(Points(*Series()[2]).back().y(), 120.0, 1e-6);
    // Bands are listed by their fills.
    const std::vector<LegendItem> legend = view->GetLegendItems();
    ASSERT_EQ(legend.size(), 3U);
    EXPECT_TRUE(std::holds_alternative<QBrush>(legend[0].symbol));

    // stackTypes is still on, but with two kinds shown the bands give way to one plain curve per
    // kind.
    SetKinds(true, true, false, false);
    ShowView();
    ASSERT_EQ(Series().size(), 2U);
    EXPECT_EQ(Series()[0]->GetName(), QStringLiteral("Planned amounts"));
}

TEST_F(ChartViewTest, AFacilityHaulCountsAtItsSourceOnlyWhenFacilityHaulsAreIncluded)
{
    // The crusher refines rock into gravel, which it hauls to the base course.
    domain::Material& refined = NewMaterial("Gravel");
    domain::Material& base = NewMaterial("Base");
    domain::Material* facility = nullptr;
    InTransaction([&] {
        facility = &domain::test::CreateFacility(Project(), *rock, refined);
        facility->SetName("Crusher");
        base.AddOrUpdateSource(refined, 1.0);
        chart->SetMaterialCoefficient(&refined, 1.0);
        chart->SetMaterialCoefficient(&base, 1.0);
    });
    // The rest of the test rests on this usage, so it stops here if the new material is not a
    // facility.
    ASSERT_EQ(facility->GetMassUsage(), domain::MassUsage::Facility);
    // Both tasks have an amount of zero, so the totals below can come only from the haul.
    domain::Task& plant = NewTask(*facility, 0.0, 2, 12);
    domain::Task& fill = NewTask(base, 0.0, 2, 12);
    InTransaction([&] {
        domain::test::Create<domain::Haul>(plant, 100.0, 150.0, 200.0, fill, 100.0, 150.0, 200.0, 30.0, refined,
                                           nullptr, 0.0, domain::Route{}, date::Date(), date::Date(), false);
    });
    SetKinds(false, false, true, false);
    const struct {
        bool include;
        // The 30 hauled count once at the fill. With facility hauls included they count at the
        // crusher as well: 30 + 30 = 60, all coefficients being 1.
        double total;
    } cases[] = {{false, 30.0}, {true, 60.0}};
    for (const auto& c : cases) {
        InTransaction([&] { chart->includeFacilityHauls.Set(c.include); });
        ShowView();
        ASSERT_EQ(Series().size(), 1U);
        EXPECT_NEAR(Points(*Series()[0]).back().y(), c.total, 1e-6) << c.include;
    }
}

TEST_F(ChartViewTest, WithoutAChartOrWithAllKindsOffNothingIsDrawn)
{
    NewTask(*rock, 100.0, 2, 12);
    SetKinds(false, false, false, false);
    ShowView();
    // Turning every kind off empties the series but keeps the chart item, so Series can still be
    // called.
    ASSERT_NE(view->GetChartItem(), nullptr);
    EXPECT_TRUE(Series().empty());
    EXPECT_EQ(view->GetValueAxis()->GetMaximum(), 1000.0);

    // Without a chart the item is gone too. Series dereferences it and must not be called from
    // here on.
    InTransaction([&] { chart->Destroy(); });
    ShowView();
    EXPECT_EQ(view->GetChartItem(), nullptr);
    EXPECT_EQ(view->GetChart(), nullptr);
    EXPECT_TRUE(view->GetLegendItems().empty());
}

}  // namespace
}  // namespace mw::gui
