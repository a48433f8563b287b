/*
 * An object filter is tested on two tasks, A and B: a pick made by hand, called a cherry, decides
 * first, then the first criterion, and with neither the task is rejected. Setup builds the tasks
 * and the filter in one transaction, and the tests then pick, destroy, undo, save and clone in
 * further ones. Cherries refer to objects by pointer, so the tests also check that entries go when
 * their object is destroyed, return on Undo and are matched to the right objects after reopening.
 */
#include <optional>
#include <string>
#include <vector>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "FilterTestUtils.h"

namespace mw::presentation::test {
namespace {

using domain::Task;
using Op = Criterion::Operator;

class ObjectFilterTest : public FilterTestBase {
protected:
    // Everything is built in a single transaction, so an Undo in a test reverts that test's own
    // last step and leaves the tasks and the filter in place.
    void SetUp() override
    {
        InTransaction([this] {
            domain::Material& material = NewMaterial("sand");
            domain::Location& location = NewLocation("main");
            m_a = &NewTask("A", material, location);
            m_b = &NewTask("B", material, location);
            m_filter = &NewFilter();
            m_objectFilter = m_filter->MakeFilterForClass(Task::GetStaticClassId());
        });
    }

    /// A root criterion that accepts exactly the task named `name`.
    Criterion& AcceptOnly(const std::string& name)
    {
        // Each call is a separate transaction that adds another root criterion, so call order is
        // the order of the children. OnlyTheFirstCriterionCounts relies on this.
        return InTransaction([&]() -> Criterion& {
            return Announce(new Criterion(*m_objectFilter, "name", Op::EQUAL, std::string(name)));
        });
    }

    // Plain pointers that must not be followed once a test has destroyed the task; after an Undo
    // the task is looked up again by its id.
    Task* m_a = nullptr;
    Task* m_b = nullptr;
    Filter* m_filter = nullptr;
    ObjectFilter* m_objectFilter = nullptr;
};

TEST_F(ObjectFilterTest, CherriesWinOverTheCriterion)
{
    struct Case {
        const char* name;
        bool withCriterion;           // the criterion accepts A and rejects B
        // The optional says whether there is a pick, the value inside which way it goes: true
        // includes, false excludes.
        std::optional<bool> cherryA;  // none, included or excluded
        std::optional<bool> cherryB;
        bool aPasses;
        bool bPasses;
    };
    // In "A excluded beats criterion" the criterion would accept A, but the pick turns it away; B
    // has no pick and fails the criterion. In "both overridden" both answers of the criterion are
    // reversed.
    const std::vector<Case> cases{
        {"nothing", false, std::nullopt, std::nullopt, false, false},
        {"A included, no criterion", false, true, std::nullopt, true, false},
        {"criterion alone", true, std::nullopt, std::nullopt, true, false},
        {"A excluded beats criterion", true, false, std::nullopt, false, false},
        {"B included beats criterion", true, std::nullopt, true, true, true},
        {"both overridden", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        InTransaction([&] {
            // The children are copied first, because Destroy changes the list that the loop would
            // otherwise be walking. Together with ClearCherries this removes what the previous
            // case left behind.
            for (domain::Object* child : std::vector<domain::Object*>(m_objectFilter->children().begin(),
                                                                      m_objectFilter->children().end())) {
                child->Destroy();
            }
            m_objectFilter->ClearCherries();
            if (c.withCriterion) {
                Announce(new Criterion(*m_objectFilter, "name", Op::EQUAL, std::string("A")));
            }
            // This asks whether a pick is given, not which way it goes, so an exclusion also
            // reaches SetCherry.
            if (c.cherryA) {
                m_objectFilter->SetCherry(m_a, *c.cherryA);
            }
            if (c.cherryB) {
                m_objectFilter->SetCherry(m_b, *c.cherryB);
            }
        });
        EXPECT_EQ(m_objectFilter->IsPresent(*m_a), c.aPasses) << c.name;
        EXPECT_EQ(m_objectFilter->IsPresent(*m_b), c.bPasses) << c.name;
        EXPECT_EQ(m_filter->IsPresent(*m_a), c.aPasses) << c.name << " (through the filter)";
    }
}

TEST_F(ObjectFilterTest, CherryEditsOverwriteAndAlwaysSignal)
{
    // Declared before the observer and therefore destroyed after it, so the connected lambda does
    // not outlive its counter.
    int signals = 0;
    signals::Observer observer;
    m_objectFilter->cherries.GetChangedSignal().Connect(observer, [&signals] { ++signals; });
    // An object has one entry, so the second pick replaces the first and the size stays 1, yet
    // both edits signal.
    InTransaction([&] {
        m_objectFilter->SetCherry(m_a, true);
        m_objectFilter->SetCherry(m_a, false);
    });
    EXPECT_EQ(m_objectFilter->cherries().size(), 1U);
    EXPECT_FALSE(m_objectFilter->IsIncluded(m_a));
    EXPECT_TRUE(m_objectFilter->IsExcluded(m_a));
    EXPECT_FALSE(m_objectFilter->IsExcluded(m_b));

    // Task B has no entry, but removing it still signals: two picks and one removal make 3.
    InTransaction([&] { m_objectFilter->RemoveCherry(m_b); });
    EXPECT_EQ(signals, 3);
    EXPECT_EQ(m_objectFilter->cherries().size(), 1U);
    // A pick outside a transaction throws and must leave the map as it was, which the size check
    // after it confirms.
    EXPECT_THROW(m_objectFilter->SetCherry(m_b, true), std::runtime_error) << "outside a transaction";
    EXPECT_EQ(m_objectFilter->cherries().size(), 1U);
    // Replacing the whole map through the property is refused with false and does not throw.
    EXPECT_FALSE(m_objectFilter->cherries.Set(ObjectFilter::CherryMap{}));
}

TEST_F(ObjectFilterTest, DestroyedCherryLeavesAndUndoBringsItBack)
{
    InTransaction([&] {
        m_objectFilter->SetCherry(m_a, true);
        m_objectFilter->SetCherry(m_b, false);
    });
    // The id is taken while the task still exists, since it is the way to find the task again
    // after the Undo.
    const auto aId = m_a->GetObjectId();
    InTransaction([&] { m_a->Destroy(); });
    // The entry for A leaves in the same transaction as the task, so one Undo can bring back both.
    EXPECT_EQ(m_objectFilter->cherries(), (ObjectFilter::CherryMap{{m_b, false}}));

    Undo();
    auto* restored = Find<Task>(aId);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(m_objectFilter->IsIncluded(restored));
    // The restored entry is watched again.
    InTransaction([&] { restored->Destroy(); });
    EXPECT_EQ(m_objectFilter->cherries().size(), 1U);
}

TEST_F(ObjectFilterTest, PicksMadeOneByOneAreEachWatchedOnce)
{
    // Each pick in its own step, the first one picked again with the other choice.
    InTransaction([&] { m_objectFilter->SetCherry(m_a, true); });
    InTransaction([&] { m_objectFilter->SetCherry(m_b, false); });
    InTransaction([&] { m_objectFilter->SetCherry(m_a, false); });
    // Picking A again changes its entry in place. The checks that follow destroy the tasks in
    // turn, and each must take exactly its own entry along, whichever step picked it.
    EXPECT_EQ(m_objectFilter->cherries(), (ObjectFilter::CherryMap{{m_a, false}, {m_b, false}}));
    const domain::Object* b = m_b;
    InTransaction([&] { m_a->Destroy(); });
    EXPECT_EQ(m_objectFilter->cherries(), (ObjectFilter::CherryMap{{b, false}}));
    InTransaction([&] { m_b->Destroy(); });
    EXPECT_TRUE(m_objectFilter->cherries().empty());
}

TEST_F(ObjectFilterTest, CherriesRoundTripInIdOrderAndDropMissingObjects)
{
    InTransaction([&] {
        m_objectFilter->SetCherry(m_a, true);
        m_objectFilter->SetCherry(m_b, false);
    });
    const std::string xml = SaveXml();
    const std::string aId = boost::uuids::to_string(m_a->GetObjectId());
    const std::string bId = boost::uuids::to_string(m_b->GetObjectId());
    // The expected order is worked out from the ids themselves, because the test does not choose
    // them. Comparing the texts gives the same order as comparing the ids, as both are fixed-width
    // lower-case hexadecimal.
    const std::string& first = aId < bId ? aId : bId;
    const std::string& second = aId < bId ? bId : aId;
    const std::size_t cherriesAt = xml.find("<cherries ");
    ASSERT_NE(cherriesAt, std::string::npos);
    // The search starts at the cherries element, since an id may also occur earlier in the file.
    const std::size_t firstAt = xml.find(first, cherriesAt);
    const std::size_t secondAt = xml.find(second, cherriesAt);
    ASSERT_NE(firstAt, std::string::npos);
    ASSERT_NE(secondAt, std::string::npos);
    EXPECT_LT(firstAt, secondAt) << "entries in ascending object-id order";

    const auto filterId = m_objectFilter->GetObjectId();
    domain::Project& read = RoundTrip();
    auto* readFilter = dynamic_cast<ObjectFilter*>(read.GetManager().GetObjectManager().GetObject(filterId));
    ASSERT_NE(readFilter, nullptr);
    // Cherries are compared by pointer, so the expected map needs the tasks of the reopened
    // project and not m_a and m_b.
    const auto* readA = dynamic_cast<const domain::Object*>(read.GetManager().GetObjectManager().GetObject(m_a->GetObjectId()));
    const auto* readB = dynamic_cast<const domain::Object*>(read.GetManager().GetObjectManager().GetObject(m_b->GetObjectId()));
    EXPECT_EQ(readFilter->cherries(), (ObjectFilter::CherryMap{{readA, true}, {readB, false}}));

    // A reference to an object that is not in the file: the entry is gone after opening.
    std::string damaged = xml;
    // Just the reference inside the cherries is changed. The task keeps its own id, so the entry
    // now points to nothing in the file.
    const std::size_t inCherries = damaged.find(aId, cherriesAt);
    damaged.replace(inCherries, aId.size(), "0f0f0f0f-0000-4000-8000-000000000001");
    domain::Project& opened = OpenXml(damaged);
    auto* openedFilter = dynamic_cast<ObjectFilter*>(opened.GetManager().GetObjectManager().GetObject(filterId));
    ASSERT_NE(openedFilter, nullptr);
    EXPECT_EQ(openedFilter->cherries().size(), 1U);
    // The unresolved entry must be dropped, not kept under a null key.
    EXPECT_EQ(openedFilter->cherries().count(nullptr), 0U);
}

TEST_F(ObjectFilterTest, CloneCopiesCherriesAndTheCriterionTree)
{
    // An OR root with one child that accepts A, plus a pick that includes B, so the clone has both
    // kinds of content to copy.
    Criterion& root = InTransaction([&]() -> Criterion& {
        Criterion& node = Announce(new Criterion(*m_objectFilter, Op::OR));
        Announce(new Criterion(node, "name", Op::EQUAL, std::string("A")));
        m_objectFilter->SetCherry(m_b, true);
        return node;
    });
    auto* copy = InTransaction([&] { return static_cast<ObjectFilter*>(m_objectFilter->Clone()); });
    // Equal maps mean that the clone picks the very same tasks; cherries are references and are
    // not cloned.
    EXPECT_EQ(copy->cherries(), m_objectFilter->cherries());
    Criterion* copiedRoot = copy->GetCriterion();
    ASSERT_NE(copiedRoot, nullptr);
    EXPECT_NE(copiedRoot, &root);
    // The tree, in contrast, is copied in depth: the new root hangs under the copy and its child
    // under the new root, while the source keeps its own root and child.
    EXPECT_EQ(copiedRoot->parent(), copy);
    ASSERT_EQ(copiedRoot->GetCriteria().size(), 1U);
    EXPECT_EQ(copiedRoot->GetCriteria()[0]->parent(), copiedRoot);
    EXPECT_EQ(m_objectFilter->GetCriterion(), &root);
    EXPECT_EQ(root.GetCriteria().size(), 1U);
    // A has no pick in the copy, so it can pass through the copied criterion alone.
    EXPECT_TRUE(copy->IsPresent(*m_a));
}

TEST_F(ObjectFilterTest, OnlyTheFirstCriterionCounts)
{
    Criterion& first = AcceptOnly("A");
    AcceptOnly("B");
    EXPECT_EQ(m_objectFilter->GetCriterion(), &first);
    EXPECT_EQ(m_objectFilter->criterion(), &first);
    EXPECT_TRUE(m_objectFilter->IsPresent(*m_a));
    // B matches the second criterion, so it would pass if the two were combined or the later one
    // won.
    EXPECT_FALSE(m_objectFilter->IsPresent(*m_b));
    // A second root criterion is ignored in filtering and is no error for the object check either.
    EXPECT_NO_THROW(m_objectFilter->CheckObject());
}

}  // namespace
}  // namespace mw::presentation::test
