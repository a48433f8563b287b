/*
 * Exercises the ribbon widget, its tabs and the layout that shares a tab's width out among its
 * groups. The layout tests build a TestRibbon, set a size relative to what the layout asks for,
 * and then read geometry, collapse state and button style back. The layout is activated by hand
 * after a resize, so no event loop has to run before the checks. Widths are derived from size
 * hints instead of being written down, since they depend on the font and the style in use.
 */
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "RibbonTestUtils.h"

namespace mw::ribbon {
namespace {

using test::MakeTestAction;

/// A tab of three grid groups of a large and two small buttons each, as a window of its own
/// so that its width is the test's to set.
struct TestRibbon {
    TestRibbon()
    {
        // The group is the QObject parent of its actions, so they are deleted along with it.
        for (int g = 0; g < 3; ++g) {
            RibbonGroup* group = tab->AddGroup(QStringLiteral("group%1").arg(g), QStringLiteral("Group %1").arg(g), false);
            groups.push_back(group);
            large.push_back(group->AddAction(MakeTestAction(QStringLiteral("Large %1").arg(g), true, group), -1));
            group->AddAction(MakeTestAction(QStringLiteral("Small command %1").arg(g), false, group), -1);
            group->AddAction(MakeTestAction(QStringLiteral("Other %1").arg(g), false, group), -1);
        }
        // The size hint is read once all three groups are in, so the tab starts at the width its
        // layout asks for.
        tab->resize(FullWidth(), 120);
        tab->show();
        // A shown widget may get its layout pass from a later event; activating the layout runs it
        // now.
        tab->layout()->activate();
    }
    // The tab has no parent widget, so the fixture owns it. Deleting it takes its child widgets
    // along, and the raw pointers below must not be used after that.
    ~TestRibbon() { delete tab; }

    /// The tab at `width`, laid out as a resize lays it out.
    void Layout(int width, int height = 120)
    {
        tab->resize(width, height);
        tab->layout()->activate();
    }

    // The tests read this before they narrow the tab and keep the number, so that it stands for
    // the unshrunk groups.
    int FullWidth() const { return tab->layout()->sizeHint().width(); }

    RibbonTab* tab = new RibbonTab(nullptr);
    std::vector<RibbonGroup*> groups;
    // Entry g is the large button of groups[g], so both vectors can be walked with one index.
    std::vector<QToolButton*> large;
};

TEST(RibbonTest, TabsGroupsAndCornerButtons)
{
    Ribbon ribbon;
    // Qt gives a class its own name here only when it has its own meta-object; otherwise the name
    // of a base class would come back.
    EXPECT_STREQ(ribbon.metaObject()->className(), "mw::ribbon::Ribbon");
    RibbonTab* home = ribbon.AddTab(QStringLiteral("home"), QStringLiteral("Home"));
    ribbon.AddTab(QStringLiteral("insert"), QStringLiteral("Insert"));
    EXPECT_EQ(ribbon.count(), 2);
    EXPECT_EQ(ribbon.tabText(1), QStringLiteral("Insert"));
    EXPECT_EQ(home->objectName(), QStringLiteral("home"));
    EXPECT_EQ(home->windowTitle(), QStringLiteral("Home"));
    EXPECT_EQ(home->layout()->sizeHint(), QSize(0, 0)) << "a tab without groups";

    RibbonGroup* group = home->AddGroup(QStringLiteral("clipboard"), QStringLiteral("Clipboard"), false);
    EXPECT_EQ(group->objectName(), QStringLiteral("clipboard"));
    EXPECT_EQ(group->windowTitle(), QStringLiteral("Clipboard"));
    // One group accounts for two layout items, the second of which is the separator line checked
    // next.
    ASSERT_EQ(home->layout()->count(), 2);
    auto* separator = qobject_cast<QFrame*>(home->layout()->itemAt(1)->widget());
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->frameShape(), QFrame::VLine);
    // Qt walks a layout until itemAt gives null, so an index past the end or below zero has to
    // give null as well.
    EXPECT_EQ(home->layout()->itemAt(2), nullptr);
    EXPECT_EQ(home->layout()->itemAt(-1), nullptr);

    QMenu* fileMenu = ribbon.SetFileButton(QStringLiteral("File"));
    auto* fileButton = qobject_cast<QPushButton*>(ribbon.cornerWidget(Qt::TopLeftCorner));
    ASSERT_NE(fileButton, nullptr);
    EXPECT_EQ(fileButton->menu(), fileMenu);
    EXPECT_EQ(fileButton->parentWidget(), &ribbon) << "the style sheet selects the ribbon's child";
    QAction help(QStringLiteral("Help"));
    ribbon.SetCornerAction(&help);
    auto* helpButton = qobject_cast<QToolButton*>(ribbon.cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(helpButton, nullptr);
    EXPECT_EQ(helpButton->defaultAction(), &help);
    EXPECT_EQ(helpButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST(RibbonTest, WideTabsPlaceEveryItemAtItsFullWidthFromTheLeft)
{
    TestRibbon ribbon;
    // With 200 pixels to spare, the surplus has to stay empty at the right instead of widening the
    // items.
    ribbon.Layout(ribbon.FullWidth() + 200);
    // The sum of the widths so far, where the next item must begin. If items 0 and 1 were 100 and
    // 5 wide, item 2 would have to start at 105, so a gap between items fails the test.
    int x = 0;
    for (int i = 0; i < ribbon.tab->layout()->count(); ++i) {
        QLayoutItem* item = ribbon.tab->layout()->itemAt(i);
        EXPECT_EQ(item->geometry().left(), x);
        EXPECT_EQ(item->geometry().width(), item->sizeHint().width());
        x += item->geometry().width();
    }
    for (auto* group : ribbon.groups) {
        EXPECT_FALSE(group->IsCollapsed());
    }
}

TEST(RibbonTest, NarrowingShrinksGroupsFromTheRightAndWideningRestoresThem)
{
    TestRibbon ribbon;
    const int full = ribbon.FullWidth();
    ribbon.Layout(full);
    const int firstWidth = ribbon.groups[0]->width();
    const int secondWidth = ribbon.groups[1]->width();

    // A few pixels less: only the last group gives way.
    ribbon.Layout(full - 4);
    // Giving way begins with the style of the large button, and with the last group before the one
    // to its left.
    EXPECT_EQ(ribbon.large[2]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(ribbon.large[1]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(ribbon.groups[0]->width(), firstWidth);
    EXPECT_EQ(ribbon.groups[1]->width(), secondWidth);

    // Far less: the last groups collapse one after another from the right.
    ribbon.Layout(firstWidth + 80);
    // The room left is the first group's full width and 80 pixels, which the other two can share
    // only when collapsed.
    EXPECT_TRUE(ribbon.groups[2]->IsCollapsed());
    EXPECT_TRUE(ribbon.groups[1]->IsCollapsed());
    EXPECT_FALSE(ribbon.groups[0]->IsCollapsed());

    // Widening has to take back both effects, the collapse and the changed button style.
    ribbon.Layout(full + 10);
    for (std::size_t g = 0; g < ribbon.groups.size(); ++g) {
        EXPECT_FALSE(ribbon.groups[g]->IsCollapsed());
        EXPECT_EQ(ribbon.large[g]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

TEST(RibbonTest, TheSameRectangleTwiceIsNotLaidOutAgain)
{
    TestRibbon ribbon;
    const int width = ribbon.FullWidth() - 4;
    ribbon.Layout(width);
    // The last group is the one that gives way at this width.
    ribbon.large[2]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The style set by hand serves as a marker. A real pass at this width would bring
    // TextBesideIcon back, so finding the marker untouched shows that the pass was skipped.
    ribbon.tab->layout()->setGeometry(ribbon.tab->rect());
    EXPECT_EQ(ribbon.large[2]->toolButtonStyle(), Qt::ToolButtonTextOnly);
    // One pixel less is enough to make the rectangle a different one.
    ribbon.Layout(width - 1);
    EXPECT_EQ(ribbon.large[2]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "a new rectangle starts afresh";
}

TEST(RibbonTest, ItemsAreAsTallAsTheTabPage)
{
    TestRibbon ribbon;
    ribbon.Layout(ribbon.FullWidth(), 400);
    EXPECT_EQ(ribbon.tab->layout()->itemAt(0)->geometry().height(), 400);
}

}  // namespace
}  // namespace mw::ribbon
