/*
 * Checks that a scoped status message shows its text while it lives and, when it ends, puts back
 * the message it replaced, provided its own is still the one shown. Inner blocks fix the moment of
 * destruction, and the main window's status bar is read after each step.
 */
#include <QStatusBar>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/services/ScopedStatusMessage.h"
#include "gui/shell/MainWindow.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

class ScopedStatusMessageTest : public test::GuiTest {};

TEST_F(ScopedStatusMessageTest, RestoresThePreviousMessageOnlyWhileItsOwnIsShown)
{
    QStatusBar* bar = Window().statusBar();
    bar->showMessage(QStringLiteral("Ready"));
    {
        ScopedStatusMessage saving(QStringLiteral("Saving..."));
        EXPECT_EQ(bar->currentMessage(), QStringLiteral("Saving..."));
    }
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Ready"));
    {
        ScopedStatusMessage saving(QStringLiteral("Saving..."));
        // A newer message takes over inside the block, so the ending one must not bring "Ready"
        // back over it.
        bar->showMessage(QStringLiteral("Rendering..."));
    }
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Rendering..."));
}

TEST_F(ScopedStatusMessageTest, NestedMessagesRestoreInReverseOrderAndAreLogged)
{
    QStatusBar* bar = Window().statusBar();
    bar->showMessage(QStringLiteral("Ready"));
    utils::LogCapture log;
    {
        ScopedStatusMessage outer(QStringLiteral("A"));
        {
            ScopedStatusMessage inner(QStringLiteral("B"));
            EXPECT_EQ(bar->currentMessage(), QStringLiteral("B"));
        }
        EXPECT_EQ(bar->currentMessage(), QStringLiteral("A"));
    }
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Ready"));
    // Only the two new messages are logged; putting back "A" and "Ready" adds no lines.
    EXPECT_EQ(log.GetText(), "Status: A\nStatus: B\n");

    // An inner message replaced before it ends restores nothing; the outer one, no longer
    // shown either, leaves the newer message too.
    {
        // This message replaces "Ready", which must not reappear at the end.
        ScopedStatusMessage outer(QStringLiteral("A"));
        {
            ScopedStatusMessage inner(QStringLiteral("B"));
            bar->showMessage(QStringLiteral("C"));
        }
        EXPECT_EQ(bar->currentMessage(), QStringLiteral("C"));
    }
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("C"));
}

}  // namespace
}  // namespace mw::gui
