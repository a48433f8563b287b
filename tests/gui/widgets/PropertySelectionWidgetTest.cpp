/*
 * Checks the tree of properties a user can choose from and the list of those chosen. The tree has
 * category headings at the top, with the later categories gathered under a last heading, "Other".
 * Each item keeps its key, a category number or a property name, in Qt::UserRole, and the role
 * after it tells headings from properties. ExpectHeadings walks both levels for several classes,
 * and the other tests cover custom properties, adding rows and the widget's option bits.
 */
#include <any>
#include <string>

#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/widgets/ListOrderWidget.h"
#include "gui/widgets/PropertySelectionWidget.h"

namespace mw::gui {
namespace {

// Splits the categories in two: numbers from 0 up to this one stand at the top level, this one and
// the later ones under "Other".
constexpr int kFirstOtherCategory = static_cast<int>(PropertyManager::Category::Presentation);

class PropertySelectionWidgetTest : public test::GuiTest {
protected:
    domain::Task& MakeTask()
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask(), nullptr, nullptr);
            // Announced in the same transaction that creates the task, before the test uses it.
            task->NotifyCreated();
        });
        return *task;
    }

    // Searches all levels for the stored key, not the shown text. Returns null when nothing
    // matches.
    static QTreeWidgetItem* Find(QTreeWidget& tree, const QString& data)
    {
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == data) {
                return *it;
            }
        }
        return nullptr;
    }
};

/// Headings of `parent` (null: the top level) carry ascending category numbers in the range.
void ExpectHeadings(QTreeWidget& tree, QTreeWidgetItem* parent, int first, int end)
{
    const int count = parent != nullptr ? parent->childCount() : tree.topLevelItemCount();
    // One below the range, so that its first number passes the "greater than" check: for 0 this
    // starts at -1.
    int previous = first - 1;
    for (int index = 0; index < count; ++index) {
        QTreeWidgetItem* heading = parent != nullptr ? parent->child(index) : tree.topLevelItem(index);
        // "-1" is looked for at the top level alone, so the recursion goes one level deep at most.
        if (parent == nullptr && heading->data(0, Qt::UserRole).toString() == QStringLiteral("-1")) {
            EXPECT_EQ(index, count - 1) << "\"Other\" comes last";
            EXPECT_EQ(heading->text(0), QStringLiteral("Other"));
            ExpectHeadings(tree, heading, kFirstOtherCategory, static_cast<int>(PropertyManager::Category::Max));
            continue;
        }
        bool isNumber = false;
        // toInt gives 0 for text that is no number, and 0 is a possible category, hence the flag.
        const int category = heading->data(0, Qt::UserRole).toString().toInt(&isNumber);
        ASSERT_TRUE(isNumber) << heading->text(0).toStdString();
        EXPECT_TRUE(heading->data(0, Qt::UserRole + 1).toBool());
        EXPECT_GT(category, previous);
        EXPECT_LT(category, end);
        EXPECT_EQ(heading->text(0),
                  PropertyManager::GetInstance().GetCategoryString(static_cast<PropertyManager::Category>(category)));
        // A category without properties must not leave an empty heading.
        EXPECT_GT(heading->childCount(), 0);
        for (int child = 0; child < heading->childCount(); ++child) {
            EXPECT_FALSE(heading->child(child)->data(0, Qt::UserRole + 1).toBool());
        }
        previous = category;
    }
}

TEST_F(PropertySelectionWidgetTest, CategoriesAreHeadingsInOrderWithTheLaterOnesUnderOther)
{
    PropertySelectionWidget widget(29);
    for (const serialization::ClassIdType& classId :
         {domain::Task::GetStaticClassId(), domain::Haul::GetStaticClassId(), domain::ActualHaul::GetStaticClassId()}) {
        // The same widget is reused, so items of the previous class must be gone.
        widget.SetAvailableProperties(classId);
        QTreeWidget& tree = *widget.GetAvailableTree();
        ASSERT_GT(tree.topLevelItemCount(), 0);
        ExpectHeadings(tree, nullptr, 0, kFirstOtherCategory);
    }
}

TEST_F(PropertySelectionWidgetTest, CustomPropertiesStandUnderCustomAndUnknownNamesAreLeftOut)
{
    domain::Task& task = MakeTask();
    InTransaction([&] {
        task.SetDynamicProperty("custom/Soil", std::any(std::string("clay")));
        task.SetDynamicProperty("mysteryValue", std::any(std::string("x")));
    });
    PropertySelectionWidget widget(29);
    widget.SetAvailableProperties(domain::Task::GetStaticClassId());
    QTreeWidget& tree = *widget.GetAvailableTree();
    QTreeWidgetItem* custom = Find(tree, QStringLiteral("custom/Soil"));
    ASSERT_NE(custom, nullptr);
    // The "custom/" prefix decides the heading and is left out of the shown text.
    EXPECT_EQ(custom->text(0), QStringLiteral("Soil"));
    EXPECT_EQ(custom->parent()->data(0, Qt::UserRole).toString(),
              QString::number(static_cast<int>(PropertyManager::Category::Custom)));
    EXPECT_EQ(Find(tree, QStringLiteral("mysteryValue")), nullptr);

    // Headings cannot be added; a property added from the tree shows its category path,
    // one set by name shows the path text of the name; both carry the name.
    custom->parent()->setSelected(true);
    EXPECT_FALSE(widget.GetAddButton()->isEnabled());
    // The heading would otherwise stay selected together with the property.
    tree.clearSelection();
    custom->setSelected(true);
    widget.Add();
    // Adding the same property again gives a second row; duplicates are allowed.
    widget.Add();
    std::vector<ListBuilderWidget::Item> rows = widget.GetSelectedItems();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].text, QStringLiteral("Custom > Soil"));
    EXPECT_EQ(rows[1].data.toString(), QStringLiteral("custom/Soil"));
    // Replaces the rows instead of appending: two become one.
    widget.SetSelectedProperties({QStringLiteral("name")});
    rows = widget.GetSelectedItems();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].text, GetPropertyPathText(QStringLiteral("name")));
    EXPECT_EQ(rows[0].data.toString(), QStringLiteral("name"));
}

TEST_F(PropertySelectionWidgetTest, TheKindIsAlwaysTheTreeAndOtherBitsKeepTheirMeaning)
{
    // A list is asked for, yet the tree must appear.
    PropertySelectionWidget withList(ListBuilderWidget::AvailableList | ListBuilderWidget::SelectedList);
    EXPECT_NE(withList.GetAvailableTree(), nullptr);
    EXPECT_NE(withList.GetSelectedList(), nullptr);
    PropertySelectionWidget bare(38);
    EXPECT_EQ(bare.GetSelectedList(), nullptr);
    EXPECT_NE(bare.GetResetButton(), nullptr);
    // Without a selected list this must do nothing and leave no rows.
    bare.SetSelectedProperties({QStringLiteral("name")});
    EXPECT_TRUE(bare.GetSelectedItems().empty());
}

}  // namespace
}  // namespace mw::gui
