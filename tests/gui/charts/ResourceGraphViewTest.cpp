/*
 * Checks how the resource graph turns the units on tasks into stacked step bands, a value axis, a
 * legend and hover texts. The tests make resources and tasks in transactions through the fixture,
 * then call ShowView and read the series, the axis and the cursor of the view it leaves in the
 * fixture. ShowView has to come before any of these reads, and it is called again after a change
 * so that the view reflects it.
 */
#include <gtest/gtest.h>

#include <QGraphicsSceneHoverEvent>

#include "ChartViewsFixture.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesCursor.h"
#include "charts/ToolTip.h"
#include "domain/scheduling/Resource.h"
#include "gui/charts/ResourceGraphView.h"
#include "gui/graphics/ValueAxis.h"
#include "presentation/views/ResourceGraphViewSettings.h"

namespace mw::gui {
namespace {

using charts::TimeSeries;

// Holds one material for all tasks, since the graph depends on who works and when, not on what is
// moved. The view stays empty until ShowView, and Series and X use it without a check.
class ResourceGraphViewTest : public test::ChartViewsTest {
protected:
    ResourceGraphViewTest() : rock(&NewMaterial("Rock")) {}

    domain::Resource& NewResource(const std::string& name)
    {
        domain::Resource* resource = nullptr;
        // The lambda has run by the time this call returns, which the dereference of the pointer
        // below relies on.
        InTransaction([&] {
            resource = &domain::test::Create<domain::Resource>(Project());
            resource->SetName(name);
        });
        return *resource;
    }

    /// A task from day `first` to day `last` of January 2024 using the resources' units.
    domain::Task& NewUsingTask(std::vector<std::pair<domain::Resource*, double>> units, int first, int last)
    {
        domain::Task& task = NewTask(*rock, 100.0, first, last);
        // The task is made first and gets its units in a second transaction, so it exists before
        // any resource is assigned to it.
        InTransaction([&] {
            for (const auto& [resource, count] : units) {
                task.SetResourceUnits(resource, count);
            }
        });
        return task;
    }

    presentation::ResourceGraphViewSettings& Settings()
    {
        return *presentation::FindSettings(Project())->resourceGraphViewSettings();
    }

    ResourceGraphView& ShowView() { return Show(view); }
    const std::vector<TimeSeries*>& Series() const { return view->GetChartItem()->GetSeries(); }
    double X(const date::Date& date) const { return view->MapDateToX(date); }

    domain::Material* rock;
    std::unique_ptr<ResourceGraphView> view;
};

TEST_F(ResourceGraphViewTest, ResourcesStackInNameOrderAndTheAxisReachesTheTop)
{
    domain::Resource& loader = NewResource("Loader");
    domain::Resource& dozer = NewResource("Dozer 10");
    // Made after "Dozer 10" but expected before it: the numbers in names are compared by value,
    // while plain text order would put "10" ahead of "9".
    domain::Resource& crew = NewResource("Dozer 9");
    NewUsingTask({{&loader, 2.0}, {&dozer, 3.0}}, 2, 12);
    NewUsingTask({{&crew, 1.0}}, 20, 22);
    ShowView();
    ASSERT_EQ(Series().size(), 3U);
    EXPECT_EQ(Series()[0]->GetName(), QStringLiteral("Dozer 9"));
    EXPECT_EQ(Series()[1]->GetName(), QStringLiteral("Dozer 10"));
    EXPECT_EQ(Series()[2]->GetName(), QStringLiteral("Loader"));
    for (const TimeSeries* series : Series()) {
        EXPECT_TRUE(series->IsStacked());
        EXPECT_EQ(series->GetLineType(), TimeSeries::LineType::StepAfter);
        EXPECT_EQ(series->GetWidth(), 5.0);
        // Allows half a step of a colour channel with 255 steps, so an opacity stored in 8 bits
        // still passes.
        EXPECT_NEAR(series->GetFillOpacity(), 0.8, 0.5 / 255);
    }
    // 3 and 2 units in the same days stack to 5; the axis follows the chart's first paint.
    const double during = X(date::Date(2024, 1, 5));
    EXPECT_EQ(Series()[1]->GetValueAt(during, true), 3.0);
    EXPECT_EQ(Series()[2]->GetValueAt(during, true), 5.0);
    EXPECT_EQ(Series()[2]->GetValueAt(during, false), 2.0);
    EXPECT_EQ(view->GetValueAxis()->GetMinimum(), 0.0);
    // The top is the highest stack on one day, 3 + 2. The third resource works on other days and
    // does not add its unit to it.
    EXPECT_EQ(view->GetValueAxis()->GetMaximum(), 5.0);
    // Whole units only: ticks no finer than one unit.
    for (const double tick : view->GetValueAxis()->GetTicks()) {
        EXPECT_EQ(tick, std::floor(tick));
    }

    InTransaction([&] {
        // Naming resources in the settings limits the graph to them. They are added in reverse,
        // which shows that the name still decides the order.
        Settings().AddResource(&loader);
        Settings().AddResource(&crew);
    });
    ShowView();
    ASSERT_EQ(Series().size(), 2U);
    EXPECT_EQ(Series()[0]->GetName(), QStringLiteral("Dozer 9"));
    EXPECT_EQ(Series()[1]->GetName(), QStringLiteral("Loader"));
    // The two remaining resources use 2 and 1 units on separate days, so the top is 2 and not 3.
    EXPECT_EQ(view->GetValueAxis()->GetMaximum(), 2.0);
}

TEST_F(ResourceGraphViewTest, AFractionalUseLowersTheSmallestTickStep)
{
    domain::Resource& loader = NewResource("Loader");
    const struct {
        double units;
        // The finest step the ticks may have for these units: 2.5 calls for halves and 1.25 for
        // quarters.
        double step;
    } cases[] = {{1.0, 1.0}, {2.5, 0.5}, {1.25, 0.25}};
    domain::Task& task = NewUsingTask({{&loader, 1.0}}, 2, 12);
    for (const auto& c : cases) {
        InTransaction([&] { task.SetResourceUnits(&loader, c.units); });
        ShowView();
        EXPECT_EQ(view->GetValueAxis()->GetMaximum(), c.units);
        for (const double tick : view->GetValueAxis()->GetTicks()) {
            // A tick must be a whole multiple of the step: 0.75 with a step of 0.25 gives 3. The
            // tolerance takes up the rounding of the division.
            const double steps = tick / c.step;
            EXPECT_NEAR(steps, std::round(steps), 1e-9) << c.units << " " << tick;
        }
        EXPECT_GE(view->GetValueAxis()->GetStep(), c.step - 1e-12) << c.units;
    }
}

TEST_F(ResourceGraphViewTest, AProjectWithoutUsageShowsAnEmptyChartOfHeightOne)
{
    ShowView();
    ASSERT_NE(view->GetChartItem(), nullptr);
    EXPECT_TRUE(Series().empty());
    // Without any use the highest stack would be 0, so a height of 1 keeps the axis from having an
    // empty range.
    EXPECT_EQ(view->GetValueAxis()->GetMaximum(), 1.0);
    EXPECT_TRUE(view->GetLegendItems().empty());
}

TEST_F(ResourceGraphViewTest, HoveringListsEachResourceWithItsOwnUnits)
{
    domain::Resource& loader = NewResource("Loader");
    domain::Resource& truck = NewResource("Truck <heavy>");
    NewUsingTask({{&loader, 2.5}, {&truck, 2.0}}, 2, 12);
    // Two places let the pointer's 2.25 show in full, while the units in the tooltip appear as 2.5
    // and 2, without trailing zeros.
    SetProjectSetting("decimalPlaces", 2);
    ShowView();
    charts::TimeSeriesCursor& cursor = view->GetChartItem()->GetCursor();
    QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
    // The scene's height stands for the axis range of 4.5 units, 2.5 and 2 stacked, so 0.5 is at
    // 2.25.
    event.setScenePos(QPointF(X(date::Date(2024, 1, 5)), 0.5));
    view->GetScene().sendEvent(&cursor, &event);
    const QString& text = cursor.GetToolTip().GetText();
    // The pointer is at 2.25 units, just below the top of the lower band.
    EXPECT_TRUE(text.contains(QStringLiteral("<td><b>Loader</b></td><td align='right'><b>2.5</b></td>")))
        << text.toStdString();
    // The row of the band that is not under the pointer is not bold, and the brackets of its name
    // arrive escaped.
    EXPECT_TRUE(text.contains(QStringLiteral("Truck &lt;heavy&gt;</td><td align='right'>2</td>")))
        << text.toStdString();
    EXPECT_EQ(view->MakePositionIndicatorText(QPointF(X(date::Date(2024, 1, 5)), 0.5)), QStringLiteral("1/5/24 12:00 AM; 2.25"));
}

}  // namespace
}  // namespace mw::gui
