/*
 * Tests the record of a finished haul: which values its constructor refuses and in what order,
 * that its values cannot be changed later, that it is destroyed with its material, and how it is
 * saved and read back. Objects are made and changed inside transactions, so that Undo can take
 * back one step at a time. The storage test edits the saved XML by hand to imitate files with
 * older field names or with a field left out.
 */
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "HaulTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/ActualHaul.h"
#include "serialization/StringConversion.h"

namespace mw::domain::test {
namespace {

using serialization::UuidToString;

// NaN compares false with everything, so a plain "distance < 0" would let it through; the table
// expects it to be refused like a negative distance.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ActualHaulTest : public HaulTestBase {
protected:
    ActualHaulTest()
    {
        // The materials get a transaction of their own before the test body starts, so an Undo in
        // a test takes back the test's last step and not the materials.
        InTransaction([&] {
            earth = &NewMaterial("Earth", "m3");
            rock = &NewMaterial("Rock", "t");
        });
    }

    ActualHaul& NewActualHaul(const Material& material, double quantity, double distance,
                              const date::Date& start = date::Date(), const date::Date& finish = date::Date())
    {
        // The project becomes the parent of the new haul. When the constructor throws,
        // NotifyCreated is not reached and the project's list of children has to stay as it was.
        // Call this inside a transaction.
        auto* haul = new ActualHaul(GetProject(), {10, 20}, {30, 40}, quantity, material, distance, start, finish);
        haul->NotifyCreated();
        return *haul;
    }

    Material* earth = nullptr;
    Material* rock = nullptr;
};

TEST_F(ActualHaulTest, ConstructorRefusesBadValuesInOrder)
{
    const date::Date start(2024, 6, 3, 7);
    // One second before `start`, the smallest step that puts the finish too early.
    const date::Date before(2024, 6, 3, 6, 59, 59);
    // A default date means that no time is given. Both times may be missing, but one without the
    // other is refused.
    const date::Date none;
    using Code = std::optional<ExceptionCode>;
    struct Case {
        const char* label;
        double quantity, distance;
        date::Date startTime, finishTime;
        bool accepted;
        Code code;  // none with !accepted: "Invalid timing"
    };
    // The rows sit close to the limits. A quantity of 0.001 passes while 1e-10 counts as zero,
    // although it is positive. A distance of 0 is allowed. In "distance checked first" both values
    // are bad, 0 and -1, and the code for the distance has to win.
    const Case cases[] = {
        {"zero distance", 5, 0, none, none, true, {}},
        {"small quantity", 0.001, 5, none, none, true, {}},
        {"equal times", 5, 5, start, start, true, {}},
        {"negative distance", 5, -0.001, none, none, false, ExceptionCode::NEGATIVE},
        {"distance checked first", 0, -1, none, none, false, ExceptionCode::NEGATIVE},
        {"not-a-number distance", 5, kNaN, none, none, false, ExceptionCode::NEGATIVE},
        {"tiny quantity", 1e-10, 5, none, none, false, ExceptionCode::NEGATIVE_OR_ZERO},
        {"negative quantity", -1, 5, none, none, false, ExceptionCode::NEGATIVE_OR_ZERO},
        {"infinite quantity", kInf, 5, none, none, false, ExceptionCode::NEGATIVE_OR_ZERO},
        {"start only", 5, 5, start, none, false, {}},
        {"finish only", 5, 5, none, start, false, {}},
        {"finish a second early", 5, 5, start, before, false, ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        InTransaction([&] {
            // Counted before each row and compared at the end, so a refused haul must leave
            // nothing behind and an accepted one must be gone again after Destroy.
            const std::size_t children = GetProject().children.Get().size();
            if (row.accepted) {
                ActualHaul& haul = NewActualHaul(*earth, row.quantity, row.distance, row.startTime, row.finishTime);
                EXPECT_EQ(haul.parent(), &GetProject());
                EXPECT_EQ(GetProject().children.Get().size(), children + 1);
                haul.Destroy();
            } else if (row.code) {
                try {
                    NewActualHaul(*earth, row.quantity, row.distance, row.startTime, row.finishTime);
                    ADD_FAILURE() << "accepted";
                } catch (const Exception& error) {
                    EXPECT_EQ(error.GetCode(), *row.code);
                }
            } else {
                try {
                    NewActualHaul(*earth, row.quantity, row.distance, row.startTime, row.finishTime);
                    // Reached only when the constructor did not throw, which is the failure here.
                    ADD_FAILURE() << "accepted";
                } catch (const Exception&) {
                    // The domain exception is caught first, so that an error with a code cannot
                    // pass for the plain timing error below.
                    ADD_FAILURE() << "a domain exception instead of the timing error";
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "Invalid timing");
                }
            }
            EXPECT_EQ(GetProject().children.Get().size(), children);
        });
    }
}

TEST_F(ActualHaulTest, ValuesAreFixedAndShownInTheirUnits)
{
    ActualHaul* haul = nullptr;
    ActualHaul* copy = nullptr;
    InTransaction([&] {
        haul = &NewActualHaul(*earth, 5, 120, date::Date(2024, 6, 3, 7), date::Date(2024, 6, 3, 8));
        copy = static_cast<ActualHaul*>(haul->Clone());
    });
    // A transaction is open here, so the refusals come from the properties themselves and not from
    // a missing transaction.
    InTransaction([&] {
        EXPECT_FALSE(haul->quantity.Set(3.0));
        EXPECT_FALSE(haul->FindProperty("from")->SetValue(std::any(geometry::Point{0, 0})));
        EXPECT_FALSE(haul->FindProperty("material")->IsEditable());
    });
    EXPECT_DOUBLE_EQ(haul->quantity(), 5.0);
    EXPECT_EQ(haul->from(), (geometry::Point{10, 20}));
    EXPECT_FALSE(haul->IsCopyable());

    // The quantity takes its unit from the material, m3 for earth, while the distance below takes
    // the length unit of the project.
    EXPECT_EQ(haul->get_quantity_u().GetUnit(), "m3");
    EXPECT_DOUBLE_EQ(haul->get_quantity_u().GetValue(), 5.0);
    EXPECT_TRUE(haul->get_distance_u().IsValid());
    EXPECT_EQ(haul->get_distance_u().GetUnit(), GetProject().lengthUnit.Get());

    // Clone adds the copy to the same project under an id of its own and shares the material; the
    // other values are equal.
    EXPECT_EQ(copy->parent(), &GetProject());
    EXPECT_NE(copy->GetObjectId(), haul->GetObjectId());
    EXPECT_EQ(copy->to(), (geometry::Point{30, 40}));
    EXPECT_EQ(copy->material(), earth);
    EXPECT_DOUBLE_EQ(copy->distance(), 120.0);
    EXPECT_EQ(copy->finishTime(), date::Date(2024, 6, 3, 8));
}

TEST_F(ActualHaulTest, GoesWithItsMaterial)
{
    // Ids are kept instead of pointers, because a haul may be gone by the time it is looked up.
    serialization::ObjectIdType ofEarth{};
    serialization::ObjectIdType ofRock{};
    InTransaction([&] {
        ofEarth = NewActualHaul(*earth, 5, 1).GetObjectId();
        ofRock = NewActualHaul(*rock, 5, 1).GetObjectId();
    });
    // Destroying the material is a transaction apart from the creation, so the single Undo below
    // brings back the material and its haul without undoing how they were made.
    InTransaction([&] { earth->Destroy(); });
    EXPECT_FALSE(IsAlive(ofEarth));
    EXPECT_TRUE(IsAlive(ofRock));
    Undo();
    EXPECT_TRUE(IsAlive(ofEarth));
}

TEST_F(ActualHaulTest, StoredFieldsOldNamesAndMissingFields)
{
    const serialization::ObjectIdType id = InTransaction(
        [&] { return NewActualHaul(*earth, 3, 6, date::Date(2024, 6, 3, 7), date::Date(2024, 6, 4, 9)).GetObjectId(); });
    {
        // Saves and reopens the project; the block keeps this copy's names apart from those of the
        // project opened from edited XML below.
        Project& reopened = RoundTrip();
        auto* haul = dynamic_cast<ActualHaul*>(reopened.GetManager().GetObjectManager().GetObject(id));
        ASSERT_NE(haul, nullptr);
        EXPECT_EQ(haul->from(), (geometry::Point{10, 20}));
        EXPECT_EQ(haul->to(), (geometry::Point{30, 40}));
        ASSERT_NE(haul->material(), nullptr);
        // The reopened project has a material object of its own, so the two are compared by id and
        // not by address.
        EXPECT_EQ(haul->material()->GetObjectId(), earth->GetObjectId());
        EXPECT_DOUBLE_EQ(haul->quantity(), 3.0);
        EXPECT_DOUBLE_EQ(haul->distance(), 6.0);
        EXPECT_EQ(haul->startTime(), date::Date(2024, 6, 3, 7));
        EXPECT_EQ(haul->finishTime(), date::Date(2024, 6, 4, 9));
    }
    const std::string xml = SaveXml();
    // Has to match the saved text exactly, since it is the piece that gets replaced below.
    const std::string material = "<material type=\"uuid\">" + UuidToString(earth->GetObjectId()) + "</material>";
    // Old names win over the current ones; a missing field keeps the factory default.
    std::string old = ReplaceOnce(xml, "<quantity type=\"double\">3</quantity>",
                                  "<quantity type=\"double\">3</quantity><amount type=\"double\">5</amount>");
    // The current field now names rock and the old one earth, so finding earth afterwards proves
    // that the old name wins. The quantity works the same way, with 3 under the current name and 5
    // under the old.
    old = ReplaceOnce(old, material,
                      "<material type=\"uuid\">" + UuidToString(rock->GetObjectId()) + "</material><materialType " +
                          "type=\"uuid\">" + UuidToString(earth->GetObjectId()) + "</materialType>");
    // Takes the distance out altogether; the haul was saved with 6, so reading 0 shows the default
    // and not a leftover value.
    old = ReplaceOnce(old, "<distance type=\"double\">6</distance>", "");
    Project& reopened = OpenXml(old);
    auto* haul = dynamic_cast<ActualHaul*>(reopened.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(haul, nullptr);
    EXPECT_DOUBLE_EQ(haul->quantity(), 5.0);
    ASSERT_NE(haul->material(), nullptr);
    EXPECT_EQ(haul->material()->GetObjectId(), earth->GetObjectId());
    EXPECT_DOUBLE_EQ(haul->distance(), 0.0);
}

}  // namespace
}  // namespace mw::domain::test
