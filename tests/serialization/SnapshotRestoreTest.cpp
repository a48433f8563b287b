/*
 * Restores objects from snapshots and checks the resulting object graph, the order of validation
 * and the errors for bad input. A Crafted file is filled record by record through
 * SnapshotTestAccess and handed to a StateManager constructor or to LoadSnapshot of a Document's
 * history, which recreates and validates the objects; the tests then look them up by id. Two tests
 * go the other way and store live objects into a root snapshot. Records name their class by id, so
 * the test classes must be registered before a load. Node::initializeLog is static state and is
 * set just around the constructor call.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "serialization/Exception.h"
#include "serialization/Snapshot.h"

using namespace mw::test;
using Access = SnapshotTestAccess;
namespace pt = boost::posix_time;

namespace {

const pt::ptime kStored(boost::gregorian::date(2023, 6, 1), pt::hours(8));

/// A parentless snapshot made by hand, as the archive reader or a crafted file gives it.
class Crafted {
public:
    Crafted() : snapshot(Access::MakeRoot("file")) {}

    // Version 1 is the default although Item is at version 2, so the tests also load records older
    // than the class. The returned record is what Reference and Int add their fields to.
    SnapshotObject& Add(const ClassIdType& classId, const ObjectIdType& id, VersionType version = 1,
                        pt::ptime created = kStored, pt::ptime modified = kStored)
    {
        return Access::AddObject(*snapshot, classId, id, version, created, modified);
    }

    // Stores the 16 bytes of the target's id. The target need not have a record yet, so tests can
    // reference an object they add later, or close a cycle.
    void Reference(SnapshotObject& object, const std::string& field, const ObjectIdType& target)
    {
        Access::AddField(*snapshot, object, field, SnapshotField::FT_UUID, 16,
                         reinterpret_cast<const char*>(target.data));
    }

    void Int(SnapshotObject& object, const std::string& field, int value)
    {
        Access::AddField(*snapshot, object, field, SnapshotField::FT_INT32, 4, reinterpret_cast<const char*>(&value));
    }

    // Owns the snapshot. Tests pass on the raw pointer or a reference and declare the Crafted
    // object before the manager or document, so the snapshot is destroyed last.
    std::unique_ptr<Snapshot> snapshot;
};

using mw::test::ErrorOf;

// Gives order.size() for an id that is not in the list. In the check that a child comes before its
// parent, a missing child therefore fails, but a missing parent would pass as if it came last.
std::size_t IndexOf(const std::vector<ObjectIdType>& order, const ObjectIdType& id)
{
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
}

}  // namespace

TEST(SnapshotRestoreTest, ChildrenAreValidatedBeforeTheirParents)
{
    RegisterTestClasses();
    // A tree stored in one file: root, two children, a grandchild under each.
    Crafted file;
    const ObjectIdType root = Id("10000000-0000-4000-8000-000000000000");
    const std::vector<std::pair<ObjectIdType, ObjectIdType>> edges = {
        {Id("20000000-0000-4000-8000-000000000001"), root},
        {Id("20000000-0000-4000-8000-000000000002"), root},
        {Id("30000000-0000-4000-8000-000000000001"), Id("20000000-0000-4000-8000-000000000001")},
        {Id("30000000-0000-4000-8000-000000000002"), Id("20000000-0000-4000-8000-000000000002")},
    };
    // The root is stored first, and the ids rise with the depth, so neither the order of adding
    // nor that of the ids would pass as children first.
    file.Add(Node::kClassId, root);
    for (const auto& [child, parent] : edges) {
        file.Reference(file.Add(Node::kClassId, child), "parent", parent);
    }

    std::vector<ObjectIdType> order;
    // A static pointer to a local vector: it is set just for the constructor, which does the
    // restoring and validating, and cleared before the vector goes out of scope.
    Node::initializeLog = &order;
    StateManager manager(file.snapshot.get(), 0);
    Node::initializeLog = nullptr;

    ASSERT_EQ(order.size(), 5u);
    for (const auto& [child, parent] : edges) {
        EXPECT_LT(IndexOf(order, child), IndexOf(order, parent));
        auto* node = dynamic_cast<Node*>(manager.GetObjectManager().GetObject(child));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent.Get(), manager.GetObjectManager().GetObject(parent));
        EXPECT_TRUE(node->IsCreated());
    }
    EXPECT_NO_THROW(manager.GetObjectManager().CheckObjects());
    // Loaded as the root step of the history.
    EXPECT_EQ(manager.GetHistoryManager().GetRoot().GetMessage(), "initial");
    EXPECT_EQ(manager.GetHistoryManager().GetFullSnapshot().GetObjects().size(), 5u);
    EXPECT_FALSE(manager.GetHistoryManager().CanUndo());
}

TEST(SnapshotRestoreTest, AnObjectDestroyedByAnEarlierValidationIsNeitherValidatedNorFinished)
{
    RegisterTestClasses();
    // Each pruner goes first and destroys its victim; the victims' children were
    // validated before, the bystander is validated as usual whatever the order.
    Crafted file;
    const std::vector<ObjectIdType> victims = {Id("60000000-0000-4000-8000-000000000001"),
                                               Id("60000000-0000-4000-8000-000000000002"),
                                               Id("60000000-0000-4000-8000-000000000003")};
    const ObjectIdType bystander = Id("60000000-0000-4000-8000-000000000010");
    for (std::size_t i = 0; i < victims.size(); ++i) {
        file.Add(Node::kClassId, victims[i]);
        const ObjectIdType pruner = Id(("61000000-0000-4000-8000-00000000000" + std::to_string(i)).c_str());
        file.Reference(file.Add(Pruner::kClassId, pruner), "victim", victims[i]);
    }
    file.Add(Node::kClassId, bystander);

    std::vector<ObjectIdType> validated;
    Node::initializeLog = &validated;
    StateManager manager(file.snapshot.get(), 0);
    Node::initializeLog = nullptr;

    const auto& objects = manager.GetObjectManager();
    EXPECT_EQ(objects.GetObjects().size(), victims.size() + 1);
    for (const ObjectIdType& victim : victims) {
        EXPECT_EQ(objects.GetObject(victim), nullptr);
        EXPECT_EQ(std::count(validated.begin(), validated.end(), victim), 0);
    }
    // Exact equality also shows that the bystander was validated just once and that the pruners do
    // not write to this log.
    EXPECT_EQ(validated, std::vector<ObjectIdType>{bystander});
    EXPECT_NO_THROW(objects.CheckObjects());
}

TEST(SnapshotRestoreTest, TheRootClassRestoresWhatItsReferencesReach)
{
    RegisterTestClasses();
    Crafted file;
    const ObjectIdType root = Id("40000000-0000-4000-8000-000000000000");
    const ObjectIdType first = Id("40000000-0000-4000-8000-000000000001");
    const ObjectIdType second = Id("40000000-0000-4000-8000-000000000002");
    const ObjectIdType unreachable = Id("40000000-0000-4000-8000-000000000003");
    file.Reference(file.Add(Other::kClassId, root), "item", first);
    file.Reference(file.Add(Item::kClassId, first), "link", second);
    file.Add(Item::kClassId, second);
    file.Add(Item::kClassId, unreachable);

    // Given a class id, the manager starts at the one object of that class and follows references
    // from there, so three of the four records become objects.
    StateManager manager(Other::kClassId, file.snapshot.get(), 0);
    const auto& objects = manager.GetObjectManager();
    EXPECT_EQ(objects.GetObjects().size(), 3u);
    EXPECT_EQ(objects.GetObject(unreachable), nullptr);
    ASSERT_NE(objects.GetObject(second), nullptr);

    // A second object of the root class makes the starting point ambiguous, and the load is
    // refused with the text of the failed condition.
    file.Add(Other::kClassId, Id("40000000-0000-4000-8000-000000000004"));
    EXPECT_EQ(ErrorOf([&] { StateManager twoRoots(Other::kClassId, file.snapshot.get(), 0); }),
              "rootObjectId.is_nil()");
}

TEST(SnapshotRestoreTest, UnknownClassesAreSkippedNewerVersionsRefused)
{
    RegisterTestClasses();
    Crafted file;
    const ObjectIdType known = Id("50000000-0000-4000-8000-000000000001");
    file.Add(Item::kClassId, known);
    // No class is registered under this id. The record is passed over without an error, and the
    // rest of the file loads.
    file.Add(Id("5e4d7e57-0000-4000-8000-0000000000ff"), Id("50000000-0000-4000-8000-000000000002"));
    {
        StateManager manager(file.snapshot.get(), 0);
        EXPECT_EQ(manager.GetObjectManager().GetObjects().size(), 1u);
        EXPECT_NE(manager.GetObjectManager().GetObject(known), nullptr);
    }

    // Item is at version 2.
    file.Add(Item::kClassId, Id("50000000-0000-4000-8000-000000000003"), 3);
    Document doc;
    EXPECT_EQ(ErrorOf([&] { StateManager manager(file.snapshot.get(), 0); }), "class version too new");
}

TEST(SnapshotRestoreTest, ReferenceCyclesAreRestoredOnce)
{
    RegisterTestClasses();
    Crafted file;
    const ObjectIdType a = Id("60000000-0000-4000-8000-000000000001");
    const ObjectIdType b = Id("60000000-0000-4000-8000-000000000002");
    file.Reference(file.Add(Item::kClassId, a), "link", b);
    file.Reference(file.Add(Item::kClassId, b), "link", a);
    StateManager manager(file.snapshot.get(), 0);
    auto* first = dynamic_cast<Item*>(manager.GetObjectManager().GetObject(a));
    auto* second = dynamic_cast<Item*>(manager.GetObjectManager().GetObject(b));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->link.Get(), second);
    EXPECT_EQ(second->link.Get(), first);
    // The way round the cycle comes back to the first object, which must not be validated again.
    // Such a cycle is allowed for link, while the same shape in a Node's parent is refused in
    // CraftedFilesAreRefused.
    EXPECT_EQ(first->validations, 1);
}

TEST(SnapshotRestoreTest, FieldsRestoreInWhateverOrderTheRecordsHoldThem)
{
    // Records of one class in different field orders, some fields missing, some extra, and
    // records of another class in between: every object reads its own values.
    RegisterTestClasses();
    Crafted file;
    constexpr int kItems = 12;
    // Adding 10 keeps the number at two digits, 10 to 21, so the id text has its full length for
    // every item.
    const auto itemId = [](int i) {
        return Id(("70000000-0000-4000-8000-0000000000" + std::to_string(10 + i)).c_str());
    };
    for (int i = 0; i < kItems; ++i) {
        SnapshotObject& record = file.Add(Item::kClassId, itemId(i));
        const std::string name = "item" + std::to_string(i);
        // One writer per field, run below in varying order. They capture by reference and must run
        // within this pass of the loop, while record and name exist.
        const std::vector<std::function<void()>> fields{
            [&] {
                if (i % 5 != 0) {
                    file.Int(record, "count", 100 + i);
                }
            },
            [&] {
                Access::AddField(*file.snapshot, record, "name", SnapshotField::FT_STRING, name.size(), name.data());
            },
            [&] { file.Reference(record, "link", itemId((i + 1) % kItems)); },
            [&] {
                const int count = i % 3;
                // The container has no data of its own: its size is the number of elements, which
                // follow as the fields links[0] and links[1]. One function writes both parts, so
                // they stay together whatever the order. Item 11 has two elements, items 1 and 2.
                Access::AddField(*file.snapshot, record, "links", SnapshotField::FT_CONTAINER, count, nullptr);
                for (int e = 0; e < count; ++e) {
                    file.Reference(record, MakeSubfieldId("links", e), itemId((i + e + 2) % kItems));
                }
            },
            [&] {
                if (i % 4 == 1) {
                    file.Int(record, "unknown", i);
                }
            },
        };
        // Each record starts at another field and half of them go backwards.
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // Even items go forwards from writer i % 5, odd ones backwards: item 2 runs 2, 3, 4,
            // 0, 1 and item 1 runs 1, 0, 4, 3, 2. Using size - k instead of -k keeps the unsigned
            // sum from going below zero, and every writer runs exactly once.
            const std::size_t step = i % 2 == 0 ? k : fields.size() - k;
            fields[(std::size_t(i) + step) % fields.size()]();
        }
        SnapshotObject& other = file.Add(Other::kClassId, Id(("71000000-0000-4000-8000-0000000000" +
                                                               std::to_string(10 + i)).c_str()));
        file.Int(other, "value", -i);
        file.Reference(other, "item", itemId(i));
    }

    StateManager manager(file.snapshot.get(), 0);
    for (int i = 0; i < kItems; ++i) {
        SCOPED_TRACE(i);
        auto* item = dynamic_cast<Item*>(manager.GetObjectManager().GetObject(itemId(i)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->count.Get(), i % 5 != 0 ? 100 + i : 0);
        EXPECT_EQ(item->name.Get(), "item" + std::to_string(i));
        EXPECT_EQ(item->link.Get(), manager.GetObjectManager().GetObject(itemId((i + 1) % kItems)));
        std::vector<StateObject*> links;
        for (int e = 0; e < i % 3; ++e) {
            links.push_back(manager.GetObjectManager().GetObject(itemId((i + e + 2) % kItems)));
        }
        EXPECT_EQ(std::vector<StateObject*>(item->links.Get().begin(), item->links.Get().end()), links);
        auto* other = dynamic_cast<Other*>(manager.GetObjectManager().GetObject(
            Id(("71000000-0000-4000-8000-0000000000" + std::to_string(10 + i)).c_str())));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->value.Get(), -i);
        EXPECT_EQ(other->item.Get(), item);
    }
}

TEST(SnapshotRestoreTest, CraftedFilesAreRefused)
{
    RegisterTestClasses();
    struct Case {
        const char* what;
        std::function<void(Crafted&)> build;
        const char* error;
    };
    const ObjectIdType a = Id("70000000-0000-4000-8000-000000000001");
    const ObjectIdType b = Id("70000000-0000-4000-8000-000000000002");
    const std::vector<Case> cases = {
        {"a parent cycle",
         [&](Crafted& f) {
             // Children are validated before their parents, so neither of these two could go
             // first.
             f.Reference(f.Add(Node::kClassId, a), "parent", b);
             f.Reference(f.Add(Node::kClassId, b), "parent", a);
         },
         "The graph must be a DAG."},
        {"a reference to an object of another class",
         [&](Crafted& f) {
             // The target exists in the file, but it is an Other where link takes an Item.
             f.Reference(f.Add(Item::kClassId, a), "link", b);
             f.Add(Other::kClassId, b);
         },
         "InvalidFieldFormat"},
    };
    for (const Case& c : cases) {
        Crafted file;
        c.build(file);
        Document doc;
        EXPECT_EQ(ErrorOf([&] { doc.History().LoadSnapshot(*file.snapshot); }), c.error) << c.what;
        // What a state manager built from the file does on failure.
        EXPECT_EQ(ErrorOf([&] { StateManager manager(file.snapshot.get(), 0); }), c.error) << c.what;
        doc.manager.GetObjectManager().DestroyObjects();
    }
}

TEST(SnapshotRestoreTest, StoringUsesTheCreationTimeForAMissingModificationTime)
{
    Document doc;
    Item& item = doc.Create<Item>();
    auto snapshot = Access::MakeRoot();
    snapshot->StoreObject(item);
    // Changed between the two calls, so a second store that overwrote the first would show 5 below
    // instead of 0.
    item.count.Set(5);
    snapshot->StoreObject(item);
    const SnapshotObject& record = snapshot->GetObject(item.GetObjectId());
    EXPECT_TRUE(item.GetModificationTime().is_special());
    EXPECT_EQ(record.GetModificationTime(), item.GetCreationTime());
    EXPECT_EQ(record.GetVersion(), 2);
    // Stored once: the second call kept the first state.
    auto memento = snapshot->MakeMemento(record);
    EXPECT_EQ(memento->Get<int>("count"), 0);
    // A memento made from a stored record can be read but not written; STORE is refused with the
    // text of the condition.
    EXPECT_EQ(ErrorOf([&] { snapshot->MakeMemento(record, Memento::STORE, nullptr); }),
              "operation == Memento::RESTORE || operation == Memento::VALIDATE");
}

TEST(SnapshotRestoreTest, AMissingCreationTimeBecomesTheCurrentTime)
{
    RegisterTestClasses();
    Crafted file;
    const ObjectIdType id = Id("80000000-0000-4000-8000-000000000001");
    file.Add(Item::kClassId, id, 1, pt::ptime(), pt::ptime());
    const pt::ptime now(boost::gregorian::date(2025, 2, 3));
    Document doc;
    // Has to come before the load, which uses this time for the record that has none. A fixed
    // value makes the result predictable.
    doc.manager.SetCurrentTime(now);
    doc.History().LoadSnapshot(*file.snapshot);
    const StateObject* object = doc.manager.GetObjectManager().GetObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetCreationTime(), now);
    EXPECT_NO_THROW(object->CheckObject());
}

TEST(SnapshotRestoreTest, IsCompleteComparesWithTheLiveObjects)
{
    Document doc;
    Item& first = doc.Create<Item>();
    Item& second = doc.Create<Item>();
    auto snapshot = Access::MakeRoot();
    snapshot->StoreObject(first);
    EXPECT_FALSE(snapshot->IsComplete(doc.manager.GetObjectManager()));
    snapshot->StoreObject(second);
    EXPECT_TRUE(snapshot->IsComplete(doc.manager.GetObjectManager()));
    // The snapshot now lists second as destroyed while it still lives in the manager, so the two
    // no longer agree.
    snapshot->MarkDestroyed(second.GetObjectId(), false);
    EXPECT_FALSE(snapshot->IsComplete(doc.manager.GetObjectManager()));
}
