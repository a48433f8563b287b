/*
 * Checks the corner list of a map polygon: what an edit leaves in the list, whether a change gets
 * recorded and signalled, and whether the list survives cloning and storage. The tests make their
 * polygons in the fixture's view and run edits through RecordsChange, which reports whether the
 * edit recorded anything. Most of them start from the same square, so the expected lists and the
 * limits on indexes follow from its four corners.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "geometry/Point.h"
#include "presentation/graphics/Polygon.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {
namespace {

using geometry::Point;
using Points = Polygon::Points;

class PolygonTest : public GraphicsTest {
protected:
    Polygon& MakePolygon(const Points& corners)
    {
        // The lambda returns a pointer that is dereferenced outside, so the polygon itself comes
        // back and not a copy.
        return *InTransaction([&] {
            auto* polygon = new Polygon(corners, View());
            polygon->NotifyCreated();
            return polygon;
        });
    }

    const Points kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
};

TEST_F(PolygonTest, CornerEditsChangeTheListInPlace)
{
    struct Case {
        const char* name;
        std::function<void(Polygon&)> edit;
        Points expected;
    };
    // Inserting at index 4, the size of the square, is allowed and appends, with the same result
    // as AddPoint. Index 0 moves the existing corners up by one.
    const std::vector<Case> cases{
        {"insert first", [](Polygon& p) { p.InsertPoint(0, 5, 5); }, {{5, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"insert at size", [](Polygon& p) { p.InsertPoint(4, 5, 5); }, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}},
        {"add", [](Polygon& p) { p.AddPoint(5, 5); }, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}},
        {"set", [](Polygon& p) { p.SetPoint(2, 7, 8); }, {{0, 0}, {10, 0}, {7, 8}, {0, 10}}},
        {"remove", [](Polygon& p) { p.RemovePoint(1); }, {{0, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon& polygon = MakePolygon(kSquare);
        int signals = 0;
        signals::Observer observer;
        polygon.points.GetChangedSignal().Connect(observer, [&] { ++signals; });
        EXPECT_TRUE(RecordsChange(polygon, [&] { c.edit(polygon); }));
        EXPECT_EQ(polygon.points(), c.expected);
        // One edit must give exactly one signal, even where several corners shift.
        EXPECT_EQ(signals, 1);
    }
}

TEST_F(PolygonTest, BadIndexesFailBeforeAnythingIsRecorded)
{
    struct Case {
        const char* name;
        std::function<void(Polygon&)> edit;
        const char* expression;
    };
    // The expression is the text of the failed condition, which must occur in the error message.
    // With a null expression the test asks just for an exception.
    const std::vector<Case> cases{
        {"insert negative", [](Polygon& p) { p.InsertPoint(-1, 1, 1); }, "index >= 0"},
        {"insert beyond size", [](Polygon& p) { p.InsertPoint(5, 1, 1); }, "index <= ToInt(p.size())"},
        {"set at size", [](Polygon& p) { p.SetPoint(4, 1, 1); }, "index < ToInt(p.size())"},
        {"set negative", [](Polygon& p) { p.SetPoint(-1, 1, 1); }, nullptr},
        {"remove negative", [](Polygon& p) { p.RemovePoint(-1); }, "index >= 0"},
        {"remove at size", [](Polygon& p) { p.RemovePoint(4); }, "index < ToInt(p.size())"},
    };
    // One polygon serves all the cases, which works because a failed edit has to leave its corners
    // as they were.
    Polygon& polygon = MakePolygon(kSquare);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RecordsChange(polygon, [&] {
            // The exception is caught inside the callback so that RecordsChange can finish and say
            // whether anything was recorded before the failure.
            try {
                c.edit(polygon);
                ADD_FAILURE() << "no failure";
            } catch (const std::exception& error) {
                if (c.expression != nullptr) {
                    EXPECT_NE(std::string(error.what()).find(c.expression), std::string::npos) << error.what();
                }
            }
        }));
        EXPECT_EQ(polygon.points(), kSquare);
    }
}

TEST_F(PolygonTest, RemovePointNeverGoesBelowThreeCorners)
{
    const Points triangle{{0, 0}, {10, 0}, {0, 10}};
    Polygon& polygon = MakePolygon(triangle);
    // At three corners the call is ignored without an exception, unlike a bad index, which throws.
    InTransaction([&] { polygon.RemovePoint(0); });
    EXPECT_EQ(polygon.points(), triangle);
}

TEST_F(PolygonTest, SettingCornersWithinToleranceRecordsNoChangeButSetPointAlwaysDoes)
{
    Polygon& polygon = MakePolygon(kSquare);
    Points nearly = kSquare;
    nearly[2].x += 5e-10;
    // A difference of 5e-10 counts as equal while 1e-6 does not. Set still returns true when it
    // has nothing to record.
    EXPECT_FALSE(RecordsChange(polygon, [&] { EXPECT_TRUE(polygon.points.Set(nearly)); }));
    Points moved = kSquare;
    moved[2].x += 1e-6;
    EXPECT_TRUE(RecordsChange(polygon, [&] { polygon.points.Set(moved); }));
    // The corner is at (0, 0) already, so this shows that SetPoint records without comparing.
    EXPECT_TRUE(RecordsChange(polygon, [&] { polygon.SetPoint(0, 0, 0); }));
}

TEST_F(PolygonTest, CornersAndCloneSurviveARoundTrip)
{
    const Points corners{{3.5, -2}, {1e6, 0.125}, {-7, 7}, {0, 1}};
    Polygon& polygon = MakePolygon(corners);
    Polygon* clone = InTransaction([&] { return polygon.Clone(); });
    EXPECT_EQ(clone->points(), corners);
    EXPECT_EQ(View().IndexOfGraphicsObject(clone), View().IndexOfGraphicsObject(&polygon) + 1);
    // The id is taken before the round trip because the restored polygon is another object, which
    // can be found again by this id.
    const auto id = polygon.GetObjectId();
    Settings& settings = RoundTripSettings();
    auto* restored = dynamic_cast<Polygon*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->points().size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_DOUBLE_EQ(restored->points()[i].x, corners[i].x);
        EXPECT_DOUBLE_EQ(restored->points()[i].y, corners[i].y);
    }
}

}  // namespace
}  // namespace mw::presentation::test
