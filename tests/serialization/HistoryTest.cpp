/*
 * Tests the history of a document: commits that turn pending changes into steps, undo and redo
 * along the tree of steps, amending, and the state after a refused commit. The tests change
 * objects through a Document, commit, and then compare three things that have to agree: the live
 * objects, the snapshots of the steps, and the full snapshot with the records of the committed
 * objects. Later tests do this with thousands of objects, and with an id that is destroyed and
 * made again within one step. Pointers to objects do not outlast an undo that removes them, so ids
 * are kept and looked up again.
 */
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "TestObjects.h"
#include "SnapshotTestAccess.h"
#include "serialization/Snapshot.h"
#include "serialization/XmlOutputArchive.h"
#include "utils/Log.h"

using namespace mw::test;
using mw::utils::LogCapture;
namespace pt = boost::posix_time;

namespace {

/// Counts the history's two signals.
struct SignalCounter : mw::signals::Observer {
    // Connects itself as the observer of both signals. The handlers capture `this`, so a counter
    // has to stay where it was made.
    explicit SignalCounter(HistoryManager& history)
    {
        history.GetPreCommitSignal().Connect(*this, [this] { ++preCommits; });
        history.GetChangesSignal().Connect(*this, [this](const DiffStats& diff) {
            ++changes;
            last = diff;
        });
    }
    int preCommits = 0;
    int changes = 0;
    // The diff of the latest changes signal; earlier ones are overwritten.
    DiffStats last;
};

using mw::test::ErrorOf;

/// The same ids with equal records, whatever the tables' order.
void ExpectSameObjects(const Snapshot& actual, const Snapshot& expected)
{
    // With equal sizes, finding each expected id is enough to prove the id sets equal; without
    // this check, surplus records in `actual` would go unnoticed. A failed ASSERT leaves just this
    // function, and the calling test goes on.
    ASSERT_EQ(actual.GetObjects().size(), expected.GetObjects().size());
    for (const auto& [id, record] : expected.GetObjects()) {
        const auto it = actual.GetObjects().find(id);
        ASSERT_NE(it, actual.GetObjects().end());
        EXPECT_TRUE(it->second == record);
    }
}

/// Objects and marks equal, record by record.
void ExpectSameContent(const Snapshot& actual, const Snapshot& expected)
{
    ExpectSameObjects(actual, expected);
    // The marks are the id sets that tell what a step created, changed and destroyed; they are
    // kept apart from the records.
    EXPECT_EQ(actual.GetCreated(), expected.GetCreated());
    EXPECT_EQ(actual.GetChanged(), expected.GetChanged());
    EXPECT_EQ(actual.GetDestroyed(), expected.GetDestroyed());
}

/// The snapshot as a document file holds it.
std::string WriteXml(const Snapshot& snapshot)
{
    std::ostringstream file;
    {
        // The block ends the archive's life before the text is taken, so whatever it writes when
        // destroyed is included.
        XmlOutputArchive writer(file, "Marlowen", "0.1.0");
        writer.WriteSnapshot(snapshot);
    }
    return file.str();
}

}  // namespace

TEST(HistoryTest, EmptyCommitIsSkippedUnlessAllowed)
{
    Document doc;
    SignalCounter counter(doc.History());
    // With nothing pending, the commit returns an empty diff before the pre-commit signal is sent,
    // and the root gets no child.
    const DiffStats skipped = doc.History().Commit("nothing");
    EXPECT_TRUE(skipped.IsEmpty());
    EXPECT_EQ(counter.preCommits, 0);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_TRUE(doc.History().GetRoot().GetChildren().empty());

    doc.History().Commit("allowed", HistoryManager::AllowEmpty);
    EXPECT_EQ(counter.preCommits, 1);
    EXPECT_EQ(counter.changes, 1);
    ASSERT_EQ(doc.History().GetRoot().GetChildren().size(), 1u);
    // The new step hangs below the old head, here the root, and becomes the head itself.
    EXPECT_EQ(&doc.History().GetHead(), doc.History().GetRoot().GetChildren()[0]);
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "allowed");
}

TEST(HistoryTest, UndoAndRedoAcrossABranch)
{
    Document doc;
    HistoryManager& history = doc.History();
    Item& item = doc.Create<Item>();
    history.Commit("create");
    item.count.Set(1);
    history.Commit("A");
    // Steps stay in the tree after an undo, so their addresses can be kept and compared later on.
    Snapshot& a = history.GetHead();
    item.count.Set(2);
    history.Commit("B");
    Snapshot& b = history.GetHead();

    const DiffStats undone = history.Undo();
    EXPECT_EQ(item.count.Get(), 1);
    // The diff of an undo tells what it did to the live objects: the count went from 2 back to 1,
    // so the item is listed as changed.
    EXPECT_EQ(undone.changed, ObjectIdSet{item.GetObjectId()});
    EXPECT_EQ(&history.GetHead(), &a);

    item.count.Set(3);
    history.Commit("C");
    // Committing after the undo does not replace B: C becomes a second child of A, after B in the
    // order of creation.
    Snapshot& c = history.GetHead();
    EXPECT_EQ(a.GetChildren(), (std::vector<Snapshot*>{&b, &c}));
    // The head is now C, which has no children. That its sibling B was undone earlier gives
    // nothing to redo.
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(ErrorOf([&] { history.Redo(); }), "can't redo");

    history.Undo();
    EXPECT_EQ(item.count.Get(), 1);
    // Redo follows the newest branch.
    EXPECT_EQ(a.GetChildren().back()->GetMessage(), "C");
    history.Redo();
    EXPECT_EQ(item.count.Get(), 3);
    EXPECT_EQ(&history.GetHead(), &c);
    // The full snapshot holds the committed state of exactly the live objects.
    EXPECT_EQ(history.GetFullSnapshot().GetObjects().size(), 1u);
}

TEST(HistoryTest, UndoAndRedoBringBackCreatedAndDestroyedObjects)
{
    Document doc;
    HistoryManager& history = doc.History();
    Item& keep = doc.Create<Item>();
    Item& gone = doc.Create<Item>();
    gone.name.Set("gone");
    keep.link.Set(&gone);
    history.Commit("two");
    // Kept by value, because `gone` must not be touched once the object is destroyed.
    const ObjectIdType goneId = gone.GetObjectId();

    doc.manager.GetObjectManager().DestroyObject(gone);
    // Clears the link before the commit, so that the step does not store a reference to the
    // destroyed object.
    keep.link.Set(nullptr);
    const DiffStats destroyed = history.Commit("destroy");
    EXPECT_EQ(destroyed.destroyed, ObjectIdSet{goneId});

    history.Undo();
    // The object has to be looked up by its id again, while `keep` lived on throughout. The
    // restored link of `keep` must lead to the object found now.
    Item* back = doc.Find<Item>(goneId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name.Get(), "gone");
    EXPECT_TRUE(back->IsCreated());
    EXPECT_EQ(keep.link.Get(), back);
    EXPECT_EQ(history.GetFullSnapshot().GetObjects().size(), 2u);

    history.Redo();
    EXPECT_EQ(doc.Find<Item>(goneId), nullptr);
    EXPECT_EQ(keep.link.Get(), nullptr);
    EXPECT_EQ(history.GetFullSnapshot().GetObjects().size(), 1u);
}

TEST(HistoryTest, ChangesThatCancelOutLeaveNoTrace)
{
    Document doc;
    HistoryManager& history = doc.History();
    Item& item = doc.Create<Item>();
    history.Commit("create");
    const pt::ptime modified = item.GetModificationTime();
    // Moves the clock on, so that a modification time stamped by the commit below would differ
    // from the one kept.
    doc.manager.SetCurrentTime(doc.manager.GetCurrentTime() + pt::hours(2));

    item.count.Set(5);
    // Back to the value of the committed record, so the item was touched but its contents are
    // equal.
    item.count.Set(0);
    Item& temporary = doc.Create<Item>();
    // Made and destroyed between two commits, the object must show up neither as created nor as
    // destroyed.
    temporary.Destroy();
    EXPECT_TRUE(history.GetCreatedSinceCommit().empty());
    // The commit is not skipped like one without pending changes, since the item was touched. Its
    // diff is empty all the same, because the contents turn out to be equal.
    const DiffStats diff = history.Commit("back");
    EXPECT_TRUE(diff.IsEmpty());
    // A step is still made, an empty one.
    EXPECT_EQ(history.GetHead().GetMessage(), "back");
    EXPECT_TRUE(history.GetHead().IsEmpty());
    EXPECT_EQ(item.GetModificationTime(), modified);
}

TEST(HistoryTest, AmendFoldsIntoTheHeadStep)
{
    Document doc;
    HistoryManager& history = doc.History();
    Item& item = doc.Create<Item>();
    history.Commit("A");
    item.count.Set(1);
    // The change goes into the head step "A" instead of a child of it, and the step takes the new
    // message. Creation and change are then one step, so the single undo below removes the item
    // altogether.
    history.Commit("amended", HistoryManager::Amend);
    ASSERT_EQ(history.GetRoot().GetChildren().size(), 1u);
    EXPECT_EQ(history.GetHead().GetMessage(), "amended");
    history.Undo();
    EXPECT_TRUE(doc.manager.GetObjectManager().GetObjects().empty());
}

TEST(HistoryTest, UndoIsRefusedAtTheRootAndWithPendingChanges)
{
    Document doc;
    EXPECT_EQ(ErrorOf([&] { doc.History().Undo(); }), "can't undo");
    Item& item = doc.Create<Item>();
    doc.History().Commit("A");
    // Going back now would lose the uncommitted 4, so the undo is refused with the same message as
    // at the root, and the value stays.
    item.count.Set(4);
    EXPECT_FALSE(doc.History().CanUndo());
    EXPECT_EQ(ErrorOf([&] { doc.History().Undo(); }), "can't undo");
    EXPECT_EQ(item.count.Get(), 4);
}

TEST(HistoryTest, ResetPendingChangesRestoresTheHead)
{
    Document doc;
    Item& kept = doc.Create<Item>();
    Item& destroyed = doc.Create<Item>();
    // Set before the commit, so the name can come back only from the committed record.
    destroyed.name.Set("back");
    doc.History().Commit("A");
    const ObjectIdType destroyedId = destroyed.GetObjectId();

    // Leaves one pending change of each kind, a changed, a destroyed and a created object; the
    // reset has to reverse all three.
    kept.count.Set(9);
    doc.manager.GetObjectManager().DestroyObject(destroyed);
    // Just the id is kept, because the reset removes the object.
    const ObjectIdType createdId = doc.Create<Item>().GetObjectId();
    doc.History().ResetPendingChanges();

    EXPECT_EQ(kept.count.Get(), 0);
    ASSERT_NE(doc.Find<Item>(destroyedId), nullptr);
    EXPECT_EQ(doc.Find<Item>(destroyedId)->name.Get(), "back");
    EXPECT_EQ(doc.Find<Item>(createdId), nullptr);
    EXPECT_FALSE(doc.History().IsChangesPending());
}

TEST(HistoryTest, CommitUndoAndRedoAreLogged)
{
    Document doc(1);
    HistoryManager& history = doc.History();
    Item& item = doc.Create<Item>();
    history.Commit("create");
    struct Case {
        std::function<void()> action;
        std::string line;
    };
    // The cases run in this order on one history. The first commit has nothing to store and is
    // logged all the same. "flags" then amends the step "one", so the undo and the redo that
    // follow name "flags" and not "one".
    const std::vector<Case> cases = {
        {[&] { history.Commit("nothing"); }, "Commit: \"nothing\" (0 created, 0 destroyed, 0 changed)"},
        {[&] {
             item.count.Set(1);
             history.Commit("one");
         },
         "Commit: \"one\" (0 created, 0 destroyed, 1 changed)"},
        {[&] { history.Commit("flags", HistoryManager::AllowEmpty | HistoryManager::Amend); },
         "Commit: \"flags\" (0 created, 0 destroyed, 0 changed) [AllowEmpty] [Amend]"},
        {[&] { history.Undo(); }, "Undo: flags"},
        {[&] { history.Redo(); }, "Redo: flags"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        c.action();
        const auto records = capture.GetRecords();
        ASSERT_FALSE(records.empty());
        // An action may log other lines first, so the last one is compared.
        EXPECT_EQ(records.back().message, c.line);
    }
}

TEST(HistoryTest, PreCommitListenersJoinTheCommit)
{
    Document doc;
    Item& item = doc.Create<Item>();
    Item& derived = doc.Create<Item>();
    doc.History().Commit("create");
    mw::signals::Observer project;
    // The listener changes another object while the commit is under way: a count of 2 makes 20.
    // The commit has to collect the changes after this signal, or the second one would be left
    // pending.
    doc.History().GetPreCommitSignal().Connect(project, [&] { derived.count.Set(item.count.Get() * 10); });
    item.count.Set(2);
    const DiffStats diff = doc.History().Commit("edit");
    EXPECT_EQ(diff.changed, (ObjectIdSet{item.GetObjectId(), derived.GetObjectId()}));
    // Both changes belong to one step, so one undo takes both back.
    doc.History().Undo();
    EXPECT_EQ(derived.count.Get(), 0);
}

TEST(HistoryTest, AFailedCommitChangesNothing)
{
    Document doc;
    HistoryManager& history = doc.History();
    std::vector<Item*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(&doc.Create<Item>());
    }
    history.Commit("create");
    // Copies, because the history's own snapshots are what the failing commit works on.
    const Snapshot fullBefore(history.GetFullSnapshot());
    const Snapshot headBefore(history.GetHead());
    const std::size_t stepsBefore = history.GetHead().GetChildren().size();
    const pt::ptime modified = items[0]->GetModificationTime();
    // Moves the clock, so that a modification time left behind by the failed commit would show.
    doc.manager.SetCurrentTime(doc.manager.GetCurrentTime() + pt::hours(1));

    // Creations are stored before changes, so the full snapshot has taken new records
    // by the time the refusing object is met.
    Item& created = doc.Create<Item>();
    for (Item* item : items) {
        item->count.Set(7);
    }
    // One of the four changed items refuses. Others may have been stored before it is met, and
    // their records have to be put back.
    items[2]->failStore = true;
    const ObjectIdSet changedBefore = history.GetChangedSinceCommit();

    EXPECT_EQ(ErrorOf([&] { history.Commit("fails"); }), "store refused");
    // The creation stays pending after the failure, so that the commit could be repeated.
    EXPECT_EQ(history.GetCreatedSinceCommit(), ObjectIdSet{created.GetObjectId()});
    // Gone again before its creation was committed, it leaves no trace; the full
    // snapshot must not hold its record either.
    doc.manager.GetObjectManager().DestroyObject(created);

    ExpectSameContent(history.GetFullSnapshot(), fullBefore);
    ExpectSameContent(history.GetHead(), headBefore);
    EXPECT_EQ(history.GetHead().GetChildren().size(), stepsBefore);
    EXPECT_EQ(history.GetChangedSinceCommit(), changedBefore);
    for (Item* item : items) {
        // The new time must not stay on the items either, including those that had already been
        // stored.
        EXPECT_EQ(item->GetModificationTime(), modified);
    }

    // The same pending changes now go through. The object made before the failure is destroyed, so
    // the four changed items are all that is left for the diff.
    items[2]->failStore = false;
    const DiffStats diff = history.Commit("works");
    EXPECT_EQ(diff.changed.size(), 4u);
    EXPECT_TRUE(diff.created.empty());
    history.Undo();
    EXPECT_EQ(items[0]->count.Get(), 0);
}

TEST(HistoryTest, AFirstCommitThatFailsLeavesTheHistoryEmptyAndTheNextOneMarksEveryObject)
{
    // The first commit of a document starts from empty snapshots, in each of the ways it is
    // made: a step under the root, amended into the root (as a document is loaded), or a
    // transaction's step under its own.
    enum class Route { Step, Amend, Transaction };
    for (const Route route : {Route::Step, Route::Amend, Route::Transaction}) {
        for (const bool fails : {true, false}) {
            if (fails && route == Route::Transaction) {
                continue;  // a failed transaction is rolled back as a whole, tested elsewhere
            }
            SCOPED_TRACE(testing::Message() << static_cast<int>(route) << (fails ? " failing" : ""));
            Document doc;
            HistoryManager& history = doc.History();
            std::optional<Transaction> transaction;
            if (route == Route::Transaction) {
                // Opened before the objects are made, so that their creation falls into the
                // transaction. The optional lets the other routes share the code below without
                // one.
                transaction.emplace(doc.Transactions());
            }
            ObjectIdSet ids;
            std::vector<Item*> items;
            for (int i = 0; i < 12; ++i) {
                items.push_back(&doc.Create<Item>());
                // Gives each item a value of its own, so that item 7 can be recognized by its
                // count after undo and redo.
                items.back()->count.Set(i);
                ids.insert(items.back()->GetObjectId());
            }
            const unsigned flags = route == Route::Amend ? HistoryManager::Amend : HistoryManager::None;
            if (fails) {
                // The commit must leave the very same snapshot as head, so its address is compared
                // afterwards.
                Snapshot& before = history.GetHead();
                // The sixth of twelve objects, so there are objects on both sides of the refusing
                // one.
                items[5]->failStore = true;
                EXPECT_EQ(ErrorOf([&] { history.Commit("first", flags); }), "store refused");
                EXPECT_TRUE(history.GetRoot().IsEmpty());
                EXPECT_TRUE(history.GetRoot().GetChildren().empty());
                EXPECT_EQ(&history.GetHead(), &before);
                EXPECT_EQ(history.GetCreatedSinceCommit(), ids);
                // Without the objects, the full snapshot is complete only when it is empty.
                for (Item* item : items) {
                    doc.manager.GetObjectManager().DestroyObject(*item);
                }
                EXPECT_TRUE(history.GetFullSnapshot().IsEmpty());
                continue;
            }

            // Connected after the failing runs have left the loop body, so `last` can come only
            // from the commit below.
            SignalCounter counter(history);
            if (route == Route::Transaction) {
                transaction->Commit("first");
            } else {
                history.Commit("first", flags);
            }
            EXPECT_EQ(counter.last.created, ids);
            EXPECT_TRUE(counter.last.changed.empty() && counter.last.destroyed.empty());
            const Snapshot& step = history.GetHead();
            EXPECT_EQ(step.GetCreated(), ids);
            EXPECT_TRUE(step.GetChanged().empty() && step.GetDestroyed().empty());
            EXPECT_EQ(step.GetObjects().size(), ids.size());
            EXPECT_EQ(history.GetFullSnapshot().GetCreated(), ids);
            if (route == Route::Amend) {
                // Amending the root adds no step: the root itself takes the objects, and there is
                // no earlier state to return to.
                EXPECT_EQ(&step, &history.GetRoot());
                EXPECT_FALSE(history.CanUndo());
                continue;
            }
            // The step's parent is the state without the objects.
            ASSERT_EQ(step.GetParent(), &history.GetRoot());
            // Going back from the step to its parent means destroying these objects, so the root
            // names them as destroyed and holds no records.
            EXPECT_EQ(history.GetRoot().GetDestroyed(), ids);
            EXPECT_TRUE(history.GetRoot().GetCreated().empty() && history.GetRoot().GetObjects().empty());
            // Taken before the undo, after which the pointers in `items` no longer lead to live
            // objects.
            const ObjectIdType someId = items[7]->GetObjectId();
            history.Undo();
            EXPECT_TRUE(doc.manager.GetObjectManager().GetObjects().empty());
            history.Redo();
            EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), ids.size());
            ASSERT_NE(doc.Find<Item>(someId), nullptr);
            EXPECT_EQ(doc.Find<Item>(someId)->count.Get(), 7);
        }
    }
}

TEST(HistoryTest, ACommitChecksTheLiveObjectsBeyondThePendingChanges)
{
    // One object unregistered behind the history's back and one live object the history
    // never learnt of: as many live objects as committed ones, but not the same, and
    // neither is a pending change. Every commit that changes something is refused until
    // both are put right.
    Document doc;
    HistoryManager& history = doc.History();
    ObjectManager& objects = doc.manager.GetObjectManager();
    Item& hidden = doc.Create<Item>();
    Item& edited = doc.Create<Item>();
    history.Commit("create");
    // Remove takes `hidden` out of the manager while the object itself lives on, to be added again
    // later. NotifyDestroy makes the history forget the creation of an object that stays
    // registered. The number of live objects matches the committed one again, so only a comparison
    // of the ids can find the difference.
    const auto hide = [&] {
        objects.Remove(hidden.GetObjectId());
        const ObjectIdType unknown = doc.Create<Item>().GetObjectId();
        history.NotifyDestroy(unknown);
        return unknown;
    };
    // Reverses both halves: the hidden object is registered again, and the other one becomes a
    // pending creation.
    const auto reveal = [&](const ObjectIdType& unknown) {
        objects.Add(hidden);
        history.NotifyCreate(unknown);
    };
    // The text of the failed check, which the exception carries as its message.
    const std::string refused = "m_fullSnapshot->IsComplete(m_objectManager)";

    ObjectIdType unknown = hide();
    // With nothing pending the commit returns early, so the mismatch is not noticed yet.
    EXPECT_TRUE(history.Commit("nothing").IsEmpty());
    edited.count.Set(1);
    EXPECT_EQ(ErrorOf([&] { history.Commit("edit"); }), refused);
    // The refusal leaves the change pending, so a second try meets the same check and is not taken
    // for an empty commit.
    EXPECT_EQ(ErrorOf([&] { history.Commit("again"); }), refused);
    reveal(unknown);
    DiffStats diff = history.Commit("edit");
    EXPECT_EQ(diff.changed, ObjectIdSet{edited.GetObjectId()});
    // Once the history has been told of it, the unknown object is committed together with the
    // edit.
    EXPECT_EQ(diff.created, ObjectIdSet{unknown});

    // After an undo, too, the check covers what happened since.
    history.Undo();
    EXPECT_EQ(edited.count.Get(), 0);
    // The undo took away the object that the first round had made, so this makes another one with
    // a new id.
    unknown = hide();
    edited.count.Set(2);
    EXPECT_EQ(ErrorOf([&] { history.Commit("edit"); }), refused);
    reveal(unknown);
    diff = history.Commit("edit");
    EXPECT_EQ(diff.changed, ObjectIdSet{edited.GetObjectId()});
    EXPECT_EQ(diff.created, ObjectIdSet{unknown});
}

TEST(HistoryTest, AFirstCommitOfManyObjectsStoresEachAsStoringItAloneDoes)
{
    // Enough objects that the first commit reads their states side by side; a refusal is
    // met at the first object, inside the runs and at the last one.
    constexpr int kItems = 9000;
    constexpr int kNodes = 3000;
    // -1 stands for a run without refusal. The others are indexes into `items`: 0, 4500 + 17 =
    // 4517, and 8999.
    for (const int refusing : {-1, 0, kItems / 2 + 17, kItems - 1}) {
        SCOPED_TRACE(refusing);
        Document doc;
        HistoryManager& history = doc.History();
        std::vector<Item*> items;
        std::vector<StateObject*> objects;
        for (int i = 0; i < kItems; ++i) {
            Item& item = doc.Create<Item>();
            item.count.Set(i);
            // The names vary in length, so that the records differ in size: item 41 gets one
            // trailing x, item 79 gets 39. Data taken from a neighbouring record would show up in
            // the comparison.
            item.name.Set("item " + std::to_string(i) + std::string(std::size_t(i % 40), 'x'));
            item.ratio.Set(i * 0.25);
            if (!items.empty()) {
                // Item i links to item i / 2, and also lists the item before it and the first one.
                // References therefore reach over long distances as well as to direct neighbours.
                item.link.Set(items[std::size_t(i) / 2]);
                item.links.Set({items.back(), items.front()});
            }
            items.push_back(&item);
            objects.push_back(&item);
        }
        Node* parent = nullptr;
        for (int i = 0; i < kNodes; ++i) {
            Node& node = doc.Create<Node>();
            // Each node has the one made before it as its parent, which gives a single chain of
            // 3000 nodes and a second class among the stored objects.
            node.parent.Set(parent);
            parent = &node;
            objects.push_back(&node);
        }
        // Taken before the commit, which empties the pending set, and used for the checks on both
        // the refused and the successful commit.
        const ObjectIdSet created = history.GetCreatedSinceCommit();

        if (refusing >= 0) {
            items[std::size_t(refusing)]->failStore = true;
            EXPECT_EQ(ErrorOf([&] { history.Commit("first"); }), "store refused");
            EXPECT_TRUE(history.GetRoot().IsEmpty());
            EXPECT_TRUE(history.GetRoot().GetChildren().empty());
            EXPECT_EQ(history.GetCreatedSinceCommit(), created);
            // The objects are the same and still pending, so the commit below must give the same
            // result as in the run without a refusal.
            items[std::size_t(refusing)]->failStore = false;
        }
        history.Commit("first");

        // Each object stored on its own, into a snapshot of its own.
        auto expected = SnapshotTestAccess::MakeRoot();
        // Storing the objects one at a time gives the reference for whatever way the commit takes
        // through them.
        for (const StateObject* object : objects) {
            expected->StoreObject(*object);
        }
        ExpectSameObjects(history.GetFullSnapshot(), *expected);
        EXPECT_EQ(history.GetFullSnapshot().GetCreated(), created);
        EXPECT_EQ(history.GetHead().GetObjects().size(), objects.size());
        // The comparison above leaves the order of the tables aside; this one asks for the same
        // text, so the way of storing must not show in a written document.
        EXPECT_EQ(WriteXml(history.GetFullSnapshot()), WriteXml(*expected));

        // The step's records read back after an undo as the objects were.
        const ObjectIdType lastId = objects[kItems - 1]->GetObjectId();
        const ObjectIdType linkedId = objects[(kItems - 1) / 2]->GetObjectId();
        history.Undo();
        EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), 0u);
        history.Redo();
        const auto* last = doc.Find<Item>(lastId);
        ASSERT_NE(last, nullptr);
        // 8999 % 40 is 39, the longest run of trailing x that occurs.
        EXPECT_EQ(last->name.Get(), "item 8999" + std::string(8999 % 40, 'x'));
        EXPECT_EQ(last->link.Get(), doc.Find<Item>(linkedId));
        ExpectSameObjects(history.GetFullSnapshot(), *expected);
    }
}

TEST(HistoryTest, ACommitOfManyObjectsIntoACommittedDocumentStoresEachAsStoringItAloneDoes)
{
    // As a large import into an open document: the new objects are read side by side, while
    // a committed object changes and another is destroyed. A refusal leaves the snapshots as
    // they were, at the first object, inside the runs and at the last one.
    constexpr int kItems = 9000;
    for (const int refusing : {-1, 0, kItems / 2 + 17, kItems - 1}) {
        SCOPED_TRACE(refusing);
        Document doc;
        HistoryManager& history = doc.History();
        Item& kept = doc.Create<Item>();
        Item& replaced = doc.Create<Item>();
        // The items get counts from 0 upwards, so -5 cannot be mistaken for one of theirs when
        // this object comes back.
        replaced.count.Set(-5);
        replaced.name.Set("replaced");
        history.Commit("open");
        const Snapshot headBefore(history.GetHead());
        const ObjectIdType replacedId = replaced.GetObjectId();
        doc.manager.GetObjectManager().DestroyObject(replaced);
        std::vector<Item*> items;
        for (int i = 0; i < kItems; ++i) {
            Item& item = doc.Create<Item>();
            item.count.Set(i);
            item.name.Set("item " + std::to_string(i) + std::string(std::size_t(i % 40), 'x'));
            // Even items link to the object committed earlier, odd ones to the item made just
            // before. Item 8999 is odd and so links to item 8998, which is checked after the redo.
            item.link.Set(i % 2 == 0 ? &kept : items.empty() ? nullptr : items.back());
            items.push_back(&item);
        }
        kept.count.Set(1);
        const ObjectIdSet created = history.GetCreatedSinceCommit();
        // Neither `kept` nor `replaced` belongs to the pending creations, since both were
        // committed before.
        ASSERT_EQ(created.size(), std::size_t(kItems));

        if (refusing >= 0) {
            items[std::size_t(refusing)]->failStore = true;
            EXPECT_EQ(ErrorOf([&] { history.Commit("import"); }), "store refused");
            // The full snapshot cannot be read while changes are pending; the commit below
            // stores into it, which refuses a record that is there already.
            ExpectSameContent(history.GetHead(), headBefore);
            // All three pending sets have to survive the refusal unchanged, because the second
            // commit works from them.
            EXPECT_EQ(history.GetCreatedSinceCommit(), created);
            EXPECT_EQ(history.GetChangedSinceCommit(), ObjectIdSet{kept.GetObjectId()});
            EXPECT_EQ(history.GetDestroyedSinceCommit(), ObjectIdSet{replacedId});
            items[std::size_t(refusing)]->failStore = false;
        }
        const DiffStats diff = history.Commit("import");
        EXPECT_EQ(diff.created, created);
        EXPECT_EQ(diff.changed, ObjectIdSet{kept.GetObjectId()});
        EXPECT_EQ(diff.destroyed, ObjectIdSet{replacedId});

        // Each new object stored on its own, into a snapshot of its own.
        auto expected = SnapshotTestAccess::MakeRoot();
        for (const Item* item : items) {
            expected->StoreObject(*item);
        }
        const Snapshot& full = history.GetFullSnapshot();
        // The new items and `kept`; the record of the destroyed object has to be gone.
        EXPECT_EQ(full.GetObjects().size(), std::size_t(kItems + 1));
        EXPECT_EQ(full.GetObjects().count(replacedId), 0u);
        // Goes through the new items alone. The full snapshot also holds `kept`, so
        // ExpectSameObjects, which asks for equal sizes, does not fit here.
        for (const auto& [id, record] : expected->GetObjects()) {
            const auto it = full.GetObjects().find(id);
            ASSERT_NE(it, full.GetObjects().end());
            EXPECT_TRUE(it->second == record);
        }

        // The items go with the undo: only their ids are kept.
        const ObjectIdType lastId = items[kItems - 1]->GetObjectId();
        const ObjectIdType linkedId = items[kItems - 2]->GetObjectId();
        history.Undo();
        // Only `kept` and `replaced` are left. The reference `kept` may still be used, since that
        // object was never destroyed.
        EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), 2u);
        EXPECT_EQ(kept.count.Get(), 0);
        // The reference `replaced` ended with the destruction, so the object is looked up by its
        // id.
        const auto* back = doc.Find<Item>(replacedId);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->name.Get(), "replaced");
        EXPECT_EQ(back->count.Get(), -5);
        history.Redo();
        EXPECT_EQ(doc.Find<Item>(replacedId), nullptr);
        const auto* last = doc.Find<Item>(lastId);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->count.Get(), kItems - 1);
        EXPECT_EQ(last->link.Get(), doc.Find<Item>(linkedId));
        EXPECT_EQ(doc.manager.GetObjectManager().GetObjects().size(), std::size_t(kItems + 1));
    }
}

namespace {

/// What the history shows of one id: the number of live objects, the object with the id,
/// whether the other item links to it, and the class of its committed record.
struct IdState {
    // Counts all live objects of the document, the linking item included.
    std::size_t objects = 0;
    /// "" for no object, else "item <name> <count>" or "other <value>".
    std::string object;
    // True when the link leads to the object that has the id now; a link left on an earlier object
    // does not count.
    bool linked = false;
    /// Nil when no record is stored.
    ClassIdType stored{};

    // Compares all members, so one check covers live object, link and committed record together.
    bool operator==(const IdState&) const = default;
};

// GoogleTest prints both states through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const IdState& state)
{
    return out << state.objects << " objects, [" << state.object << "]" << (state.linked ? " linked" : "")
               << ", stored as " << boost::uuids::to_string(state.stored);
}

// Reads one state from three places: the object manager, the link of `keeper` and the full
// snapshot. Called between steps with nothing pending, so that live and committed state can be
// compared.
IdState Observe(Document& doc, const Item& keeper, const ObjectIdType& id)
{
    IdState state;
    state.objects = doc.manager.GetObjectManager().GetObjects().size();
    // A lookup as Item gives null when the id belongs to an object of another class, which the
    // second branch then finds.
    if (const Item* item = doc.Find<Item>(id)) {
        state.object = "item " + item->name.Get() + " " + std::to_string(item->count.Get());
    } else if (const Other* other = doc.Find<Other>(id)) {
        state.object = "other " + std::to_string(other->value.Get());
    }
    // The null check comes first, because without it a keeper without a link would equal a lookup
    // that finds no item, and two nulls would pass for a link.
    state.linked = keeper.link.Get() != nullptr && keeper.link.Get() == doc.Find<Item>(id);
    const auto& stored = doc.History().GetFullSnapshot().GetObjects();
    if (const auto it = stored.find(id); it != stored.end()) {
        state.stored = it->second.GetClassId();
    }
    return state;
}

}  // namespace

TEST(HistoryTest, AnIdDestroyedAndMadeAgainInOneStepUndoesToTheOldObjectAndRedoesToTheNew)
{
    const ObjectIdType id = Id("5e4d7e57-1111-4000-8000-00000000000a");
    const ObjectIdType fresh = Id("5e4d7e57-1111-4000-8000-00000000000b");
    // Creates the item at a given id, so that an id can be used again after its object was
    // destroyed.
    const auto make = [](Document& doc, const ObjectIdType& at, const std::string& name, int count) -> Item& {
        Item& item = doc.Create<Item>(at);
        item.name.Set(name);
        item.count.Set(count);
        return item;
    };
    // As the program destroys: what links to the object lets go of it.
    const auto destroy = [](Document& doc, const ObjectIdType& at) {
        doc.manager.GetObjectManager().GetObject(at)->Destroy();
    };
    struct Case {
        std::string what;
        std::function<void(Document&, Item& keeper)> step;
        // Expected after the step and after each redo, while each undo has to lead to `before`.
        IdState after;
        /// The ids that the step's changes name as created and as destroyed.
        ObjectIdSet created;
        // An id that is destroyed and made again stands in both sets; it is not listed as changed.
        ObjectIdSet destroyed;
    };
    // The starting point of all cases: the keeper and the old item, linked and committed.
    const IdState before{2, "item old 1", true, Item::kClassId};
    const Case cases[] = {
        {"destroyed and made again",
         [&](Document& doc, [[maybe_unused]] Item& keeper) {
             // The keeper let go of the old item when that was destroyed, and the new one at the
             // same id does not inherit the link.
             destroy(doc, id);
             make(doc, id, "new", 2);
         },
         {2, "item new 2", false, Item::kClassId},
         {id},
         {id}},
        {"changed, destroyed and made again",
         [&](Document& doc, [[maybe_unused]] Item& keeper) {
             // This change is lost with the object and was never committed, so an undo has to give
             // the count 1 and not 5.
             doc.Find<Item>(id)->count.Set(5);
             destroy(doc, id);
             make(doc, id, "new", 3);
         },
         {2, "item new 3", false, Item::kClassId},
         {id},
         {id}},
        {"made again, then changed and linked",
         [&](Document& doc, [[maybe_unused]] Item& keeper) {
             destroy(doc, id);
             Item& made = make(doc, id, "new", 4);
             made.count.Set(6);
             // The keeper links to the same id before and after the step, yet to two different
             // objects. An undo has to lead the link to the old item, a redo to the new one.
             keeper.link.Set(&made);
         },
         {2, "item new 6", true, Item::kClassId},
         {id},
         {id}},
        {"made again and destroyed once more",
         [&](Document& doc, [[maybe_unused]] Item& keeper) {
             destroy(doc, id);
             make(doc, id, "new", 4);
             // The object made in between leaves no trace: the step destroys the old item, and the
             // keeper is the one live object left.
             destroy(doc, id);
         },
         {1, "", false, {}},
         {},
         {id}},
        {"made again as another class",
         [&](Document& doc, [[maybe_unused]] Item& keeper) {
             destroy(doc, id);
             // The id stays while the class changes, so undo and redo have to make an object of
             // the class named in the stored record, and the keeper cannot link to it as an item.
             doc.Create<Other>(id).value.Set(8);
         },
         {2, "other 8", false, Other::kClassId},
         {id},
         {id}},
        {"a new id made and destroyed",
         [&](Document& doc, [[maybe_unused]] Item& keeper) {
             // Concerns an id that was never committed. Creation and destruction cancel out, so
             // the state stays as it was and no step is made.
             make(doc, fresh, "passing", 1);
             destroy(doc, fresh);
         },
         before,
         {},
         {}},
    };
    enum class Route { Commit, Transaction };
    // In the same second the new object's record differs from the old one's by its fields
    // only; seconds later, by its creation time too.
    const std::pair<Route, int> runs[] = {{Route::Commit, 0}, {Route::Commit, 5}, {Route::Transaction, 0},
                                          {Route::Transaction, 5}};
    for (const auto& [route, later] : runs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (route == Route::Commit ? " by a commit" : " in a transaction") + ", " +
                         std::to_string(later) + " s later");
            Document doc;
            HistoryManager& history = doc.History();
            Item& keeper = doc.Create<Item>();
            keeper.name.Set("keeper");
            keeper.link.Set(&make(doc, id, "old", 1));
            history.Commit("before");
            ASSERT_EQ(Observe(doc, keeper, id), before);
            // Moved after the first commit, so that only what is made or changed in the step gets
            // the later time.
            doc.manager.SetCurrentTime(doc.manager.GetCurrentTime() + pt::seconds(later));

            DiffStats diff;
            if (route == Route::Commit) {
                c.step(doc, keeper);
                diff = history.Commit("step");
            } else {
                // A transaction hands its diff over by a signal instead of returning it. The
                // observer is declared before the transaction and therefore outlives it.
                mw::signals::Observer observer;
                doc.Transactions().GetChangesSignal().Connect(observer, [&](const DiffStats& ended) { diff = ended; });
                Transaction transaction(doc.Transactions());
                c.step(doc, keeper);
                transaction.Commit("step");
            }
            EXPECT_EQ(diff.created, c.created);
            EXPECT_EQ(diff.destroyed, c.destroyed);
            EXPECT_EQ(Observe(doc, keeper, id), c.after);
            // A step that changed nothing is not made.
            const bool made = history.GetHead().GetMessage() == "step";
            EXPECT_EQ(made, c.after != before);
            // The second round starts from objects that the first one rebuilt from records, so it
            // shows that these can be undone and redone in turn. Without a step there is nothing
            // to undo and the loop does not run.
            for (int round = 0; round < 2 && made; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                history.Undo();
                EXPECT_EQ(Observe(doc, keeper, id), before);
                EXPECT_EQ(history.GetHead().GetMessage(), "before");
                history.Redo();
                EXPECT_EQ(Observe(doc, keeper, id), c.after);
            }
            if (made) {
                // Returns to the common starting point, so that the rollback below begins from the
                // same state in each case.
                history.Undo();
            }
            EXPECT_EQ(Observe(doc, keeper, id), before);

            // A transaction that does the same and is rolled back leaves the old object.
            {
                // Never committed, so the end of the block rolls it back. The old object, its link
                // and its record have to be as before, and the head must not move.
                Transaction transaction(doc.Transactions());
                c.step(doc, keeper);
            }
            EXPECT_EQ(Observe(doc, keeper, id), before);
            EXPECT_EQ(history.GetHead().GetMessage(), "before");
        }
    }
}
