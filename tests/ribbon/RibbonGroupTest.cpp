/*
 * Checks how a ribbon group arranges its items, gives up width step by step, collapses to a single
 * drop-down button and keeps proxy actions in step with their widgets. Most tests build a group
 * from a pattern string, call Fit with the room on offer, lay the group out at the width Fit
 * returned, then read button styles or positions. Fit comes before the layout because it settles
 * the presentation that the size depends on. Geometry is read only after the layout has been
 * activated by hand, as no test runs an event loop.
 */
#include <map>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ribbon/RibbonGroup.h"
#include "RibbonTestUtils.h"

namespace mw::ribbon {
namespace {

using test::MakeTestAction;
using test::MakeTestIcon;

/// A grid group built from a pattern: 'L' a large button, 's' a small one, 'W' a labeled
/// combo box. Keeps the widget of every item in order.
struct PatternGroup {
    // A grid group gets three rows and a box group two. Box items are given explicit rows, while
    // grid items pass -1 and leave the placement to the group.
    explicit PatternGroup(const std::string& pattern, bool boxLayout = false)
        : group("Group", boxLayout ? 2 : 3, boxLayout, nullptr)
    {
        int n = 0;
        for (char kind : pattern) {
            // The names count from 1 while `items` counts from 0, so "Item 1" is items[0].
            const QString name = QStringLiteral("Item %1").arg(++n);
            if (kind == 'W') {
                auto* editor = new QComboBox;
                editor->addItem(QStringLiteral("A value"));
                group.AddLabeledWidget(MakeTestIcon(false), name + QLatin1Char(':'), editor, -1);
                // The combo box is created without a parent, so this must follow AddLabeledWidget.
                // The parent it has by then is the container that also holds the caption, and that
                // container is what takes a place in the grid.
                items.push_back(editor->parentWidget());
            } else {
                // `n` is already incremented here, so the first item goes to row 1, the second to
                // row 0, and so on in turn.
                items.push_back(group.AddAction(MakeTestAction(name, kind == 'L', &group), boxLayout ? n % 2 : -1));
            }
        }
    }

    /// Lays the group out at its preferred size and numbers the columns of the items by their
    /// left edges.
    std::vector<int> Columns()
    {
        group.resize(group.sizeHint());
        group.show();
        // Activating the layout places the children at once; otherwise x() could still give
        // positions from before the resize.
        group.layout()->activate();
        std::map<int, int> columnOfLeft;
        for (QWidget* item : items) {
            // emplace ignores a key that is already there, so items sharing a left edge yield one
            // entry.
            columnOfLeft.emplace(item->x(), 0);
        }
        int column = 0;
        // The map iterates in ascending key order, so columns are numbered from left to right.
        // Left edges 4, 60, 60, 90 give 0, 1, 1, 2.
        for (auto& [left, index] : columnOfLeft) {
            index = column++;
        }
        std::vector<int> columns;
        for (QWidget* item : items) {
            columns.push_back(columnOfLeft[item->x()]);
        }
        return columns;
    }

    /// Lays the group out at `width`, as the tab does with the width the group reported.
    void LayOut(int width)
    {
        group.resize(width, group.sizeHint().height());
        group.show();
        group.layout()->activate();
    }

    // The cast is unchecked. It holds for 'L' and 's' items only, since a 'W' item is a plain
    // container; Styles() therefore must not be used on patterns with a 'W'.
    QToolButton* Button(std::size_t index) const { return static_cast<QToolButton*>(items[index]); }

    std::vector<Qt::ToolButtonStyle> Styles() const
    {
        std::vector<Qt::ToolButtonStyle> styles;
        for (std::size_t i = 0; i < items.size(); ++i) {
            styles.push_back(Button(i)->toolButtonStyle());
        }
        return styles;
    }

    /// The collapsed form: the tool button that carries the group's drop-down.
    QToolButton* GroupButton() const
    {
        for (auto* button : group.findChildren<QToolButton*>()) {
            // The search also reaches the item buttons, so both the menu and the title are needed
            // to pick out the right one.
            if (button->menu() && button->text() == group.windowTitle()) {
                return button;
            }
        }
        return nullptr;
    }

    RibbonGroup group;
    // Borrowed pointers: destroying the vector deletes no widgets.
    std::vector<QWidget*> items;
};

// `columns` holds one expected column number for each character of `pattern`.
struct ColumnCase {
    std::string pattern;
    std::vector<int> columns;
};

class RibbonGroupColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(RibbonGroupColumnTest, LargeButtonsStandAloneAndLabeledWidgetsKeepToThemselves)
{
    PatternGroup group(GetParam().pattern);
    EXPECT_EQ(group.Columns(), GetParam().columns) << GetParam().pattern;
}

// In "Lssss" the large button fills column 0, three small ones fill column 1 and the fourth spills
// into column 2. In "ssLs" the large button does not join the half-full column, and the small one
// after it starts a new column. "sW" shows that a labeled widget does not share a column with a
// button.
INSTANTIATE_TEST_SUITE_P(Patterns, RibbonGroupColumnTest,
                         ::testing::Values(ColumnCase{"Lssss", {0, 1, 1, 1, 2}}, ColumnCase{"ssLs", {0, 0, 1, 2}},
                                           ColumnCase{"WWs", {0, 0, 1}}, ColumnCase{"sW", {0, 1}},
                                           ColumnCase{"WWWW", {0, 0, 0, 1}}));

TEST(RibbonGroupTest, ButtonsTakeTheirPresentationFromIconAndText)
{
    RibbonGroup grid("Grid", 3, false, nullptr);
    QAction textOnly(QStringLiteral("Text only"));
    QAction iconOnly(MakeTestIcon(true), QString());
    QToolButton* large = grid.AddAction(MakeTestAction("Large", true, &grid), -1);
    QToolButton* small = grid.AddAction(MakeTestAction("Small", false, &grid), -1);
    QToolButton* text = grid.AddAction(&textOnly, -1);
    QToolButton* icon = grid.AddAction(&iconOnly, -1);
    EXPECT_EQ(large->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(large->iconSize(), QSize(32, 32));
    EXPECT_EQ(small->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(small->iconSize(), QSize(16, 16));
    EXPECT_EQ(text->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(icon->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(icon->iconSize(), QSize(16, 16));

    // The same kind of action that gave a 32-pixel icon with text below it in the grid is reduced
    // to a bare 16-pixel icon in a box group.
    RibbonGroup box("Box", 2, true, nullptr);
    QToolButton* boxed = box.AddAction(MakeTestAction("Large", true, &box), 1);
    EXPECT_EQ(boxed->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(boxed->iconSize(), QSize(16, 16));
}

TEST(RibbonGroupTest, NarrowingMakesLargeButtonsSmallFromTheRightThenCollapses)
{
    PatternGroup group("LLs");
    // With far more room than needed, Fit returns the width of the full presentation, which is the
    // starting point for narrowing.
    const int full = group.group.Fit(100000);
    using S = Qt::ToolButtonStyle;
    const std::vector<S> original{Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextBesideIcon};
    EXPECT_EQ(group.Styles(), original);

    // Every state the group passes through as the room shrinks one pixel at a time.
    std::vector<std::vector<S>> states;
    bool collapsed = false;
    for (int width = full; width > 0 && !collapsed; --width) {
        const int used = group.group.Fit(width);
        collapsed = group.group.IsCollapsed();
        group.LayOut(used);
        if (!collapsed) {
            EXPECT_LE(used, width) << "a group that stays open fits the room it was given";
        } else {
            // A collapsed group reports its button's preferred width plus 8 pixels, which may
            // exceed the room offered; hence the limit above applies to open groups only.
            EXPECT_EQ(used, group.GroupButton()->sizeHint().width() + 8);
            EXPECT_EQ(group.Styles(), original) << "the popup of a collapsed group shows the full presentation";
        }
        // Only changes are recorded, so a run of widths with equal styles counts once. The
        // collapsed state is left out because its buttons are back in their original styles and
        // would add a fourth entry.
        if (!collapsed && (states.empty() || states.back() != group.Styles())) {
            states.push_back(group.Styles());
        }
    }
    EXPECT_TRUE(collapsed);
    // The second large button shrinks first, then the first one. The small button keeps its text
    // throughout, as the group collapses before that would go.
    const std::vector<std::vector<S>> expected{
        original,
        {Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon},
        {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon},
    };
    EXPECT_EQ(states, expected);

    // The state follows the room asked for, not earlier calls.
    EXPECT_EQ(group.group.Fit(full), full);
    group.LayOut(full);
    EXPECT_FALSE(group.group.IsCollapsed());
    EXPECT_EQ(group.Styles(), original);
}

TEST(RibbonGroupTest, ColumnsLoseTheirTextsFromTheRight)
{
    // Two columns of small buttons: [s s s] [s].
    PatternGroup group("ssss");
    const int full = group.group.Fit(100000);
    int width = full;
    // Stops at the first width where the lone button of the second column loses its text. If the
    // group collapsed first, the assertion after the loop would catch it.
    while (group.Button(3)->toolButtonStyle() != Qt::ToolButtonIconOnly && width > 0) {
        group.LayOut(group.group.Fit(--width));
    }
    ASSERT_FALSE(group.group.IsCollapsed());
    EXPECT_EQ(group.Button(0)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "the first column keeps its texts";
    // Buttons 0 and 2 are the top and bottom of the first column, so the column is checked from
    // end to end.
    EXPECT_EQ(group.Button(2)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST(RibbonGroupTest, GroupsNoWiderThanTheirButtonCollapseAndTakeTheFirstIcon)
{
    RibbonGroup empty("Empty", 3, false, nullptr);
    // Even with ample room a group without items collapses, since opening it would gain nothing
    // over the button.
    empty.Fit(100000);
    EXPECT_TRUE(empty.IsCollapsed());

    PatternGroup group("s");
    auto* label = new QLabel(QStringLiteral("x"));
    group.group.AddWidget(label, -1);
    EXPECT_FALSE(group.GroupButton()->icon().isNull()) << "the group button shows the first button's icon";
    // SetCollapsed switches the form directly, without a width being offered.
    group.group.SetCollapsed(false);
    EXPECT_FALSE(group.group.IsCollapsed());
    group.group.SetCollapsed(true);
    EXPECT_TRUE(group.group.IsCollapsed());
}

TEST(RibbonGroupTest, BoxGroupsNeverCompactTheirButtons)
{
    PatternGroup group("LsLs", true);
    const auto styles = group.Styles();
    const int full = group.group.Fit(100000);
    EXPECT_FALSE(group.group.IsCollapsed());
    // One pixel too few collapses the group at once, with no intermediate presentation as in a
    // grid group.
    group.group.Fit(full - 1);
    EXPECT_TRUE(group.group.IsCollapsed());
    EXPECT_EQ(group.Styles(), styles);
    group.group.Fit(full);
    EXPECT_FALSE(group.group.IsCollapsed());
    // Two rows: items 2 and 4 were put in row 0, 1 and 3 in row 1.
    group.group.resize(group.group.sizeHint());
    group.group.show();
    group.group.layout()->activate();
    // Indexes here count from 0, so items[1] and items[3] are the second and fourth items.
    EXPECT_EQ(group.items[1]->y(), group.items[3]->y());
    EXPECT_EQ(group.items[0]->y(), group.items[2]->y());
    EXPECT_LT(group.items[1]->y(), group.items[0]->y());
}

TEST(RibbonGroupTest, PopupBorrowsTheContentAndGivesItBack)
{
    PatternGroup group("Lss");
    group.group.Fit(1);
    ASSERT_TRUE(group.group.IsCollapsed());
    // Taken before the menu opens, so that the items' return to the same parent can be checked
    // afterwards.
    QWidget* content = group.items[0]->parentWidget();
    QMenu* menu = group.GroupButton()->menu();
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    menu->popup(QPoint(0, 0));
    EXPECT_NE(group.items[0]->parentWidget(), content) << "the menu shows the items";
    // While the menu is open, Fit reports the collapsed width however much room is offered.
    EXPECT_EQ(group.group.Fit(100000), group.GroupButton()->sizeHint().width() + 8);
    EXPECT_TRUE(group.group.IsCollapsed()) << "no page switch while the popup holds the items";
    group.group.SetCollapsed(false);
    EXPECT_TRUE(group.group.IsCollapsed());
    menu->hide();
    // Checked straight after hide(), so the items must be handed back during that call and not by
    // a later event. The next Fit can then open the group again.
    EXPECT_EQ(group.items[0]->parentWidget(), content);
    group.group.Fit(100000);
    EXPECT_FALSE(group.group.IsCollapsed());
}

TEST(RibbonGroupTest, ProxyActionsDriveTheirWidgets)
{
    RibbonGroup group("Group", 3, false, nullptr);
    auto* button = new QToolButton;
    button->setText(QStringLiteral("Press"));
    QAction* action = group.AddWidget(button, -1);
    // The proxy action does not take over the button's own text.
    EXPECT_TRUE(action->text().isEmpty());
    QSignalSpy triggered(action, &QAction::triggered);
    group.show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(triggered.size(), 1);
    // The signal carries the checked state, which is false for a button that is not checkable.
    EXPECT_FALSE(triggered[0][0].toBool());

    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    action->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    button->setEnabled(false);
    EXPECT_TRUE(action->isEnabled()) << "nothing flows back from the widget";
}

TEST(RibbonGroupTest, LabeledWidgetsNameTheirActionAfterTheCaption)
{
    // The name is what stands before the last colon: "A: b: c" loses ": c" but keeps its first
    // colon. A caption without a colon is used whole.
    const std::vector<std::pair<QString, QString>> cases{
        {"Status:", "Status"}, {"A: b: c", "A: b"}, {"No colon", "No colon"}};
    RibbonGroup group("Group", 3, false, nullptr);
    for (const auto& [caption, text] : cases) {
        EXPECT_EQ(group.AddLabeledWidget(MakeTestIcon(false), caption, new QLineEdit, -1)->text(), text);
    }
}

TEST(RibbonGroupTest, LabeledWidgetsOfAColumnAlignTheirCaptionsAndEditors)
{
    RibbonGroup group("Group", 3, false, nullptr);
    auto* first = new QComboBox;
    auto* second = new QComboBox;
    first->addItem(QStringLiteral("Planned"));
    second->addItem(QStringLiteral("Planned"));
    group.AddLabeledWidget(MakeTestIcon(false), QStringLiteral("Status:"), first, -1);
    QAction* action = group.AddLabeledWidget(MakeTestIcon(false), QStringLiteral("A much longer caption:"), second, -1);
    group.resize(group.sizeHint());
    group.show();
    group.layout()->activate();

    auto labelOf = [](QWidget* editor, const QString& text) {
        for (auto* label : editor->parentWidget()->findChildren<QLabel*>()) {
            if (label->text() == text) {
                return label;
            }
        }
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<QLabel*>(nullptr);
    };
    QLabel* shortLabel = labelOf(first, "Status:");
    QLabel* longLabel = labelOf(second, "A much longer caption:");
    ASSERT_TRUE(shortLabel && longLabel);
    EXPECT_EQ(shortLabel->width(), longLabel->width());
    // The editors have different parents, so their right edges are compared in the group's
    // coordinates.
    EXPECT_EQ(first->mapTo(&group, QPoint(first->width(), 0)).x(), second->mapTo(&group, QPoint(second->width(), 0)).x());

    // Disabling the editor greys its labels; the proxy action disables all three.
    first->setEnabled(false);
    EXPECT_FALSE(shortLabel->isEnabled());
    first->setEnabled(true);
    action->setEnabled(false);
    EXPECT_FALSE(second->isEnabled());
    EXPECT_FALSE(longLabel->isEnabled());

    // Narrowed, the column hides both captions together.
    const int full = group.Fit(100000);
    // A single missing pixel is enough to trigger the first narrowing step, which acts on the
    // whole column although only the longer caption determines its width.
    group.Fit(full - 1);
    ASSERT_FALSE(group.IsCollapsed());
    group.resize(full - 1, group.height());
    group.layout()->activate();
    // isVisible() is also false for children of a window that was never shown, so this check
    // relies on the show() above.
    EXPECT_FALSE(shortLabel->isVisible());
    EXPECT_FALSE(longLabel->isVisible());
}

TEST(RibbonGroupTest, HiddenItemsKeepTheirPlace)
{
    PatternGroup group("sss");
    const QSize before = group.group.sizeHint();
    group.items[1]->hide();
    // Qt layouts by default give a hidden widget no space, so an unchanged size hint shows that
    // the group reserves it.
    EXPECT_EQ(group.group.sizeHint(), before);
}

}  // namespace
}  // namespace mw::ribbon
