/*
 * Exercises transactions against a document's history: what a commit, a rollback, a nested
 * transaction or a failed store leaves in the steps, the live objects and the change lists sent to
 * listeners. The fixture tests start from one committed item and compare the head and its child
 * count with values noted earlier. The rollback tests run a table of transaction bodies on a
 * document built in place and on one loaded from a snapshot, and compare stored records before and
 * after. Tests that turn the transaction requirement on turn it off again for an undo.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "TestObjects.h"
#include "SnapshotTestAccess.h"
#include "serialization/Snapshot.h"

using namespace mw::test;

namespace {

/// Follows the transaction manager's signal as the document does.
struct EndCounter : mw::signals::Observer {
    explicit EndCounter(TransactionManager& manager)
    {
        // The slot keeps `this` and a reference to the manager, so both must still exist whenever
        // the signal reaches it.
        manager.GetChangesSignal().Connect(*this, [this, &manager](const DiffStats& diff) {
            ++calls;
            last = diff;
            requiredDuringSignal = manager.IsTransactionRequired();
        });
    }
    int calls = 0;
    DiffStats last;
    // Starts as true, so a check for false passes only if a signal came and found the requirement
    // off.
    bool requiredDuringSignal = true;
};

using mw::test::ErrorOf;

/// A document that requires transactions, with one committed item.
class TransactionTest : public ::testing::Test {
protected:
    TransactionTest() : item(doc.CreateCommitted<Item>())
    {
        doc.manager.SetTransactionRequired(true);
        // Noted after the item's commit. A test that commits more objects as its setup has to note
        // both values again, or its own setup counts as a new step.
        head = &doc.History().GetHead();
        steps = head->GetChildren().size();
    }

    /// The document undoes with the requirement off, as a transaction's rollback does:
    /// restoring creates and re-wires objects.
    void Undo()
    {
        doc.manager.SetTransactionRequired(false);
        doc.History().Undo();
        // The requirement is on after this call, even if the test had turned it off before.
        doc.manager.SetTransactionRequired(true);
    }

    // The address shows whether the head moved; the child count also shows a step that was added
    // below it and then left behind.
    void ExpectNoNewStep()
    {
        EXPECT_EQ(&doc.History().GetHead(), head);
        EXPECT_EQ(head->GetChildren().size(), steps);
    }

    // Must stay declared before `item`: members are initialized in order of declaration, and the
    // item is created in this document.
    Document doc;
    Item& item;
    Snapshot* head = nullptr;
    std::size_t steps = 0;
};

TEST_F(TransactionTest, AnEmptyTransactionLeavesNoStep)
{
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
        transaction.Commit("nothing");
    }
    ExpectNoNewStep();
    // The end of a transaction is announced even when nothing changed; the change list is then
    // empty.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(counter.last.IsEmpty());
}

TEST_F(TransactionTest, ACommitMakesOneNamedStepThatUndoes)
{
    {
        Transaction transaction(doc.Transactions());
        item.name.Set("renamed");
        transaction.Commit("Change: Name");
    }
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "Change: Name");
    // The new step hangs below the old head, which therefore has one child more than before.
    EXPECT_EQ(doc.History().GetHead().GetParent(), head);
    EXPECT_EQ(head->GetChildren().size(), steps + 1);
    Undo();
    EXPECT_EQ(item.name.Get(), "item");
}

TEST_F(TransactionTest, EditsOutsideATransactionFail)
{
    EXPECT_EQ(ErrorOf([&] { item.count.Set(1); }), "no active transaction during NotifyChange");
    {
        Transaction transaction(doc.Transactions());
        EXPECT_TRUE(item.count.Set(1));
        transaction.Commit("edit");
    }
    EXPECT_TRUE(doc.manager.IsTransactionRequired());
    // The commit has to leave the requirement on, so an edit after it is refused just as the one
    // before it was.
    EXPECT_EQ(ErrorOf([&] { item.count.Set(2); }), "no active transaction during NotifyChange");
}

TEST_F(TransactionTest, LeavingTheScopeWithoutCommitUndoesEverything)
{
    Item& destroyed = doc.CreateCommitted<Item>();
    head = &doc.History().GetHead();
    steps = head->GetChildren().size();
    // Taken now because the reference must not be used once the object is destroyed. After the
    // rollback the item is found again by this id.
    const ObjectIdType destroyedId = destroyed.GetObjectId();
    ObjectIdType createdId;
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
        // One creation, one destruction and one edit, so the rollback has to reverse each kind of
        // change.
        createdId = doc.Create<Item>().GetObjectId();
        doc.manager.GetObjectManager().DestroyObject(destroyed);
        item.count.Set(5);
    }
    ExpectNoNewStep();
    EXPECT_EQ(doc.Find<Item>(createdId), nullptr);
    ASSERT_NE(doc.Find<Item>(destroyedId), nullptr);
    EXPECT_EQ(item.count.Get(), 0);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(doc.Transactions().GetTransactionCount(), 0);
    EXPECT_TRUE(doc.manager.IsTransactionRequired());
}

TEST_F(TransactionTest, NestedTransactionsFoldIntoOneStepWithOneSignal)
{
    Item& other = doc.CreateCommitted<Item>();
    head = &doc.History().GetHead();
    steps = head->GetChildren().size();
    EndCounter counter(doc.Transactions());
    // The project recomputes its schedule in the pre-commit signal only when at most one
    // transaction is open: that is during the outermost commit alone.
    std::vector<int> openDuringPreCommit;
    mw::signals::Observer project;
    doc.History().GetPreCommitSignal().Connect(
        project, [&] { openDuringPreCommit.push_back(doc.Transactions().GetTransactionCount()); });
    {
        Transaction outer(doc.Transactions());
        item.count.Set(1);
        {
            Transaction inner(doc.Transactions());
            other.count.Set(2);
            // Starting the inner transaction commits the outer one's pending edit, which can
            // itself raise the pre-commit signal. Clearing the list here leaves only what
            // inner.Commit reports.
            openDuringPreCommit.clear();
            inner.Commit("inner");
            EXPECT_EQ(openDuringPreCommit, std::vector<int>{2});
        }
        // The end of the inner transaction is not announced by the transaction manager; its
        // changes arrive with the outer one's signal.
        EXPECT_EQ(counter.calls, 0);
        openDuringPreCommit.clear();
        outer.Commit("outer");
        // The outer transaction still counts as open while it commits, so the slot sees 1 and not
        // 0.
        EXPECT_EQ(openDuringPreCommit, std::vector<int>{1});
    }
    doc.History().GetPreCommitSignal().Disconnect(project);
    EXPECT_EQ(counter.calls, 1);
    // Only the inner transaction changed this item, so its presence shows that the one signal
    // covers the inner changes too.
    EXPECT_EQ(counter.last.changed.count(other.GetObjectId()), 1u);
    // The fixture turned the requirement on, yet the listener finds it off while the signal runs.
    EXPECT_FALSE(counter.requiredDuringSignal);
    // Two commits, one new child: the inner step must not remain beside the outer one, nor between
    // it and the old head, nor below it.
    EXPECT_EQ(head->GetChildren().size(), steps + 1);
    EXPECT_EQ(doc.History().GetHead().GetParent(), head);
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "outer");
    EXPECT_TRUE(doc.History().GetHead().GetChildren().empty());

    Undo();
    // A single undo takes back both edits, 1 to 0 from the outer transaction and 2 to 0 from the
    // inner one.
    EXPECT_EQ(item.count.Get(), 0);
    EXPECT_EQ(other.count.Get(), 0);
}

TEST_F(TransactionTest, AnInnerRollbackKeepsTheOuterChanges)
{
    Item& other = doc.CreateCommitted<Item>();
    {
        Transaction outer(doc.Transactions());
        item.count.Set(1);
        {
            Transaction inner(doc.Transactions());
            other.count.Set(2);
        }
        // The inner scope ended without a commit: its 2 is gone, while the 1 set before it started
        // stays and is committed with the outer transaction.
        EXPECT_EQ(other.count.Get(), 0);
        EXPECT_EQ(item.count.Get(), 1);
        outer.Commit("outer");
    }
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "outer");
    Undo();
    EXPECT_EQ(item.count.Get(), 0);
}

TEST_F(TransactionTest, ATransactionEndsOnce)
{
    Transaction transaction(doc.Transactions());
    transaction.Commit("once");
    // The object is still in scope after its commit. A second commit and a late rollback must both
    // fail, and neither may lower the open count again, which is 0 already.
    EXPECT_EQ(ErrorOf([&] { transaction.Commit("twice"); }), "m_active");
    EXPECT_EQ(ErrorOf([&] { transaction.Rollback(); }), "m_active");
    EXPECT_EQ(doc.Transactions().GetTransactionCount(), 0);
}

TEST_F(TransactionTest, PendingChangesGoIntoThePreviousStep)
{
    doc.manager.SetTransactionRequired(false);
    // Made with no transaction open, so this edit is pending when the next transaction starts.
    item.count.Set(3);
    {
        Transaction transaction(doc.Transactions());
        item.name.Set("in");
        transaction.Commit("T");
    }
    // The step was committed as "create"; taking in the pending edit leaves it with an empty
    // message, while "T" gets a step of its own.
    EXPECT_EQ(head->GetMessage(), "");
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "T");
    Undo();
    doc.manager.SetTransactionRequired(false);
    // Undoing "T" goes back to the step that took in the pending edit, so the 3 stays and only the
    // name returns to its initial "item".
    EXPECT_EQ(item.count.Get(), 3);
    EXPECT_EQ(item.name.Get(), "item");
}

TEST_F(TransactionTest, AFailedCommitIsRolledBackAndEndsTheTransaction)
{
    Item& refusing = doc.CreateCommitted<Item>();
    head = &doc.History().GetHead();
    steps = head->GetChildren().size();
    ObjectIdType createdId;
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
        createdId = doc.Create<Item>().GetObjectId();
        item.count.Set(5);
        refusing.count.Set(6);
        // From here a store of this item throws, so the commit fails with one created item and two
        // edited ones to take back.
        refusing.failStore = true;
        EXPECT_EQ(ErrorOf([&] { transaction.Commit("fails"); }), "store refused");
        // The failed commit has already ended the transaction, so leaving the scope must not roll
        // back or signal a second time; the single call counted below checks that.
        EXPECT_FALSE(transaction.IsActive());
    }
    // The flag is not persistent, so the rollback does not reset it, and a later store of this
    // item would fail again.
    refusing.failStore = false;
    EXPECT_EQ(doc.Transactions().GetTransactionCount(), 0);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(doc.manager.IsTransactionRequired());
    ExpectNoNewStep();
    EXPECT_FALSE(doc.History().IsChangesPending());
    EXPECT_EQ(item.count.Get(), 0);
    EXPECT_EQ(refusing.count.Get(), 0);
    EXPECT_EQ(doc.Find<Item>(createdId), nullptr);

    // The guard still works, and so do later transactions.
    EXPECT_EQ(ErrorOf([&] { item.count.Set(1); }), "no active transaction during NotifyChange");
    Transaction next(doc.Transactions());
    item.count.Set(1);
    next.Commit("works");
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "works");
}

TEST_F(TransactionTest, AFailedConstructorGivesTheCountBack)
{
    doc.manager.SetTransactionRequired(false);
    item.failStore = true;
    item.count.Set(1);
    // The start of the transaction stores the pending edit and throws. No destructor runs for an
    // object whose constructor threw, so the constructor itself has to give back the count it
    // raised.
    EXPECT_EQ(ErrorOf([&] { Transaction transaction(doc.Transactions()); }), "store refused");
    EXPECT_EQ(doc.Transactions().GetTransactionCount(), 0);
    item.failStore = false;
}

/// Every live object stored as a snapshot would store it.
std::unique_ptr<Snapshot> StoreLive(Document& doc)
{
    // The records go into a snapshot separate from the document's history, so live objects can be
    // compared without committing them.
    auto stored = mw::serialization::SnapshotTestAccess::MakeRoot();
    for (const auto& entry : doc.manager.GetObjectManager().GetObjects()) {
        stored->StoreObject(*entry.second);
    }
    return stored;
}

// Ids are unique in each snapshot, so equal sizes together with finding each expected id mean that
// both hold the same ids. A failed ASSERT leaves only this function; the calling test goes on.
void ExpectSameRecords(const Snapshot& expected, const Snapshot& actual, const char* what)
{
    EXPECT_EQ(actual.GetObjects().size(), expected.GetObjects().size()) << what;
    for (const auto& [id, record] : expected.GetObjects()) {
        const auto it = actual.GetObjects().find(id);
        ASSERT_NE(it, actual.GetObjects().end()) << what;
        EXPECT_TRUE(it->second == record) << what;
    }
}

/// Items that a transaction changes, creates and destroys, on a document whose last step
/// changed two of them: `untouched` is never changed by the transactions below.
struct RollbackScene {
    explicit RollbackScene(Document& doc)
    {
        Transaction transaction(doc.Transactions());
        changed = &doc.Create<Item>();
        untouched = &doc.Create<Item>();
        linking = &doc.Create<Item>();
        doomed = &doc.Create<Item>();
        // The doomed item is referenced twice, by the single link and by the list, so a rollback
        // has to restore both kinds of reference.
        linking->link.Set(doomed);
        linking->links.Set({doomed, changed});
        transaction.Commit("create");
        // The first transaction is still in scope but ended with its commit, so this one makes a
        // separate step. Undoing that step takes the counts from 1 and 2 back to 0 and keeps the
        // four items.
        Transaction edit(doc.Transactions());
        changed->count.Set(1);
        untouched->count.Set(2);
        edit.Commit("edit both");
    }

    // The pointers are not owned. Once a body has destroyed `doomed`, its pointer is stale and the
    // tests look the item up by id.
    Item* changed = nullptr;
    Item* untouched = nullptr;
    Item* linking = nullptr;
    Item* doomed = nullptr;
};

/// Opens what `built` committed as `reopened`, the scene's items now those of `reopened`.
Document& Reopen(Document& built, Document& reopened, RollbackScene& scene)
{
    const Snapshot file(built.History().GetFullSnapshot());
    reopened.History().LoadSnapshot(file);
    // The reopened document has its own objects under the same ids. The ids are read from the old
    // objects, so `built` must still be alive here.
    const auto find = [&](Item* item) { return reopened.Find<Item>(item->GetObjectId()); };
    scene.changed = find(scene.changed);
    scene.untouched = find(scene.untouched);
    scene.linking = find(scene.linking);
    scene.doomed = find(scene.doomed);
    return reopened;
}

// The body is a plain function pointer, so it can be a named function or a lambda without
// captures; what it needs comes through its parameters.
struct RollbackCase {
    const char* name;
    /// Runs inside the transaction that is rolled back.
    void (*body)(Document& doc, RollbackScene& scene);
};

/// As the program does: the references go first (a destruction resets what follows it).
void Destroy(Document& doc, RollbackScene& scene)
{
    scene.linking->link.Set(nullptr);
    // The list shrinks from {doomed, changed} to {changed}, so the rollback has to put back an
    // element and its position.
    scene.linking->links.Set({scene.changed});
    doc.manager.GetObjectManager().DestroyObject(*scene.doomed);
}

void EditCreateDestroy(Document& doc, RollbackScene& scene)
{
    scene.changed->count.Set(9);
    scene.changed->name.Set("changed");
    // The new item points to an existing one, so the rollback removes an object that still holds a
    // reference.
    doc.Create<Item>().link.Set(scene.changed);
    Destroy(doc, scene);
}

const RollbackCase kRollbackCases[] = {
    {"nothing", [](Document&, RollbackScene&) {}},
    {"pending changes", EditCreateDestroy},
    {"a committed inner transaction",
     [](Document& doc, RollbackScene& scene) {
         // Here the changes are already committed by the inner transaction when the outer one is
         // rolled back, so discarding pending edits alone would not be enough.
         Transaction inner(doc.Transactions());
         EditCreateDestroy(doc, scene);
         inner.Commit("inner");
     }},
    {"an inner transaction and pending changes",
     [](Document& doc, RollbackScene& scene) {
         {
             Transaction inner(doc.Transactions());
             Destroy(doc, scene);
             inner.Commit("inner");
         }
         // These edits come after the inner commit, so the rollback has to take back both a
         // committed part and a pending one.
         scene.changed->count.Set(9);
         scene.linking->name.Set("linking");
         doc.Create<Item>();
     }},
};

/// Runs `check` on the scene for each case, on the document that built it and on the same
/// document opened (which holds everything in its first step).
void ForEachRollbackScene(
    const std::function<void(Document& doc, RollbackScene& scene, const RollbackCase& test, bool opened)>& check)
{
    for (const bool opened : {false, true}) {
        for (const RollbackCase& test : kRollbackCases) {
            SCOPED_TRACE(std::string(test.name) + (opened ? ", opened document" : ""));
            // Each case gets new documents, so nothing one case leaves behind can affect the next.
            Document built;
            RollbackScene scene(built);
            Document reopened;
            // `built` lives on beside `reopened`, but the check receives just one of them, and the
            // scene's pointers belong to that one.
            check(opened ? Reopen(built, reopened, scene) : built, scene, test, opened);
        }
    }
}

TEST(TransactionRollbackTest, PutsBackExactlyWhatChangedAndRestoresNothingElse)
{
    ForEachRollbackScene([](Document& doc, RollbackScene& scene, const RollbackCase& test, bool opened) {
        doc.manager.SetTransactionRequired(true);
        const Snapshot* head = &doc.History().GetHead();
        const std::size_t steps = head->GetChildren().size();
        // The committed state and the live objects are recorded separately, since a rollback could
        // restore one and leave the other wrong.
        const Snapshot full(doc.History().GetFullSnapshot());
        const std::unique_ptr<Snapshot> live = StoreLive(doc);
        const ObjectIdType doomedId = scene.doomed->GetObjectId();
        // Item counts its validations, so an unchanged number shows that the rollback did not
        // validate this item again.
        const int untouchedValidations = scene.untouched->validations;
        {
            Transaction transaction(doc.Transactions());
            test.body(doc, scene);
        }
        EXPECT_EQ(&doc.History().GetHead(), head);
        EXPECT_EQ(head->GetChildren().size(), steps);
        EXPECT_FALSE(doc.History().IsChangesPending());
        ExpectSameRecords(*live, *StoreLive(doc), "live objects");
        ExpectSameRecords(full, doc.History().GetFullSnapshot(), "committed state");
        Item* doomed = doc.Find<Item>(doomedId);
        ASSERT_NE(doomed, nullptr);
        // Compared with the object just looked up, so a link left pointing to the destroyed one
        // fails the check.
        EXPECT_TRUE(scene.linking->link.Get() == doomed);
        // Vector comparison also checks the order: doomed first, then changed.
        EXPECT_TRUE(scene.linking->links.Get() == std::vector<Item*>({doomed, scene.changed}));
        EXPECT_EQ(scene.untouched->validations, untouchedValidations);

        // The history goes on from there: the step before undoes as it did.
        doc.manager.SetTransactionRequired(false);
        // A reopened document holds everything in its first step, so it has no "edit both" step to
        // undo.
        if (!opened) {
            doc.History().Undo();
            EXPECT_EQ(scene.changed->count.Get(), 0);
            EXPECT_EQ(scene.untouched->count.Get(), 0);
        }
    });
}

TEST(TransactionRollbackTest, UndoAndRedoOfACommittedStepRestoreOnlyWhatItChanged)
{
    ForEachRollbackScene([](Document& doc, RollbackScene& scene, const RollbackCase& test, bool) {
        // Ids are kept instead of pointers, because the undo and the redo may destroy objects and
        // make them again.
        const ObjectIdType untouchedId = scene.untouched->GetObjectId();
        const ObjectIdType linkingId = scene.linking->GetObjectId();
        const ObjectIdType doomedId = scene.doomed->GetObjectId();
        const std::unique_ptr<Snapshot> before = StoreLive(doc);
        const Snapshot committedBefore(doc.History().GetFullSnapshot());
        const Snapshot* head = &doc.History().GetHead();
        {
            Transaction transaction(doc.Transactions());
            test.body(doc, scene);
            transaction.Commit("edit");
        }
        const std::unique_ptr<Snapshot> after = StoreLive(doc);
        const int untouchedValidations = scene.untouched->validations;
        if (&doc.History().GetHead() == head) {
            // A transaction that changed nothing left no step.
            return;
        }

        doc.History().Undo();
        ExpectSameRecords(*before, *StoreLive(doc), "after the undo");
        ExpectSameRecords(committedBefore, doc.History().GetFullSnapshot(), "committed state after the undo");
        Item* doomed = doc.Find<Item>(doomedId);
        ASSERT_NE(doomed, nullptr);
        EXPECT_TRUE(doc.Find<Item>(linkingId)->link.Get() == doomed);
        // The undo may validate what the step touched, but this item's count must stay as it was
        // after the commit.
        EXPECT_EQ(doc.Find<Item>(untouchedId)->validations, untouchedValidations);

        doc.History().Redo();
        ExpectSameRecords(*after, *StoreLive(doc), "after the redo");
        // Each body that leaves a step destroys this item, so the redo has to destroy it again.
        EXPECT_EQ(doc.Find<Item>(doomedId), nullptr);
        EXPECT_EQ(doc.Find<Item>(untouchedId)->validations, untouchedValidations);
    });
}

/// The ids whose stored records differ between two sets of live records, and those only in one.
struct RecordDiff {
    ObjectIdSet onlyBefore;
    ObjectIdSet onlyAfter;
    ObjectIdSet differing;
};

// The first pass finds ids missing from `after` and records that differ; the second finds ids that
// are new in `after`. With records A and B before, and a changed B and C after, A is onlyBefore, B
// differing and C onlyAfter.
RecordDiff CompareRecords(const Snapshot& before, const Snapshot& after)
{
    RecordDiff diff;
    for (const auto& [id, record] : before.GetObjects()) {
        const auto it = after.GetObjects().find(id);
        if (it == after.GetObjects().end()) {
            diff.onlyBefore.insert(id);
        } else if (!(it->second == record)) {
            diff.differing.insert(id);
        }
    }
    for (const auto& [id, record] : after.GetObjects()) {
        if (before.GetObjects().count(id) == 0) {
            diff.onlyAfter.insert(id);
        }
    }
    return diff;
}

/// Merges everything the history announces, as the views and caches that follow undo do.
struct HistoryListener : mw::signals::Observer {
    explicit HistoryListener(HistoryManager& history)
    {
        // Merges instead of replacing, so a rollback announced in several signals is still heard
        // as a whole.
        history.GetChangesSignal().Connect(*this, [this](const DiffStats& diff) { heard.Merge(diff); });
    }
    DiffStats heard;
};

TEST(TransactionRollbackTest, TellsTheHistorysAndTheTransactionsListenersWhatItUndidAsAnUndoDoes)
{
    ForEachRollbackScene([](Document& doc, RollbackScene& scene, const RollbackCase& test, bool) {
        doc.manager.SetTransactionRequired(true);
        const std::unique_ptr<Snapshot> before = StoreLive(doc);
        const ObjectIdType untouchedId = scene.untouched->GetObjectId();
        std::unique_ptr<Snapshot> during;
        EndCounter ended(doc.Transactions());
        // Owned outside the block, so the listener still exists when the transaction's destructor
        // rolls back.
        std::unique_ptr<HistoryListener> listener;
        {
            Transaction transaction(doc.Transactions());
            test.body(doc, scene);
            // Taken while the changes are still in place; its difference from `before` is what the
            // rollback has to announce.
            during = StoreLive(doc);
            // Only the rollback is listened to, not the inner commits.
            listener = std::make_unique<HistoryListener>(doc.History());
        }
        // What was made in the transaction is gone again, what it destroyed is made again, and
        // what it changed is restored: each is named as the undo of a step names it.
        const RecordDiff made = CompareRecords(*before, *during);
        // Checks only that the expected ids are announced. Unexpected ones are caught in part by
        // the checks on the untouched item and on emptiness below.
        const auto expectIn = [](const ObjectIdSet& ids, const ObjectIdSet& announced, const char* what) {
            for (const ObjectIdType& id : ids) {
                EXPECT_EQ(announced.count(id), 1u) << what;
            }
        };
        for (const DiffStats* heard : {&listener->heard, &ended.last}) {
            SCOPED_TRACE(heard == &ended.last ? "transaction manager" : "history");
            // The directions are reversed: what the transaction made is announced as destroyed,
            // and what it destroyed as created.
            expectIn(made.onlyAfter, heard->destroyed, "made in the transaction, not announced as destroyed");
            expectIn(made.onlyBefore, heard->created, "destroyed in the transaction, not announced as made again");
            for (const ObjectIdType& id : made.differing) {
                // Either list will do, since an item can be restored in place or made again.
                EXPECT_GE(heard->changed.count(id) + heard->created.count(id), 1u) << "changed, not announced";
            }
            EXPECT_EQ(heard->changed.count(untouchedId) + heard->created.count(untouchedId) +
                          heard->destroyed.count(untouchedId),
                      0u);
            // In the "nothing" case the three sets are empty and both listeners must have heard an
            // empty list; in the other cases neither may be empty.
            EXPECT_EQ(heard->IsEmpty(), made.onlyAfter.empty() && made.onlyBefore.empty() && made.differing.empty());
        }
        // One signal, even for the bodies that commit an inner transaction of their own.
        EXPECT_EQ(ended.calls, 1);
    });
}


/// The names a change list gives the id, or "unknown".
std::string NamesOf(const DiffStats& changes, const ObjectIdType& id)
{
    // A missing entry gives "unknown", while an entry without names gives an empty text. Names are
    // joined in the order of their container, as in "count,links", so the expected texts depend on
    // that order.
    const auto it = changes.changedProperties.find(id);
    if (it == changes.changedProperties.end()) {
        return "unknown";
    }
    std::string text;
    for (const std::string& name : it->second) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

TEST_F(TransactionTest, TheChangesOfACommitItsUndoAndItsRedoNameTheChangedProperties)
{
    Item& other = doc.CreateCommitted<Item>();
    Item& untouched = doc.CreateCommitted<Item>();
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
        item.count.Set(3);
        item.links.Set({&other, &untouched});
        other.name.Set("other");
        // Reported but set back: no change at all.
        untouched.count.Set(1);
        untouched.count.Set(0);
        transaction.Commit("edit");
    }
    EXPECT_EQ(NamesOf(counter.last, item.GetObjectId()), "count,links");
    EXPECT_EQ(NamesOf(counter.last, other.GetObjectId()), "name");
    EXPECT_EQ(counter.last.changed.count(untouched.GetObjectId()), 0u);
    {
        // A second element of the list only.
        Transaction transaction(doc.Transactions());
        item.links.Set({&other, &item});
        transaction.Commit("edit list");
    }
    // The list is named as a whole, although only its second element changed, from `untouched` to
    // `item`.
    EXPECT_EQ(NamesOf(counter.last, item.GetObjectId()), "links");
    {
        Transaction transaction(doc.Transactions());
        other.SetDynamicProperty("view/row", 3);
        other.SetDynamicProperty("view/zoom", 2.0);
        transaction.Commit("marks");
    }
    {
        // A value put before the others moves them to other fields: only it is named, and
        // the one that changed.
        Transaction transaction(doc.Transactions());
        other.SetDynamicProperty("view/expanded", false);
        other.SetDynamicProperty("view/zoom", 4.0);
        transaction.Commit("more marks");
    }
    EXPECT_EQ(NamesOf(counter.last, other.GetObjectId()), "view/expanded,view/zoom");

    doc.manager.SetTransactionRequired(false);
    // The four undos go back through "more marks", "marks", "edit list" and "edit", and each
    // returned list has to name what that step changed.
    EXPECT_EQ(NamesOf(doc.History().Undo(), other.GetObjectId()), "view/expanded,view/zoom");
    EXPECT_EQ(NamesOf(doc.History().Undo(), other.GetObjectId()), "view/row,view/zoom");
    const DiffStats undone = doc.History().Undo();
    EXPECT_EQ(NamesOf(undone, item.GetObjectId()), "links");
    const DiffStats undoneFirst = doc.History().Undo();
    EXPECT_EQ(NamesOf(undoneFirst, item.GetObjectId()), "count,links");
    EXPECT_EQ(NamesOf(undoneFirst, other.GetObjectId()), "name");
    // One redo brings back only "edit", so the count is 3 again while the later steps remain
    // undone.
    const DiffStats redone = doc.History().Redo();
    EXPECT_EQ(NamesOf(redone, item.GetObjectId()), "count,links");
    EXPECT_EQ(NamesOf(redone, other.GetObjectId()), "name");
    EXPECT_EQ(item.count.Get(), 3);
}

TEST_F(TransactionTest, TheChangesOfACommitItsUndoAndItsRedoKnowTheClassesOfWhatTheyDestroyed)
{
    Item& doomed = doc.CreateCommitted<Item>();
    const ObjectIdType doomedId = doomed.GetObjectId();
    const auto classOf = [](const DiffStats& changes, const ObjectIdType& id) {
        const auto it = changes.destroyedClasses.find(id);
        return it == changes.destroyedClasses.end() ? ClassIdType() : it->second;
    };
    const ClassIdType itemClass = Item::kClassId;
    // classOf returns a default id when there is no entry. If the expected class were nil too, a
    // missing entry could pass as a match.
    ASSERT_FALSE(itemClass.is_nil());
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
        doc.manager.GetObjectManager().DestroyObject(doomed);
        transaction.Commit("delete");
    }
    EXPECT_EQ(classOf(counter.last, doomedId), itemClass);
    doc.manager.SetTransactionRequired(false);
    doc.History().Undo();
    // The undo made the item again, so the redo destroys it a second time and must name its class
    // again.
    EXPECT_EQ(classOf(doc.History().Redo(), doomedId), itemClass);
    // The undo of the item's making destroys it too.
    doc.History().Undo();
    // The undo before this one brought the item back; this one takes back the "create" step that
    // made it.
    EXPECT_EQ(classOf(doc.History().Undo(), doomedId), itemClass);
}

/// Merges every change list the history announces, as the main window does.
struct HistoryChanges : mw::signals::Observer {
    // Counts the signals as well as merging them, so a test can check that the list really came
    // from several announcements.
    explicit HistoryChanges(HistoryManager& history)
    {
        history.GetChangesSignal().Connect(*this, [this](const DiffStats& diff) {
            ++calls;
            last.Merge(diff);
        });
    }
    int calls = 0;
    DiffStats last;
};

TEST_F(TransactionTest, MergedChangesNameWhatEitherChangedAndNothingWhereOneDoesNotKnow)
{
    Item& other = doc.CreateCommitted<Item>();
    // Listens to the history and not to the transaction manager, which signals only once, at the
    // outer end.
    HistoryChanges counter(doc.History());
    {
        Transaction outer(doc.Transactions());
        item.count.Set(1);
        {
            Transaction inner(doc.Transactions());
            item.name.Set("inner");
            other.count.Set(2);
            inner.Commit("inner");
        }
        item.ratio.Set(0.5);
        outer.Commit("outer");
    }
    // The inner transaction's start commits what the outer one changed so far.
    ASSERT_GE(counter.calls, 2);
    // The three names come from different moments: count before the inner transaction, name inside
    // it and ratio after it.
    EXPECT_EQ(NamesOf(counter.last, item.GetObjectId()), "count,name,ratio");
    EXPECT_EQ(NamesOf(counter.last, other.GetObjectId()), "count");

    // A record that names nothing for an id leaves it unknown whichever comes first.
    DiffStats unnamed;
    // The id is listed as changed but has no entry in changedProperties, which is how a list says
    // that it does not know the names.
    unnamed.changed.insert(item.GetObjectId());
    DiffStats named = counter.last;
    named.Merge(unnamed);
    EXPECT_EQ(NamesOf(named, item.GetObjectId()), "unknown");
    EXPECT_EQ(NamesOf(named, other.GetObjectId()), "count");
    // The same merge the other way round: the unknown side now comes first and must still win for
    // `item`, while `other` takes over its name.
    unnamed.Merge(counter.last);
    EXPECT_EQ(NamesOf(unnamed, item.GetObjectId()), "unknown");
    EXPECT_EQ(NamesOf(unnamed, other.GetObjectId()), "count");
    // A subset is enough: `other` changed only count. For `item` the same names fail, because
    // ratio changed too.
    EXPECT_TRUE(counter.last.ChangesOnly(other.GetObjectId(), {"count", "name"}));
    EXPECT_FALSE(counter.last.ChangesOnly(item.GetObjectId(), {"count", "name"}));
    // Unknown names cannot be shown to lie within the given set, so the answer is false even
    // though the set holds all three names.
    EXPECT_FALSE(unnamed.ChangesOnly(item.GetObjectId(), {"count", "name", "ratio"}));
}

}  // namespace
