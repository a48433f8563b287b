/*
 * Checks how a tree of location layouts becomes a row of spans along a chart axis. A root holds
 * main layouts and each main holds side layouts, which are either inserted, cutting the main axis,
 * or stacked, sharing it; stackStation decides which, by being empty or set. MakeSpans flattens a
 * root into spans, each with the locations it shows, their station ranges and its fraction of the
 * whole width. Further tests cover junctions, station mapping, order and generation of sides, and
 * how layouts follow their locations through deletion, undo, cloning and reopening.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "PresentationTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/views/Settings.h"

namespace mw::presentation::test {
namespace {

using mw::test::ErrorOf;

using domain::Location;

/// (location, from, to) as the expectations write them.
using Entry = std::tuple<const Location*, double, double>;

// Mirrors LocationSpan: more than one entry means that several locations share this part of the
// axis. The fractions of a complete layout add up to 1.
struct ExpectedSpan {
    std::vector<Entry> entries;
    double fraction;
};

// Locations are compared by address, so the expectation must hold the very objects of the project
// under test. The label and span number show up in a failure message, as one test runs many rows
// through here.
void ExpectSpans(const std::vector<LocationSpan>& actual, const std::vector<ExpectedSpan>& expected,
                 const std::string& label)
{
    SCOPED_TRACE(label);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("span " + std::to_string(i));
        EXPECT_NEAR(actual[i].fraction, expected[i].fraction, 1e-12);
        ASSERT_EQ(actual[i].entries.size(), expected[i].entries.size());
        for (std::size_t j = 0; j < actual[i].entries.size(); ++j) {
            EXPECT_EQ(std::get<0>(actual[i].entries[j]), std::get<0>(expected[i].entries[j]));
            EXPECT_NEAR(std::get<1>(actual[i].entries[j]), std::get<1>(expected[i].entries[j]), 1e-9);
            EXPECT_NEAR(std::get<2>(actual[i].entries[j]), std::get<2>(expected[i].entries[j]), 1e-9);
        }
    }
}

class LocationLayoutTest : public PresentationTest {
protected:
    /// A straight location whose stations run from `from` to `to`.
    Location& NewLine(double from, double to)
    {
        auto* location = new Location(GetProject());
        location->NotifyCreated();
        location->SetCenterlinePoint(from, 0.0, 0.0);
        location->SetCenterlinePoint(to, to - from, 0.0);
        return *location;
    }

    // A root is made from the settings and names no location; its children are the main layouts.
    LocationLayout& NewRoot()
    {
        auto* root = new LocationLayout(GetSettings());
        root->NotifyCreated();
        return *root;
    }

    // The level depends on the parent: under a root this makes a main layout, under a main layout
    // a side one. A third level is refused by the constructor.
    LocationLayout& NewChild(LocationLayout& parent, const Location& location)
    {
        auto* child = new LocationLayout(parent, location);
        child->NotifyCreated();
        return *child;
    }

    /// A side layout inserted into the axis at `stationParent`.
    LocationLayout& NewInserted(LocationLayout& main, const Location& location, double stationParent,
                                double scale = 1.0)
    {
        LocationLayout& side = NewChild(main, location);
        // A new side layout starts out stacked, with its stackStation filled in, so the value has
        // to be cleared to get an inserted one.
        side.stackStation.Set(std::nullopt);
        side.stationParent.Set(stationParent);
        side.scale.Set(scale);
        return side;
    }

    // Lines up the side's own station stackStation with the main's station stationParent. With 20
    // for the main, 10 for the side and scale 1, side station 0 lies on main station 10.
    LocationLayout& NewStacked(LocationLayout& main, const Location& location, double stationParent,
                               double stackStation, double scale = 1.0)
    {
        LocationLayout& side = NewChild(main, location);
        side.stackStation.Set(stackStation);
        side.stationParent.Set(stationParent);
        side.scale.Set(scale);
        return side;
    }
};

TEST_F(LocationLayoutTest, SpansCutTheMainAxisAtInsertedSidesAndShareItWithStackedOnes)
{
    struct Case {
        const char* label;
        // Builds the layout under a new root, given the main location and two side locations.
        std::function<void(LocationLayout&, const Location&, const Location&, const Location&)> build;
        // A function and not a plain value, because the locations do not exist yet when the table
        // is written.
        std::function<std::vector<ExpectedSpan>(const Location&, const Location&, const Location&)> expected;
    };
    // main: stations 0..100; a: 0..20; b: 0..40.
    const Case cases[] = {
        {"no main layouts", [](LocationLayout&, const Location&, const Location&, const Location&) {},
         [](const Location&, const Location&, const Location&) { return std::vector<ExpectedSpan>{}; }},
        {"main alone",
         [this](LocationLayout& root, const Location& main, const Location&, const Location&) { NewChild(root, main); },
         [](const Location& main, const Location&, const Location&) {
             return std::vector<ExpectedSpan>{{{{&main, 0, 100}}, 1.0}};
         }},
        {"one inserted side at 50",
         [this](LocationLayout& root, const Location& main, const Location& a, const Location&) {
             NewInserted(NewChild(root, main), a, 50);
         },
         [](const Location& main, const Location& a, const Location&) {
             return std::vector<ExpectedSpan>{
                 {{{&main, 0, 50}}, 50.0 / 120}, {{{&a, 0, 20}}, 20.0 / 120}, {{{&main, 50, 100}}, 50.0 / 120}};
         }},
        {"two inserted sides at one station, scaled, one below the main range",
         [this](LocationLayout& root, const Location& main, const Location& a, const Location& b) {
             LocationLayout& mainLayout = NewChild(root, main);
             NewInserted(mainLayout, b, 30, 0.5);
             NewInserted(mainLayout, a, 30);
             NewInserted(mainLayout, a, -10);
         },
         [](const Location& main, const Location& a, const Location& b) {
             // 20 + 30 + 20 (b: 40 x 0.5) + 20 + 70
             return std::vector<ExpectedSpan>{{{{&a, 0, 20}}, 20.0 / 160},
                                              {{{&main, 0, 30}}, 30.0 / 160},
                                              {{{&b, 0, 40}}, 20.0 / 160},
                                              {{{&a, 0, 20}}, 20.0 / 160},
                                              {{{&main, 30, 100}}, 70.0 / 160}};
         }},
        {"stacked side scaled 2 reaching beyond the main end",
         [this](LocationLayout& root, const Location& main, const Location& a, const Location&) {
             NewStacked(NewChild(root, main), a, 90, 0, 2.0);
         },
         [](const Location& main, const Location& a, const Location&) {
             // a's 0..20 lies on the main stations 90..130.
             return std::vector<ExpectedSpan>{{{{&main, 0, 90}}, 90.0 / 130},
                                              {{{&main, 90, 100}, {&a, 0, 5}}, 10.0 / 130},
                                              {{{&a, 5, 20}}, 30.0 / 130}};
         }},
        {"stacked side lined up at its own station 10",
         [this](LocationLayout& root, const Location& main, const Location&, const Location& b) {
             NewStacked(NewChild(root, main), b, 20, 10);
         },
         [](const Location& main, const Location&, const Location& b) {
             // b's 0..40 lies on the main stations 10..50.
             return std::vector<ExpectedSpan>{{{{&main, 0, 10}}, 10.0 / 100},
                                              {{{&main, 10, 50}, {&b, 0, 40}}, 40.0 / 100},
                                              {{{&main, 50, 100}}, 50.0 / 100}};
         }},
        {"two mains, the second scaled 2",
         [this](LocationLayout& root, const Location& main, const Location& a, const Location&) {
             NewChild(root, main);
             NewChild(root, a).scale.Set(2.0);
         },
         [](const Location& main, const Location& a, const Location&) {
             return std::vector<ExpectedSpan>{{{{&main, 0, 100}}, 100.0 / 140}, {{{&a, 0, 20}}, 40.0 / 140}};
         }},
    };
    Location* main = nullptr;
    Location* a = nullptr;
    Location* b = nullptr;
    std::tie(main, a, b) = InTransaction([&] {
        // C++ leaves open in which order these three arguments are evaluated, so the order of
        // creation may differ between compilers. No expectation here depends on it.
        return std::tuple<Location*, Location*, Location*>(&NewLine(0, 100), &NewLine(0, 20), &NewLine(0, 40));
    });
    for (const Case& row : cases) {
        // The explicit return type makes the callback return a reference; without it the lambda
        // would try to return the layout by value. Each row gets a fresh root, and roots of
        // earlier rows stay in the settings without effect, because MakeSpans looks just below the
        // root it is given.
        LocationLayout& root = InTransaction([&]() -> LocationLayout& {
            LocationLayout& created = NewRoot();
            row.build(created, *main, *a, *b);
            return created;
        });
        ExpectSpans(MakeSpans(root), row.expected(*main, *a, *b), row.label);
        // The same root passed as a general object must be recognized as a layout and give the
        // same spans.
        ExpectSpans(MakeSpans(static_cast<const domain::Object*>(&root)), row.expected(*main, *a, *b), row.label);
    }
}

TEST_F(LocationLayoutTest, PlainLocationsSpanTheirDisplayRanges)
{
    const auto [line, point, bare] = InTransaction([&] {
        Location& single = NewLine(0, 100);
        // Leaves a location with one centerline point, at station 7. The new point is added before
        // the last old one is removed, so the centerline is never empty on the way.
        single.RemoveCenterlinePoint(100);
        single.SetCenterlinePoint(7, 0.0, 0.0);
        single.RemoveCenterlinePoint(0);
        auto* without = new Location(GetProject());
        without->NotifyCreated();
        return std::tuple<Location*, Location*, Location*>(&NewLine(200, 250), &single, without);
    });
    // A single point at 7 is shown with 5 to each side, from 2 to 12, so it still gets some width.
    // A location without a centerline is shown as 0 to 100. Together that is 50 + 10 + 100 = 160.
    ExpectSpans(MakeSpans(std::vector<const Location*>{line, point, bare}),
                {{{{line, 200, 250}}, 50.0 / 160}, {{{point, 2, 12}}, 10.0 / 160}, {{{bare, 0, 100}}, 100.0 / 160}},
                "list");
    ExpectSpans(MakeSpans(static_cast<const domain::Object*>(line)), {{{{line, 200, 250}}, 1.0}}, "one location");
    // No object, or one that is neither a location nor a layout, gives no spans. An empty list of
    // locations is a caller's mistake instead, and the error text is the condition that failed.
    EXPECT_TRUE(MakeSpans(static_cast<const domain::Object*>(nullptr)).empty());
    EXPECT_TRUE(MakeSpans(static_cast<const domain::Object&>(GetSettings())).empty());
    EXPECT_EQ(ErrorOf([] { MakeSpans(std::vector<const Location*>{}); }), "!locations.empty()");
}

TEST_F(LocationLayoutTest, ChildLayoutsLineUpAtTheJunctionAndMapStations)
{
    struct Junction {
        Location* main;
        Location* side;
        Location* loose;
        LocationLayout* root;
        LocationLayout* mainLayout;
    };
    const Junction j = InTransaction([&] {
        Junction made{};
        made.main = &NewLine(0, 100);
        made.side = &NewLine(0, 20);
        made.loose = &NewLine(0, 30);
        // The side leaves the main at main station 40, at its own station 5; passed from the
        // side's end the junction is its stationTo.
        auto* intersection = new domain::Intersection(*made.side, 5, *made.main, 40, 0, true);
        intersection->NotifyCreated();
        made.root = &NewRoot();
        made.mainLayout = &NewChild(*made.root, *made.main);
        return made;
    });
    // The answer is a station on the first location, so swapping the arguments gives the other
    // side of the same junction: 40 on the main, 5 on the side. Without a junction, and for a
    // location paired with itself, it is 0.
    EXPECT_EQ(GetJunctionStation(*j.main, *j.side), 40.0);
    EXPECT_EQ(GetJunctionStation(*j.side, *j.main), 5.0);
    EXPECT_EQ(GetJunctionStation(*j.main, *j.loose), 0.0);
    EXPECT_EQ(GetJunctionStation(*j.main, *j.main), 0.0);

    // A main layout has nothing to line up with, so it gets station 0 and no stackStation, even
    // though its location takes part in a junction.
    EXPECT_EQ(j.mainLayout->stationParent(), 0.0);
    EXPECT_FALSE(j.mainLayout->stackStation());
    EXPECT_TRUE(j.mainLayout->IsMainLocation());
    EXPECT_TRUE(j.mainLayout->IsInvisible());
    EXPECT_FALSE(j.root->IsInvisible());

    LocationLayout& side = InTransaction([&]() -> LocationLayout& { return NewChild(*j.mainLayout, *j.side); });
    // The constructor reads the junction and lines the side up there: main station 40 against its
    // own station 5. A side without a junction starts with both at 0.
    EXPECT_EQ(side.stationParent(), 40.0);
    EXPECT_EQ(side.stackStation(), std::optional<double>(5.0));
    LocationLayout& loose = InTransaction([&]() -> LocationLayout& { return NewChild(*j.mainLayout, *j.loose); });
    EXPECT_EQ(loose.stationParent(), 0.0);
    EXPECT_EQ(loose.stackStation(), std::optional<double>(0.0));

    InTransaction([&] { side.scale.Set(2.0); });
    struct Mapping {
        double sideStation;
        double parentStation;
    };
    // parent = (s - 5) x 2 + 40
    for (const Mapping& m : {Mapping{5, 40}, Mapping{0, 30}, Mapping{20, 70}, Mapping{-2.5, 25}}) {
        EXPECT_DOUBLE_EQ(ToParentStation(m.sideStation, side), m.parentStation) << m.sideStation;
        EXPECT_DOUBLE_EQ(ToChildStation(m.parentStation, side), m.sideStation) << m.parentStation;
    }
    // Just a stacked side has a station in common with its parent. A main layout, a root and an
    // inserted side have none, so the conversion fails instead of returning a number.
    EXPECT_EQ(ErrorOf([&] { ToParentStation(0, *j.mainLayout); }), "false");
    EXPECT_EQ(ErrorOf([&] { ToChildStation(0, *j.root); }), "false");
    InTransaction([&] { side.stackStation.Set(std::nullopt); });
    EXPECT_EQ(ErrorOf([&] { ToChildStation(0, side); }), "false");

    // The constructor throws for a third level. The count is compared afterwards because a failed
    // child must not stay in the parent's list.
    const std::size_t before = side.children().size();
    EXPECT_EQ(ErrorOf([&] { InTransaction([&] { NewChild(side, *j.loose); }); }),
              "Side location of side location is not supported");
    EXPECT_EQ(side.children().size(), before);
    // Spans are built from the top of the tree; a main layout on its own is refused.
    EXPECT_EQ(ErrorOf([&] { MakeSpans(*j.mainLayout); }), "config.IsRoot()");
}

TEST_F(LocationLayoutTest, SideLayoutsAreOrderedByStationAndGeneratedFromIntersections)
{
    struct Made {
        Location *main, *s10, *s30a, *s30b, *joinedTwice, *joinedAsTarget;
        LocationLayout *root, *mainLayout;
    };
    const Made m = InTransaction([&] {
        Made made{};
        made.main = &NewLine(0, 100);
        made.s10 = &NewLine(0, 10);
        made.s30a = &NewLine(0, 10);
        made.s30b = &NewLine(0, 10);
        made.root = &NewRoot();
        made.mainLayout = &NewChild(*made.root, *made.main);
        // Created in the order 30, 10, 30, so that neither the order of creation nor its reverse
        // gives the expected result. Sides come back by station, and equal stations keep their
        // order of creation: s10, s30a, s30b.
        NewInserted(*made.mainLayout, *made.s30a, 30);
        NewInserted(*made.mainLayout, *made.s10, 10);
        NewInserted(*made.mainLayout, *made.s30b, 30);
        return made;
    });
    std::vector<const Location*> order;
    for (const LocationLayout* side : m.mainLayout->GetSideLayouts()) {
        order.push_back(side->location());
    }
    EXPECT_EQ(order, (std::vector<const Location*>{m.s10, m.s30a, m.s30b}));
    EXPECT_EQ(m.mainLayout->GetFirstSideLocation(), m.s10);
    // For a root the children are the main layouts, so the first one's location is the main
    // itself.
    EXPECT_EQ(m.root->GetFirstSideLocation(), m.main);

    const auto [twice, target] = InTransaction([&] {
        Location& first = NewLine(0, 50);
        Location& second = NewLine(0, 60);
        // Four junctions give two sides: the first location meets the main twice but counts once,
        // the second counts although the main is the other party of its junction, and the main's
        // junction with itself gives nothing.
        for (auto* intersection : {new domain::Intersection(*m.main, 20, first, 0, 0, true),
                                   new domain::Intersection(*m.main, 80, first, 50, 0, true),
                                   new domain::Intersection(second, 10, *m.main, 60, 0, true),
                                   new domain::Intersection(*m.main, 10, *m.main, 90, 0, true)}) {
            intersection->NotifyCreated();
        }
        return std::pair<Location*, Location*>(&first, &second);
    });
    // Generating replaces the side layouts that were there: the three inserted ones go in the
    // first round, and the second round yields the same two again instead of four. The new sides
    // are stacked, since each has a stackStation.
    for (int round = 0; round < 2; ++round) {
        InTransaction([&] { m.mainLayout->GenerateSideLocations(); });
        std::vector<const Location*> generated;
        for (const LocationLayout* side : m.mainLayout->GetSideLayouts()) {
            generated.push_back(side->location());
            EXPECT_TRUE(side->stackStation().has_value());
        }
        // Both lists are sorted by address because this check is about which locations appear and
        // not about their order.
        std::sort(generated.begin(), generated.end());
        std::vector<const Location*> expected{twice, target};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(generated, expected) << "round " << round;
        EXPECT_EQ(m.mainLayout->children().size(), 2u);
    }
    // Generating needs a location whose junctions can be looked up, which a root does not have.
    EXPECT_EQ(ErrorOf([&] { InTransaction([&] { m.root->GenerateSideLocations(); }); }), "IsMainLocation()");
}

TEST_F(LocationLayoutTest, ScaleMustBePositive)
{
    LocationLayout& root = InTransaction([&]() -> LocationLayout& { return NewRoot(); });
    struct Case {
        double scale;
        bool refused;
    };
    // The limit is a small positive number and not 0 itself: 1e-10 is refused like 0 and -1, while
    // 1e-8 is accepted.
    for (const Case& c : {Case{0.0, true}, Case{1e-10, true}, Case{-1.0, true}, Case{1e-8, false}, Case{3.0, false}}) {
        const double before = root.scale();
        std::optional<domain::ExceptionCode> code;
        InTransaction([&] {
            // Caught inside the callback, so the exception does not leave the transaction, which
            // ends normally with nothing changed. The scale must then still be the one read before
            // the attempt.
            try {
                root.scale.Set(c.scale);
            } catch (const domain::Exception& error) {
                code = error.GetCode();
            }
        });
        if (c.refused) {
            EXPECT_EQ(code, domain::ExceptionCode::NEGATIVE_OR_ZERO) << c.scale;
            EXPECT_EQ(root.scale(), before);
        } else {
            EXPECT_FALSE(code) << c.scale;
            EXPECT_EQ(root.scale(), c.scale);
        }
    }
}

TEST_F(LocationLayoutTest, PresenceFollowsTheLayoutsLocations)
{
    struct Made {
        Location *main, *side, *other;
        domain::Task *onMain, *onSide, *onOther;
        domain::Intersection *mainSide, *otherOnly;
        LocationLayout* root;
    };
    const Made m = InTransaction([&] {
        Made made{};
        made.main = &NewLine(0, 100);
        made.side = &NewLine(0, 20);
        made.other = &NewLine(0, 20);
        auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
        material->NotifyCreated();
        // Tasks differ in their location alone, so presence can be traced to that one value.
        const auto newTask = [&](Location& location) {
            auto* task = new domain::Task(*GetProject().rootTask.Get(), material, &location, 0.0, 10.0, 10.0);
            task->NotifyCreated();
            return task;
        };
        made.onMain = newTask(*made.main);
        made.onSide = newTask(*made.side);
        made.onOther = newTask(*made.other);
        made.mainSide = new domain::Intersection(*made.side, 0, *made.main, 50, 0, true);
        made.mainSide->NotifyCreated();
        // Joins the location to itself, which gives a junction with no party in the layout.
        made.otherOnly = new domain::Intersection(*made.other, 0, *made.other, 10, 0, true);
        made.otherOnly->NotifyCreated();
        made.root = &NewRoot();
        NewChild(NewChild(*made.root, *made.main), *made.side);
        return made;
    });
    struct Case {
        const domain::Object* object;
        bool present;
    };
    // A task counts through its location and an intersection through the locations it joins. A
    // side location counts like a main one, and the settings, which have no location, are not
    // present.
    const Case cases[] = {{m.onMain, true},     {m.onSide, true},     {m.onOther, false},  {m.main, true},
                          {m.side, true},       {m.other, false},     {m.mainSide, true},  {m.otherOnly, false},
                          {&GetSettings(), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(m.root->IsPresent(*c.object), c.present) << c.object->GetName();
        EXPECT_EQ(m.root->ContainsLocation(c.object), c.present) << c.object->GetName();
    }
}

TEST_F(LocationLayoutTest, LayoutsGoWithTheirLocationAndComeBackOnUndo)
{
    Location* main = nullptr;
    Location* side = nullptr;
    LocationLayout* root = nullptr;
    std::tie(main, side, root) = InTransaction([&] {
        Location& mainLocation = NewLine(0, 100);
        Location& sideLocation = NewLine(0, 20);
        LocationLayout& created = NewRoot();
        // The inserted side splits the main at 50, so the whole layout has three spans: main 0 to
        // 50, the side, main 50 to 100. The checks below count on that number.
        NewInserted(NewChild(created, mainLocation), sideLocation, 50);
        return std::tuple<Location*, Location*, LocationLayout*>(&mainLocation, &sideLocation, &created);
    });
    // Destroying the side location takes its layout along, and the two halves of the main join
    // into one span again.
    InTransaction([&] { side->Destroy(); });
    ExpectSpans(MakeSpans(*root), {{{{main, 0, 100}}, 1.0}}, "side location destroyed");
    Undo();
    ASSERT_EQ(MakeSpans(*root).size(), 3u);
    // The main's layout goes with its location and takes the side layout below it along, though
    // the side location still exists. The root stays, empty. One Undo brings back both levels.
    InTransaction([&] { main->Destroy(); });
    EXPECT_TRUE(MakeSpans(*root).empty());
    EXPECT_TRUE(root->children().empty());
    Undo();
    EXPECT_EQ(MakeSpans(*root).size(), 3u);
}

TEST_F(LocationLayoutTest, CloneCopiesTheWholeTree)
{
    Location* main = nullptr;
    Location* side = nullptr;
    LocationLayout* root = nullptr;
    std::tie(main, side, root) = InTransaction([&] {
        Location& mainLocation = NewLine(0, 100);
        Location& sideLocation = NewLine(0, 20);
        LocationLayout& created = NewRoot();
        LocationLayout& mainLayout = NewChild(created, mainLocation);
        mainLayout.scale.Set(3.0);
        NewStacked(mainLayout, sideLocation, 40, 5, 2.0);
        return std::tuple<Location*, Location*, LocationLayout*>(&mainLocation, &sideLocation, &created);
    });
    LocationLayout& copy = InTransaction([&]() -> LocationLayout& { return *root->Clone(); });
    // The copy sits beside the original under the same parent. Layouts are new objects on both
    // levels, while the locations they point to are shared with the original.
    EXPECT_EQ(copy.parent(), root->parent());
    const std::vector<LocationLayout*> mains = copy.GetSideLayouts();
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_NE(mains.front(), root->GetSideLayouts().front());
    EXPECT_EQ(mains.front()->location(), main);
    EXPECT_EQ(mains.front()->scale(), 3.0);
    const std::vector<LocationLayout*> sides = mains.front()->GetSideLayouts();
    ASSERT_EQ(sides.size(), 1u);
    // The copied side must hang below the copied main; pointing to the original main would tie the
    // two trees together.
    EXPECT_EQ(sides.front()->parent(), mains.front());
    EXPECT_EQ(sides.front()->location(), side);
    EXPECT_EQ(sides.front()->stationParent(), 40.0);
    EXPECT_EQ(sides.front()->stackStation(), std::optional<double>(5.0));
    EXPECT_EQ(sides.front()->scale(), 2.0);
    // The copies live with their locations as the originals do.
    InTransaction([&] { side->Destroy(); });
    EXPECT_TRUE(mains.front()->GetSideLayouts().empty());
}

TEST_F(LocationLayoutTest, OpeningRepairsScaleAndDropsLayoutsWhoseLocationIsGone)
{
    const auto [main, lost, kept] = InTransaction([&] {
        Location& mainLocation = NewLine(0, 100);
        Location& lostLocation = NewLine(0, 20);
        Location& keptLocation = NewLine(0, 10);
        LocationLayout& root = NewRoot();
        LocationLayout& mainLayout = NewChild(root, mainLocation);
        // Inserted at 50, this side would cut the main there. Its absence after reopening can
        // therefore be seen in the spans as well.
        NewInserted(mainLayout, lostLocation, 50);
        NewStacked(mainLayout, keptLocation, 0, 0);
        mainLayout.scale.Set(0.25);
        return std::tuple<Location*, Location*, Location*>(&mainLocation, &lostLocation, &keptLocation);
    });
    // A file whose layouts name a location that is not in it, and a scale no editor allows.
    std::string xml = SaveXml();
    const std::string lostId = boost::uuids::to_string(lost->GetObjectId());
    const std::string unknownId = "0f0f0f0f-0000-4000-8000-000000000001";
    // The trailing space makes this match opening tags and not the closing ones.
    const std::string element = "<mw__presentation__LocationLayout ";
    std::size_t references = 0;
    // Edits stay between a layout's opening tag and the next closing tag, so the location's own
    // element keeps its id and just the layout's reference to it breaks.
    for (std::size_t at = xml.find(element); at != std::string::npos; at = xml.find(element, at + 1)) {
        const std::size_t end = xml.find("</mw__presentation__LocationLayout>", at);
        const std::size_t id = xml.find(lostId, at);
        if (id != std::string::npos && id < end) {
            // Both ids are written with 36 characters, so the text keeps its length and the
            // position in end is still right for the scale check below. The scale replacement does
            // shorten the text, but end is not used after it.
            xml.replace(id, lostId.size(), unknownId);
            ++references;
        }
        const std::size_t scale = xml.find(">0.25<", at);
        if (scale != std::string::npos && scale < end) {
            xml.replace(scale, 6, ">-1<");
        }
    }
    // Guards the test's own editing: exactly one layout refers to the lost location and no 0.25
    // may remain. Otherwise the file would not hold the damage that the rest of the test relies
    // on.
    ASSERT_EQ(references, 1u);
    ASSERT_EQ(xml.find(">0.25<"), std::string::npos);

    domain::Project& reopened = OpenXml(xml);
    const std::vector<LocationLayout*> roots = GetSettings(reopened).GetLocationLayouts();
    ASSERT_EQ(roots.size(), 1u);
    const std::vector<LocationLayout*> mains = roots.front()->GetSideLayouts();
    ASSERT_EQ(mains.size(), 1u);
    // A scale that is not allowed is replaced by 1 on opening, after which the layout passes its
    // own check.
    EXPECT_EQ(mains.front()->scale(), 1.0);
    EXPECT_NO_THROW(mains.front()->CheckObject());
    const std::vector<LocationLayout*> sides = mains.front()->GetSideLayouts();
    ASSERT_EQ(sides.size(), 1u);
    ASSERT_NE(sides.front()->location(), nullptr);
    // Compared by id, because the reopened project has its own objects and addresses would differ.
    EXPECT_EQ(sides.front()->location()->GetObjectId(), kept->GetObjectId());
    const std::vector<LocationSpan> spans = MakeSpans(*roots.front());
    // The kept side is stacked on main stations 0 to 10, so the main of 100 splits into 0 to 10,
    // shared by two entries, and 10 to 100. That gives 0.1 and 0.9 of the width; a surviving lost
    // side would add a cut at 50.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(std::get<0>(spans[0].entries.front())->GetObjectId(), main->GetObjectId());
    EXPECT_NEAR(spans[0].fraction, 0.1, 1e-12);
    EXPECT_EQ(spans[0].entries.size(), 2u);
    EXPECT_NEAR(spans[1].fraction, 0.9, 1e-12);
}

}  // namespace
}  // namespace mw::presentation::test
