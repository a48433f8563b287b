#include <QStatusBar>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/services/ScopedStatusMessage.h"
#include "gui/shell/MainWindow.h"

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
        bar->showMessage(QStringLiteral("Rendering..."));
    }
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Rendering..."));
}

}  // namespace
}  // namespace mw::gui
