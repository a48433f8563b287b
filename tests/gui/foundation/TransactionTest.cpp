/*
 * Checks how a transaction ties together the edits made to the project, the busy cursor and the
 * history. The tests open one with StartTransaction, edit the project's name, then commit or let
 * the scope end, and read the state back through Project(), History() and OverrideShape(). Scope
 * matters throughout: rollback, the end of the busy cursor and the Modified signal come with the
 * transaction's destruction, so the inner braces are part of what is tested.
 */
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/WaitCursor.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

// Qt returns null when no override cursor is set. That becomes nullopt here, so a test can tell
// "no override" from an override that happens to show the arrow.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

class TransactionTest : public test::GuiTest {};

TEST_F(TransactionTest, DestroyedWithoutCommitLeavesObjectsAndHistoryAsBefore)
{
    const std::string nameBefore = Project().name();
    // Kept as an address: the later comparison asks for the very same snapshot object, which
    // another one with equal content would not pass.
    const serialization::Snapshot* headBefore = &History().GetHead();
    const bool couldUndo = History().CanUndo();
    {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        Project().name.Set("Changed");
        EXPECT_EQ(Project().name(), "Changed");
    }
    EXPECT_EQ(Project().name(), nameBefore);
    EXPECT_EQ(&History().GetHead(), headBefore);
    EXPECT_EQ(History().CanUndo(), couldUndo);
    EXPECT_FALSE(History().IsChangesPending());
}

TEST_F(TransactionTest, FailingEditLeavesTheProjectAsBefore)
{
    const std::string nameBefore = Project().name();
    // The throw unwinds the block, so the transaction is destroyed uncommitted before EXPECT_THROW
    // catches the error, and the checks below see the state after the rollback.
    EXPECT_THROW(
        {
            Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
            Project().name.Set("Half done");
            throw std::runtime_error("edit failed");
        },
        std::runtime_error);
    EXPECT_EQ(Project().name(), nameBefore);
    EXPECT_EQ(OverrideShape(), std::nullopt);
}

TEST_F(TransactionTest, BusyCursorLastsFromConstructionToDestructionAlsoAfterCommit)
{
    {
        Transaction plain = StartTransaction(TransactionFlags::None);
        EXPECT_EQ(OverrideShape(), std::nullopt);
    }
    {
        Transaction busy = StartTransaction(TransactionFlags::WaitCursor);
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        Project().name.Set("Renamed");
        busy.Commit(QStringLiteral("Change: Name"));
        // Commit alone does not end the busy cursor; the closing brace does.
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverrideShape(), std::nullopt);
    EXPECT_EQ(History().GetHead().GetMessage(), "Change: Name");
}

TEST_F(TransactionTest, SuspendedCursorInsideABusyTransactionShowsTheNormalCursor)
{
    Transaction busy = StartTransaction(TransactionFlags::WaitCursor);
    {
        // What a dialog holds for its whole life, with a plain transaction of its own.
        WaitCursor dialogCursor(true);
        Transaction dialog = StartTransaction(TransactionFlags::None);
        EXPECT_EQ(OverrideShape(), std::nullopt);
    }
    // Locals die in reverse order, the dialog's transaction before its cursor, and the outer busy
    // cursor then shows again by itself.
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
}

TEST_F(TransactionTest, OnlyTheEndOfTheOutermostTransactionSignalsModified)
{
    QSignalSpy modified(&Doc(), &Document::Modified);
    {
        Transaction outer = StartTransaction(TransactionFlags::WaitCursor);
        {
            Transaction inner = StartTransaction(TransactionFlags::WaitCursor);
            Project().name.Set("Inner");
            inner.Commit(QStringLiteral("inner"));
        }
        // The inner transaction is committed and destroyed by now, yet the signal waits for the
        // outer one.
        EXPECT_EQ(modified.count(), 0);
        outer.Commit(QStringLiteral("outer"));
    }
    EXPECT_EQ(modified.count(), 1);
    {
        // A rolled-back edit ends a transaction too.
        Transaction rolledBack = StartTransaction(TransactionFlags::None);
        Project().name.Set("Dropped");
    }
    // The spy keeps counting: one signal from the outer transaction plus one from the rollback.
    EXPECT_EQ(modified.count(), 2);
}

TEST_F(TransactionTest, MessageOutsideAsciiReachesTheHistoryAsUtf8)
{
    const QString message = QStringLiteral("Muutos: Nimi – äö ∑");
    InTransaction([&] { Project().name.Set("Ääkköset"); }, message);
    EXPECT_EQ(QString::fromStdString(History().GetHead().GetMessage()), message);
}

TEST_F(TransactionTest, SecondCommitFailsTheActiveCheck)
{
    Transaction transaction = StartTransaction(TransactionFlags::None);
    Project().name.Set("Once");
    transaction.Commit(QStringLiteral("once"));
    // The object is still alive, but the first commit ended its active state; ErrorOf yields the
    // text of the failed condition.
    EXPECT_EQ(mw::test::ErrorOf([&] { transaction.Commit(QStringLiteral("twice")); }), "m_active");
}

}  // namespace
}  // namespace mw::gui
