/*
 * Tests how hauls are sorted into groups and how the arcs of those groups are ordered and placed.
 * The first tests call the building blocks directly: distance classes, station buckets, key
 * equality and hashing, direction, arc levels and the clustering of overlapping ranges. The
 * fixture tests then run GroupHauls on real hauls, with bars and markers found through a lookup
 * like the one the view uses. They depend on the building blocks, because a group key combines the
 * end items with class, direction, buckets and unit. View ends, hauls and options must be set
 * before grouping, since grouping refreshes the scene first.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "HaulArcsFixture.h"
#include "gui/masshaul/MassHaulArcs.h"

namespace mw::gui {
namespace {

// As the last entry of a class list, infinity is no bound but asks for the last finite width to
// repeat.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(HaulDistanceClassTest, ClassesFollowTheBoundsAndRepeatTheLastWidth)
{
    const DistanceClasses standard = ReadDistanceClasses({0.0, 500.0, 1000.0, 2000.0, kInfinity});
    const DistanceClasses closed = ReadDistanceClasses({0.0, 500.0, 1000.0, 2000.0});
    const DistanceClasses single = ReadDistanceClasses({400.0});
    struct Case {
        const DistanceClasses* classes;
        double distance;
        std::optional<double> lower;
    };
    // With the repeat, the last width 2000 - 1000 = 1000 goes on past 2000, so 2900 stays in the
    // class from 2000 and 3100 falls in the one from 3000. Without it the class from 2000 has no
    // upper end, and 1e9 still belongs to it. A single bound of 400 is a width in both directions:
    // 900 gives 800 and -100 gives -400. With several bounds, a distance below the first has no
    // class.
    const Case cases[] = {
        {&standard, 0.0, 0.0},
        {&standard, 499.0, 0.0},
        {&standard, 600.0, 500.0},
        {&standard, 2500.0, 2000.0},
        {&standard, 2900.0, 2000.0},
        {&standard, 3100.0, 3000.0},
        {&standard, 1e12 + 3100.0, 1e12 + 3000.0},
        {&standard, -1.0, std::nullopt},
        {&closed, 2500.0, 2000.0},
        {&closed, 3100.0, 2000.0},
        {&closed, 1e9, 2000.0},
        {&single, 900.0, 800.0},
        {&single, -100.0, -400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(FindDistanceClass(*c.classes, c.distance), c.lower);
    }
    // Lists that make no classes at all.
    for (const std::vector<std::any>& list : {std::vector<std::any>{0.0}, std::vector<std::any>{0.0, 500.0, 500.0},
                                              std::vector<std::any>{1000.0, 500.0, kInfinity},
                                              std::vector<std::any>{}}) {
        // A lone 0 gives no class width, and bounds that repeat or fall do not rise strictly. Such
        // lists yield no class for any distance instead of throwing.
        EXPECT_EQ(FindDistanceClass(ReadDistanceClasses(list), 700.0), std::nullopt) << list.size();
    }
}

TEST(HaulDistanceClassTest, ListEntriesThatAreNoNumbersAreSkipped)
{
    // The text "500" is skipped and not converted, as are the empty entry and negative infinity.
    // Positive infinity is left out of the bounds as well but switches the repeat on, which
    // negative infinity does not.
    const DistanceClasses classes =
        ReadDistanceClasses({std::string("500"), 0.0, std::any(), 1000.0, -kInfinity, kInfinity});
    EXPECT_EQ(classes.bounds, (std::vector<double>{0.0, 1000.0}));
    EXPECT_TRUE(classes.repeat);
    EXPECT_FALSE(ReadDistanceClasses({0.0, -kInfinity}).repeat);
}

TEST(HaulStationBucketTest, StationsFloorInDoubleAndAnIntervalOfZeroMakesOneBucket)
{
    struct Case {
        double station;
        double interval;
        double bucket;
    };
    // Buckets start at a multiple of the interval and round downwards, so -10 falls in -300;
    // cutting off towards zero would merge it with the bucket of 10. Stations of 6e9 lie beyond a
    // 32-bit integer. An interval that is zero, negative or infinite puts finite stations in
    // bucket 0, while an infinite station keeps its own value.
    const Case cases[] = {
        {10.0, 300.0, 0.0},         {250.0, 300.0, 0.0},           {310.0, 300.0, 300.0},
        {-10.0, 300.0, -300.0},     {6e9 + 10.0, 300.0, 6e9},      {-6e9 - 10.0, 300.0, -6e9 - 300.0},
        {1234.0, 0.0, 0.0},         {1234.0, -300.0, 0.0},         {1234.0, kInfinity, 0.0},
        {kInfinity, 300.0, kInfinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.station << " / " << c.interval);
        EXPECT_EQ(GetStationBucket(c.station, c.interval), c.bucket);
    }
    // Checked apart from the table because NaN never equals itself and EXPECT_EQ would fail on it.
    EXPECT_TRUE(std::isnan(GetStationBucket(std::nan(""), 300.0)));
}

TEST(HaulGroupKeyTest, KeysWithNanBucketsStillMeetTheirGroup)
{
    HaulGroupKey a;
    // With plain double comparison a NaN bucket would differ even from its own copy, and each such
    // haul would open a new group. Equality has to treat NaN as equal, and the hash must agree.
    a.sourceBucket = std::nan("");
    a.unit = "m3";
    HaulGroupKey b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(HaulGroupKeyHash()(a), HaulGroupKeyHash()(b));
    // Zero and minus zero compare equal but differ in their bits, so a hash over the raw bits
    // would break the rule that equal keys hash alike.
    b.destinationBucket = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(HaulGroupKeyHash()(a), HaulGroupKeyHash()(b));
    b.unit = "t";
    EXPECT_FALSE(a == b);
}

TEST(HaulDirectionTest, KnownEndsDecideTheDirection)
{
    EXPECT_EQ(GetHaulDirection(0.2, 0.6), 1);
    EXPECT_EQ(GetHaulDirection(0.6, 0.2), -1);
    EXPECT_EQ(GetHaulDirection(0.4, 0.4), 0);
    // One unknown end still gives a direction: 1 when only the destination is known, -1 when only
    // the source is. Only two unknown or two equal ends give 0.
    EXPECT_EQ(GetHaulDirection(std::nullopt, 0.4), 1);
    EXPECT_EQ(GetHaulDirection(0.4, std::nullopt), -1);
    EXPECT_EQ(GetHaulDirection(std::nullopt, std::nullopt), 0);
}

TEST(HaulLevelTest, ArcsSortByEndsAndSpanAndSpreadBetweenTheBarsAndTheBands)
{
    // Classes first; then shorter spans, but longer ones between two markers.
    EXPECT_EQ(GetHaulEndClass(false, false), 0);
    // A marker at the source counts 2 and one at the destination 1, so the four combinations give
    // distinct classes from 0 to 3.
    EXPECT_EQ(GetHaulEndClass(false, true), 1);
    EXPECT_EQ(GetHaulEndClass(true, false), 2);
    EXPECT_EQ(GetHaulEndClass(true, true), 3);
    // The class decides before the span does: class 0 precedes class 1 even with a span of 0.9
    // against 0.1. Within class 3 the longer span comes first. Equal arguments must give false, as
    // sorting requires of its comparison.
    EXPECT_TRUE(CompareHaulEnds(0, 0.9, 1, 0.1));
    EXPECT_FALSE(CompareHaulEnds(2, 0.1, 1, 0.9));
    EXPECT_TRUE(CompareHaulEnds(1, 0.1, 1, 0.2));
    EXPECT_TRUE(CompareHaulEnds(3, 0.2, 3, 0.1));
    EXPECT_FALSE(CompareHaulEnds(3, 0.1, 3, 0.1));

    // The expected values fit 0.5 + 0.4 * rank / (count + 1), negated for the top side. The second
    // of three arcs gets 0.5 + 0.4 * 2 / 4 = 0.7. Ranks start at 1, so no arc lies on either limit
    // of the range.
    EXPECT_DOUBLE_EQ(GetHaulLevel(1, 1, true), -0.7);
    EXPECT_DOUBLE_EQ(GetHaulLevel(1, 3, false), 0.6);
    EXPECT_DOUBLE_EQ(GetHaulLevel(2, 3, false), 0.7);
    EXPECT_DOUBLE_EQ(GetHaulLevel(3, 3, true), -0.8);

    struct Case {
        bool sourceMarker;
        bool destinationMarker;
        double sourceX;
        double destinationX;
        bool top;
    };
    // A marker at just the destination puts the arc on top and one at just the source puts it
    // below, whatever the x values. With no marker or with two, the arc is on top when the
    // destination is not left of the source.
    const Case cases[] = {
        {false, true, 0.8, 0.2, true},   {true, false, 0.2, 0.8, false}, {false, false, 0.2, 0.8, true},
        {false, false, 0.8, 0.2, false}, {false, false, 0.5, 0.5, true}, {true, true, 0.8, 0.2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTopHaul(c.sourceMarker, c.destinationMarker, c.sourceX, c.destinationX), c.top)
            << c.sourceMarker << c.destinationMarker << " " << c.sourceX << " " << c.destinationX;
    }
}

/// Clusters as sets of members, ranges as their text.
std::vector<std::vector<std::size_t>> Members(const std::vector<SpanCluster>& clusters)
{
    std::vector<std::vector<std::size_t>> members;
    for (const SpanCluster& cluster : clusters) {
        members.push_back(cluster.members);
    }
    return members;
}

TEST(HaulClusterTest, RangesThatOverlapDirectlyOrThroughAChainShareACluster)
{
    using Spans = std::vector<std::pair<double, double>>;
    using Groups = std::vector<std::vector<std::size_t>>;
    struct Case {
        const char* name;
        Spans spans;
        Groups clusters;
    };
    // The numbers in the clusters are positions in the input, rising within a cluster, and
    // clusters are ordered by where they start. Ranges exclude their upper end, but a point
    // includes itself: the point at 0.2 stays out of 0.0..0.2 and joins 0.2..0.3. In the bridging
    // case 0.1..0.6 overlaps both 0.0..0.2 and 0.5..0.7, which do not overlap each other. Points
    // 1e-12 apart count as equal.
    const Case cases[] = {
        {"touching ranges are apart", {{0.0, 0.2}, {0.2, 0.4}}, {{0}, {1}}},
        {"reversed ends", {{0.3, 0.1}, {0.2, 0.5}}, {{0, 1}}},
        {"a later range bridges two", {{0.0, 0.2}, {0.5, 0.7}, {0.9, 1.0}, {0.1, 0.6}}, {{0, 1, 3}, {2}}},
        {"a point at an open end stays apart", {{0.0, 0.2}, {0.2, 0.2}}, {{0}, {1}}},
        {"a point at the start joins", {{0.2, 0.4}, {0.2, 0.2}}, {{0, 1}}},
        {"a closed end meets the next range", {{0.2, 0.2}, {0.0, 0.2}, {0.2, 0.3}}, {{1}, {0, 2}}},
        {"equal points", {{0.5, 0.5}, {0.5, 0.5 + 1e-12}}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Members(ClusterSpans(c.spans)), c.clusters) << c.name;
    }
    // The last range links the other two, so the cluster runs from the lowest start 0.1 to the
    // highest end 0.6. It is not closed, because the range that ends there excludes its end.
    const std::vector<SpanCluster> chain = ClusterSpans({{0.5, 0.6}, {0.1, 0.2}, {0.15, 0.55}});
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_DOUBLE_EQ(chain[0].from, 0.1);
    EXPECT_DOUBLE_EQ(chain[0].to, 0.6);
    EXPECT_FALSE(chain[0].closed);
}

TEST(HaulClusterTest, ManyRangesClusterAsTheirConnectedComponents)
{
    // Against a plain union of every overlapping pair.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(0.0, 1.0);
    std::uniform_real_distribution<double> length(0.0, 0.01);
    std::vector<std::pair<double, double>> spans;
    for (int i = 0; i < 600; ++i) {
        // Rounding to steps of 1/2000 makes shared starts, touching ends and repeated points
        // likely, which unrounded random numbers would hardly produce. Each tenth range is a
        // point, and odd ones are given with their ends swapped.
        const double a = std::round(start(random) * 2000.0) / 2000.0;
        const double b = i % 10 == 0 ? a : a + std::round(length(random) * 2000.0) / 2000.0;
        spans.emplace_back(i % 2 == 0 ? a : b, i % 2 == 0 ? b : a);
    }
    std::vector<std::size_t> parent(spans.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Follows the parents up to the entry that is its own parent, which stands for the whole
    // component.
    const auto root = [&parent](std::size_t i) {
        while (parent[i] != i) {
            i = parent[i];
        }
        return i;
    };
    // The same membership rule that the clustering has to follow: the upper end is excluded unless
    // the range is a single point.
    const auto inside = [](const std::pair<double, double>& s, double x) {
        const double lo = std::min(s.first, s.second);
        const double hi = std::max(s.first, s.second);
        return lo <= x && (x < hi || (lo == hi && x == hi));
    };
    for (std::size_t i = 0; i < spans.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Two ranges overlap exactly when the greater of their two lower ends lies in both.
            // For 0.0..0.2 and 0.2..0.4 that is 0.2, which the first excludes, so they stay apart.
            const double x = std::max(std::min(spans[i].first, spans[i].second), std::min(spans[j].first, spans[j].second));
            if (inside(spans[i], x) && inside(spans[j], x)) {
                // Joins whole components and not just the pair, which is what carries an overlap
                // through a chain.
                parent[root(i)] = root(j);
            }
        }
    }
    std::map<std::size_t, std::vector<std::size_t>> expected;
    // Going through the indices in order leaves each member list rising, the order in which
    // ClusterSpans reports members. The lists can then be compared without sorting each one.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        expected[root(i)].push_back(i);
    }
    std::vector<std::vector<std::size_t>> wanted;
    for (auto& [r, members] : expected) {
        wanted.push_back(members);
    }
    std::vector<std::vector<std::size_t>> found = Members(ClusterSpans(spans));
    // The expected components are ordered by their root index and the clusters by their own order,
    // so both outer lists are sorted before they are compared.
    std::sort(wanted.begin(), wanted.end());
    std::sort(found.begin(), found.end());
    // Guards the test data: if nearly everything fell into one cluster, or no two ranges
    // overlapped, the comparison would prove little.
    EXPECT_GT(wanted.size(), 50u);
    EXPECT_LT(wanted.size(), spans.size());
    EXPECT_EQ(found, wanted);
}

using test::HaulArcsTest;
using test::TestHaulEnd;

class HaulGroupingTest : public HaulArcsTest {
protected:
    HaulGroups Group()
    {
        // Refreshes the view first, because the items that the lookup returns are created during
        // the refresh. The keys of the result point to those items, so they should be compared
        // with view.items before the next refresh.
        Show();
        HaulEndLookup lookup;
        lookup.axis = &view.Axis();
        lookup.findItem = [this](const domain::Object& object, bool source) -> const MassHaulItem* {
            const auto found = view.items.find({&object, source});
            return found != view.items.end() ? found->second : nullptr;
        };
        return GroupHauls(view.hauls, view.options, lookup);
    }
};

TEST_F(HaulGroupingTest, HaulsCombineByEndsOriginClassDirectionBucketsAndUnit)
{
    AddBars();
    struct HaulSpec {
        double sourceCenter;
        double destinationCenter;
        double distance;
        bool calculated;
        domain::Material* material;
    };
    struct Case {
        const char* name;
        double interval;
        HaulSpec first;
        HaulSpec second;
        std::size_t groups;
    };
    // With an interval of 300, source centres 10 and 250 share bucket 0 while 310 starts bucket
    // 300, and destinations 590 and 610 fall in 300 and 600. An interval of 1000 puts the centres
    // in one bucket, so just class and direction can separate them. Distances below 500 are in the
    // first class, where opposite directions still combine; from the second class on they do not.
    const Case cases[] = {
        {"source centres in one bucket", 300.0, {10, 700, 300, false, earth}, {250, 750, 300, false, earth}, 1},
        {"source centres in two buckets", 300.0, {10, 700, 300, false, earth}, {310, 750, 300, false, earth}, 2},
        {"destination centres in two buckets", 300.0, {10, 590, 300, false, earth}, {10, 610, 300, false, earth}, 2},
        {"calculated and manual", 300.0, {10, 700, 300, true, earth}, {10, 700, 300, false, earth}, 2},
        {"first class, opposite ways", 1000.0, {100, 900, 400, false, earth}, {550, 450, 400, false, earth}, 1},
        {"second class, opposite ways", 1000.0, {100, 900, 600, false, earth}, {550, 450, 600, false, earth}, 2},
        {"second class, same way", 1000.0, {100, 900, 600, false, earth}, {150, 800, 700, false, earth}, 1},
        {"other distance class", 300.0, {10, 700, 600, false, earth}, {10, 700, 1100, false, earth}, 2},
        {"materials of one unit", 300.0, {10, 700, 300, false, earth}, {10, 700, 300, false, sand}, 1},
        {"materials of two units", 300.0, {10, 700, 300, false, earth}, {10, 700, 300, false, rock}, 2},
        {"no station interval", 0.0, {10, 450, 300, false, earth}, {590, 990, 300, false, earth}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.options.stationInterval = c.interval;
        // Each case replaces the listed hauls. Those of earlier cases remain in the project but
        // are not grouped, because only the list is passed on.
        view.hauls = {&NewHaul(c.first.sourceCenter, c.first.destinationCenter, 10.0, c.first.distance,
                               c.first.calculated, c.first.material),
                      &NewHaul(c.second.sourceCenter, c.second.destinationCenter, 10.0, c.second.distance,
                               c.second.calculated, c.second.material)};
        view.options.distanceClasses = ReadDistanceClasses({0.0, 500.0, 1000.0, 2000.0, kInfinity});
        const HaulGroups groups = Group();
        ASSERT_EQ(groups.groups.size(), c.groups);
        // Groups keep the order in which their first haul is listed, so the first haul leads the
        // first group even when the case makes two.
        EXPECT_EQ(groups.groups.front().second.front(), view.hauls.front());
        EXPECT_EQ(groups.groups.front().first.source, view.items.at({cut, true}));
        EXPECT_EQ(groups.groups.front().first.destination, view.items.at({fill, false}));
    }
}

TEST_F(HaulGroupingTest, EndsOffTheViewAreFoundAsMarkersAlongTheRoute)
{
    domain::Location* far = nullptr;
    domain::Intersection* entry = nullptr;
    domain::Intersection* bridge = nullptr;
    domain::Intersection* exit = nullptr;
    domain::Task* sideCut = nullptr;
    domain::Task* farFill = nullptr;
    InTransaction([&] {
        side = &domain::test::CreateStraightLocation(Project(), "", {0.0, 0.0, 500.0}, {500.0, 500.0, 500.0});
        far = &domain::test::CreateStraightLocation(Project(), "", {0.0, 0.0, 900.0}, {500.0, 500.0, 900.0});
        // Only the road's tasks get bars, so a task on either of the other lines has to be
        // replaced by an intersection marker from the haul's route.
        entry = &domain::test::Create<domain::Intersection>(*side, 500.0, *road, 0.0, 10.0, false);
        bridge = &domain::test::Create<domain::Intersection>(*road, 300.0, *far, 250.0, 10.0, false);
        exit = &domain::test::Create<domain::Intersection>(*road, 1000.0, *far, 0.0, 10.0, false);
        sideCut = &domain::test::Create<domain::Task>(*Project().rootTask(), earth, side, 0.0, 500.0, 500.0);
        farFill = &domain::test::Create<domain::Task>(*Project().rootTask(), fillMaterial, far, 0.0, 500.0, 500.0);
    });
    AddBars();
    // The entry has no source-side marker here, the bridge has both: the source comes from
    // the bridge, the destination search goes on after it.
    view.ends.push_back({bridge, true, nullptr, QRectF(0.3, 0.9, 0.02, 0.1), TestHaulEnd::IntersectionMarker});
    view.ends.push_back({bridge, false, nullptr, QRectF(0.7, -1.0, 0.02, 0.1), TestHaulEnd::IntersectionMarker});
    view.ends.push_back({exit, false, nullptr, QRectF(0.98, -1.0, 0.02, 0.1), TestHaulEnd::IntersectionMarker});
    const domain::Route route{{entry, true}, {entry, false}, {bridge, true}, {bridge, false},
                              {exit, true}, {exit, false}};
    // Starts and ends off the view. Its route passes the entry, the bridge and the exit in this
    // order, so it needs a marker for both of its ends.
    domain::Haul& through = NewHaul(100.0, 100.0, 10.0, 3000.0, false, earth, route, sideCut, farFill);
    domain::Haul& arrival = NewHaul(100.0, 700.0, 10.0, 3000.0, false, earth, {{entry, true}, {entry, false}},
                                    sideCut, fill);
    domain::Haul& departure = NewHaul(100.0, 100.0, 10.0, 3000.0, false, earth, {{exit, true}, {exit, false}},
                                      cut, farFill);
    view.hauls = {&through, &arrival, &departure};
    view.options.distanceClasses = ReadDistanceClasses({0.0, 500.0, 1000.0, 2000.0, kInfinity});
    const HaulGroups groups = Group();
    // The arrival finds no source-side marker on its route and gets no arc.
    ASSERT_EQ(groups.groups.size(), 2u);
    EXPECT_EQ(groups.groups[0].first.source, view.items.at({bridge, true}));
    // The bridge also has a destination-side marker in the view, but it is passed over in favour
    // of the exit, which comes later on the route.
    EXPECT_EQ(groups.groups[0].first.destination, view.items.at({exit, false}));
    EXPECT_EQ(groups.groups[1].first.source, view.items.at({cut, true}));
    EXPECT_EQ(groups.groups[1].first.destination, view.items.at({exit, false}));
    // A marker has no location: only the bar's end counts for the direction.
    EXPECT_EQ(groups.groups[0].first.direction, 0);
    // The cut gives a known source and the exit marker no x, so the result is the -1 of a haul
    // with only its source known, although the marker is drawn at the right edge.
    EXPECT_EQ(groups.groups[1].first.direction, -1);
}

TEST_F(HaulGroupingTest, TheLargestGroupOfEachUnitSetsItsMaximum)
{
    AddBars();
    // Centres 10 and 20 share a station bucket, so their hauls add up to 30 + 40 = 70, more than
    // the single 50 from station 350. If all three shared a group the maximum would be 120. The
    // rock is counted in tonnes and has its own maximum.
    view.hauls = {&NewHaul(10, 700, 30.0, 300), &NewHaul(20, 710, 40.0, 300), &NewHaul(350, 710, 50.0, 300),
                  &NewHaul(10, 700, 5.0, 300, false, rock)};
    const auto maxima = GetMaxGroupQuantities(Group());
    EXPECT_EQ(maxima.size(), 2u);
    EXPECT_DOUBLE_EQ(maxima.at("m3"), 70.0);
    EXPECT_DOUBLE_EQ(maxima.at("t"), 5.0);
}

TEST_F(HaulGroupingTest, TheProjectSuppliesTheDefaultClassesAndInterval)
{
    const HaulGroupingOptions options = ReadHaulGroupingOptions(Project());
    // Four bounds and the repeat flag correspond to a list that ends in infinity.
    EXPECT_EQ(options.distanceClasses.bounds, (std::vector<double>{0.0, 500.0, 1000.0, 2000.0}));
    EXPECT_TRUE(options.distanceClasses.repeat);
    EXPECT_DOUBLE_EQ(options.stationInterval, 300.0);
    // The interval is read by its stored type. A number given as text throws here, unlike text in
    // a class list, which is skipped.
    InTransaction([&] { Project().SetProperty("haulStationCombinationInterval", std::string("300")); });
    EXPECT_THROW(ReadHaulGroupingOptions(Project()), std::bad_any_cast);
}

}  // namespace
}  // namespace mw::gui
