/*
 * Checks the registry that dock widgets, frames, placeholders and the central drop area enter when
 * they are constructed. Names are looked up per kind, and a clash makes the constructor throw with
 * the text of the failed check, which CheckText returns for comparison. Further tests cover the
 * factory for dock widgets that do not exist yet, and a full clear that closes everything and
 * resets the remembered positions.
 */
#include <stdexcept>

#include "DockFixture.h"
#include "dock/CentralDropArea.h"
#include "dock/DockManager.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/ToolBar.h"

namespace mw::dock::test {
namespace {

/// The text of the internal check that `make` fails with.
template <class F>
std::string CheckText(F make)
{
    // Only runtime_error is turned into text; any other exception leaves the function and fails
    // the test.
    try {
        make();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}

using DockManagerTest = DockTest;

TEST_F(DockManagerTest, NamesAreUniquePerKindAndNeverEmpty)
{
    DockWidget& first = MakeDockWidget(QStringLiteral("pane"));
    EXPECT_EQ(DockManager::GetInstance().FindDockWidget(QStringLiteral("pane")), &first);
    // The local object never comes to life, because its constructor throws while registering.
    EXPECT_EQ(CheckText([] { DockWidget second(QStringLiteral("pane")); }),
              "m_dockWidgets.find(widget.objectName()) == m_dockWidgets.end()");
    EXPECT_EQ(CheckText([] { DockWidget unnamed{QString()}; }), "!widget.objectName().isEmpty()");
    // The failed constructions registered nothing.
    EXPECT_EQ(DockManager::GetInstance().FindDockWidget(QStringLiteral("pane")), &first);

    // The frame has no parent, so the fixture is made its owner.
    Frame& frame = Own(new Frame(QStringLiteral("tools"), false, nullptr));
    EXPECT_EQ(CheckText([] { Frame twin(QStringLiteral("tools"), false, nullptr); }),
              "m_frames.find(widget.objectName()) == m_frames.end()");
    // A frame and the placeholder of its former place share a name.
    Placeholder& placeholder = Own(new Placeholder(QStringLiteral("tools")));
    // The same name finds a different object per kind, since frames and placeholders are kept in
    // separate maps.
    EXPECT_EQ(DockManager::GetInstance().FindFrame(QStringLiteral("tools")), &frame);
    EXPECT_EQ(DockManager::GetInstance().FindPlaceholder(QStringLiteral("tools")), &placeholder);
    EXPECT_EQ(CheckText([] { Placeholder twin(QStringLiteral("tools")); }),
              "m_placeholders.find(widget.objectName()) == m_placeholders.end()");
}

TEST_F(DockManagerTest, OneCentralDropArea)
{
    MakeMainWindow();
    // The central drop area alone is enough to make the manager count as not empty.
    EXPECT_FALSE(DockManager::GetInstance().IsEmpty());
    EXPECT_EQ(DockManager::GetInstance().GetCentralDropArea(), m_central);
    EXPECT_EQ(CheckText([] { CentralDropArea second(nullptr); }), "!m_centralDropArea");
    // The failed second area must not replace or unregister the first.
    EXPECT_EQ(DockManager::GetInstance().GetCentralDropArea(), m_central);
}

TEST_F(DockManagerTest, FactoryMakesMissingDockWidgets)
{
    DockManager& manager = DockManager::GetInstance();
    // Without a factory an unknown name gives null instead of an error.
    EXPECT_EQ(manager.CreateDockWidget(QStringLiteral("view")), nullptr);
    QStringList asked;
    manager.SetDockWidgetFactory([&](const QString& name) -> DockWidget* {
        asked.append(name);
        // MakeDockWidget hands the new widget to the fixture for deletion. For a name it does not
        // know, the factory returns null, and CreateDockWidget passes that on.
        return name == QLatin1String("view") ? &MakeDockWidget(name) : nullptr;
    });
    DockWidget* made = manager.CreateDockWidget(QStringLiteral("view"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("view"));
    EXPECT_EQ(manager.CreateDockWidget(QStringLiteral("other")), nullptr);
    EXPECT_EQ(asked, QStringList({QStringLiteral("view"), QStringLiteral("other")}));
    // The factory refers to the local `asked`, so it is removed before that list goes out of
    // scope.
    manager.SetDockWidgetFactory({});
    EXPECT_EQ(manager.CreateDockWidget(QStringLiteral("view")), nullptr);
}

TEST_F(DockManagerTest, ClearLeavesABareCentralFrameAndForgetsPlaces)
{
    MakeMainWindow();
    DockWidget& docked = MakeDockWidget(QStringLiteral("docked"));
    DockWidget& pinned = MakeDockWidget(QStringLiteral("pinned"));
    DockWidget& floating = MakeDockWidget(QStringLiteral("floating"));
    m_central->Split(docked, Qt::RightDockWidgetArea, nullptr);
    m_central->Split(pinned, Qt::BottomDockWidgetArea, nullptr);
    pinned.Pin(Qt::LeftDockWidgetArea);
    // Showing a dock widget that was never docked makes it float, which gives the third state to
    // clear.
    floating.show();
    ASSERT_TRUE(docked.IsDocked());
    ASSERT_TRUE(pinned.IsPinned());
    ASSERT_TRUE(floating.IsFloating());

    DockManager::GetInstance().Clear();
    FlushDeferredDeletes();
    for (DockWidget* dockWidget : {&docked, &pinned, &floating}) {
        EXPECT_TRUE(dockWidget->IsClosed()) << dockWidget->objectName().toStdString();
        // The cleared state equals that of a widget without a history: floating by default, no
        // frame name, index -1 and an invalid geometry. A stale name here would send the widget
        // back to a frame that is gone.
        EXPECT_TRUE(dockWidget->WasFloating());
        EXPECT_TRUE(dockWidget->GetDockedPosition().frameName.isEmpty());
        EXPECT_EQ(dockWidget->GetFloatingPosition().index, -1);
        EXPECT_FALSE(dockWidget->GetFloatingPosition().geometry.isValid());
        EXPECT_FALSE(dockWidget->GetToggleAction()->isChecked());
    }
    // What remains is the central frame alone, empty and under its fixed name.
    ASSERT_EQ(m_central->GetFrames().size(), 1);
    Frame* centralFrame = *m_central->GetFrames().begin();
    EXPECT_EQ(centralFrame, m_central->GetCentralFrame());
    EXPECT_EQ(centralFrame->objectName(), QStringLiteral("centralFrame"));
    EXPECT_EQ(centralFrame->GetDockWidgetCount(), 0);
    for (Qt::DockWidgetArea side :
         {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        EXPECT_TRUE(m_central->GetToolBar(side)->isHidden());
        EXPECT_TRUE(m_central->GetToolBar(side)->actions().isEmpty());
    }
}

}  // namespace
}  // namespace mw::dock::test
