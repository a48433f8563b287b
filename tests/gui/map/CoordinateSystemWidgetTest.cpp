/*
 * Checks the page on which a project's coordinate system is chosen, from the sorting of the list
 * to clicks, typed identifiers, the check box and the filter. The page is built from the project,
 * so a test first stores a system in a transaction and then calls Open. Afterwards it acts on the
 * widgets and compares the project's value and the undo text.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/map/CoordinateSystemWidget.h"

namespace mw::gui {
namespace {

QTreeWidgetItem* FindItem(QTreeWidget& tree, const QString& id)
{
    // Column 0 holds the identifier. Hidden rows are found as well, which the filter test relies
    // on.
    const QList<QTreeWidgetItem*> found = tree.findItems(id, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

int CountVisible(QTreeWidget& tree)
{
    int visible = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        // Only the row's own hidden flag counts, so rows scrolled out of sight are still visible
        // ones.
        visible += tree.topLevelItem(i)->isHidden() ? 0 : 1;
    }
    return visible;
}

class CoordinateSystemWidgetTest : public test::GuiTest {
protected:
    void Click(QTreeWidgetItem* item, int column)
    {
        QTreeWidget& tree = *m_page->GetTree();
        // Scrolling comes first because visualRect is relative to the viewport, and the click has
        // to land inside it.
        tree.scrollToItem(item);
        const QRect rect = tree.visualRect(tree.indexFromItem(item, column));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    void Open()
    {
        m_page = std::make_unique<CoordinateSystemWidget>(Project(), nullptr);
        m_page->resize(600, 500);
        m_page->show();
        // Clicks need a laid out window, so Open waits until it is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    std::unique_ptr<CoordinateSystemWidget> m_page;
};

TEST_F(CoordinateSystemWidgetTest, SystemsAreOrderedByIdentifierWithCodesByValue)
{
    geometry::CoordinateSystems systems;
    for (const char* id : {"EPSG:21781", "EPSG:2056", "epsg:3000", "ESRI:102100", "EPSG:4326"}) {
        systems[id] = geometry::CoordinateSystemInfo{id, id, 0, 0, 0, 0};
    }
    std::vector<std::string> order;
    for (const auto& [id, info] : SortCoordinateSystems(systems)) {
        order.push_back(id);
    }
    // Prefixes compare without regard to case, so epsg:3000 sorts among the EPSG entries and keeps
    // its spelling. Codes compare as numbers: 4326 comes before 21781, which plain text order
    // would turn round. The prefix outranks the code, so ESRI comes last.
    const std::vector<std::string> expected{"EPSG:2056", "epsg:3000", "EPSG:4326", "EPSG:21781", "ESRI:102100"};
    EXPECT_EQ(order, expected);
}

TEST_F(CoordinateSystemWidgetTest, ProjectWithoutSystemOpensUncheckedAndEmpty)
{
    InTransaction([&] { Project().coordinateSystem.Set(std::string()); });
    Open();
    EXPECT_FALSE(m_page->GetUseGroup()->isChecked());
    EXPECT_TRUE(m_page->GetSelectedEdit()->text().isEmpty());
    EXPECT_TRUE(m_page->GetTree()->selectedItems().isEmpty());
    // The whole list is filled even when no system is in use.
    EXPECT_GT(m_page->GetTree()->topLevelItemCount(), 1000);
}

TEST_F(CoordinateSystemWidgetTest, ClickingANameStoresTheIdentifierAsOneStep)
{
    InTransaction([&] { Project().coordinateSystem.Set("EPSG:3857"); });
    Open();
    ASSERT_TRUE(m_page->GetUseGroup()->isChecked());
    QTreeWidgetItem* current = FindItem(*m_page->GetTree(), QStringLiteral("EPSG:3857"));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isSelected());

    QTreeWidgetItem* finland = FindItem(*m_page->GetTree(), QStringLiteral("EPSG:3067"));
    ASSERT_NE(finland, nullptr);
    // The click goes to the name in column 1, yet the identifier from column 0 is what gets
    // stored.
    Click(finland, 1);
    EXPECT_EQ(Project().coordinateSystem(), "EPSG:3067");
    EXPECT_EQ(m_page->GetSelectedEdit()->text(), QStringLiteral("EPSG:3067"));
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Change coordinate system"));

    // Typed identifiers are stored as typed.
    m_page->GetSelectedEdit()->setText(QStringLiteral("EPSG:999999"));
    // setText does not emit editingFinished, so the test emits it in place of the user leaving the
    // field.
    Q_EMIT m_page->GetSelectedEdit()->editingFinished();
    EXPECT_EQ(Project().coordinateSystem(), "EPSG:999999");
}

TEST_F(CoordinateSystemWidgetTest, UncheckingDisablesAndCheckingStoresNothing)
{
    InTransaction([&] { Project().coordinateSystem.Set("EPSG:3857"); });
    Open();
    QGroupBox& group = *m_page->GetUseGroup();
    // The check box of the group's title.
    const QPoint box(group.contentsRect().left() + 8, 8);
    QTest::mouseClick(&group, Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_FALSE(group.isChecked());
    EXPECT_EQ(Project().coordinateSystem(), "");
    EXPECT_TRUE(m_page->GetSelectedEdit()->text().isEmpty());
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Disable coordinate system"));
    QTest::mouseClick(&group, Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_TRUE(group.isChecked());
    EXPECT_EQ(Project().coordinateSystem(), "");
    // An unchanged undo text shows that checking the box added no step. The project stays without
    // a system until one is chosen.
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Disable coordinate system"));
}

TEST_F(CoordinateSystemWidgetTest, FilterKeepsTheHiddenSelection)
{
    InTransaction([&] { Project().coordinateSystem.Set("EPSG:3067"); });
    Open();
    QTreeWidget& tree = *m_page->GetTree();
    // The text is not part of EPSG:3067, so the filter must look beyond the identifier.
    m_page->GetFilterEdit()->setText(QStringLiteral("tm35fin"));
    EXPECT_GE(CountVisible(tree), 1);
    EXPECT_FALSE(FindItem(tree, QStringLiteral("EPSG:3067"))->isHidden());
    m_page->GetFilterEdit()->setText(QStringLiteral("no such system at all"));
    EXPECT_EQ(CountVisible(tree), 0);
    // Hiding a row must not deselect it, or a filter without matches would lose the chosen system.
    EXPECT_TRUE(FindItem(tree, QStringLiteral("EPSG:3067"))->isSelected());
    m_page->GetFilterEdit()->clear();
    EXPECT_EQ(CountVisible(tree), tree.topLevelItemCount());
    // A picture is saved only when the environment variable names a folder. This runs after the
    // checks, so its own filter text cannot affect them.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_page->GetFilterEdit()->setText(QStringLiteral("finland"));
        m_page->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/coordinatesystem.png"));
    }
}

}  // namespace
}  // namespace mw::gui
