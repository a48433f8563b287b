/*
 * Checks the line object and the function that turns a line into a polygon. The fixture tests run
 * inside a project and cover default values, the rules for head types, and what happens to an
 * unknown head type in a file. The outline tests need no project: they pass two end points and a
 * LineShape to MakeLineOutline and compare the corners one by one. Corners start at the start
 * point's end of the line and go round by way of the end point.
 */
#include <any>
#include <cmath>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "presentation/graphics/Line.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {
namespace {

using geometry::Point;
using Outline = std::vector<Point>;

class LineTest : public GraphicsTest {
protected:
    // Runs from (0, 0) to (100, 0) in the fixture's shared view, with creation and NotifyCreated
    // in one transaction.
    Line& MakeLine()
    {
        return *InTransaction([&] {
            auto* line = new Line(0, 0, 100, 0, View());
            line->NotifyCreated();
            return line;
        });
    }
};

TEST_F(LineTest, NewLineHasTheDefaultShapeOnTop)
{
    Line& line = MakeLine();
    // The back of the list is the top layer, where a new line belongs.
    EXPECT_EQ(Layers().back(), &line);
    EXPECT_EQ(line.x2(), 100.0);
    EXPECT_EQ(line.startWidth(), 1.0);
    EXPECT_EQ(line.endWidth(), 1.0);
    EXPECT_EQ(line.headLength(), 10.0);
    EXPECT_EQ(line.headThickness(), 5.0);
    EXPECT_EQ(line.startType(), Line::FLAT);
    EXPECT_EQ(line.endType(), Line::FLAT);
}

TEST_F(LineTest, HeadTypesAcceptOnlyNamedNumbersAndKeepStoredOnes)
{
    Line& line = MakeLine();
    EXPECT_TRUE(RecordsChange(line, [&] { line.startType.Set(Line::ARROW); }));
    // Setting the value it already has records nothing, so it adds no step to undo.
    EXPECT_FALSE(RecordsChange(line, [&] { line.startType.Set(Line::ARROW); }));
    InTransaction([&] {
        // The general way in takes the plain number: 3 is ARROW and is accepted, 7 names no type
        // and is refused, and the earlier 3 stays.
        EXPECT_TRUE(line.SetProperty("endType", std::any(3)));
        EXPECT_FALSE(line.SetProperty("endType", std::any(7)));
    });
    EXPECT_EQ(line.endType(), Line::ARROW);
    EXPECT_TRUE(line.FindProperty("endType")->IsEnum());

    // A number outside the four is not taken from a file: the new line's type stays, noted.
    InTransaction([&] { line.startType.Set(static_cast<Line::HeadType>(7)); });
    const auto id = line.GetObjectId();
    Settings& settings = RoundTripSettings();
    auto* restored = dynamic_cast<Line*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    // The reopened line shows FLAT, the default of a new line, and not the ARROW set earlier. The
    // valid end type is read as usual and adds no repair note, so exactly one is expected.
    EXPECT_EQ(restored->startType(), Line::FLAT);
    EXPECT_EQ(restored->endType(), Line::ARROW);
    const std::vector<std::string>& repairs = settings.GetManager().GetObjectManager().GetRepairs();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs.front(), "Line " + boost::uuids::to_string(id) + ": unknown startType 7 ignored");
}

// Compares corners in order, so the same polygon begun at another corner fails. The size check
// comes first because the loop indexes both lists; its ASSERT leaves just this helper, and the
// calling test goes on.
void ExpectOutline(const Outline& actual, const Outline& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "corner " << i;
    }
}

TEST(LineOutlineTest, EachHeadTypeGivesItsCorners)
{
    // A line 12 pixels long, 2 wide: the head of 10 by 5 shrinks to 6 long and 3 wide.
    struct Case {
        const char* name;
        Line::HeadType startType;
        Line::HeadType endType;
        Outline expected;
    };
    // Half the width of 2 puts the sides at y 1 and -1. The square end reaches half the width
    // further, to 12 + 1 = 13. The arrow head is cut to half the length, 6, and its thickness
    // shrinks alike, 5 x 6 / 10 = 3, measured from the axis to each side. Flat ends give 2 corners
    // and an arrow 5.
    const Case cases[] = {
        {"flat", Line::FLAT, Line::FLAT, {{0, 1}, {0, -1}, {12, -1}, {12, 1}}},
        {"square", Line::FLAT, Line::SQUARE, {{0, 1}, {0, -1}, {13, -1}, {13, 1}}},
        {"arrow", Line::FLAT, Line::ARROW, {{0, 1}, {0, -1}, {6, -1}, {6, -3}, {12, 0}, {6, 3}, {6, 1}}},
        {"arrow at the start", Line::ARROW, Line::FLAT, {{6, 1}, {6, 3}, {0, 0}, {6, -3}, {6, -1}, {12, -1}, {12, 1}}},
        {"unknown type draws flat", Line::FLAT, static_cast<Line::HeadType>(9), {{0, 1}, {0, -1}, {12, -1}, {12, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineShape shape{2, 2, 10, 5, c.startType, c.endType};
        ExpectOutline(MakeLineOutline({0, 0}, {12, 0}, shape), c.expected);
    }
}

TEST(LineOutlineTest, RoundEndIsAHalfCircleAroundTheEndPoint)
{
    // The end width of 4 gives a radius of 2. Half the length is 10, so the width limit does not
    // touch it.
    const LineShape shape{2, 4, 10, 5, Line::FLAT, Line::ROUND};
    const Outline outline = MakeLineOutline({0, 0}, {0, 20}, shape);
    ASSERT_EQ(outline.size(), 2u + kRoundEndPoints);
    // The first two corners belong to the flat start. The rest must lie 2 away from (0, 20) and
    // not before it, since a full circle would cut back into the line.
    for (std::size_t i = 2; i < outline.size(); ++i) {
        EXPECT_NEAR(std::hypot(outline[i].x, outline[i].y - 20), 2.0, 1e-9);
        EXPECT_GE(outline[i].y, 20 - 1e-9);
    }
    // Through the point half the width beyond the end.
    EXPECT_NEAR(outline[2 + kRoundEndPoints / 2].x, 0.0, 1e-9);
    // Points spread evenly have one exactly on the axis if their number is odd, and dividing by 2
    // finds it. With an even kRoundEndPoints no point would fall there.
    EXPECT_NEAR(outline[2 + kRoundEndPoints / 2].y, 22.0, 1e-9);
}

TEST(LineOutlineTest, WidthsAreLimitedToHalfTheLengthExceptForTheHitArea)
{
    struct Case {
        const char* name;
        double length;
        LineShape shape;
        bool hitArea;
        Outline expected;
    };
    // On the short line the start width 8 is cut to 6 / 2 = 3, so its sides lie at 1.5, while the
    // end width 2 is below the limit and stays. The hit area widens the line from 1 to 5 and keeps
    // the head's full length of 10, which therefore begins at 12 - 10 = 2. With no head length the
    // three arrow points fall together on (12, 0), but the outline keeps its 7 corners.
    const Case cases[] = {
        {"8 to 2", 100, {8, 2, 10, 5, Line::FLAT, Line::FLAT}, false, {{0, 4}, {0, -4}, {100, -1}, {100, 1}}},
        {"short line", 6, {8, 2, 10, 5, Line::FLAT, Line::FLAT}, false, {{0, 1.5}, {0, -1.5}, {6, -1}, {6, 1}}},
        {"hit area", 12, {1, 1, 10, 5, Line::FLAT, Line::ARROW}, true,
         {{0, 2.5}, {0, -2.5}, {2, -2.5}, {2, -5}, {12, 0}, {2, 5}, {2, 2.5}}},
        {"no head length, no barbs", 12, {2, 2, 0, 5, Line::FLAT, Line::ARROW}, false,
         {{0, 1}, {0, -1}, {12, -1}, {12, 0}, {12, 0}, {12, 0}, {12, 1}}},
        {"negative widths count as 0", 12, {-3, -3, 10, 5, Line::FLAT, Line::FLAT}, false,
         {{0, 0}, {0, 0}, {12, 0}, {12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOutline(MakeLineOutline({0, 0}, {c.length, 0}, c.shape, c.hitArea), c.expected);
    }
    // Equal end points give no direction to build sides from, so the outline is empty.
    EXPECT_TRUE(MakeLineOutline({3, 3}, {3, 3}, LineShape{}).empty());
}

}  // namespace
}  // namespace mw::presentation::test
