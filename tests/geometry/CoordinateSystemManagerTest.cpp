/*
 * Checks the list of coordinate systems read from the PROJ database and the conversions between
 * geographic and projected coordinates. The fixture sets the database path once, and the tests
 * then share the single manager instance, except for one that builds its own list to look at it
 * during the read. Points carry longitude or easting in x and latitude or northing in y. The
 * remaining tests cover curved box edges, the fallback results and log records of failed
 * conversions, and use from several threads at once.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/CoordinateSystemManager.h"
#include "utils/Log.h"

namespace mw::geometry {
namespace {

class CoordinateSystemManagerTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the path is in place before any test asks
    // for the instance.
    static void SetUpTestSuite() { CoordinateSystemManager::SetDataFilePath(MW_PROJ_DATABASE); }
    static CoordinateSystemManager& Manager() { return CoordinateSystemManager::GetInstance(); }

    // Counts only errors whose message begins with the given text: rfind with position 0 can match
    // nowhere but at the start.
    static int CountRecords(const utils::LogCapture& log, const std::string& start)
    {
        const auto records = log.GetRecords();
        return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const utils::LogRecord& record) {
            return record.severity == utils::Severity::Error && record.message.rfind(start, 0) == 0;
        }));
    }
};

TEST_F(CoordinateSystemManagerTest, TheDatabaseListsItsSystemsWithTheirAreasOfUse)
{
    const CoordinateSystems& systems = Manager().GetCoordinateSystems();
    // Stops the test if the list was not read; the at() calls below would otherwise throw on a
    // missing identifier.
    ASSERT_GT(systems.size(), 1000u);
    EXPECT_EQ(systems.at("EPSG:4326").name, "WGS 84");
    EXPECT_EQ(systems.at("EPSG:3067").id, "EPSG:3067");

    // An area across the antimeridian keeps west below east by adding a full turn to the east
    // bound: 68 W is -68 + 360 = 292. An identifier that is not in the list gives a box of zeros.
    struct Case {
        const char* system;
        double west;
        double south;
        double east;
        double north;
    };
    // Bounds as the EPSG register publishes them; PROJ's database carries the same.
    const Case cases[] = {
        {"EPSG:4326", -180, -90, 180, 90},
        {"EPSG:3067", 19.08, 58.84, 31.59, 70.09},
        // Across the antimeridian (98.69 E to 68.0 W): the east bound goes beyond 180.
        {"EPSG:3832", 98.69, -60.0, 292.0, 66.67},
        {"EPSG:999999", 0, 0, 0, 0},
        {"NOSUCH:4326", 0, 0, 0, 0},
        {"4326", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        const Box box = Manager().GetAreaOfUse(c.system);
        EXPECT_NEAR(box.GetMin().x, c.west, 0.01);
        EXPECT_NEAR(box.GetMin().y, c.south, 0.01);
        EXPECT_NEAR(box.GetMax().x, c.east, 0.01);
        EXPECT_NEAR(box.GetMax().y, c.north, 0.01);
    }
}

TEST_F(CoordinateSystemManagerTest, LooksWhileTheSystemsAreReadGetTheWholeList)
{
    // Several threads look at once, the first of them as soon as the read has started.
    const CoordinateSystemList list(MW_PROJ_DATABASE);
    // Both vectors have their full size before the threads start, and each thread writes only its
    // own element, so the results need no lock.
    std::vector<Box> areas(4);
    std::vector<std::size_t> sizes(areas.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < areas.size(); ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            areas[t] = list.GetAreaOfUse("EPSG:3067");
            sizes[t] = list.Get().size();
        });
    }
    // The results may be read only after the joins, and a std::thread destroyed while still
    // joinable would end the program.
    for (auto& thread : threads) {
        thread.join();
    }
    const CoordinateSystems& expected = Manager().GetCoordinateSystems();
    for (std::size_t t = 0; t < areas.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(areas[t].GetMin().x, 19.08, 0.01);
        EXPECT_NEAR(areas[t].GetMax().y, 70.09, 0.01);
        EXPECT_EQ(sizes[t], expected.size());
    }
    ASSERT_EQ(list.Get().size(), expected.size());
    int different = 0;
    // Only the first iterator is checked against its end, so the walk depends on the equal sizes
    // asserted above. The bounds are compared exactly, as both lists come from the same database,
    // and differences are counted so that a mismatch gives one failure instead of thousands.
    for (auto it = list.Get().begin(), other = expected.begin(); it != list.Get().end(); ++it, ++other) {
        const CoordinateSystemInfo& a = it->second;
        const CoordinateSystemInfo& b = other->second;
        if (it->first != other->first || a.id != b.id || a.name != b.name || a.westLongitude != b.westLongitude ||
            a.southLatitude != b.southLatitude || a.eastLongitude != b.eastLongitude ||
            a.northLatitude != b.northLatitude) {
            ++different;
        }
    }
    EXPECT_EQ(different, 0);
}

TEST_F(CoordinateSystemManagerTest, ProjectedPointsGoThereAndBackEastingFirst)
{
    // ETRS-TM35FIN: central meridian 27 E with a false easting of 500 km.
    const Point projected = Manager().FromGeographic("EPSG:3067", Point(27, 62));
    EXPECT_NEAR(projected.x, 500000, 0.001);
    EXPECT_NEAR(projected.y, 6876000, 2000);
    const Point back = Manager().ToGeographic("EPSG:3067", projected);
    EXPECT_NEAR(back.x, 27, 1e-9);
    EXPECT_NEAR(back.y, 62, 1e-9);

    // Web Mercator maps 180 degrees to pi times the radius 6378137, which is 20037508.34.
    const Point mercator = Manager().FromGeographic("EPSG:3857", Point(180, 0));
    EXPECT_NEAR(mercator.x, 20037508.34, 0.01);
    EXPECT_NEAR(mercator.y, 0, 1e-6);
    // EPSG:4326 itself defines latitude as its first axis, so this would come back swapped if the
    // manager did not fix the order.
    const Point geographic = Manager().FromGeographic("EPSG:4326", Point(24.9, 60.2));
    EXPECT_NEAR(geographic.x, 24.9, 1e-12) << "longitude stays first";
}

TEST_F(CoordinateSystemManagerTest, BoundsFollowTheCurvedEdges)
{
    const Box geographic(20, 60, 30, 70, true);
    const Box box = Manager().BoundsFromGeographic("EPSG:3067", geographic);
    // The corners and the middle of the northern edge, which bulges out of the corners' box.
    for (const Point& point : {Point(20, 60), Point(30, 60), Point(20, 70), Point(30, 70), Point(27, 70)}) {
        const Point projected = Manager().FromGeographic("EPSG:3067", point);
        EXPECT_LE(box.min.x, projected.x + 1e-6);
        EXPECT_LE(box.min.y, projected.y + 1e-6);
        EXPECT_GE(box.max.x, projected.x - 1e-6);
        EXPECT_GE(box.max.y, projected.y - 1e-6);
    }
    // Parallels curve away from the central meridian (27 E): the southern edge sags below its
    // corners there, and the box must reach down to it.
    const Point south = Manager().FromGeographic("EPSG:3067", Point(27, 60));
    const double cornersBottom = std::min(Manager().FromGeographic("EPSG:3067", Point(20, 60)).y,
                                          Manager().FromGeographic("EPSG:3067", Point(30, 60)).y);
    // Confirms that the case is worth testing: the edge sinks over 1000 m below its corners, so a
    // box made from the corners alone would fail the next check.
    ASSERT_LT(south.y, cornersBottom - 1000);
    // 21 points an edge follow the curve to within the spacing of the points.
    EXPECT_LE(box.min.y, south.y + 100);

    // Converting back may enlarge the box but must not cut into the original area, hence the
    // one-sided checks.
    const Box back = Manager().BoundsToGeographic("EPSG:3067", box);
    EXPECT_LE(back.min.x, 20.0 + 1e-6);
    EXPECT_GE(back.max.y, 70.0 - 1e-6);
}

TEST_F(CoordinateSystemManagerTest, FailuresAreLoggedAndAnsweredWithFallbacks)
{
    utils::LogCapture log;
    const Point input(24.9, 60.2);
    // Two identical calls show that a failed setup is not remembered: each one tries again and
    // logs its own error. An unknown system returns the input point unchanged.
    for (int call = 0; call < 2; ++call) {
        const Point unchanged = Manager().FromGeographic("NOSUCH:1", input);
        EXPECT_EQ(unchanged.x, input.x);
        EXPECT_EQ(unchanged.y, input.y);
    }
    EXPECT_EQ(CountRecords(log, "proj_create_crs_to_crs: "), 2) << "a failing identifier is tried again";
    // The Try variants report failure through an empty result, where the plain ones return a
    // fallback that looks like an ordinary value.
    EXPECT_FALSE(Manager().TryFromGeographic("NOSUCH:1", input));
    EXPECT_FALSE(Manager().TryBoundsToGeographic("NOSUCH:1", Box(0, 0, 1, 1, true)));
    const Box box = Manager().BoundsFromGeographic("NOSUCH:1", Box(1, 2, 3, 4, true));
    EXPECT_EQ(box.max.x, 3);

    // No latitude beyond the pole.
    log.Clear();
    // The system is valid here but the point cannot be converted, and the fallback is the origin,
    // not the input as with an unknown system.
    const Point pole = Manager().FromGeographic("EPSG:3857", Point(0, 91));
    EXPECT_EQ(pole.x, 0);
    EXPECT_EQ(pole.y, 0);
    EXPECT_EQ(CountRecords(log, "proj_trans: "), 1);
    EXPECT_FALSE(Manager().TryFromGeographic("EPSG:3857", Point(0, 91)));
    const auto next = Manager().TryFromGeographic("EPSG:3857", Point(180, 0));
    ASSERT_TRUE(next) << "the next conversion starts with a cleared error state";
    EXPECT_NEAR(next->x, 20037508.34, 0.01);
}

TEST_F(CoordinateSystemManagerTest, ThreadsShareTheManager)
{
    const std::vector<std::string> systems{"EPSG:3067", "EPSG:3857", "EPSG:32635", "EPSG:2393"};
    // The reference points are calculated on this thread alone, before any other thread uses the
    // manager.
    std::vector<Point> expected;
    for (const std::string& system : systems) {
        expected.push_back(Manager().FromGeographic(system, Point(25.5, 63.5)));
    }
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Threads start at different systems and move on each round, so thread 1 takes 1,
                // 2, 3, 0 and so on. The same system is thus used both at once and in turn with
                // others.
                const std::size_t s = (t + static_cast<std::size_t>(i)) % systems.size();
                const Point point = Manager().FromGeographic(systems[s], Point(25.5, 63.5));
                const Point back = Manager().ToGeographic(systems[s], point);
                if (std::abs(point.x - expected[s].x) > 1e-6 || std::abs(back.y - 63.5) > 1e-7) {
                    // Each thread counts in its own element, and all eight counts must still be
                    // zero after the joins.
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::count(wrong.begin(), wrong.end(), 0), static_cast<long>(wrong.size()));
}

}  // namespace
}  // namespace mw::geometry
