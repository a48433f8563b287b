#include <memory>
#include <optional>

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

#include "common/TestUtils.h"
#include "gui/foundation/ScopedCursor.h"
#include "gui/foundation/WaitCursor.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// The shape of the active override cursor, or none.
std::optional<Qt::CursorShape> OverrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor) {
        return std::nullopt;
    }
    return cursor->shape();
}

/// Pops every override cursor, so that a failing test leaves none for the next.
void ClearOverrideCursors()
{
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

class WaitCursorTest : public ::testing::Test {
protected:
    void TearDown() override { ClearOverrideCursors(); }
};

TEST_F(WaitCursorTest, NestedBusyCursorsKeepOneOverrideAndRestoreTheOuter)
{
    {
        ScopedCursor outer(QCursor(Qt::CrossCursor));
        EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
        {
            WaitCursor inner;
            EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
            // One entry only: popping it leaves no override cursor behind.
            QApplication::restoreOverrideCursor();
            EXPECT_EQ(OverrideShape(), std::nullopt);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
    }
    EXPECT_EQ(OverrideShape(), std::nullopt);
}

TEST_F(WaitCursorTest, SuspendedCursorShowsTheNormalCursorUntilItEnds)
{
    WaitCursor busy;
    {
        WaitCursor dialog(true);
        EXPECT_EQ(OverrideShape(), std::nullopt);
        {
            // An edit inside the dialog is busy again while it runs.
            WaitCursor edit;
            EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
        }
        EXPECT_EQ(OverrideShape(), std::nullopt);
    }
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
}

TEST_F(WaitCursorTest, OlderInstanceEndingEarlyChangesNothingUntilTheNewerEnds)
{
    auto first = std::make_unique<ScopedCursor>(QCursor(Qt::CrossCursor));
    auto second = std::make_unique<ScopedCursor>(QCursor(Qt::IBeamCursor));
    auto third = std::make_unique<WaitCursor>();
    second.reset();
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    third.reset();
    EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
    first.reset();
    EXPECT_EQ(OverrideShape(), std::nullopt);
}

TEST_F(WaitCursorTest, ForeignOverrideCursorFailsTheCheck)
{
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    EXPECT_EQ(mw::test::ErrorOf([] { WaitCursor busy; }), "!QApplication::overrideCursor()");
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
}

TEST_F(WaitCursorTest, DestructorSurvivesAForeignOverrideCursor)
{
    utils::LogCapture log;
    {
        WaitCursor busy;
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    }
    // The destructor popped one entry and logged the failed check instead of throwing.
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    EXPECT_NE(log.GetText().find("!QApplication::overrideCursor()"), std::string::npos) << log.GetText();
    ClearOverrideCursors();
    // The list is empty again: a new instance starts cleanly.
    WaitCursor next;
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace mw::gui
