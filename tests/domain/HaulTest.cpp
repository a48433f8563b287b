/*
 * Checks how hauls between tasks are built, measured, split, merged, undone, stored and removed. A
 * haul hangs as a child under its source task and is also listed in the destination's incoming
 * hauls, so the tests look at it from both ends. Most tests walk a table of rows: each row builds
 * or changes objects inside a transaction, then compares the result once that transaction has
 * ended. Rows of one test share the fixture's project, so they build their own tasks or filter
 * what they collect. Where a haul may vanish, its object id is taken first and asked about
 * afterwards, because the pointer may no longer be usable.
 */
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/core/Exception.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/TaskSplit.h"
#include "serialization/Color.h"
#include "serialization/StringConversion.h"
#include "utils/Numeric.h"

namespace mw::domain::test {
namespace {

// Ordered comparisons with NaN yield false, so a plain "less than zero" test would let it pass.
// The rows that use it prove that the range checks refuse it as well.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// A (0..1000) and B joined by I from A 1000 to B 0 (length 20, two-way). Earth is a cut
/// material, Fill takes Earth at 1.25. The source works A [0, 100) with 100, the
/// destination B [200, 300) with 100.
class HaulTest : public HaulTestBase {
protected:
    // Builds the whole world in one transaction. The order matters: the intersection needs both
    // locations, the 1.25 rate needs both materials, and the tasks need a material and a location
    // each.
    HaulTest()
    {
        InTransaction([&] {
            a = &NewLocation("A");
            b = &NewLocation("B");
            i = &NewIntersection(*a, 1000, *b, 0, 20, true);
            earth = &NewMaterial("Earth", "m3");
            fill = &NewMaterial("Fill", "t");
            fill->AddOrUpdateSource(*earth, 1.25);
            source = &NewTask(*earth, *a, 0, 100, 100);
            destination = &NewTask(*fill, *b, 200, 300, 100);
        });
    }

    // The flag picks the end of the intersection: true is the A side, false the B side. A crossing
    // therefore takes two entries, first the end where the haul leaves a location, then the end
    // where it enters the next: out of A at 1000, into B at 0.
    Route Across() const { return {{i, true}, {i, false}}; }

    // Finds the hauls that start at a task through its children. The static cast holds because the
    // children are already filtered by the class id of Haul. Hauls that arrive at the task are not
    // found here; they are in incomingHauls.
    std::vector<Haul*> HaulsOf(const Task& task) const
    {
        std::vector<Haul*> hauls;
        for (Object* child : task.GetChildrenOfClass(Haul::GetStaticClassId())) {
            hauls.push_back(static_cast<Haul*>(child));
        }
        return hauls;
    }

public:
    // These are public because a table below forms pointers to members such as
    // &HaulTest::destination. Each TEST_F body belongs to a class derived from the fixture, and
    // the language does not let a derived class form such a pointer to a protected member through
    // the base name.
    Location* a = nullptr;
    Location* b = nullptr;
    Intersection* i = nullptr;
    Material* earth = nullptr;
    Material* fill = nullptr;
    Task* source = nullptr;
    Task* destination = nullptr;
};

// Each row is built through the full constructor. The error code shows which check came first, and
// the counts on both tasks show that a refused haul is left neither among the source's children
// nor in the destination's incoming list.
TEST_F(HaulTest, ConstructorRefusesBadValuesInOrderAndLeavesNothingBehind)
{
    const date::Date start(2024, 1, 1, 8);
    const date::Date finish(2024, 1, 1, 18);
    const date::Date none;
    using Code = std::optional<ExceptionCode>;
    // There are three outcomes: accepted, refused with a domain code, and refused with a plain
    // runtime error for incomplete times. Code is only looked at when accepted is false.
    struct Case {
        const char* label;
        double sourceStart, sourceCenter, sourceEnd, destinationStart, destinationCenter, destinationEnd;
        double quantity, distance;
        date::Date startTime, finishTime;
        bool accepted;
        Code code;  // none with !accepted: "Invalid timing"
    };
    // Some rows break two rules to fix the order of the checks: quantity 0 with distance -1 must
    // report the distance. A quantity of 1e-10 counts as zero. Bounds are inclusive for centres,
    // so 0 in [0, 100] and 300 in [200, 300] pass, while a range needs a length above zero. A NaN
    // centre reports the range code rather than one of the centre codes. Times come as a pair or
    // not at all, and equal times are allowed.
    const Case cases[] = {
        {"valid", 0, 50, 100, 200, 250, 300, 10, 5, start, finish, true, {}},
        {"zero distance", 0, 50, 100, 200, 250, 300, 10, 0, none, none, true, {}},
        {"equal times", 0, 50, 100, 200, 250, 300, 10, 5, start, start, true, {}},
        {"centres on the bounds", 0, 0, 100, 200, 300, 300, 10, 5, none, none, true, {}},
        {"negative distance", 0, 50, 100, 200, 250, 300, 10, -0.001, none, none, false, ExceptionCode::NEGATIVE},
        {"distance before quantity", 0, 50, 100, 200, 250, 300, 0, -1, none, none, false, ExceptionCode::NEGATIVE},
        {"not-a-number distance", 0, 50, 100, 200, 250, 300, 10, kNaN, none, none, false, ExceptionCode::NEGATIVE},
        {"infinite distance", 0, 50, 100, 200, 250, 300, 10, kInf, none, none, false, ExceptionCode::NEGATIVE},
        {"tiny quantity", 0, 50, 100, 200, 250, 300, 1e-10, 5, none, none, false, ExceptionCode::NEGATIVE_OR_ZERO},
        {"not-a-number quantity", 0, 50, 100, 200, 250, 300, kNaN, 5, none, none, false,
         ExceptionCode::NEGATIVE_OR_ZERO},
        {"start without finish", 0, 50, 100, 200, 250, 300, 10, 5, start, none, false, {}},
        {"finish without start", 0, 50, 100, 200, 250, 300, 10, 5, none, finish, false, {}},
        {"finish before start", 0, 50, 100, 200, 250, 300, 10, 5, finish, start, false,
         ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME},
        {"empty source range", 100, 100, 100, 200, 250, 300, 10, 5, none, none, false,
         ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {"reversed destination range", 0, 50, 100, 300, 250, 200, 10, 5, none, none, false,
         ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {"not-a-number centre", 0, kNaN, 100, 200, 250, 300, 10, 5, none, none, false,
         ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {"not-a-number end", 0, 50, 100, 200, 250, kNaN, 10, 5, none, none, false,
         ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION},
        {"centre below start", 0, 50, 100, 200, 199, 300, 10, 5, none, none, false,
         ExceptionCode::CENTER_STATION_SMALLER_THAN_BEGIN_STATION},
        {"centre above end", 0, 101, 100, 200, 250, 300, 10, 5, none, none, false,
         ExceptionCode::CENTER_STATION_GREATER_THAN_END_STATION},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        InTransaction([&] {
            // The counts are taken inside the same transaction as the attempt, so they compare the
            // state right before and right after it.
            const std::size_t children = source->children.Get().size();
            const std::size_t incoming = destination->incomingHauls.Get().size();
            auto make = [&] {
                return new Haul(*source, row.sourceStart, row.sourceCenter, row.sourceEnd, *destination,
                                row.destinationStart, row.destinationCenter, row.destinationEnd, row.quantity, *earth,
                                nullptr, row.distance, {}, row.startTime, row.finishTime, false);
            };
            // The accepted haul is destroyed again before the counts are compared, so the same two
            // checks at the end serve accepted and refused rows alike.
            if (row.accepted) {
                Haul* haul = make();
                haul->NotifyCreated();
                EXPECT_EQ(haul->GetSource(), source);
                EXPECT_EQ(destination->incomingHauls.Get().back(), haul);
                EXPECT_NO_THROW(haul->CheckObject());
                haul->Destroy();
            } else if (row.code) {
                try {
                    make();
                    ADD_FAILURE() << "accepted";
                } catch (const Exception& error) {
                    EXPECT_EQ(error.GetCode(), *row.code);
                }
            } else {
                // The handler for the domain exception stands first. If that type also derives
                // from std::runtime_error, the second handler would otherwise take it and report
                // only a different text.
                try {
                    make();
                    ADD_FAILURE() << "accepted";
                } catch (const Exception&) {
                    ADD_FAILURE() << "a domain exception instead of the timing error";
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "Invalid timing");
                }
            }
            EXPECT_EQ(source->children.Get().size(), children);
            EXPECT_EQ(destination->incomingHauls.Get().size(), incoming);
        });
    }
}

// The destination quantity is the quantity times the rate at which the destination's material
// takes the source's: 8 m3 of Earth at 1.25 gives 10 t of Fill. The test also covers units, the
// refusal of edits, and what a clone takes over.
TEST_F(HaulTest, ValuesAreConvertedAndReadOnly)
{
    Haul* haul = nullptr;
    Haul* unconverted = nullptr;
    Haul* copy = nullptr;
    InTransaction([&] {
        haul = &NewHaul(*source, *destination, 8, Across(), 1020);
        // Rock has no rate for Earth, so the haul into it cannot be converted. Its destination
        // quantity is 0 rather than the unconverted 8.
        Material& rock = NewMaterial("Rock");
        Task& other = NewTask(rock, *b, 300, 400, 50);
        unconverted = &NewHaul(*source, other, 8);
        copy = static_cast<Haul*>(haul->Clone());
    });
    EXPECT_DOUBLE_EQ(haul->destinationQuantity(), 10.0);
    EXPECT_DOUBLE_EQ(unconverted->destinationQuantity(), 0.0);
    EXPECT_EQ(haul->GetDestinationMaterial(), fill);
    EXPECT_TRUE(haul->IsManual());
    EXPECT_FALSE(haul->IsCopyable());

    // Each quantity takes its unit from its own material, Earth's m3 and Fill's t, while the
    // distance uses the project's length unit.
    const Quantity amount = haul->get_quantity_u();
    EXPECT_TRUE(amount.IsValid());
    EXPECT_EQ(amount.GetUnit(), "m3");
    EXPECT_EQ(haul->get_destinationQuantity_u().GetUnit(), "t");
    EXPECT_EQ(haul->get_distance_u().GetUnit(), GetProject().lengthUnit.Get());
    EXPECT_DOUBLE_EQ(haul->get_sourceCenterStation_u().GetValue(), 50.0);

    // The attempts run inside a transaction, so a refusal comes from the properties themselves and
    // not from a transaction that was never opened. The values are read again afterwards because a
    // false return alone would not prove that nothing was written.
    InTransaction([&] {
        EXPECT_FALSE(haul->quantity.Set(3.0));
        EXPECT_FALSE(haul->FindProperty("distance")->SetValue(std::any(1.0)));
        EXPECT_FALSE(haul->FindProperty("distance")->IsEditable());
    });
    EXPECT_DOUBLE_EQ(haul->quantity(), 8.0);
    EXPECT_DOUBLE_EQ(haul->distance(), 1020.0);

    // The copy is a sibling under the same source and arrives at the same destination.
    EXPECT_EQ(copy->GetSource(), source);
    EXPECT_EQ(copy->destination(), destination);
    EXPECT_EQ(copy->route(), Across());
    EXPECT_DOUBLE_EQ(copy->destinationQuantity(), 10.0);
    // A count of exactly one catches both a clone that was never registered at its destination and
    // one that was registered twice.
    const auto& incoming = destination->incomingHauls.Get();
    EXPECT_EQ(std::count(incoming.begin(), incoming.end(), copy), 1);
}

// The spans list, for each location in turn, the station where the haul comes in and the one where
// it leaves. The source's centre opens the first span and the destination's centre closes the
// last: 50 to 1000 on A, then 0 to 250 on B. The route string joins the location names from the
// same walk.
TEST_F(HaulTest, LocationSpansFollowTheRoute)
{
    Task* second = nullptr;
    // It lies on A like the source but has its own centre at 500, so a haul to it needs no route
    // and still covers ground.
    InTransaction([&] { second = &NewTask(*earth, *a, 400, 600, 200); });
    using Spans = Haul::LocationSpans;
    struct Case {
        const char* label;
        Task* HaulTest::*target;
        Route route;
        Spans spans;
        std::string routeString;
        const char* error;
    };
    Task* HaulTest::*toDestination = &HaulTest::destination;
    Task* HaulTest::*toSource = &HaulTest::source;
    // The bad routes fail at different points of the walk. Without a route the walk ends on A
    // although the destination is on B; a third entry has no partner for its crossing; and a route
    // that begins with the B end does not fit a haul that starts on A. The expected texts are the
    // failed conditions themselves, so rewording those conditions changes these rows.
    const Case cases[] = {
        {"one crossing", toDestination, Across(), {{a, 50, 1000}, {b, 0, 250}}, "A \u2192 B", nullptr},
        {"no route across two locations", toDestination, {}, {}, "",
         "std::get<0>(result.back()) == destination()->location()"},
        {"a crossing without its exit", toDestination, {{i, true}, {i, false}, {i, false}}, {}, "",
         "i->first == is"},
        {"starting on the wrong location", toDestination, {{i, false}, {i, true}}, {}, "",
         "&GetLocation(*is, i->second) == std::get<0>(result.back())"},
        {"within one task", toSource, {}, {{a, 50, 50}}, "A", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        Haul* haul = InTransaction([&] { return &NewHaul(*source, *(this->*row.target), 1, row.route); });
        if (row.error == nullptr) {
            EXPECT_EQ(haul->GetHaulLocationSpans(), row.spans);
            EXPECT_EQ(haul->GetRouteString(), row.routeString);
            // The property and the method must give the same text.
            EXPECT_EQ(haul->routeString.Get(), row.routeString);
        } else {
            try {
                haul->GetRouteString();
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), row.error);
            }
        }
    }
    // The same location twice, with the destination's own centre.
    Haul* along = InTransaction([&] { return &NewHaul(*source, *second, 1); });
    EXPECT_EQ(along->GetHaulLocationSpans(), (Spans{{a, 50, 500}}));
    // Only a route that starts elsewhere is refused by the object check.
    Haul* wrong = InTransaction([&] { return &NewHaul(*source, *destination, 1, {{i, false}, {i, true}}); });
    EXPECT_THROW(wrong->CheckObject(), std::runtime_error);
    Haul* missing = InTransaction([&] { return &NewHaul(*source, *destination, 1); });
    EXPECT_NO_THROW(missing->CheckObject());
    // A location without a name adds no arrow of its own.
    Haul* unnamed = InTransaction([&] {
        Location& nameless = NewLocation("");
        Intersection& joint = NewIntersection(nameless, 0, *b, 100, 5, false);
        Task& start = NewTask(*earth, nameless, 0, 100, 100);
        return &NewHaul(start, *destination, 1, {{&joint, true}, {&joint, false}});
    });
    EXPECT_EQ(unnamed->GetRouteString(), "B");
}

struct Piece {
    double start, center, end, quantity;
};

// The split task and the new task already have their shortened ranges while the haul still covers
// the old one, which is the state SplitAtStation has to settle. The haul's quantity is shared in
// the ratio of the two tasks' amounts: with 60 below and 40 above, 10 becomes 6 and 4.
TEST_F(HaulTest, SplitAtStationSharesTheHaulByTheAmountsOnEitherSide)
{
    struct Case {
        const char* label;
        bool atSource;
        double below, above;  // amounts of the split task below and of the new task above 60 (or 260)
        double station;
        std::vector<Piece> kept, moved;
    };
    // A side with no amount gets no piece, and the other piece carries the full 10 but only over
    // its own side, such as [0, 60) with centre 30. If both amounts are 0, the lengths decide: 60
    // and 40 of 100 again give 6 and 4. A station at either end cuts nothing, so the haul keeps
    // its full range and goes to one task whole.
    const Case cases[] = {
        {"by amounts", true, 60, 40, 60, {{0, 30, 60, 6}}, {{60, 80, 100, 4}}},
        {"at the end", true, 60, 40, 100, {{0, 50, 100, 10}}, {}},
        {"at the start", true, 60, 40, 0, {}, {{0, 50, 100, 10}}},
        {"nothing above stays whole", true, 60, 0, 60, {{0, 30, 60, 10}}, {}},
        {"nothing below moves whole", true, 0, 40, 60, {}, {{60, 80, 100, 10}}},
        {"nothing at all goes by length", true, 0, 0, 60, {{0, 30, 60, 6}}, {{60, 80, 100, 4}}},
        {"at the destination", false, 60, 40, 260, {{200, 230, 260, 6}}, {{260, 280, 300, 4}}},
        {"destination, nothing below", false, 0, 40, 260, {}, {{260, 280, 300, 10}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        Task* split = nullptr;
        Task* part = nullptr;
        Haul* haul = nullptr;
        InTransaction([&] {
            if (row.atSource) {
                split = &NewTask(*earth, *a, 0, 60, row.below);
                part = &NewTask(*earth, *a, 60, 100, row.above);
                haul = new Haul(*split, 0, 50, 100, *destination, 200, 250, 300, 10, *earth, nullptr, 0, {},
                                date::Date(), date::Date(), true);
            } else {
                split = &NewTask(*fill, *b, 200, 260, row.below);
                part = &NewTask(*fill, *b, 260, 300, row.above);
                haul = new Haul(*source, 0, 50, 100, *split, 200, 250, 300, 10, *earth, nullptr, 0, {}, date::Date(),
                                date::Date(), true);
            }
            haul->NotifyCreated();
        });
        // The split may remove the haul, so its id is kept for the check at the end of the row and
        // the pointer is not used again.
        const serialization::ObjectIdType id = haul->GetObjectId();
        InTransaction([&] { haul->SplitAtStation(row.station, row.atSource, *part); });

        // Pieces are looked up from the side that was split, because only that end of the haul
        // changes its task: children for a source, incoming hauls for a destination.
        auto piecesOf = [&](const Task& task) {
            std::vector<Haul*> hauls;
            if (row.atSource) {
                hauls = HaulsOf(task);
            } else {
                hauls = task.incomingHauls.Get();
            }
            return hauls;
        };
        auto expectPieces = [&](const Task& task, const std::vector<Piece>& expected, const char* which) {
            SCOPED_TRACE(which);
            const std::vector<Haul*> hauls = piecesOf(task);
            // A wrong count must end the comparison, since the loop indexes both lists by the same
            // k. An assertion returns only from this lambda, so the other task is still checked.
            ASSERT_EQ(hauls.size(), expected.size());
            for (std::size_t k = 0; k < hauls.size(); ++k) {
                const Haul& piece = *hauls[k];
                const double start = row.atSource ? piece.sourceStartStation() : piece.destinationStartStation();
                const double center = row.atSource ? piece.sourceCenterStation() : piece.destinationCenterStation();
                const double end = row.atSource ? piece.sourceEndStation() : piece.destinationEndStation();
                EXPECT_NEAR(start, expected[k].start, 1e-9);
                EXPECT_NEAR(center, expected[k].center, 1e-9);
                EXPECT_NEAR(end, expected[k].end, 1e-9);
                EXPECT_NEAR(piece.quantity(), expected[k].quantity, 1e-9);
                // The other side and the rest of the haul are unchanged.
                EXPECT_DOUBLE_EQ(row.atSource ? piece.destinationCenterStation() : piece.sourceCenterStation(),
                                 row.atSource ? 250.0 : 50.0);
                // The haul was built with its last argument true, and the pieces must carry that
                // on.
                EXPECT_TRUE(piece.calculated());
            }
        };
        expectPieces(*split, row.kept, "kept");
        expectPieces(*part, row.moved, "moved");
        // The original object survives only if the station lies at or beyond the end of its range.
        // In the other rows it is replaced, even where a single piece holds the whole quantity or
        // the whole range moves to the new task.
        const bool unchanged = utils::IsGreaterOrEqual(row.station, row.atSource ? 100.0 : 300.0);
        EXPECT_EQ(IsAlive(id), unchanged);
    }
}

/// One part of a split haul: its centre on the split side and its distance.
struct MeasuredPart {
    double center, distance;
};

// After a split each part gets the distance between its own centres along its route, plus the
// offsets of both tasks. For the source row with offsets, centre 30 gives 970 on A, 20 for the
// crossing, 250 on B and 5 + 7 of offset: 1252. If no way is open, the part keeps the distance of
// the haul it came from.
TEST_F(HaulTest, SplitPartsAreMeasuredBetweenTheirOwnCentresAndKeepTheViewMarks)
{
    // Near: a location without intersections, a cut [0, 500) and a fill [1200, 1800) on it.
    // Across: the cut on A [0, 100), the fill on B [200, 300), over I (A 1000 to B 0, 20).
    const date::Date dayStart(2024, 3, 4, 8);
    // Near has a single location and an empty route. The other values share the two-location
    // layout and differ in what closes the way: nothing, a break on the first location, or the
    // times of the task that controls the intersection.
    enum class Network { Near, Across, AcrossBlocked, AcrossClosedThen, AcrossOpenThen };
    struct Case {
        const char* label;
        Network network;
        bool atSource;
        double station;  // 0: into intervals of 200 instead
        double sourceOffset, destinationOffset;
        std::vector<MeasuredPart> parts;  // by centre; 999: the haul's own distance
    };
    // On one location the distance is the gap between the centres: the cut's centre is 250, so a
    // part at 1350 is 1100 away. Intervals of 200 divide [1200, 1800) into three parts with
    // centres 1300, 1500 and 1700. With the break, the part at 30 keeps 999 while the one at 80 is
    // measured as 920 + 20 + 250 = 1190, so parts of one split are judged separately.
    const Case cases[] = {
        {"destination, one location", Network::Near, false, 1500, 0, 0, {{1350, 1100}, {1650, 1400}}},
        {"source, one location", Network::Near, true, 250, 0, 0, {{125, 1375}, {375, 1125}}},
        {"destination into intervals", Network::Near, false, 0, 0, 0,
         {{1300, 1050}, {1500, 1250}, {1700, 1450}}},
        {"destination, across", Network::Across, false, 260, 0, 0, {{230, 1200}, {280, 1250}}},
        {"source, across, with offsets", Network::Across, true, 60, 5, 7, {{30, 1252}, {80, 1202}}},
        // A break over [20, 40] of A closes the lower part's centre: it keeps the old values.
        {"no route keeps the old", Network::AcrossBlocked, true, 60, 0, 0, {{30, 999}, {80, 1190}}},
        // I is open only while its timing task runs; the haul runs at 8:00 on 4 March.
        {"closed at the haul's time", Network::AcrossClosedThen, false, 260, 0, 0,
         {{230, 999}, {280, 999}}},
        {"open at the haul's time", Network::AcrossOpenThen, false, 260, 0, 0, {{230, 1200}, {280, 1250}}},
    };
    const serialization::Color mark = serialization::Color::FromArgb(255, 10, 20, 30);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        Task* cut = nullptr;
        Task* fillTask = nullptr;
        Intersection* joint = nullptr;
        InTransaction([&] {
            const bool near = row.network == Network::Near;
            Location& from = NewLocation(std::string(row.label) + " from");
            // For Near both references name the same location, so the cut and the fill lie on it
            // together.
            Location& to = near ? from : NewLocation(std::string(row.label) + " to");
            if (!near) {
                joint = &NewIntersection(from, 1000, to, 0, 20, true);
            }
            cut = near ? &NewTask(*earth, from, 0, 500, 500) : &NewTask(*earth, from, 0, 100, 100);
            fillTask = near ? &NewTask(*fill, to, 1200, 1800, 600) : &NewTask(*fill, to, 200, 300, 100);
            cut->offset.Set(row.sourceOffset);
            fillTask->offset.Set(row.destinationOffset);
            if (row.network == Network::AcrossBlocked) {
                auto* closed = new UsageBreak(from);
                closed->NotifyCreated();
                closed->startStation.Set(20.0);
                closed->endStation.Set(40.0);
            }
            if (row.network == Network::AcrossClosedThen || row.network == Network::AcrossOpenThen) {
                // The controlling task runs on 4 March in the open row and on 5 March in the
                // closed one. Only the haul's own time, 8:00 to 10:00 on 4 March, makes the
                // difference between the two rows.
                Task& works = NewTask(*earth, from, 900, 1000, 10);
                works.mustHaul.Set(false);
                const bool open = row.network == Network::AcrossOpenThen;
                works.startTime.Set(open ? date::Date(2024, 3, 4) : date::Date(2024, 3, 5));
                works.finishTime.Set(open ? date::Date(2024, 3, 5) : date::Date(2024, 3, 6));
                joint->timingTask.Set(&works);
            }
            const bool timed = row.network == Network::AcrossClosedThen || row.network == Network::AcrossOpenThen;
            const Route route = near ? Route{} : Route{{joint, true}, {joint, false}};
            // The stations are read from the tasks, so the haul covers both of them fully before
            // the split. The distance 999 fits none of the measured results, which makes a value
            // that was merely kept easy to tell from one that was worked out.
            auto* haul = new Haul(*cut, *cut->GetStartStation(), *cut->GetCenterOfMass(), *cut->GetEndStation(),
                                  *fillTask, *fillTask->GetStartStation(), *fillTask->GetCenterOfMass(),
                                  *fillTask->GetEndStation(), 50, *earth, nullptr, 999, route,
                                  timed ? dayStart : date::Date(), timed ? dayStart + date::Hours(2) : date::Date(),
                                  false);
            haul->NotifyCreated();
            haul->SetProperty("MassHaulView/visible", true);
            haul->SetProperty("MassHaulView/locked", true);
            haul->SetProperty("color", mark);
        });
        Task& side = row.atSource ? *cut : *fillTask;
        InTransaction([&] {
            // The side is split through the task and not through the haul, so this also covers the
            // path from a task split down to its hauls.
            if (row.station == 0) {
                SplitByStations(side, 200);
            } else {
                side.SplitByStation(row.station);
            }
        });

        // The new tasks are not known by pointer, so the parts are gathered from the whole
        // project. Earlier rows left their hauls there too; comparing the unsplit end with this
        // row's task keeps those out.
        std::vector<const Haul*> parts;
        for (const Task* task : GetProject().GetTasks(true)) {
            for (const Haul* part : row.atSource ? HaulsOf(*task) : task->incomingHauls.Get()) {
                if ((row.atSource ? part->destination() : part->GetSource()) == (row.atSource ? fillTask : cut)) {
                    parts.push_back(part);
                }
            }
        }
        const auto centre = [&](const Haul* part) {
            return row.atSource ? part->sourceCenterStation() : part->destinationCenterStation();
        };
        // The order in which tasks are listed need not follow the stations, while the expected
        // parts are listed by centre.
        std::sort(parts.begin(), parts.end(), [&](const Haul* x, const Haul* y) { return centre(x) < centre(y); });
        ASSERT_EQ(parts.size(), row.parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            SCOPED_TRACE(k);
            const Haul& part = *parts[k];
            EXPECT_NEAR(centre(&part), row.parts[k].center, 1e-9);
            EXPECT_NEAR(part.distance(), row.parts[k].distance, 1e-9);
            // The route stays on the part even when it was closed and the distance could not be
            // measured anew.
            EXPECT_EQ(part.route(), row.network == Network::Near ? Route{} : (Route{{joint, true}, {joint, false}}));
            EXPECT_EQ(part.GetPropertyValue("MassHaulView/visible", false), true);
            EXPECT_EQ(part.GetPropertyValue("MassHaulView/locked", false), true);
            EXPECT_EQ(part.GetPropertyValue("color", serialization::Color()), mark);
        }
    }
}

// One undo must take back the split as a whole: both parts go, and the single haul returns with
// its old distance of 1500 - 250 = 1250. The redo must then give the measured distances again, and
// the property must follow in both directions.
TEST_F(HaulTest, UndoAndRedoOfASplitBringBackTheDistancesAndTheViewMarks)
{
    Task* fillTask = nullptr;
    InTransaction([&] {
        Location& road = NewLocation("Road");
        Task& cut = NewTask(*earth, road, 0, 500, 500);
        fillTask = &NewTask(*fill, road, 1200, 1800, 600);
        NewHaul(cut, *fillTask, 50, {}, 1250).SetProperty("MassHaulView/visible", true);
    });
    // Puts all incoming hauls of the project into one text, as centre, distance and mark, so a
    // single comparison catches a missing, extra or changed haul. The numbers are cut to whole
    // ones, and the order is that of the project's task list.
    const auto state = [&] {
        std::string text;
        for (const Task* task : GetProject().GetTasks(true)) {
            for (const Haul* haul : task->incomingHauls.Get()) {
                text += std::to_string(static_cast<int>(haul->destinationCenterStation())) + ":" +
                        std::to_string(static_cast<int>(haul->distance())) +
                        (haul->GetPropertyValue("MassHaulView/visible", false) ? " shown " : " hidden ");
            }
        }
        return text;
    };
    // Redo is called outside InTransaction, so the demand for an open transaction is lifted for
    // this call and put back before any later change.
    const auto redo = [&] {
        Manager().SetTransactionRequired(false);
        History().Redo();
        Manager().SetTransactionRequired(true);
    };
    InTransaction([&] { fillTask->SplitByStation(1500); });
    EXPECT_EQ(state(), "1350:1100 shown 1650:1400 shown ");
    Undo();
    EXPECT_EQ(state(), "1500:1250 shown ");
    redo();
    EXPECT_EQ(state(), "1350:1100 shown 1650:1400 shown ");
}

// Splits a haul's destination in two and joins the tasks again. The two hauls stay separate after
// the merge and keep their centres, 1350 and 1650, instead of both moving to the merged task's
// centre at 1500. Their distances from the cut's centre at 250 therefore remain 1100 and 1400.
TEST_F(HaulTest, AMergeKeepsTheViewMarksOfTheHaulsItMakesAnewAndTheirDistances)
{
    const serialization::Color mark(0xFF2040C0u);
    Task* fillTask = nullptr;
    InTransaction([&] {
        Location& road = NewLocation("Road");
        Task& cut = NewTask(*earth, road, 0, 500, 500);
        fillTask = &NewTask(*fill, road, 1200, 1800, 600);
        Haul& haul = NewHaul(cut, *fillTask, 50, {}, 1250);
        haul.SetProperty("MassHaulView/visible", true);
        haul.SetProperty("MassHaulView/locked", true);
        haul.SetProperty("color", mark);
        // Properties of several value types are set, so that a flag, a colour and plain numbers
        // all have to survive the split and then the merge.
        haul.SetProperty("MassHaulView/x", 0.25);
        haul.SetProperty("MassHaulView/y", 40.0);
    });
    Task* part = InTransaction([&] { return fillTask->SplitByStation(1500); });
    ASSERT_NE(part, nullptr);
    const TaskSet merged = InTransaction([&] { return MergeTasks({fillTask, part}); });
    ASSERT_EQ(merged.size(), 1u);
    // This is a copy, so sorting it leaves the task's own list in its order.
    Task::HaulList hauls = (*merged.begin())->incomingHauls.Get();
    std::sort(hauls.begin(), hauls.end(), [](const Haul* x, const Haul* y) {
        return x->destinationCenterStation() < y->destinationCenterStation();
    });
    // Each haul still delivers to the stretch it did, over its own distance.
    ASSERT_EQ(hauls.size(), 2u);
    EXPECT_NEAR(hauls[0]->destinationCenterStation(), 1350, 1e-9);
    EXPECT_NEAR(hauls[0]->distance(), 1100, 1e-9);
    EXPECT_NEAR(hauls[1]->destinationCenterStation(), 1650, 1e-9);
    EXPECT_NEAR(hauls[1]->distance(), 1400, 1e-9);
    for (const Haul* haul : hauls) {
        SCOPED_TRACE(haul->destinationCenterStation());
        EXPECT_EQ(haul->GetPropertyValue("MassHaulView/visible", false), true);
        EXPECT_EQ(haul->GetPropertyValue("MassHaulView/locked", false), true);
        EXPECT_EQ(haul->GetPropertyValue("color", serialization::Color()), mark);
        EXPECT_EQ(haul->GetPropertyValue("MassHaulView/x", 0.0), 0.25);
        EXPECT_EQ(haul->GetPropertyValue("MassHaulView/y", 0.0), 40.0);
    }
}

// Units are the number of trucks needed to move the quantity in the haul's work time. A cycle is
// the way there and back plus the extra time: 2 * 1500 / 5 + 600 = 1200 seconds. In 36000 seconds
// a truck makes 30 trips; 1000 at 10 a load needs 100 trips, so 100 / 30 is rounded up to 4.
TEST_F(HaulTest, HaulResourceUnitsCoverTheQuantityWithinTheSpan)
{
    const date::Date start(2024, 1, 1, 8);
    const date::Date finish(2024, 1, 1, 18);
    const Calendar* calendar = source->calendar.Get();
    ASSERT_NE(calendar, nullptr);
    // The worked example needs 36000 seconds of work between start and finish.
    ASSERT_EQ(calendar->GetWorkDuration(start, finish).GetTotalSeconds(), 36000);

    HaulResource* trucks = nullptr;
    InTransaction([&] {
        trucks = new HaulResource(GetProject());
        trucks->NotifyCreated();
        // The class is set on the destination's location, so a resource that avoids it is ruled
        // out by the route's far end alone.
        b->roadClass.Set(std::string("forest"));
    });
    struct Case {
        const char* label;
        double quantity, distance;
        long long extraSeconds;
        std::optional<double> capacity, maxDistance;
        bool timed, zeroWork, excludeForest;
        double units;
    };
    // A quantity of 900 needs 90 trips, exactly 3 trucks, so an exact result must not be rounded
    // up further. The largest distance is inclusive: 1500 passes with a limit of 1500. Zero means
    // the resource cannot do the haul or there is no time span. One is the answer when the work
    // time or the cycle is zero, where the division has no useful result.
    const Case cases[] = {
        {"worked example", 1000, 1500, 600, 10, {}, true, false, false, 4},
        {"an exact number of loads", 900, 1500, 600, 10, {}, true, false, false, 3},
        {"no time span", 1000, 1500, 600, 10, {}, false, false, false, 0},
        {"no capacity for the material", 1000, 1500, 600, {}, {}, true, false, false, 0},
        {"too far for the resource", 1000, 1500, 600, 10, 1000, true, false, false, 0},
        {"within its distance", 1000, 1500, 600, 10, 1500, true, false, false, 4},
        {"no work time", 1000, 1500, 600, 10, {}, true, true, false, 1},
        {"an instant cycle still needs a truck", 1000, 0, 0, 10, {}, true, false, false, 1},
        {"a road class the resource avoids", 1000, 1500, 600, 10, {}, true, false, true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        Haul* haul = InTransaction([&] {
            // The resource is shared by the rows, so each row sets all the values it depends on
            // and nothing carries over. A row without a capacity still gets one for Fill, to show
            // that the material at the source counts and not the one at the destination.
            HaulResource::CapacityMap capacities;
            if (row.capacity) {
                capacities[earth] = *row.capacity;
            } else {
                capacities[fill] = 10;
            }
            trucks->capacities.Set(capacities);
            trucks->extraDuration.Set(date::Seconds(row.extraSeconds));
            trucks->speed.Set(5.0);
            trucks->maxDistance.Set(row.maxDistance);
            trucks->exceptions.Set(row.excludeForest ? HaulResource::StringSet{"forest"} : HaulResource::StringSet{});
            const date::Date from = row.timed ? start : date::Date();
            // Start and finish are equal here, which the constructor allows, so the haul has a
            // time but no work in it.
            const date::Date to = row.timed ? (row.zeroWork ? start : finish) : date::Date();
            auto* made = new Haul(*source, 0, 50, 100, *destination, 200, 250, 300, row.quantity, *earth, nullptr,
                                  row.distance, Across(), from, to, false);
            made->NotifyCreated();
            return made;
        });
        EXPECT_DOUBLE_EQ(haul->GetHaulResourceUnits(*trucks), row.units);
    }
}

// A haul must not outlive what it refers to. It goes when a task, its refined material or an
// intersection on its route is destroyed, and also when a task or an intersection moves so that
// the route no longer joins the two locations. Changed stations or a changed length leave it in
// place, since the crossing still joins the same two.
TEST_F(HaulTest, HaulGoesWithWhatItRestsOn)
{
    // Each row gets a fresh set of objects, because the changes destroy or move them and the next
    // row would otherwise start from a broken world.
    struct World {
        Location* c = nullptr;
        Intersection* crossing = nullptr;
        Material* refined = nullptr;
        Task* from = nullptr;
        Task* to = nullptr;
    };
    struct Case {
        const char* label;
        std::function<void(World&)> change;
        bool survives;
    };
    // C plays no part in the haul. It is the place to move things to, and destroying it shows that
    // the removal does not reach hauls that have nothing to do with the object.
    const Case cases[] = {
        {"route intersection destroyed", [](World& w) { w.crossing->Destroy(); }, false},
        {"route intersection moved to another location",
         [](World& w) { w.crossing->locationTo.Set(w.c); }, false},
        {"route intersection re-parented", [](World& w) { w.crossing->parent.Set(w.c); }, false},
        {"route intersection stations changed", [](World& w) { w.crossing->stationFrom.Set(990.0); }, true},
        {"route intersection length changed", [](World& w) { w.crossing->length.Set(99.0); }, true},
        {"source moved", [](World& w) { w.from->location.Set(w.c); }, false},
        {"destination moved", [](World& w) { w.to->location.Set(w.c); }, false},
        {"destination destroyed", [](World& w) { w.to->Destroy(); }, false},
        {"source destroyed", [](World& w) { w.from->Destroy(); }, false},
        {"refined material destroyed", [](World& w) { w.refined->Destroy(); }, false},
        {"unrelated location destroyed", [](World& w) { w.c->Destroy(); }, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        World world;
        const serialization::ObjectIdType id = InTransaction([&] {
            world.c = &NewLocation("C");
            world.crossing = &NewIntersection(*a, 900, *b, 10, 5, true);
            world.refined = &NewMaterial("Gravel");
            world.from = &NewTask(*earth, *a, 0, 100, 100);
            world.to = &NewTask(*fill, *b, 200, 300, 100);
            return NewHaul(*world.from, *world.to, 5, {{world.crossing, true}, {world.crossing, false}}, 0,
                           world.refined)
                .GetObjectId();
        });
        InTransaction([&] { row.change(world); });
        EXPECT_EQ(IsAlive(id), row.survives);
    }
}

// Several values differ from what would be worked out anew: the centres are 40 and 260 instead of
// 50 and 250, and the distance is 1020 although the route measures 960 + 20 + 260 = 1240. A reader
// that filled in fresh values instead of the stored ones would fail here.
TEST_F(HaulTest, StoredHaulComesBackWhole)
{
    const serialization::ObjectIdType id = InTransaction([&] {
        auto* haul = new Haul(*source, 0, 40, 100, *destination, 200, 260, 300, 8, *earth, fill, 1020, Across(),
                              date::Date(2024, 3, 1, 7), date::Date(2024, 3, 2, 16), true);
        haul->NotifyCreated();
        return haul->GetObjectId();
    });
    Project& reopened = RoundTrip();
    auto* haul = dynamic_cast<Haul*>(reopened.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(haul, nullptr);
    ASSERT_NE(haul->GetSource(), nullptr);
    ASSERT_NE(haul->destination(), nullptr);
    // The reopened project holds its own objects, so the two sides are compared by id and not by
    // pointer.
    EXPECT_EQ(haul->GetSource()->GetObjectId(), source->GetObjectId());
    EXPECT_EQ(haul->destination()->GetObjectId(), destination->GetObjectId());
    ASSERT_NE(haul->refined(), nullptr);
    EXPECT_EQ(haul->refined()->GetObjectId(), fill->GetObjectId());
    EXPECT_EQ(haul->sourceMaterial()->GetObjectId(), earth->GetObjectId());
    EXPECT_DOUBLE_EQ(haul->sourceCenterStation(), 40.0);
    EXPECT_DOUBLE_EQ(haul->destinationCenterStation(), 260.0);
    EXPECT_DOUBLE_EQ(haul->quantity(), 8.0);
    EXPECT_DOUBLE_EQ(haul->destinationQuantity(), 10.0);
    EXPECT_DOUBLE_EQ(haul->distance(), 1020.0);
    EXPECT_EQ(haul->startTime(), date::Date(2024, 3, 1, 7));
    EXPECT_EQ(haul->finishTime(), date::Date(2024, 3, 2, 16));
    EXPECT_TRUE(haul->calculated());
    ASSERT_EQ(haul->route().size(), 2u);
    EXPECT_EQ(haul->route()[0].first->GetObjectId(), i->GetObjectId());
    EXPECT_TRUE(haul->route()[0].second);
    EXPECT_FALSE(haul->route()[1].second);
    EXPECT_EQ(haul->GetRouteString(), "A \u2192 B");
    // The incoming list must be restored together with the haul, with one entry and no duplicate.
    const auto& incoming = haul->destination()->incomingHauls.Get();
    EXPECT_EQ(std::count(incoming.begin(), incoming.end(), haul), 1);
    EXPECT_NO_THROW(haul->CheckObject());
}

// Starts from a file as it is written now and edits its text, so each block differs from a good
// file only in the fields it is about. All blocks look for the same haul by its id in a newly
// opened project.
TEST_F(HaulTest, OldFieldNamesAndDamagedNumbersInAFile)
{
    const serialization::ObjectIdType id = InTransaction([&] { return NewHaul(*source, *destination, 8, Across(), 1020).GetObjectId(); });
    const std::string xml = SaveXml();
    const std::string earthId = serialization::UuidToString(earth->GetObjectId());
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    auto find = [id](Project& project) {
        return dynamic_cast<Haul*>(project.GetManager().GetObjectManager().GetObject(id));
    };
    {
        SCOPED_TRACE("old names win");
        // Both the current and the older element are present with different values, 8 and 4, so
        // the result shows which one wins. The older destination amount of 5 agrees with 4 at the
        // rate of 1.25.
        std::string old = ReplaceOnce(xml, "<quantity type=\"double\">8</quantity>",
                                      "<quantity type=\"double\">8</quantity><amount type=\"double\">4</amount>");
        old = ReplaceOnce(old, "<destinationQuantity type=\"double\">10</destinationQuantity>",
                          "<destinationQuantity type=\"double\">10</destinationQuantity><destinationAmount "
                          "type=\"double\">5</destinationAmount><destinationMaterialType type=\"uuid\">" +
                              earthId + "</destinationMaterialType>");
        // Here the current element no longer names Earth, so the material can only be found
        // through the older one.
        old = ReplaceOnce(old, "<sourceMaterial type=\"uuid\">" + earthId + "</sourceMaterial>",
                          "<sourceMaterial type=\"uuid\">" + nil + "</sourceMaterial><sourceMaterialType type=\"uuid\">" +
                              earthId + "</sourceMaterialType>");
        Haul* haul = find(OpenXml(old));
        ASSERT_NE(haul, nullptr);
        EXPECT_DOUBLE_EQ(haul->quantity(), 4.0);
        EXPECT_DOUBLE_EQ(haul->destinationQuantity(), 5.0);
        ASSERT_NE(haul->sourceMaterial(), nullptr);
        EXPECT_EQ(haul->sourceMaterial()->GetObjectId(), earth->GetObjectId());
        // The file names Earth as the destination's material, yet the haul answers Fill: the
        // material comes from the destination task and not from this old field.
        ASSERT_NE(haul->GetDestinationMaterial(), nullptr);
        EXPECT_EQ(haul->GetDestinationMaterial()->GetObjectId(), fill->GetObjectId());
    }
    {
        SCOPED_TRACE("the oldest material field is read last");
        const std::string old = ReplaceOnce(xml, "<sourceMaterial type=\"uuid\">" + earthId + "</sourceMaterial>",
                                            "<sourceMaterial type=\"uuid\">" + nil +
                                                "</sourceMaterial><sourceQuantityType type=\"uuid\">" + earthId +
                                                "</sourceQuantityType>");
        Haul* haul = find(OpenXml(old));
        ASSERT_NE(haul, nullptr);
        ASSERT_NE(haul->sourceMaterial(), nullptr);
        EXPECT_EQ(haul->sourceMaterial()->GetObjectId(), earth->GetObjectId());
    }
    {
        SCOPED_TRACE("a damaged destination quantity is derived again");
        // This value can be replaced because it follows from others that are intact: 8 at 1.25
        // gives 10 again.
        Haul* haul = find(OpenXml(ReplaceOnce(xml, "<destinationQuantity type=\"double\">10</destinationQuantity>",
                                              "<destinationQuantity type=\"double\">nan</destinationQuantity>")));
        ASSERT_NE(haul, nullptr);
        EXPECT_DOUBLE_EQ(haul->destinationQuantity(), 10.0);
        EXPECT_NO_THROW(haul->CheckObject());
    }
    {
        SCOPED_TRACE("a haul with a damaged distance is dropped");
        // Unlike the destination quantity, the distance is not worked out again on reading, so the
        // haul is left out. The destination task must still load, and its incoming list must not
        // keep an entry for the dropped haul.
        Project& reopened = OpenXml(
            ReplaceOnce(xml, "<distance type=\"double\">1020</distance>", "<distance type=\"double\">nan</distance>"));
        EXPECT_EQ(find(reopened), nullptr);
        auto* target =
            dynamic_cast<Task*>(reopened.GetManager().GetObjectManager().GetObject(destination->GetObjectId()));
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->incomingHauls.Get().empty());
    }
}

}  // namespace
}  // namespace mw::domain::test
