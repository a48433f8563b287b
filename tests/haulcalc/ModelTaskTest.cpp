/*
 * Checks the parts a model is made of, without a model or a solver: cuts, fills and facilities are
 * built directly, linked by hauls and asked for their rows. Maxima and hauls come first, since
 * MakeConstraints builds the rows from them and GetConstraints then hands the rows out. Where a
 * solved amount is needed the test sets it by hand, and UpdateMaximums and Reset carry the
 * remaining capacity over. Refused calls are compared by their exact error text, which for a
 * failed assertion is the asserted expression.
 */
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HaulcalcTestUtils.h"
#include "common/TestUtils.h"
#include "haulcalc/Haul.h"
#include "haulcalc/ModelTask.h"
#include "utils/Log.h"

namespace mw::haulcalc::test {
namespace {

using mw::test::ErrorOf;

class ModelTaskTest : public HaulcalcTest {};

// Each case builds a temporary task and compares the error it raises. Rows count from 0 and slots
// from the task's first slot, so two rows allow 0 and 1, and two slots from slot 3 allow 3 and 4.
TEST_F(ModelTaskTest, ConstructionRefusesBadArguments)
{
    struct Case {
        std::function<void()> build;
        std::string error;
    };
    // A material with no source and no refining that is not used as a source either, so it has no
    // part in moving mass.
    domain::Material* none = InTransaction([this] { return MakeMaterial("nothing"); });
    // A row maximum of 0 is refused on input, though a solve may reduce one to 0; a time slot
    // maximum may be set to 0 to close the slot.
    const Case cases[] = {
        {[&] { Cut(*none, 1, 0, 1); }, "Non mass material encountered"},
        {[&] { Cut(*sand, 0, 0, 1); }, "Task must have positive number of rows"},
        {[&] { Cut(*sand, 1, -1, 1); }, "Invalid time slot"},
        {[&] { Cut(*sand, 1, 0, 0); }, "Task must have positive number of time slots"},
        {[&] { Cut(*sandFill, 1, 0, 1); }, "Invalid mass usage for cut"},
        {[&] { Fill(*sand, 1, 0, 1); }, "Invalid mass usage for fill"},
        {[&] { Facility(*sandFill, 0, 1); }, "Invalid mass usage for facility"},
        {[&] { Cut(*sand, 2, 0, 1).SetRowMaximum(2, 5); }, "Invalid row"},
        {[&] { Cut(*sand, 2, 3, 2).SetTimeSlotMaximum(5, 5); }, "Invalid timeslot"},
        {[&] { Cut(*sand, 1, 0, 1).SetRowMaximum(0, -1); }, "Row maximum can't be negative"},
        {[&] { Cut(*sand, 1, 0, 1).SetRowMaximum(0, 0); }, "!mw::utils::AreEqual(maximum, 0)"},
        {[&] { Cut(*sand, 1, 0, 1).SetTimeSlotMaximum(0, -1); }, "Time slot maximum can't be negative"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.build), c.error);
    }
}

// A hard row with one haul says no more than a limit on that haul, so it is applied as a bound
// instead of taking up a row in the solver.
TEST_F(ModelTaskTest, HaulBoundsAreFoldedFromSingleTermRows)
{
    Cut cut(*sand, 1, 0, 1);
    Fill fill(*sandFill, 1, 0, 1);
    ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
    Haul& haul = *cut.GetOutgoingHauls().front();
    // No column is assigned until a solver is set up, and until a row tightens them the bounds are
    // 0 and DBL_MAX.
    EXPECT_EQ(haul.GetColumn(), -1);
    EXPECT_EQ(haul.GetSimplexMinimum(), 0);
    EXPECT_EQ(haul.GetSimplexMaximum(), DBL_MAX);
    EXPECT_EQ(haul.GetAmount(), 0);

    struct Case {
        double minimum, maximum, coefficient;
        double expectedMaximum;
    };
    // The row's maximum is divided by the coefficient: 10 / 0.8 = 12.5. A negative coefficient
    // swaps the sides: 0 <= -x gives x <= 0, so the row's minimum becomes the haul's maximum.
    const Case cases[] = {{0, 10, 0.8, 12.5}, {0, DBL_MAX, -1, 0}, {0, 0, -1, 0}};
    for (const Case& c : cases) {
        // A new haul for each case, because bounds only tighten and would carry over from one case
        // to the next.
        Haul fresh(cut, 0, 0, fill, 0, *sand, nullptr, 1, 1, {});
        Constraint row(c.minimum, c.maximum, false);
        row.AddHaul(fresh, c.coefficient);
        ASSERT_TRUE(row.IsColumnBound());
        row.ApplyColumnBound();
        EXPECT_DOUBLE_EQ(fresh.GetSimplexMaximum(), c.expectedMaximum);
        EXPECT_EQ(fresh.GetSimplexMinimum(), 0);
    }

    haul.UpdateSimplexMaximum(5);
    // The looser 8 is ignored after 5, so the order in which rows are applied does not matter. A
    // minimum of 6 above that maximum would leave no valid amount and is refused.
    haul.UpdateSimplexMaximum(8);
    EXPECT_EQ(haul.GetSimplexMaximum(), 5);
    EXPECT_EQ(ErrorOf([&] { haul.UpdateSimplexMinimum(6); }), "m_simplexMaximum >= m_simplexMinimum");

    EXPECT_EQ(ErrorOf([] { Constraint(5, 4, false); }), "m_maximum >= m_minimum");
    // A comparison with NaN is false, so the assertion catches it as written; turned round to
    // refuse maximum < minimum, it would let NaN through.
    EXPECT_EQ(ErrorOf([] { Constraint(0, std::nan(""), false); }), "m_maximum >= m_minimum");
    Constraint soft(4, 4, true);
    // A coefficient this close to 0 is refused, as turning the row into a bound would divide by
    // it.
    EXPECT_EQ(ErrorOf([&] { soft.AddHaul(haul, 1e-12); }), "false");
    soft.AddHaul(haul, -1);
    // One haul is not enough to fold a soft row: as a bound it would become hard and lose its
    // slack.
    EXPECT_FALSE(soft.IsColumnBound());
}

// A missing maximum means no limit and so no row, while must-haul decides the kind of row:
// optional gives a hard 0 to 100, must-haul a soft 100 to 100.
TEST_F(ModelTaskTest, RowsExistOnlyWhereMaximaAre)
{
    Cut cut(*sand, 2, 0, 1);
    Fill fill(*sandFill, 1, 0, 1);
    cut.SetRowMaximum(0, 100);
    cut.SetMustHaul(false);
    fill.SetMustHaul(false);
    ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
    ASSERT_TRUE(cut.AddHaul(1, 0, fill, 0, 1, 1, {}));
    cut.MakeConstraints();
    fill.MakeConstraints();

    std::vector<Constraint*> rows;
    cut.GetConstraints(rows);
    ASSERT_EQ(rows.size(), 1u);  // row 1 has no maximum and so no row
    EXPECT_EQ(rows[0]->GetMinimum(), 0);
    EXPECT_EQ(rows[0]->GetMaximum(), 100);
    EXPECT_FALSE(rows[0]->IsSoft());
    // Emptied before each use so that the count is that of one task.
    rows.clear();
    fill.GetConstraints(rows);
    EXPECT_TRUE(rows.empty());

    Cut mustHaul(*sand, 1, 0, 1);
    // Must-haul is not set here: it is the default for a cut.
    mustHaul.SetRowMaximum(0, 100);
    ASSERT_TRUE(mustHaul.AddHaul(0, 0, fill, 0, 1, 1, {}));
    mustHaul.MakeConstraints();
    rows.clear();
    mustHaul.GetConstraints(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetMinimum(), 100);
    EXPECT_EQ(rows[0]->GetMaximum(), 100);
    EXPECT_TRUE(rows[0]->IsSoft());
}

// A haul that the materials or slots rule out is an error of the caller; one that merely finds no
// capacity left yields null, so callers must check the result.
TEST_F(ModelTaskTest, AddHaulRulesRefuseOrSkip)
{
    Cut cut(*sand, 1, 0, 1);
    Fill fill(*sandFill, 1, 0, 1);
    Fill gravelOnly(*gravelFill, 1, 0, 1);
    Facility facility(*crusher, 0, 1);
    EXPECT_EQ(ErrorOf([&] { cut.AddHaul(0, 0, gravelOnly, 0, 1, 1, {}); }), "Cut::AddHaul: not suitable!");
    // The material passed with a facility is the output wanted from it. The crusher turns sand
    // into gravel, so asking for sand fails here and in the next check.
    EXPECT_EQ(ErrorOf([&] { cut.AddHaul(0, 0, facility, *sand, 1, 1, {}); }), "Cut::AddHaul: not suitable!");
    EXPECT_EQ(ErrorOf([&] { facility.AddHaul(0, fill, 0, *sand, 1, 1, {}); }),
              "Facility::AddHaul: impossible output material!");
    // Gravel is a possible output this time, but this fill takes sand alone.
    EXPECT_EQ(ErrorOf([&] { facility.AddHaul(0, fill, 0, *gravel, 1, 1, {}); }), "Facility::AddHaul: not suitable!");
    EXPECT_EQ(ErrorOf([&] { cut.AddHaul(0, 3, fill, 0, 1, 1, {}); }), "Invalid timeslot");

    // No capacity left: nothing is created, and no error.
    fill.SetTimeSlotMaximum(0, 0);
    EXPECT_FALSE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
    facility.SetOutputMaximum(0, *gravel, 0);
    EXPECT_FALSE(facility.AddHaul(0, gravelOnly, 0, *gravel, 1, 1, {}));
    EXPECT_TRUE(cut.GetOutgoingHauls().empty());
    EXPECT_TRUE(facility.GetOutgoingHauls().empty());
    // An output maximum of 0 stops deliveries from the facility, not hauls into it.
    EXPECT_TRUE(cut.AddHaul(0, 0, facility, *gravel, 1, 1, {}));
    EXPECT_EQ(facility.GetIncomingHauls().size(), 1u);
}

// MakeHaul creates a haul without linking it, and AddOutgoingHauls then links a whole list. Had
// MakeHaul linked it too, each cost would show up twice.
TEST_F(ModelTaskTest, HaulListsJoinInTheOrderGiven)
{
    // Hauls told apart by their cost; a list is given to the source at once, and the
    // source's list grows by it at the end, however many it had before.
    struct Case {
        std::string name;
        /// Hauls linked one by one first, then the lists in turn.
        std::vector<double> linked;
        std::vector<std::vector<double>> lists;
    };
    const Case cases[] = {
        {"one list", {}, {{1, 2, 3}}},
        {"lists after lists", {}, {{1}, {2, 3}, {4}}},
        {"an empty list first", {}, {{}, {1, 2}}},
        {"an empty list between", {}, {{1, 2}, {}, {3}}},
        {"after linked hauls", {1, 2}, {{3, 4}, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cut cut(*sand, 1, 0, 1);
        Fill fill(*sandFill, 1, 0, 1);
        std::vector<double> expected;
        for (double cost : c.linked) {
            ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, cost, 1, {}));
            expected.push_back(cost);
        }
        for (const std::vector<double>& costs : c.lists) {
            std::vector<std::unique_ptr<Haul>> list;
            for (double cost : costs) {
                list.push_back(cut.MakeHaul(0, 0, fill, 0, cost, 1, {}));
                expected.push_back(cost);
            }
            // Ownership moves to the cut and the caller's list is left empty, also when it was
            // empty to begin with.
            cut.AddOutgoingHauls(list);
            EXPECT_TRUE(list.empty());
        }
        std::vector<double> got;
        for (const auto& haul : cut.GetOutgoingHauls()) {
            got.push_back(haul->GetCostCoefficient());
        }
        EXPECT_EQ(got, expected);
    }
}

// First and last slot are both included, so 2 to 4 makes three active slots. The limits belong to
// one row: row 1 stays active in all six.
TEST_F(ModelTaskTest, RowsAreActiveBetweenTheirSlots)
{
    Cut cut(*sand, 2, 0, 6);
    cut.SetChunkFirstTimeSlot(0, 2);
    cut.SetChunkLastTimeSlot(0, 4);
    const bool expected[] = {false, false, true, true, true, false};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(cut.IsActiveInTimeSlot(0, slot), expected[slot]) << slot;
        EXPECT_TRUE(cut.IsActiveInTimeSlot(1, slot)) << slot;
    }
}

TEST_F(ModelTaskTest, FacilityBalanceRowsRunToItsLastSlot)
{
    Cut cut(*sand, 1, 3, 3);
    Facility facility(*crusher, 3, 3);
    Fill fill(*gravelFill, 1, 3, 3);
    ASSERT_TRUE(cut.AddHaul(0, 3, facility, *gravel, 1, 1, {}));
    ASSERT_TRUE(facility.AddHaul(4, fill, 0, *gravel, 1, 1, {}));
    facility.MakeConstraints();
    std::vector<Constraint*> rows;
    facility.GetConstraints(rows);
    // Each balance row sums what came in up to its slot less what went out. Slot 3 has the
    // incoming haul alone; slots 4 and 5 have both.
    ASSERT_EQ(rows.size(), 3u);  // no maxima: only the balance rows of slots 3, 4, 5
    // Until the last slot stock may pile up, so the row has no upper limit. In slot 5 the maximum
    // is 0: with 10 in, out must be exactly 10 by then. The minimum of 0 keeps the facility from
    // delivering more than it has received.
    const double maxima[] = {DBL_MAX, DBL_MAX, 0};
    const std::size_t terms[] = {1, 2, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->GetMinimum(), 0);
        EXPECT_EQ(rows[i]->GetMaximum(), maxima[i]);
        EXPECT_EQ(rows[i]->GetHauls().size(), terms[i]);
    }
    // The outgoing haul counts against the stock.
    EXPECT_EQ(rows[1]->GetHauls()[1].second, -1);
}

TEST_F(ModelTaskTest, UpdateMaximumsClampAndWarn)
{
    struct Case {
        double solved;
        bool warns;
    };
    // The overshoot is 0.0000005 in the first case, small enough to pass as rounding, and 0.01 in
    // the second, which is logged. Both end at a maximum of exactly 0.
    const Case cases[] = {{50.0000005, false}, {50.01, true}};
    for (const Case& c : cases) {
        Cut cut(*sand, 1, 0, 1);
        Fill fill(*sandFill, 1, 0, 1);
        cut.SetRowMaximum(0, 50);
        ASSERT_TRUE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
        cut.GetOutgoingHauls().front()->SetAmount(c.solved);
        utils::LogCapture log;
        cut.UpdateMaximums();
        EXPECT_EQ(cut.GetRowMaximum(0), 0.0);
        EXPECT_FALSE(cut.HasRowCapacity(0));
        EXPECT_EQ(log.GetText().find("Negative row maximum constraint: -0.0") != std::string::npos, c.warns)
            << log.GetText();
        cut.Reset();
        // Reset drops the hauls but keeps the used-up maximum, so the row offers nothing to a
        // later group.
        EXPECT_FALSE(cut.AddHaul(0, 0, fill, 0, 1, 1, {}));
    }
}

}  // namespace
}  // namespace mw::haulcalc::test
