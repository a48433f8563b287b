#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "TestObjects.h"
#include "serialization/Snapshot.h"

using namespace mw::test;

namespace {

/// Follows the transaction manager's signal as the document does.
struct EndCounter : mw::signals::Observer {
    explicit EndCounter(TransactionManager& manager)
    {
        manager.GetChangesSignal().Connect(*this, [this, &manager](const DiffStats& diff) {
            ++calls;
            last = diff;
            requiredDuringSignal = manager.IsTransactionRequired();
        });
    }
    int calls = 0;
    DiffStats last;
    bool requiredDuringSignal = true;
};

using mw::test::ErrorOf;

/// A document that requires transactions, with one committed item.
class TransactionTest : public ::testing::Test {
protected:
    TransactionTest() : item(doc.CreateCommitted<Item>())
    {
        doc.manager.SetTransactionRequired(true);
        head = &doc.History().GetHead();
        steps = head->GetChildren().size();
    }

    /// The document undoes with the requirement off, as a transaction's rollback does:
    /// restoring creates and re-wires objects.
    void Undo()
    {
        doc.manager.SetTransactionRequired(false);
        doc.History().Undo();
        doc.manager.SetTransactionRequired(true);
    }

    void ExpectNoNewStep()
    {
        EXPECT_EQ(&doc.History().GetHead(), head);
        EXPECT_EQ(head->GetChildren().size(), steps);
    }

    Document doc;
    Item& item;
    Snapshot* head = nullptr;
    std::size_t steps = 0;
};

}  // namespace

TEST_F(TransactionTest, AnEmptyTransactionLeavesNoStep)
{
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
        transaction.Commit("nothing");
    }
    ExpectNoNewStep();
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
    EXPECT_EQ(ErrorOf([&] { item.count.Set(2); }), "no active transaction during NotifyChange");
}

TEST_F(TransactionTest, LeavingTheScopeWithoutCommitUndoesEverything)
{
    Item& destroyed = doc.CreateCommitted<Item>();
    head = &doc.History().GetHead();
    steps = head->GetChildren().size();
    const ObjectIdType destroyedId = destroyed.GetObjectId();
    ObjectIdType createdId;
    EndCounter counter(doc.Transactions());
    {
        Transaction transaction(doc.Transactions());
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
            openDuringPreCommit.clear();
            inner.Commit("inner");
            EXPECT_EQ(openDuringPreCommit, std::vector<int>{2});
        }
        EXPECT_EQ(counter.calls, 0);
        openDuringPreCommit.clear();
        outer.Commit("outer");
        EXPECT_EQ(openDuringPreCommit, std::vector<int>{1});
    }
    doc.History().GetPreCommitSignal().Disconnect(project);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last.changed.count(other.GetObjectId()), 1u);
    EXPECT_FALSE(counter.requiredDuringSignal);
    EXPECT_EQ(head->GetChildren().size(), steps + 1);
    EXPECT_EQ(doc.History().GetHead().GetParent(), head);
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "outer");
    EXPECT_TRUE(doc.History().GetHead().GetChildren().empty());

    Undo();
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
    EXPECT_EQ(ErrorOf([&] { transaction.Commit("twice"); }), "m_active");
    EXPECT_EQ(ErrorOf([&] { transaction.Rollback(); }), "m_active");
    EXPECT_EQ(doc.Transactions().GetTransactionCount(), 0);
}

TEST_F(TransactionTest, PendingChangesGoIntoThePreviousStep)
{
    doc.manager.SetTransactionRequired(false);
    item.count.Set(3);
    {
        Transaction transaction(doc.Transactions());
        item.name.Set("in");
        transaction.Commit("T");
    }
    EXPECT_EQ(head->GetMessage(), "");
    EXPECT_EQ(doc.History().GetHead().GetMessage(), "T");
    Undo();
    doc.manager.SetTransactionRequired(false);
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
        refusing.failStore = true;
        EXPECT_EQ(ErrorOf([&] { transaction.Commit("fails"); }), "store refused");
        EXPECT_FALSE(transaction.IsActive());
    }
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
    EXPECT_EQ(ErrorOf([&] { Transaction transaction(doc.Transactions()); }), "store refused");
    EXPECT_EQ(doc.Transactions().GetTransactionCount(), 0);
    item.failStore = false;
}
