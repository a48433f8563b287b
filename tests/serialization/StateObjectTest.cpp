#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "SnapshotTestAccess.h"
#include "TestObjects.h"
#include "serialization/DeferredSubjects.h"
#include "serialization/Exception.h"
#include "serialization/Snapshot.h"
#include "utils/Log.h"

using namespace mw::test;
namespace pt = boost::posix_time;
using mw::utils::LogCapture;
using mw::utils::Severity;

namespace {

std::string Text(const StateObject* object)
{
    std::ostringstream stream;
    stream << object;
    return stream.str();
}

std::vector<std::string> Messages(const LogCapture& capture, Severity severity = Severity::Info)
{
    std::vector<std::string> messages;
    for (const auto& record : capture.GetRecords()) {
        if (record.severity == severity) {
            messages.push_back(record.message);
        }
    }
    return messages;
}

/// Follows signals the way a view does: it is no state object.
struct View : mw::signals::Observer {
    int calls = 0;
};

/// Declared over another declared class: the identity is its own, the kinds are both.
class SpecialItem : public Item {
public:
    MW_PERSISTENT_CLASS(SpecialItem, Item, "mw::test::SpecialItem", "5e4d7e57-0000-4000-8000-0000000000a1", 3)
    using Item::Item;
};

}  // namespace

TEST(StateObjectTest, DeclaredClassesAnswerTheirOwnIdentityAndTheKindsOfTheirBases)
{
    Document doc;
    const StateObject& special = doc.Create<SpecialItem>();
    const StateObject& item = doc.Create<Item>();
    EXPECT_STREQ(special.GetClassName(), "mw::test::SpecialItem");
    EXPECT_EQ(special.GetClassId(), Id("5e4d7e57-0000-4000-8000-0000000000a1"));
    EXPECT_EQ(special.GetClassId(), SpecialItem::GetStaticClassId());
    EXPECT_EQ(special.GetClassVersion(), 3);
    EXPECT_STREQ(item.GetClassName(), "mw::test::Item");
    EXPECT_EQ(item.GetClassVersion(), 2);

    struct Case {
        const StateObject* object;
        ClassIdType classId;
        bool kind;
    };
    const Case cases[] = {
        {&special, SpecialItem::GetStaticClassId(), true}, {&special, Item::kClassId, true},
        {&special, Node::kClassId, false},                 {&special, ClassIdType{}, false},
        {&item, Item::kClassId, true},                     {&item, SpecialItem::GetStaticClassId(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->IsKindOf(c.classId), c.kind) << c.object->GetClassName() << " " << UuidToString(c.classId);
    }
}

TEST(StateObjectTest, PrintShowsTheClassNameOnlyOnceCreated)
{
    Document doc;
    auto* item = new Item(doc.manager, Id("0a000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(Text(item), "<StateObject 0a000000-0000-4000-8000-000000000001>");
    item->NotifyCreated();
    EXPECT_EQ(Text(item), "<mw::test::Item 0a000000-0000-4000-8000-000000000001>");
    EXPECT_EQ(Text(nullptr), "nullptr");
}

TEST(StateObjectTest, ChangeLogHasCreateAndDestroyLinesOnlyInLogMode1)
{
    for (const std::uint8_t mode : {0, 1}) {
        Document doc(mode);
        View view;
        int createdSignals = 0;
        doc.manager.GetObjectManager().GetCreatedSignal().Connect(view, [&](StateObject*) { ++createdSignals; });
        LogCapture capture;
        Item& item = doc.Create<Item>(Id("0b000000-0000-4000-8000-000000000002"));
        item.Destroy();
        const std::vector<std::string> expected =
            mode == 1 ? std::vector<std::string>{"<mw::test::Item 0b000000-0000-4000-8000-000000000002>: Create",
                                                 "<mw::test::Item 0b000000-0000-4000-8000-000000000002>: Destroy"}
                      : std::vector<std::string>{};
        EXPECT_EQ(Messages(capture), expected) << int(mode);
        EXPECT_EQ(createdSignals, 1);
    }
}

TEST(StateObjectTest, ChangesNeedAnOpenTransactionWhenTheManagerRequiresOne)
{
    struct Case {
        bool required;
        bool open;
        bool allowed;
    };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        Document doc;
        Item& existing = doc.Create<Item>();
        doc.manager.SetTransactionRequired(c.required);
        std::optional<Transaction> transaction;
        if (c.open) {
            transaction.emplace(doc.Transactions());
        }
        const std::size_t before = doc.manager.GetObjectManager().GetObjects().size();
        if (c.allowed) {
            EXPECT_NO_THROW(doc.Create<Item>());
            EXPECT_NO_THROW(existing.NotifyChange());
            EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), before + 1);
        } else {
            try {
                new Item(doc.manager, Document::MakeId());
                ADD_FAILURE() << "constructed without a transaction";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "no active transaction during NotifyChange");
            }
            EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), before);
            EXPECT_THROW(existing.NotifyChange(), std::runtime_error);
            EXPECT_EQ(doc.History().GetChangedSinceCommit().count(existing.GetObjectId()), 0u);
        }
        if (transaction) {
            transaction->Commit("done");
        }
    }
}

TEST(StateObjectTest, DestroyFromItsOwnDestroyedSignalDestroysOnce)
{
    Document doc;
    Item& item = doc.Create<Item>();
    View view;
    item.GetDestroyedSignal().Connect(view, [&] {
        ++view.calls;
        item.Destroy();
    });
    item.Destroy();
    EXPECT_EQ(view.calls, 1);
    EXPECT_TRUE(doc.manager.GetObjectManager().GetObjects().empty());
}

TEST(StateObjectTest, RefusedDestroyLeavesTheObjectDestroyableLater)
{
    Document doc;
    Node& keeper = doc.Create<Node>();
    Node& kept = doc.Create<Node>();
    keeper.keeper.Set(&kept);

    try {
        kept.Destroy();
        FAIL() << "Destroy of a protected object succeeded";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetCode(), ExceptionCode::Indestructible);
    }
    EXPECT_FALSE(kept.IsDestroying());

    keeper.keeper.Set(nullptr);
    const ObjectIdType id = kept.GetObjectId();
    kept.Destroy();
    EXPECT_EQ(doc.manager.GetObjectManager().GetObject(id), nullptr);
}

TEST(StateObjectTest, ProtectionDoesNotApplyWhileTheProtectorGoesItself)
{
    Document doc;
    Node& keeper = doc.Create<Node>();
    Node& kept = doc.Create<Node>();
    keeper.keeper.Set(&kept);
    View view;
    keeper.GetDestroyedSignal().Connect(view, [&] { kept.Destroy(); });
    keeper.Destroy();
    EXPECT_TRUE(doc.manager.GetObjectManager().GetObjects().empty());
}

TEST(StateObjectTest, SetObjectIdRenewsTimesAndTellsTheHistory)
{
    Document doc;
    Item& item = doc.CreateCommitted<Item>();
    const ObjectIdType oldId = item.GetObjectId();
    const pt::ptime created = item.GetCreationTime();
    const pt::ptime later = created + pt::hours(1);
    doc.manager.SetCurrentTime(later);

    item.SetObjectId(oldId);
    EXPECT_EQ(item.GetCreationTime(), created);
    EXPECT_FALSE(doc.History().IsChangesPending());

    const ObjectIdType newId = Id("0c000000-0000-4000-8000-000000000003");
    item.SetObjectId(newId);
    EXPECT_EQ(item.GetCreationTime(), later);
    EXPECT_EQ(item.GetModificationTime(), later);
    EXPECT_EQ(doc.History().GetDestroyedSinceCommit().count(oldId), 1u);
    EXPECT_EQ(doc.History().GetCreatedSinceCommit().count(newId), 1u);
    EXPECT_EQ(doc.manager.GetObjectManager().GetObject(oldId), nullptr);
    EXPECT_EQ(doc.manager.GetObjectManager().GetObject(newId), &item);

    Item& other = doc.Create<Item>();
    struct Case {
        ObjectIdType id;
        const char* message;
    };
    for (const Case& c : {Case{ObjectIdType{}, "object cannot have null uuid"},
                          Case{other.GetObjectId(), "object cannot have duplicate uuid"}}) {
        try {
            item.SetObjectId(c.id);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(item.GetObjectId(), newId);
    }
}

TEST(StateObjectTest, NullifyAndRemoveFollowTwoReferencesToOneObject)
{
    Document doc;
    Item& owner = doc.Create<Item>();
    Item& target = doc.Create<Item>();
    Item& kept = doc.Create<Item>();
    owner.link.Set(&target);
    owner.links.Set({&target, &kept, &target});
    View view;
    int linkSignals = 0;
    int listSignals = 0;
    owner.link.GetChangedSignal().Connect(view, [&] { ++linkSignals; });
    View listView;
    owner.links.GetChangedSignal().Connect(listView, [&] { ++listSignals; });

    target.Destroy();

    EXPECT_EQ(owner.link.Get(), nullptr);
    EXPECT_EQ(owner.links.Get(), std::vector<Item*>{&kept});
    EXPECT_EQ(linkSignals, 1);
    EXPECT_EQ(listSignals, 0);
}

TEST(StateObjectTest, DeferredSubjectsAreFollowedAtTheEndAsAfterEachChange)
{
    // Whether the scope is ended by hand or by leaving it (as an exception would), the object
    // follows what it refers to as one changed without the scope does.
    for (const bool endedByHand : {true, false}) {
        Document doc;
        Item& first = doc.Create<Item>();
        Item& second = doc.Create<Item>();
        Item& plain = doc.Create<Item>();
        Item& deferred = doc.Create<Item>();
        for (Item* item : {&plain, &deferred}) {
            std::optional<mw::serialization::DeferredSubjects> scope;
            if (item == &deferred) {
                scope.emplace(*item);
            }
            item->link.Set(&first);
            item->link.Set(&second);
            item->links.Set({&first, &second});
            item->count.Set(3);
            if (scope) {
                EXPECT_EQ(item->PolicyCountFor(first), 0U) << endedByHand;
                if (endedByHand) {
                    scope->End();
                }
            }
        }
        EXPECT_EQ(deferred.PolicyCountFor(first), plain.PolicyCountFor(first)) << endedByHand;
        EXPECT_EQ(deferred.PolicyCountFor(second), plain.PolicyCountFor(second)) << endedByHand;
        second.Destroy();
        EXPECT_EQ(deferred.link.Get(), nullptr) << endedByHand;
        EXPECT_EQ(deferred.links.Get(), std::vector<Item*>{&first}) << endedByHand;
        EXPECT_EQ(plain.links.Get(), std::vector<Item*>{&first}) << endedByHand;
    }
}

TEST(StateObjectTest, AnOuterDeferredScopeKeepsWhatItHeldBackAcrossAnInnerOne)
{
    Document doc;
    Item& target = doc.Create<Item>();
    Item& outer = doc.Create<Item>();
    Item& inner = doc.Create<Item>();
    {
        mw::serialization::DeferredSubjects outerScope(outer);
        outer.link.Set(&target);
        {
            mw::serialization::DeferredSubjects innerScope(inner);
            inner.link.Set(&target);
            EXPECT_EQ(inner.PolicyCountFor(target), 0U);
        }
        EXPECT_EQ(inner.PolicyCountFor(target), 1U);
        EXPECT_EQ(outer.PolicyCountFor(target), 0U);
    }
    EXPECT_EQ(outer.PolicyCountFor(target), 1U);
    target.Destroy();
    EXPECT_EQ(outer.link.Get(), nullptr);
    EXPECT_EQ(inner.link.Get(), nullptr);
}

namespace {

/// An item whose links are `count` new items, which it follows.
std::pair<Item*, std::vector<Item*>> MakeLinkedItems(Document& doc, int count)
{
    Item& owner = doc.Create<Item>();
    std::vector<Item*> targets;
    for (int i = 0; i < count; ++i) {
        targets.push_back(&doc.Create<Item>());
    }
    owner.links.Set(targets);
    return {&owner, targets};
}

}  // namespace

TEST(StateObjectTest, RemoveFromContainerHoldsForShortAndLongLists)
{
    // Below and above the length at which an object's followed list is indexed: every
    // destroyed element leaves the list once, also after the list is wired again.
    for (const int count : {5, 40}) {
        SCOPED_TRACE(count);
        Document doc;
        auto [ownerItem, targets] = MakeLinkedItems(doc, count);
        Item& owner = *ownerItem;
        owner.link.Set(targets.back());

        std::vector<Item*> expected = targets;
        const auto destroy = [&](std::size_t index) {
            Item* target = expected[index];
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
            target->Destroy();
            EXPECT_EQ(owner.links.Get(), expected);
        };
        destroy(0);
        destroy(expected.size() / 2);
        // A full Set wires the owner again: it follows the remaining elements only.
        owner.links.Set(expected);
        destroy(1);
        destroy(expected.size() - 1);
        EXPECT_EQ(owner.link.Get(), nullptr);
        for (Item* kept : expected) {
            EXPECT_TRUE(doc.manager.GetObjectManager().GetObject(kept->GetObjectId()) == kept);
        }
    }
}

TEST(StateObjectTest, SelfDestructingObjectsAreTheDependents)
{
    Document doc;
    Node& owner = doc.Create<Node>();
    Node& first = doc.Create<Node>();
    Node& second = doc.Create<Node>();
    first.owner.Set(&owner);
    second.owner.Set(&owner);
    EXPECT_EQ(owner.GetDependentObjects(), (StateObject::ObjectSet{&first, &second}));

    // Following the owner otherwise, or observing its end, does not make a dependent; a
    // dependent wired again is one still.
    Node& guard = doc.Create<Node>();
    guard.keeper.Set(&owner);
    View view;
    owner.GetDestroyedSignal().Connect(view, [&view] { ++view.calls; });
    first.owner.Set(nullptr);
    EXPECT_EQ(owner.GetDependentObjects(), StateObject::ObjectSet{&second});
    first.owner.Set(&owner);
    EXPECT_EQ(owner.GetDependentObjects(), (StateObject::ObjectSet{&first, &second}));
    guard.Destroy();

    second.owner.Set(nullptr);
    EXPECT_EQ(owner.GetDependentObjects(), StateObject::ObjectSet{&first});

    const ObjectIdType secondId = second.GetObjectId();
    owner.Destroy();
    EXPECT_EQ(view.calls, 1);
    const auto& objects = doc.manager.GetObjectManager().GetObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.begin()->first, secondId);
}

TEST(StateObjectTest, StopFollowingOneObjectEndsItsPoliciesAndLeavesTheOthers)
{
    // The node is protected by `keeper` and goes with `owner`; one object may be both.
    const struct {
        const char* name;
        bool oneObject;
    } cases[] = {{"keeper and owner apart", false}, {"keeper and owner one object", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        Node& node = doc.Create<Node>();
        Node& owner = doc.Create<Node>();
        Node& keeper = c.oneObject ? owner : doc.Create<Node>();
        Node& stranger = doc.Create<Node>();
        node.keeper.Set(&keeper);
        node.owner.Set(&owner);
        EXPECT_EQ(node.PolicyCountFor(owner), c.oneObject ? 2U : 1U);
        EXPECT_EQ(node.PolicyCountFor(keeper), c.oneObject ? 2U : 1U);
        EXPECT_EQ(node.PolicyCountFor(stranger), 0U);

        node.StopFollowingOnly(keeper);
        EXPECT_EQ(node.PolicyCountFor(keeper), 0U);
        EXPECT_FALSE(keeper.GetDestroyedSignal().IsConnected(node));
        EXPECT_EQ(owner.GetDependentObjects().count(&node), c.oneObject ? 0U : 1U);
        const ObjectIdType nodeId = node.GetObjectId();
        // No longer protected by the keeper, and taken along by the owner only when apart.
        EXPECT_NO_THROW(keeper.Destroy());
        EXPECT_NE(doc.Find<Node>(nodeId), nullptr);
        if (!c.oneObject) {
            owner.Destroy();
            EXPECT_EQ(doc.Find<Node>(nodeId), nullptr);
        }
    }
}

TEST(StateObjectTest, StopFollowingOneOfManyKeepsTheOthersFollowed)
{
    // Below and above the length at which the followed list is indexed; the stopped entry
    // is first, in the middle and last, where the last entry moves into its place.
    for (const int count : {5, 40}) {
        for (const int stopped : {0, count / 2, count - 1}) {
            SCOPED_TRACE(std::to_string(count) + " followed, stopping " + std::to_string(stopped));
            Document doc;
            auto [ownerItem, targets] = MakeLinkedItems(doc, count);
            Item& owner = *ownerItem;
            owner.StopFollowingOnly(*targets[static_cast<std::size_t>(stopped)]);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(owner.PolicyCountFor(*targets[static_cast<std::size_t>(i)]), i == stopped ? 0U : 1U) << i;
            }
            // The others still leave the container when destroyed, the moved last one too.
            const std::size_t destroyed = stopped == count - 1 ? 0 : targets.size() - 1;
            std::vector<Item*> expected = targets;
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(destroyed));
            targets[destroyed]->Destroy();
            EXPECT_EQ(owner.links.Get(), expected);
        }
    }
}

TEST(StateObjectTest, ResetDetachesStateObjectsButNotViews)
{
    Document doc;
    Item& owner = doc.Create<Item>();
    Node& keeper = doc.Create<Node>();
    Node& target = doc.Create<Node>();
    Node& follower = doc.Create<Node>();
    Item& item = doc.Create<Item>();
    owner.link.Set(&item);
    keeper.keeper.Set(&target);
    follower.owner.Set(&target);
    View view;
    target.GetDestroyedSignal().Connect(view, [&] { ++view.calls; });

    // What the object manager does: reset through a scratch snapshot, then destroy.
    doc.manager.GetObjectManager().DestroyObject(target);
    doc.manager.GetObjectManager().DestroyObject(item);

    EXPECT_EQ(view.calls, 1);
    EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), 3u);
    EXPECT_NE(doc.manager.GetObjectManager().GetObject(follower.GetObjectId()), nullptr);
    // Not nullified: the object that referred to it is told nothing.
    EXPECT_NE(owner.link.Get(), nullptr);
    owner.link.Assign(nullptr);
    keeper.keeper.Assign(nullptr);
    follower.owner.Assign(nullptr);
}

TEST(StateObjectTest, AFollowMadeAfterAResetReactsWhileTheOlderOnesStayDetached)
{
    Document doc;
    Item& target = doc.Create<Item>();
    Item& before = doc.Create<Item>();
    Item& after = doc.Create<Item>();
    Node& owner = doc.Create<Node>();
    Node& ownedBefore = doc.Create<Node>();
    Node& ownedAfter = doc.Create<Node>();
    before.link.Set(&target);
    ownedBefore.owner.Set(&owner);

    const auto scratch = SnapshotTestAccess::MakeRoot();
    scratch->ResetObject(target);
    scratch->ResetObject(owner);
    after.link.Set(&target);
    ownedAfter.owner.Set(&owner);
    const ObjectIdType ownedBeforeId = ownedBefore.GetObjectId();
    const ObjectIdType ownedAfterId = ownedAfter.GetObjectId();
    target.Destroy();
    owner.Destroy();

    // Only the policies made after the reset are in force.
    EXPECT_NE(before.link.Get(), nullptr);
    EXPECT_EQ(after.link.Get(), nullptr);
    const ObjectManager& objects = doc.manager.GetObjectManager();
    EXPECT_NE(objects.GetObject(ownedBeforeId), nullptr);
    EXPECT_EQ(objects.GetObject(ownedAfterId), nullptr);
    before.link.Assign(nullptr);
    ownedBefore.owner.Assign(nullptr);
}

TEST(StateObjectTest, ObjectIdLessPutsNullFirstThenIdBytes)
{
    Document doc;
    Item& low = doc.Create<Item>(Id("0fffffff-ffff-4fff-bfff-ffffffffffff"));
    Item& high = doc.Create<Item>(Id("f0000000-0000-4000-8000-000000000000"));
    const ObjectIdLess less;
    EXPECT_TRUE(less(nullptr, &low));
    EXPECT_FALSE(less(&low, nullptr));
    EXPECT_FALSE(less(nullptr, nullptr));
    EXPECT_TRUE(less(&low, &high));
    EXPECT_FALSE(less(&high, &low));
    EXPECT_FALSE(less(&low, &low));
}

TEST(StateObjectTest, DeletingACreatedObjectDirectlyIsLoggedNotThrown)
{
    Document doc;
    Item* item = new Item(doc.manager, Document::MakeId());
    item->NotifyCreated();
    LogCapture capture;
    EXPECT_NO_THROW(delete item);
    const auto errors = Messages(capture, Severity::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("!m_created || m_destroying", 0), 0u) << errors[0];
    EXPECT_TRUE(doc.manager.GetObjectManager().GetObjects().empty());
}
