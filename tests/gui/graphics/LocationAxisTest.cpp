/*
 * Tests the axis that lays out locations along the coordinates 0 to 1 and converts between these
 * and the locations' stations. The fixture creates locations and layouts in transactions, makes
 * one of them active and shows the axis in a test view; with none made active, the root's
 * locations appear side by side. Most tests then query the mapping in both directions, including
 * its borders, gaps and misses. The others cover ranges that may create a location, the tool tip,
 * the painted axis and grid, and the dialog opened by a double click.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QLocale>

#include <gtest/gtest.h>

#include "AxisTestView.h"
#include "GuiTestUtils.h"
#include "domain/scheduling/UsageBreak.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/panels/ObjectDialog.h"
#include "presentation/charts/LocationLayout.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

using domain::Location;
using presentation::LocationLayout;
using Stations = std::vector<std::pair<const Location*, double>>;
using Intervals = std::vector<std::pair<double, double>>;

// Members are destroyed in reverse order, so the view goes before the dialog hooks that its items
// may use.
class LocationAxisTest : public test::GuiTest {
    /// The dialogs that the views and their items open, as in the program.
    test::ScopedDialogHooks m_dialogHooks;

protected:
    presentation::TimeLocationViewSettings& Settings()
    {
        return *presentation::FindSettings(Project())->timeLocationViewSettings();
    }
    /// A straight location with stations `from` to `to`, under the root or under `parent`.
    Location& NewLine(const std::string& name, double from, double to, Location* parent = nullptr)
    {
        Location* location = nullptr;
        InTransaction([&] {
            // The cast selects the constructor that takes a parent object. A plain Location
            // argument would match the copy constructor better.
            location = parent != nullptr ? new Location(static_cast<domain::Object&>(*parent)) : new Location(Project());
            location->NotifyCreated();
            location->name.Set(name);
            location->SetCenterlinePoint(from, 0.0, 0.0);
            location->SetCenterlinePoint(to, to - from, 0.0);
        });
        return *location;
    }
    // Takes a plain Object because a location and a layout can both be active. Call it before
    // ShowAxis, or refresh the view afterwards.
    void SetActive(domain::Object* object)
    {
        InTransaction([&] { Settings().activeLocation.Set(object); });
    }
    /// A root layout of `main` with `side` at `station`: stacked beside it, or inserted into it.
    LocationLayout& NewLayout(const Location& main, const Location& side, double station, bool stacked)
    {
        LocationLayout* root = nullptr;
        InTransaction([&] {
            // Three levels: a root without a location, the main location in it, and the side
            // location inside the main one's layout.
            root = new LocationLayout(*presentation::FindSettings(Project()));
            root->NotifyCreated();
            auto* mainLayout = new LocationLayout(*root, main);
            mainLayout->NotifyCreated();
            auto* sideLayout = new LocationLayout(*mainLayout, side);
            sideLayout->NotifyCreated();
            // The two kinds differ in this value alone: it is set for a stacked side location and
            // empty for an inserted one, while the parent station is set for both.
            sideLayout->stackStation.Set(stacked ? std::optional<double>(station) : std::nullopt);
            sideLayout->stationParent.Set(station);
        });
        return *root;
    }
    LocationAxis& ShowAxis()
    {
        auto* axis = new LocationAxis(m_view);
        m_view.Show(axis, nullptr, QSize(800, 300));
        // Makes the whole axis visible, so that scene x 0 to 1 spans the width of the view.
        m_view.ShowRange(0.0, 1.0);
        return *axis;
    }

    test::AxisTestView m_view;
};

TEST_F(LocationAxisTest, ASingleLocationMapsItsStationsOntoZeroToOne)
{
    Location& location = NewLine("Main", 1000, 3000);
    Location& other = NewLine("Other", 0, 10);
    SetActive(&location);
    LocationAxis& axis = ShowAxis();

    struct Case {
        double station;
        bool atEnd;
        bool clamp;
        std::optional<double> x;
    };
    // Stations 1000 to 3000 give x = (station - 1000) / 2000, so 2000 lies at 0.5. `atEnd` tells
    // whether the station closes a stretch or opens one: 3000 has a coordinate only as an end,
    // 1000 only as a start. Clamping pulls 3500 back to 1.0 and 500 up to 0.0; without it there is
    // no value.
    const Case cases[] = {{2000, false, false, 0.5},  {1000, false, false, 0.0}, {3000, true, false, 1.0},
                          {3000, false, false, {}},   {1000, true, false, {}},   {3500, true, true, 1.0},
                          {3500, true, false, {}},    {500, false, true, 0.0}};
    for (const Case& c : cases) {
        // Filled with values that no answer has, so the check below shows that the call wrote the
        // interval.
        std::pair<double, double> interval(-1.0, -1.0);
        EXPECT_EQ(axis.GetCoordinate(location, c.station, c.atEnd, &interval, c.clamp), c.x) << c.station;
        if (c.x) {
            EXPECT_EQ(interval, std::pair(0.0, 1.0));
        }
    }
    EXPECT_EQ(axis.GetStationRange(location), std::pair(1000.0, 3000.0));
    EXPECT_EQ(axis.GetLocationSpan(location), 2000.0);
    // The closest zoom still shows one station unit, here 1 of 2000.
    EXPECT_DOUBLE_EQ(axis.GetMinimumViewExtent(), 1.0 / 2000.0);
    EXPECT_EQ(axis.GetStationsAtCoordinate(0.25), Stations({{&location, 1500.0}}));
    // The axis is half open: 0 belongs to it, 1.0 does not.
    for (double x : {-0.1, 1.0, 1.5}) {
        EXPECT_TRUE(axis.GetStationsAtCoordinate(x).empty()) << x;
    }
    // Off the axis: empty answers, never errors.
    EXPECT_FALSE(axis.ContainsLocation(other));
    // Clamping does not help a location that is not on the axis at all.
    EXPECT_FALSE(axis.GetCoordinate(other, 5, false, nullptr, true));
    EXPECT_FALSE(axis.GetStationRange(other));
    EXPECT_EQ(axis.GetLocationSpan(other), 0.0);
    EXPECT_TRUE(axis.MapStationRange(other, 0, 10).empty());
}

TEST_F(LocationAxisTest, AMainLocationRunsOnLinearlyPastAStackedSideLocation)
{
    Location& main = NewLine("Main", 0, 1000);
    Location& side = NewLine("Side", 200, 400);
    SetActive(&NewLayout(main, side, 200, true));
    LocationAxis& axis = ShowAxis();
    // The side location cuts the main one into the stretches 0 to 200, 200 to 400 and 400 to 1000.
    ASSERT_EQ(axis.GetSpans().size(), 3u);

    EXPECT_DOUBLE_EQ(*axis.GetCoordinate(main, 500, false, nullptr, false), 0.5);
    std::pair<double, double> interval;
    EXPECT_DOUBLE_EQ(*axis.GetCoordinate(main, 300, false, &interval, false), 0.3);
    // The interval is the main location's whole unbroken run, not just the span that holds station
    // 300.
    EXPECT_EQ(interval, std::pair(0.0, 1.0));
    EXPECT_DOUBLE_EQ(*axis.GetCoordinate(side, 300, false, &interval, false), 0.3);
    // Stations 200 and 400 of the side location sit beside the same stations of the main one: 200
    // / 1000 and 400 / 1000.
    EXPECT_DOUBLE_EQ(interval.first, 0.2);
    EXPECT_DOUBLE_EQ(interval.second, 0.4);
    const Stations at = axis.GetStationsAtCoordinate(0.3);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0].first, &main);
    EXPECT_DOUBLE_EQ(at[0].second, 300.0);
    EXPECT_EQ(at[1].first, &side);
    EXPECT_DOUBLE_EQ(at[1].second, 300.0);
    // A border belongs to the span that starts there.
    const Stations border = axis.GetStationsAtCoordinate(axis.GetSpans()[0].fraction);
    ASSERT_EQ(border.size(), 2u);
    EXPECT_EQ(border[1].first, &side);
    // The range crosses all three spans, but the pieces touch and are joined into one interval.
    EXPECT_EQ(axis.MapStationRange(main, 100, 900).size(), 1u);
}

TEST_F(LocationAxisTest, StationRangesOnSeparateStretchesGiveOneIntervalEach)
{
    Location& main = NewLine("Main", 0, 100);
    Location& side = NewLine("Side", 0, 20);
    SetActive(&NewLayout(main, side, 50, false));
    LocationAxis& axis = ShowAxis();
    // Main 0..50, the side, main 50..100: 50 + 20 + 50 station units.
    const double cut = 50.0 / 120.0;
    // The main location goes on after its first 50 units and the 20 of the side, at 70 of 120. Its
    // station 75 is 25 units further, at 95.
    const double resume = 70.0 / 120.0;
    const double at25 = 25.0 / 120.0;
    const double at75 = 95.0 / 120.0;

    // Station 50 appears twice on the axis. As a start it is where the main location resumes, as
    // an end it is where the cut begins.
    EXPECT_DOUBLE_EQ(*axis.GetCoordinate(main, 50, false, nullptr, false), resume);
    EXPECT_DOUBLE_EQ(*axis.GetCoordinate(main, 50, true, nullptr, false), cut);

    const Intervals forward = axis.MapStationRange(main, 25, 75);
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_DOUBLE_EQ(forward[0].first, at25);
    EXPECT_DOUBLE_EQ(forward[0].second, cut);
    EXPECT_DOUBLE_EQ(forward[1].first, resume);
    EXPECT_DOUBLE_EQ(forward[1].second, at75);
    // A falling range gives the same stretches in the order of travel, each with its larger
    // coordinate first.
    const Intervals backward = axis.MapStationRange(main, 75, 25);
    ASSERT_EQ(backward.size(), 2u);
    EXPECT_DOUBLE_EQ(backward[0].first, at75);
    EXPECT_DOUBLE_EQ(backward[0].second, resume);
    EXPECT_DOUBLE_EQ(backward[1].first, cut);
    EXPECT_DOUBLE_EQ(backward[1].second, at25);
    EXPECT_TRUE(axis.MapStationRange(main, 30, 30).empty());
    EXPECT_EQ(axis.GetStationRange(main), std::pair(0.0, 100.0));
}

TEST_F(LocationAxisTest, TheRootShowsEveryLocationByLabelInNaturalOrder)
{
    Location& ten = NewLine("Road 10", 0, 100);
    Location& nine = NewLine("Road 9", 0, 100);
    // The labels are made in reverse order and with mixed case. Comparing plain characters would
    // put "Road 10" first and "road 2" last; natural order takes the numbers as numbers and
    // ignores case.
    Location& two = NewLine("road 2", 0, 100);
    LocationAxis& axis = ShowAxis();
    ASSERT_EQ(axis.GetSpans().size(), 3u);
    EXPECT_EQ(std::get<0>(axis.GetSpans()[0].entries[0]), &two);
    EXPECT_EQ(std::get<0>(axis.GetSpans()[1].entries[0]), &nine);
    EXPECT_EQ(std::get<0>(axis.GetSpans()[2].entries[0]), &ten);
}

TEST_F(LocationAxisTest, AProjectWithoutLocationsShowsTheRootAlone)
{
    LocationAxis& axis = ShowAxis();
    // With nothing else to show, the root location itself fills the axis, and its middle is
    // station 50.
    EXPECT_EQ(axis.GetStationsAtCoordinate(0.5), Stations({{Project().rootLocation(), 50.0}}));
}

TEST_F(LocationAxisTest, ARangeOverATopLevelLocationMakesAChildOfIt)
{
    Location& main = NewLine("Main", 0, 1000);
    SetActive(&main);
    LocationAxis& axis = ShowAxis();
    const std::size_t before = Project().GetLocations(true).size();
    std::optional<LocationAxis::LocationRange> range;
    // Runs in a transaction because the call creates a location.
    InTransaction([&] { range = axis.GetLocationRange(0.1, 0.4, nullptr); });
    ASSERT_TRUE(range);
    const auto [location, s1, s2] = *range;
    EXPECT_NE(location, &main);
    EXPECT_EQ(location->GetLocationParent(), &main);
    // The main location covers 0 to 1000, so coordinates 0.1 and 0.4 become stations 100 and 400
    // on the new child.
    EXPECT_DOUBLE_EQ(s1, 100.0);
    EXPECT_DOUBLE_EQ(s2, 400.0);
    EXPECT_EQ(Project().GetLocations(true).size(), before + 1);

    // Beyond the laid-out range: nothing, and nothing made.
    InTransaction([&] { EXPECT_FALSE(axis.GetLocationRange(0.1, 1.5, nullptr)); });
    // Still one more than at the start: the location made by the first call, and none from the
    // failed one.
    EXPECT_EQ(Project().GetLocations(true).size(), before + 1);
}

TEST_F(LocationAxisTest, ARangeOverASectionTakesTheSectionItself)
{
    Location& main = NewLine("Main", 0, 1000);
    Location& section = NewLine("Section", 200, 600, &main);
    SetActive(&section);
    LocationAxis& axis = ShowAxis();
    const std::size_t before = Project().GetLocations(true).size();
    // Needs no transaction, as nothing is created: the active location already has a parent
    // location and is returned itself.
    const auto range = axis.GetLocationRange(0.25, 0.75, nullptr);
    ASSERT_TRUE(range);
    EXPECT_EQ(std::get<0>(*range), &section);
    // The section starts at 200 and is 400 long, so 0.25 gives 200 + 100 and 0.75 gives 200 + 300.
    EXPECT_DOUBLE_EQ(std::get<1>(*range), 300.0);
    EXPECT_DOUBLE_EQ(std::get<2>(*range), 500.0);
    EXPECT_EQ(Project().GetLocations(true).size(), before);
}

TEST_F(LocationAxisTest, ARangeEndingOnAnotherSectionMakesNothing)
{
    // Root active: the main line and its section side by side.
    Location& main = NewLine("A main", 0, 100);
    // The names fix the order on the axis. Each location takes half of it, so 0.25 falls on the
    // main line and 0.75 on the section, and no single location holds both ends.
    NewLine("B section", 0, 100, &main);
    LocationAxis& axis = ShowAxis();
    const std::size_t before = Project().GetLocations(true).size();
    InTransaction([&] { EXPECT_FALSE(axis.GetLocationRange(0.25, 0.75, nullptr)); });
    EXPECT_EQ(Project().GetLocations(true).size(), before);
}

TEST_F(LocationAxisTest, SideBySideLocationsAreChosenByTheCaller)
{
    Location& main = NewLine("Main", 0, 1000);
    Location& side = NewLine("Side", 200, 400);
    SetActive(&NewLayout(main, side, 200, true));
    LocationAxis& axis = ShowAxis();
    // Two locations share this stretch, and without a chooser the axis picks neither.
    EXPECT_FALSE(axis.GetLocationRange(0.3, 0.35, nullptr));
    std::unordered_set<const Location*> offered;
    // The chooser gets the candidates and its answer decides. The side location lies at 0.2 to 0.4
    // with stations 200 to 400, so the range becomes 300 to 350.
    const auto range = axis.GetLocationRange(0.3, 0.35, [&](const std::unordered_set<const Location*>& candidates) {
        offered = candidates;
        return &side;
    });
    EXPECT_EQ(offered, (std::unordered_set<const Location*>{&main, &side}));
    ASSERT_TRUE(range);
    EXPECT_EQ(std::get<0>(*range), &side);
    EXPECT_DOUBLE_EQ(std::get<1>(*range), 300.0);
    EXPECT_DOUBLE_EQ(std::get<2>(*range), 350.0);
}

TEST_F(LocationAxisTest, TheToolTipNamesEachLocationEscaped)
{
    Location& location = NewLine("<Main> & co", 1000, 3000);
    SetActive(&location);
    LocationAxis& axis = ShowAxis();
    // The markup characters of the name must arrive as entities, or the tool tip would read
    // "<Main>" as a tag. Coordinate 0.25 of stations 1000 to 3000 is station 1500.
    const QString expected = QStringLiteral("<p style = 'white-space: pre'><b>&lt;Main&gt; &amp; co</b>: %1 %2</p>")
                                 .arg(ToString(1500.0, QLocale(), -1, false),
                                      QString::fromStdString(Project().lengthUnit.Get()));
    EXPECT_EQ(axis.MakeToolTip(0.25), expected);
}

TEST_F(LocationAxisTest, UsageBreaksShowInRedAndOneOfNoWidthIsTenPixelsWide)
{
    Location& location = NewLine("Main", 0, 1000);
    InTransaction([&] {
        // The second break starts and ends at 700 and would be invisible if drawn to scale.
        for (auto [from, to] : {std::pair(100.0, 300.0), std::pair(700.0, 700.0)}) {
            auto* usageBreak = new domain::UsageBreak(location);
            usageBreak->NotifyCreated();
            usageBreak->startStation.Set(from);
            usageBreak->endStation.Set(to);
        }
    });
    SetActive(&location);
    LocationAxis& axis = ShowAxis();
    const QImage image = axis.grab().toImage();
    // Above the medium and minor ticks.
    const int y = image.height() * 3 / 10;
    auto isRed = [&](double station) {
        // Dividing by the location's length of 1000 turns a station into the axis coordinate,
        // which the view then maps to a pixel column.
        const QColor color = image.pixelColor(m_view.GetSceneWidget().MapFromScene(QPointF(station / 1000.0, 0)).x(), y);
        return color.red() > 200 && color.green() < 80 && color.blue() < 80;
    };
    EXPECT_TRUE(isRed(150));
    EXPECT_FALSE(isRed(500));
    const int at700 = m_view.GetSceneWidget().MapFromScene(QPointF(0.7, 0)).x();
    int redPixels = 0;
    // Looks at 21 columns around station 700. The bounds below allow one pixel either way around a
    // width of ten.
    for (int x = at700 - 10; x <= at700 + 10; ++x) {
        const QColor color = image.pixelColor(x, y);
        redPixels += color.red() > 200 && color.green() < 80 ? 1 : 0;
    }
    EXPECT_GE(redPixels, 9);
    EXPECT_LE(redPixels, 11);
}

TEST_F(LocationAxisTest, TheGridTintsEachVisibleSpanInItsLocationsColourAndFollowsTheView)
{
    Location& left = NewLine("A", 0, 100);
    Location& right = NewLine("B", 0, 100);
    InTransaction([&] {
        left.SetProperty("color", serialization::Color(0xFFFF0000u));
        right.SetProperty("color", serialization::Color(0xFF0000FFu));
    });
    LocationAxis& axis = ShowAxis();
    ASSERT_EQ(axis.GetSpans().size(), 2u);
    // What one see-through fill of the colour leaves on white.
    auto tinted = [](const QColor& color) {
        // Uses the pixel format and kind of fill that the grid image gets, so blending rounds
        // alike and colours can be compared exactly. On white, alpha 20 lowers the two missing
        // channels of red from 255 to about 235; a second fill on top would go lower and fail.
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(Qt::white);
        QPainter painter(&pixel);
        painter.fillRect(pixel.rect(), QColor(color.red(), color.green(), color.blue(), 20));
        painter.end();
        return pixel.pixelColor(0, 0);
    };
    const QColor red = tinted(Qt::red);
    const QColor blue = tinted(Qt::blue);
    // Guards the checks below, which could not tell the two locations apart if both tints were
    // equal.
    ASSERT_NE(red, blue);
    const SceneWidget& scene = m_view.GetSceneWidget();
    // The grid as painted at the scale of the screen, and (in pixels twice as large) of a printer.
    auto grid = [&](int scale) {
        QImage image(scene.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The grid is still drawn in widget coordinates; the painter's scale enlarges it to the
        // pixels of the image.
        painter.scale(scale, scale);
        axis.DrawGrid(painter, scene.rect());
        painter.end();
        return image;
    };
    auto colourAt = [&](const QImage& image, int scale, double x) {
        // Widget pixels times the scale give image pixels.
        return image.pixelColor(scene.MapFromScene(QPointF(x, 0.0)).x() * scale, image.height() / 2);
    };
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        m_view.ShowRange(0.0, 1.0);
        // Has the axis paint itself at the current range before the grid is drawn; the same is
        // done after the next change of range.
        axis.grab();
        const QImage both = grid(scale);
        EXPECT_EQ(colourAt(both, scale, 0.25), red);
        EXPECT_EQ(colourAt(both, scale, 0.75), blue);
        // The span border is dotted grey.
        const int border = scene.MapFromScene(QPointF(0.5, 0.0)).x() * scale;
        int grey = 0;
        for (int y = 0; y < 12 * scale; ++y) {
            for (int x = border - scale; x <= border + scale; ++x) {
                // Both tints have a grey value near 240, so only the border line falls below 200.
                grey += qGray(both.pixel(x, y)) < 200 ? 1 : 0;
            }
        }
        EXPECT_GT(grey, 0);
        // The upper limit is the whole window, 12 by 3 pixels at scale 1 and 24 by 5 at scale 2,
        // so a border that filled it would fail.
        EXPECT_LT(grey, 12 * scale * (2 * scale + 1));
        // Zoomed onto the second location it alone tints the whole width.
        m_view.ShowRange(0.5, 1.0);
        axis.grab();
        const QImage second = grid(scale);
        // These two points lie near the ends of the visible range 0.5 to 1.0.
        EXPECT_EQ(colourAt(second, scale, 0.55), blue);
        EXPECT_EQ(colourAt(second, scale, 0.95), blue);
    }
}

TEST_F(LocationAxisTest, ADoubleClickOpensTheActiveLocationsDialog)
{
    Location& location = NewLine("Main", 0, 1000);
    LocationAxis& axis = ShowAxis();
    int dialogs = 0;
    auto doubleClick = [&] {
        // Polls until the dialog shows, and gives up after a while so that nothing hangs.
        QTimer timer;
        int polls = 0;
        // The dialog is modal and runs its event loop inside the double click, so only a timer
        // started beforehand can reach it.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* dialog = dynamic_cast<ObjectDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                // Closes the dialog, which lets the double click return.
                dialog->reject();
            }
            // At 10 ms a poll this ends after about half a second. The timer is local, so it also
            // stops when the lambda returns.
            if (++polls > 50) {
                timer.stop();
            }
        });
        timer.start(10);
        const QPointF pos(100, 10);
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, axis.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Returns at once when no dialog opens, otherwise after the timer has rejected it.
        QApplication::sendEvent(&axis, &event);
        QApplication::processEvents();
    };
    // The root location has no dialog.
    doubleClick();
    EXPECT_EQ(dialogs, 0);
    SetActive(&location);
    // The axis was built with the root active, so the view is refreshed to take up the new active
    // location.
    m_view.Refresh();
    doubleClick();
    // The count runs over both double clicks, so the one dialog belongs to the second.
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
}  // namespace mw::gui
