/*
 * Checks how criteria, the comparison leaves and boolean nodes that make up an object filter,
 * answer for an object and how they behave when changed, cloned or stored. A shared fixture builds
 * one material, one location, two tasks and an object filter for the task class; many tests hang a
 * temporary leaf below that filter, ask it about an object and destroy it again. Changes to the
 * model go through InTransaction, and the questions come after the commit. Expected results mostly
 * stand in tables, and the failure message names the row.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FilterTestUtils.h"
#include "serialization/PropertyAccess.h"

namespace mw::presentation::test {
namespace {

using domain::Task;
using domain::Variant;
using Op = Criterion::Operator;

class CriterionTest : public FilterTestBase {
protected:
    // Both tasks share the one material and the one location, so a change to the location shows
    // through a dotted path from either task.
    void SetUp() override
    {
        InTransaction([this] {
            m_material = &NewMaterial("sand");
            m_location = &NewLocation("main");
            m_location->roadClass.Set("gravel");
            // The escapes are the two UTF-8 bytes of the letter ä. A hex escape runs on for as
            // long as hex digits follow, so the hyphen is what ends the second one.
            m_task = &NewTask("Road \xC3\xA4-works", *m_material, *m_location);
            // The comment repeats the name byte for byte, so a value that refers to the comment
            // can be expected to equal the name.
            m_task->comment.Set("Road \xC3\xA4-works");
            m_other = &NewTask("B", *m_material, *m_location);
            m_filter = &NewFilter();
            // The object filter gets no criterion here; the tests add their own below it.
            m_objectFilter = m_filter->MakeFilterForClass(Task::GetStaticClassId());
        });
    }

    /// Evaluates one comparison leaf against `object`.
    bool Evaluate(const domain::Object& object, const std::string& property, Op op, const Variant& value)
    {
        // The leaf is committed before it is asked. The lambda states its return type because a
        // deduced one would drop the reference and return a Criterion by value.
        Criterion& leaf =
            InTransaction([&]() -> Criterion& { return Announce(new Criterion(*m_objectFilter, property, op, value)); });
        // The answer is taken first, as the reference must not be used once the leaf is destroyed.
        const bool result = leaf.IsPresent(object);
        // This leaves the object filter without a leftover leaf, so calls in a loop do not pile up
        // criteria below it.
        InTransaction([&] { leaf.Destroy(); });
        return result;
    }

    void SetScore(double score)
    {
        // The score is set by name as a dynamic property, and a leaf later finds it by the same
        // name.
        InTransaction([&] { m_task->SetDynamicProperty("score", std::any(score)); });
    }

    // The fixture only refers to these objects and does not delete them. After a test destroys
    // one, its pointer must not be followed any more.
    domain::Material* m_material = nullptr;
    domain::Location* m_location = nullptr;
    Task* m_task = nullptr;
    Task* m_other = nullptr;
    Filter* m_filter = nullptr;
    ObjectFilter* m_objectFilter = nullptr;
};

// Both sides are rounded to whole hundredths before they are compared: 2.004 becomes 200 and
// equals 2.0, while 2.006 becomes 201 and is greater. Halves go away from zero, so 0.125 becomes
// 13 and equals 0.13, and -0.005 becomes -1 and is less than 0.
TEST_F(CriterionTest, NumbersCompareInHundredths)
{
    struct Case {
        double score;
        Op op;
        double value;
        bool expected;
    };
    // 1.001 rounds to 100 hundredths just like 1.0, so both LESS_EQUAL and GREATER_EQUAL hold and
    // LESS does not. CONTAINS gives false for numbers, even for equal ones. In the large rows
    // 25000000 is 2.5e9 hundredths, more than a signed 32-bit integer holds, and 1e30 is 1e32
    // hundredths, more than a 64-bit one holds, yet the order must still come out right.
    const std::vector<Case> cases{
        {2.004, Op::EQUAL, 2.0, true},
        {2.006, Op::EQUAL, 2.0, false},
        {2.006, Op::GREATER, 2.0, true},
        {2.006, Op::NOT_EQUAL, 2.0, true},
        {0.125, Op::EQUAL, 0.13, true},
        {-0.004, Op::EQUAL, 0.0, true},
        {-0.005, Op::LESS, 0.0, true},
        {1.0, Op::LESS_EQUAL, 1.001, true},
        {1.0, Op::GREATER_EQUAL, 1.001, true},
        {1.0, Op::LESS, 1.001, false},
        {1.0, Op::CONTAINS, 1.0, false},
        // Costs and volumes beyond the 32-bit range of hundredths.
        {25000000.004, Op::EQUAL, 25000000.0, true},
        {30000000.0, Op::LESS, 30000000.01, true},
        {-30000000.0, Op::LESS, 30000000.0, true},
        {5e12, Op::GREATER, 4.99999999e12, true},
        {1e30, Op::GREATER, 1e29, true},
    };
    for (const Case& c : cases) {
        SetScore(c.score);
        EXPECT_EQ(Evaluate(*m_task, "score", c.op, c.value), c.expected)
            << c.score << " op " << static_cast<int>(c.op) << " " << c.value;
    }
}

// An enumeration property is compared as a plain number, both on the task itself and through its
// location. The values set here count as 2, so they equal 2, are greater than 1 and are not less
// than 2.
TEST_F(CriterionTest, EnumerationsCompareByTheirNumbers)
{
    InTransaction([&] {
        m_task->order.Set(Task::Order::NON_LINEAR);
        m_location->haulDirection.Set(domain::Location::Direction::HIGH_TO_LOW);
    });
    struct Case {
        const char* property;
        Op op;
        double value;
        bool expected;
    };
    const Case cases[] = {
        {"order", Op::EQUAL, 2, true},
        {"order", Op::EQUAL, 0, false},
        {"order", Op::GREATER, 1, true},
        // Through a reference to the task's location.
        {"location.haulDirection", Op::EQUAL, 2, true},
        {"location.haulDirection", Op::LESS, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(*m_task, c.property, c.op, c.value), c.expected) << c.property << " " << c.value;
    }
    // The other task keeps its default order, which must not match. This shows that the number is
    // read from the object asked about.
    EXPECT_FALSE(Evaluate(*m_other, "order", Op::EQUAL, 2.0));
}

// Only the letters A to Z fold. The bytes of ä have to match exactly, so C3 A4 in the name does
// not equal C3 84, the capital letter, although the rest differs in case only.
TEST_F(CriterionTest, StringsIgnoreAsciiCaseOnly)
{
    // Empty text starts and ends the name, but CONTAINS denies it and DOES_NOT_CONTAIN affirms it,
    // so those two stay opposites. LESS is false for strings, although "road" sorts before "zzz".
    // A bracketed name that no property has makes EQUAL and NOT_EQUAL both false, because there is
    // nothing to compare with.
    struct Case {
        Op op;
        const char* value;
        bool expected;
    };
    // The name is "Road ä-works" in UTF-8.
    const std::vector<Case> cases{
        {Op::EQUAL, "ROAD \xC3\xA4-WORKS", true},
        {Op::EQUAL, "ROAD \xC3\x84-WORKS", false},
        {Op::NOT_EQUAL, "road \xC3\xA4-works", false},
        {Op::CONTAINS, "D \xC3\xA4-W", true},
        {Op::CONTAINS, "", false},
        {Op::DOES_NOT_CONTAIN, "", true},
        {Op::DOES_NOT_CONTAIN, "bridge", true},
        {Op::STARTS_WITH, "", true},
        {Op::STARTS_WITH, "road", true},
        {Op::ENDS_WITH, "", true},
        {Op::ENDS_WITH, "WORKS", true},
        {Op::ENDS_WITH, "road", false},
        {Op::LESS, "zzz", false},
        // Bracketed names refer to another property of the object.
        {Op::EQUAL, "[comment]", true},
        {Op::NOT_EQUAL, "[nosuch]", false},
        {Op::EQUAL, "[nosuch]", false},
        {Op::EQUAL, "[]", false},
        {Op::CONTAINS, "[", false},
    };
    for (const Case& c : cases) {
        // The text is wrapped in std::string so that the value is made from a string and not from
        // a bare character pointer.
        EXPECT_EQ(Evaluate(*m_task, "name", c.op, std::string(c.value)), c.expected)
            << static_cast<int>(c.op) << " '" << c.value << "'";
    }
    // "[x" has no closing bracket and "[]" has no name between its brackets, so both are literal
    // text. Were they taken for references, no property would be found and EQUAL would be false,
    // as it is for "[nosuch]".
    InTransaction([&] { m_other->name.Set("[x"); });
    EXPECT_TRUE(Evaluate(*m_other, "name", Op::EQUAL, std::string("[x"))) << "a plain string, no reference";
    InTransaction([&] { m_other->name.Set("[]"); });
    EXPECT_TRUE(Evaluate(*m_other, "name", Op::EQUAL, std::string("[]")));
}

// A property and a value of different kinds are not compared at all, so NOT_EQUAL is false just
// like EQUAL: a score of 2 is neither equal nor unequal to the text "2". An empty Variant matches
// nothing here either, not even a property that does not exist.
TEST_F(CriterionTest, KindsMustMatch)
{
    SetScore(2.0);
    struct Case {
        const domain::Object* object;
        const char* property;
        Op op;
        Variant value;
        bool expected;
    };
    // Object pointers are cast to domain::Object* so that the Variant holds its object
    // alternative. A null pointer in that alternative is still an object value, unlike an empty
    // Variant, and so it can equal the parent of a top-level task.
    const std::vector<Case> cases{
        {m_task, "score", Op::EQUAL, Variant(std::string("2")), false},
        {m_task, "score", Op::NOT_EQUAL, Variant(std::string("2")), false},
        {m_task, "score", Op::EQUAL, Variant(), false},
        {m_task, "score", Op::NOT_EQUAL, Variant(), false},
        {m_task, "nosuch", Op::EQUAL, Variant(), false},
        // An empty optional number counts as 0.
        {m_material, "maximumHaulDistance", Op::EQUAL, Variant(0.0), true},
        // Enumerations compare by their numbers.
        {m_location, "haulDirection", Op::EQUAL, Variant(2.0), true},
        {m_location, "haulDirection", Op::EQUAL, Variant(1.0), false},
        {m_location, "haulDirection", Op::EQUAL, Variant(std::string("2")), false},
        // Dotted paths follow object references.
        {m_task, "location.name", Op::EQUAL, Variant(std::string("MAIN")), true},
        {m_task, "location.roadClass", Op::STARTS_WITH, Variant(std::string("grav")), true},
        // Objects by identity; the invisible root task counts as none.
        {m_task, "location", Op::EQUAL, Variant(static_cast<domain::Object*>(m_location)), true},
        {m_task, "location", Op::NOT_EQUAL, Variant(static_cast<domain::Object*>(m_location)), false},
        {m_task, "parent", Op::EQUAL, Variant(static_cast<domain::Object*>(nullptr)), true},
        {m_task, "location", Op::LESS, Variant(static_cast<domain::Object*>(m_location)), false},
        {m_task, "autoname", Op::EQUAL, Variant(false), true},
        {m_task, "autoname", Op::LESS, Variant(false), false},
    };
    // The table holds only pointers to the objects, so a change made after it was built still
    // counts: the direction is read when a row is evaluated.
    InTransaction([&] { m_location->haulDirection.Set(domain::Location::Direction::HIGH_TO_LOW); });
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(*c.object, c.property, c.op, c.value), c.expected)
            << c.property << " op " << static_cast<int>(c.op);
    }
}

TEST_F(CriterionTest, ALeafComparesThePropertyItNamesNow)
{
    // One leaf asked again and again, as a filter asks it for every object: a new property
    // name, set or brought back by undo, takes effect at the next question.
    Criterion& leaf = InTransaction([&]() -> Criterion& {
        return Announce(new Criterion(*m_objectFilter, "name", Op::EQUAL, Variant(std::string("b"))));
    });
    // These two questions come before the change on purpose. Whatever the leaf may remember about
    // "name" must not outlive the switch to "comment".
    EXPECT_FALSE(leaf.IsPresent(*m_task));
    EXPECT_TRUE(leaf.IsPresent(*m_other));
    // Only the first task gets "B" as its comment, so the answers for the two tasks must swap once
    // the leaf reads the comment instead of the name.
    InTransaction([&] { m_task->comment.Set("B"); });
    // The property changes in a commit of its own, so the Undo below takes back the property and
    // leaves the comment alone.
    InTransaction([&] { leaf.property.Set("comment"); });
    EXPECT_TRUE(leaf.IsPresent(*m_task));
    EXPECT_FALSE(leaf.IsPresent(*m_other));
    Undo();
    EXPECT_EQ(leaf.property(), "name");
    EXPECT_FALSE(leaf.IsPresent(*m_task));
    EXPECT_TRUE(leaf.IsPresent(*m_other));
    // A value naming another property compares with that property of the same object.
    InTransaction([&] {
        m_other->comment.Set("b");
        leaf.property.Set("comment");
        leaf.value.Set(Variant(std::string("[name]")));
    });
    // The first task still has the comment "B", which differs from its name. Had the Undo taken
    // the comment back too, both texts would be equal and the leaf would accept the task. The
    // other task has comment "b" and name "B", equal when case is ignored.
    EXPECT_FALSE(leaf.IsPresent(*m_task));
    EXPECT_TRUE(leaf.IsPresent(*m_other));
}

// Whether a date is valid counts before its time does. Two invalid dates are equal, a valid and an
// invalid one are unequal, and an invalid date is not less than a valid one.
TEST_F(CriterionTest, DatesCompareValidityFirst)
{
    domain::Project& project = GetProject();
    // A default-made Date is invalid but still of the date kind, so it takes part in the
    // comparison. The braces matter: with parentheses this line would declare a function.
    const Variant notADate{date::Date()};
    const Variant march{date::Date(2024, 3, 1)};
    EXPECT_TRUE(Evaluate(project, "statusStartTime", Op::EQUAL, notADate));
    EXPECT_FALSE(Evaluate(project, "statusStartTime", Op::LESS, notADate));
    EXPECT_FALSE(Evaluate(project, "statusStartTime", Op::NOT_EQUAL, notADate));
    EXPECT_TRUE(Evaluate(project, "statusStartTime", Op::NOT_EQUAL, march));
    EXPECT_FALSE(Evaluate(project, "statusStartTime", Op::LESS, march));

    // From here on the property is valid and the invalid date stands on the value side, so the
    // mixed case is checked both ways round.
    InTransaction([&] { project.statusStartTime.Set(date::Date(2024, 4, 1)); });
    EXPECT_TRUE(Evaluate(project, "statusStartTime", Op::NOT_EQUAL, notADate));
    EXPECT_FALSE(Evaluate(project, "statusStartTime", Op::EQUAL, notADate));
    EXPECT_TRUE(Evaluate(project, "statusStartTime", Op::GREATER, march));
    EXPECT_TRUE(Evaluate(project, "statusStartTime", Op::GREATER_EQUAL, Variant(date::Date(2024, 4, 1))));
    EXPECT_FALSE(Evaluate(project, "statusStartTime", Op::LESS_EQUAL, march));
}

// The leaf takes the location of the object and asks the object filter held as its value whether
// that location passes. The operator given to the constructor below acts as "is in", and IS_NOT_IN
// turns the answer round.
TEST_F(CriterionTest, IsInAsksTheObjectFilterHeldAsValue)
{
    ObjectFilter* picked = InTransaction([&] {
        auto* filter = &Announce(new ObjectFilter(*m_filter));
        // Picking the task does not help the leaf, which asks about the location; that one is
        // picked further down.
        filter->SetCherry(m_task, true);
        return filter;
    });
    const Variant held(static_cast<domain::Object*>(picked));
    Criterion& leaf = InTransaction([&]() -> Criterion& {
        auto& node = Announce(new Criterion(*m_objectFilter, Op::MAX_BOOLEAN_OPERATORS));
        node.property.Set("location");
        return node;
    });
    EXPECT_FALSE(leaf.IsPresent(*m_task)) << "no value";
    InTransaction([&] { picked->SetCherry(m_location, true); });
    InTransaction([&] { leaf.value.Set(held); });
    EXPECT_TRUE(leaf.IsPresent(*m_task));
    InTransaction([&] { leaf.op.Set(Op::IS_NOT_IN); });
    EXPECT_FALSE(leaf.IsPresent(*m_task));
    // An object filter has no location to ask about, and the answer is false under IS_NOT_IN as
    // well. So this operator is not a plain negation of the other one.
    EXPECT_FALSE(leaf.IsPresent(*m_objectFilter)) << "no location property: the kinds differ";
}

// A node without children accepts nothing, whichever operator it has. NOT looks at its first child
// only: with B and then A, the first child rejects the task, so the node accepts it and the second
// child has no say.
TEST_F(CriterionTest, BooleanNodes)
{
    struct Case {
        const char* name;
        Op op;
        std::vector<const char*> children;  // each child accepts the task with that name
        bool expected;
    };
    // A child marked A compares with the first task's own name and one marked B with the other
    // task's name. For the first task they therefore answer true and false.
    const std::string a = m_task->name();
    const std::vector<Case> cases{
        {"empty AND", Op::AND, {}, false},
        {"empty OR", Op::OR, {}, false},
        {"empty NOT", Op::NOT, {}, false},
        {"AND all true", Op::AND, {"A", "A"}, true},
        {"AND one false", Op::AND, {"A", "B"}, false},
        {"OR one true", Op::OR, {"B", "A"}, true},
        {"OR none true", Op::OR, {"B", "B"}, false},
        {"NOT of the first only", Op::NOT, {"B", "A"}, true},
        {"NOT of a true first", Op::NOT, {"A", "B"}, false},
    };
    for (const Case& c : cases) {
        Criterion& node = InTransaction([&]() -> Criterion& {
            auto& root = Announce(new Criterion(*m_objectFilter, c.op));
            // The children are made in the order of the row, which decides the outcome for NOT.
            for (const char* child : c.children) {
                Announce(new Criterion(root, "name", Op::EQUAL, std::string(child[0] == 'A' ? a : "B")));
            }
            return root;
        });
        EXPECT_EQ(node.IsPresent(*m_task), c.expected) << c.name;
        // The node hangs directly below the object filter, whose answer must be that of its root
        // node.
        EXPECT_EQ(m_objectFilter->IsPresent(*m_task), c.expected) << c.name << " (as root)";
        // Otherwise the next row's node would stand beside this one below the same object filter.
        InTransaction([&] { node.Destroy(); });
    }
}

// A switch from one boolean operator to another keeps the children, a switch to a comparison
// destroys them, and a switch back to a boolean operator clears the property and the value. The
// node itself survives all of this.
TEST_F(CriterionTest, OperatorSwitchesTidyTheNode)
{
    Criterion& node = InTransaction([&]() -> Criterion& {
        auto& root = Announce(new Criterion(*m_objectFilter, Op::AND));
        Announce(new Criterion(root, "name", Op::EQUAL, std::string("B")));
        Announce(new RouteCriterion(root));
        return root;
    });
    InTransaction([&] { node.op.Set(Op::OR); });
    EXPECT_EQ(node.GetCriteria().size(), 2U);

    // Ids are kept instead of pointers, since the children are about to be destroyed and an id can
    // still be looked up afterwards.
    const std::vector<serialization::ObjectIdType> ids{node.GetCriteria()[0]->GetObjectId(),
                                                       node.GetCriteria()[1]->GetObjectId()};
    // Operator, property and value change together, so the commit sees a complete comparison leaf.
    InTransaction([&] {
        node.op.Set(Op::EQUAL);
        node.property.Set("name");
        node.value.Set(Variant(std::string("B")));
    });
    EXPECT_TRUE(node.children().empty());
    EXPECT_FALSE(IsAlive(ids[0]));
    EXPECT_FALSE(IsAlive(ids[1]));
    EXPECT_TRUE(node.IsPresent(*m_other));

    InTransaction([&] { node.op.Set(Op::AND); });
    EXPECT_EQ(node.property(), "");
    // Index 0 is the first alternative, the one a default-made variant holds, so the text "B" is
    // gone.
    EXPECT_EQ(node.value().index(), 0U);
    // The node's parent is the object filter, which is not a criterion.
    EXPECT_EQ(node.criterionParent(), nullptr);
}

// A leaf can hold as its value an object filter that is also its child. Replacing the value
// destroys that filter, but the leaf must stay, although the destruction of an object held as
// value otherwise takes the leaf along, as the second half shows.
TEST_F(CriterionTest, ReplacingAnObjectFilterValueDestroysOnlyTheFilter)
{
    Criterion* leaf = nullptr;
    ObjectFilter* owned = nullptr;
    InTransaction([&] {
        leaf = &Announce(new Criterion(*m_objectFilter, "location", Op::MAX_BOOLEAN_OPERATORS, Variant()));
        owned = &Announce(new ObjectFilter(*leaf));
        leaf->value.Set(Variant(static_cast<domain::Object*>(owned)));
    });
    // The ids are read while both objects live, because afterwards the pointers may lead nowhere.
    const auto leafId = leaf->GetObjectId();
    const auto ownedId = owned->GetObjectId();
    InTransaction([&] { leaf->value.Set(Variant(std::string("main"))); });
    EXPECT_FALSE(IsAlive(ownedId));
    // The test stops here if the leaf is gone, since the next lines follow its pointer.
    ASSERT_TRUE(IsAlive(leafId));
    EXPECT_EQ(std::get<std::string>(leaf->value().AsBase()), "main");

    // Any other object held as value takes the criterion with it.
    InTransaction([&] { leaf->value.Set(Variant(static_cast<domain::Object*>(m_other))); });
    InTransaction([&] { m_other->Destroy(); });
    EXPECT_FALSE(IsAlive(leafId));
    Undo();
    // The leaf is looked up by its id again, so the test does not count on the old pointer being
    // valid after destruction and Undo.
    auto* restored = Find<Criterion>(leafId);
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(std::get<domain::Object*>(restored->value().AsBase()), nullptr);
}

// The tree is an OR over a NOT over a leaf that accepts the name "B". The copy must therefore
// accept the first task and reject the other one, just as its source does.
TEST_F(CriterionTest, CloneCopiesTheSubtree)
{
    Criterion& root = InTransaction([&]() -> Criterion& {
        auto& node = Announce(new Criterion(*m_objectFilter, Op::OR));
        auto& inner = Announce(new Criterion(node, Op::NOT));
        Announce(new Criterion(inner, "name", Op::EQUAL, std::string("B")));
        return node;
    });
    auto* copy = InTransaction([&] { return static_cast<Criterion*>(root.Clone()); });
    EXPECT_EQ(copy->parent(), m_objectFilter) << "the copy starts beside its source";
    ASSERT_EQ(copy->GetCriteria().size(), 1U);
    Criterion* inner = copy->GetCriteria()[0];
    // A different inner node shows that the children were copied and not shared; the links upwards
    // must then lead into the copy.
    EXPECT_NE(inner, root.GetCriteria()[0]);
    EXPECT_EQ(inner->criterionParent(), copy);
    EXPECT_EQ(inner->op(), Op::NOT);
    ASSERT_EQ(inner->GetCriteria().size(), 1U);
    EXPECT_EQ(inner->GetCriteria()[0]->parent(), inner);
    EXPECT_EQ(inner->GetCriteria()[0]->property(), "name");
    EXPECT_TRUE(copy->IsPresent(*m_task));
    EXPECT_FALSE(copy->IsPresent(*m_other));
}

// One leaf for each kind of value is stored and read back. The last row uses the older name
// materialType, which comes back as material, so "materialType.name" turns into "material.name".
TEST_F(CriterionTest, StoredFormRoundTripsAndRenamesOlderProperties)
{
    struct Case {
        const char* property;
        Variant value;
    };
    const std::vector<Case> cases{
        {"name", Variant(std::string("x"))},
        {"score", Variant(2.5)},
        {"autoname", Variant(true)},
        {"startTime", Variant(date::Date(2024, 3, 1, 12))},
        {"location", Variant(static_cast<domain::Object*>(m_location))},
        {"materialType.name", Variant()},
    };
    std::vector<serialization::ObjectIdType> ids;
    InTransaction([&] {
        for (const Case& c : cases) {
            // ids[i] belongs to cases[i]; the loop below and the use of ids.back() rely on this
            // order.
            ids.push_back(Announce(new Criterion(*m_objectFilter, c.property, Op::EQUAL, c.value)).GetObjectId());
        }
    });
    domain::Project& read = RoundTrip();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto* criterion = dynamic_cast<Criterion*>(read.GetManager().GetObjectManager().GetObject(ids[i]));
        ASSERT_NE(criterion, nullptr) << cases[i].property;
        EXPECT_EQ(criterion->op(), Op::EQUAL);
        // This must hold before the values are compared, as std::get throws when the variant holds
        // another alternative.
        ASSERT_EQ(criterion->value().index(), cases[i].value.index()) << cases[i].property;
        // The read project has objects of its own, so an object value is compared by its id and
        // not by its address. Other kinds are compared by content.
        if (const auto* object = std::get_if<domain::Object*>(&cases[i].value.AsBase())) {
            EXPECT_EQ(std::get<domain::Object*>(criterion->value().AsBase())->GetObjectId(), (*object)->GetObjectId());
        } else {
            EXPECT_FALSE(Variant::IsDifferent(criterion->value(), cases[i].value)) << cases[i].property;
        }
    }
    auto* renamed = dynamic_cast<Criterion*>(read.GetManager().GetObjectManager().GetObject(ids.back()));
    EXPECT_EQ(renamed->property(), "material.name");
}

// Text gets the text operators but no ordering, dates and durations get the ordering ones,
// booleans and object references only equality, and the id nothing at all.
TEST_F(CriterionTest, OperatorChoicesFollowThePropertyType)
{
    using Ops = std::vector<Op>;
    // Vectors compare element by element, so these lists also fix the sequence in which the
    // operators are offered.
    const Ops ordered{Op::EQUAL, Op::NOT_EQUAL, Op::LESS, Op::LESS_EQUAL, Op::GREATER, Op::GREATER_EQUAL};
    const Ops equality{Op::EQUAL, Op::NOT_EQUAL};
    const Ops text{Op::EQUAL, Op::NOT_EQUAL, Op::CONTAINS, Op::DOES_NOT_CONTAIN, Op::STARTS_WITH, Op::ENDS_WITH};
    struct Case {
        const char* path;
        Ops expected;
    };
    const std::vector<Case> cases{
        {"name", text},       {"startTime", ordered},         {"duration", ordered},
        {"autoname", equality}, {"location", equality},       {"id", {}},
    };
    for (const Case& c : cases) {
        const auto info = serialization::StateObject::GetPropertyInfo(Task::GetStaticClassId(), c.path, nullptr);
        ASSERT_TRUE(info.has_value()) << c.path;
        EXPECT_EQ(Criterion::GetOperatorChoices(*info), c.expected) << c.path;
    }
    // An enumeration is offered equality only, although a leaf with LESS or GREATER on one is
    // still evaluated, as EnumerationsCompareByTheirNumbers shows.
    const auto direction =
        serialization::StateObject::GetPropertyInfo(domain::Location::GetStaticClassId(), "haulDirection", nullptr);
    ASSERT_TRUE(direction.has_value());
    EXPECT_EQ(Criterion::GetOperatorChoices(*direction), equality);
    serialization::PropertyInfo empty;
    empty.type = &typeid(std::monostate);
    EXPECT_TRUE(Criterion::GetOperatorChoices(empty).empty());
}

}  // namespace
}  // namespace mw::presentation::test
