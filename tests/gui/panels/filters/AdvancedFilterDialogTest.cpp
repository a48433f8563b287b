/*
 * Drives the advanced filter dialog through its own tree and buttons and checks both sides of an
 * edit: the criteria stored under an ObjectFilter and the rows drawn from them. The fixture
 * commits one filter with a task part and a haul part; a test adds criteria, opens the dialog on
 * one of the parts, and edits through item data, clicks or moved rows. Events are processed after
 * an edit before the result is read, and rows are fetched again because an edit can rebuild the
 * tree. The criterion pointer in the user role of column 0 links a row to the stored data. Modal
 * dialogs are answered by a ModalAnswerer that must exist before the call that opens them.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "date/Date.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/filters/AdvancedFilterDialog.h"
#include "gui/panels/filters/RouteCriterionDialog.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ObjectComboBox.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"
#include "utils/Exception.h"

namespace mw::gui {
namespace {

using presentation::Criterion;
using presentation::RouteCriterion;
using Op = Criterion::Operator;

/// A task filter (or a haul filter) in the project; criteria are made in committed steps.
class AdvancedFilterDialogTest : public test::GuiTest {
protected:
    // Both object filters hang under the same Filter, and a test picks one by the class it hands
    // to the dialog. The objects are made with new and are not deleted here; each gets its parent
    // through its constructor.
    AdvancedFilterDialogTest()
    {
        InTransaction([this] {
            m_filter = domain::AnnounceCreated(new presentation::Filter(*GetSettings()));
            m_tasks = domain::AnnounceCreated(new presentation::ObjectFilter(*m_filter));
            m_hauls = domain::AnnounceCreated(new presentation::ObjectFilter(*m_filter));
        });
    }
    // Collects and discards the message box texts a test left behind. As the derived destructor it
    // runs before GuiTest is destroyed.
    ~AdvancedFilterDialogTest() override { test::TakeMessageBoxTexts(Window()); }

    // Forwards to whichever Criterion constructor fits. The parent comes first, an object filter
    // for the root or a criterion for a nested one; then either an operator alone, which makes a
    // group, or path, operator and value, which make a comparison.
    template <class... Args>
    static Criterion* Make(Args&&... args)
    {
        return domain::AnnounceCreated(new Criterion(std::forward<Args>(args)...));
    }
    /// The row's criterion.
    static Criterion* Of(const QTreeWidgetItem& item)
    {
        // A RouteCriterion row also comes back here, as its Criterion base. The cast gives null if
        // the row's object is no criterion.
        return dynamic_cast<Criterion*>(ToObject(item.data(0, Qt::UserRole)));
    }
    /// Column 0's number of the property `path` in the dialog's list.
    static int ChoiceOf(const AdvancedFilterDialog& dialog, const std::string& path)
    {
        const auto& properties = dialog.GetProperties();
        // The search goes by the property's path, not by the text shown to the user, so the result
        // doesn't depend on wording.
        const auto entry = std::find_if(properties.begin(), properties.end(),
                                        [&](const auto& candidate) { return candidate.first.name == path; });
        // This check records a failure but doesn't stop, so a missing path still returns a number,
        // one past the last property's.
        EXPECT_NE(entry, properties.end()) << path;
        // Numbers 0 and 1 in column 0 mean the AND and the OR group, so the properties start at 2:
        // the one at index 3 has number 5.
        return 2 + static_cast<int>(entry - properties.begin());
    }
    /// The first listed property whose value type is T.
    template <class T>
    static std::string FirstOfType(const AdvancedFilterDialog& dialog)
    {
        for (const auto& [info, text] : dialog.GetProperties()) {
            // References to objects (those with a class id) and enums are skipped, since the
            // callers expect a plain first value such as false or 0.0. The list is sorted by shown
            // text, so the property found depends on those texts; callers use the returned path
            // and assume no particular one.
            if (*info.type == typeid(T) && info.classId.is_nil() && !info.isEnum) {
                return info.name;
            }
        }
        ADD_FAILURE() << typeid(T).name();
        return {};
    }
    /// The rows depth first: the criterion of each and its depth.
    static std::vector<std::pair<int, Criterion*>> Rows(const QTreeWidget& tree)
    {
        std::vector<std::pair<int, Criterion*>> rows;
        // The iterator takes a non-const tree, hence the cast; the rows are just read. It visits a
        // parent before its children, which gives the depth-first order.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
            int depth = 0;
            // Depth is the number of ancestors: 0 for a top-level row, 1 for its children.
            for (const QTreeWidgetItem* parent = (*it)->parent(); parent != nullptr; parent = parent->parent()) {
                ++depth;
            }
            rows.emplace_back(depth, Of(**it));
        }
        return rows;
    }
    // Delivers the pending events, so that work posted to the event loop by an edit is done before
    // the next check looks at the filter or the tree.
    static void Flush() { QCoreApplication::processEvents(); }

    presentation::Filter* m_filter = nullptr;
    // Has no root criterion at first, so a dialog opened on it shows an empty tree until a test
    // adds one.
    presentation::ObjectFilter* m_tasks = nullptr;
    presentation::ObjectFilter* m_hauls = nullptr;
};

TEST_F(AdvancedFilterDialogTest, ListsOnlyPropertiesWithOperatorsSortedByTheirTexts)
{
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Advanced Filter");
    const auto& properties = dialog.GetProperties();
    ASSERT_FALSE(properties.empty());
    const Collator collator;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        // A property for which there is no operator could not form a comparison, so each listed
        // one must offer at least one.
        EXPECT_FALSE(Criterion::GetOperatorChoices(properties[i].first).empty()) << properties[i].first.name;
        EXPECT_FALSE(properties[i].second.isEmpty());
        if (i > 0) {
            // Comparing neighbours is enough to prove the whole order. Zero is allowed, because
            // two properties may have equal texts.
            EXPECT_LE(collator.Compare(properties[i - 1].second, properties[i].second), 0);
        }
    }
    const auto listed = [&](const std::string& path) {
        return std::any_of(properties.begin(), properties.end(), [&](const auto& p) { return p.first.name == path; });
    };
    EXPECT_TRUE(listed("name"));
    EXPECT_TRUE(listed("startTime"));
    // A plain integer offers no operator.
    EXPECT_FALSE(listed("id"));
    // References reach one level deep.
    EXPECT_TRUE(listed("location.name"));
    // The button exists for hauls but not for tasks, so its getter returns null here and callers
    // have to test it.
    EXPECT_EQ(dialog.GetAddRouteButton(), nullptr);
    EXPECT_EQ(dialog.GetTree().headerItem()->text(0), "Property");
    EXPECT_EQ(dialog.GetTree().headerItem()->text(2), "Value");
}

TEST_F(AdvancedFilterDialogTest, AddOnAnEmptyTreeMakesTheRootGroupWithANameComparison)
{
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    EXPECT_EQ(dialog.GetTree().topLevelItemCount(), 0);
    EXPECT_EQ(dialog.GetCurrentCriterion(), nullptr);
    // One click on an empty filter makes two criteria, the AND group at the root and a comparison
    // inside it, so that a root made by Add is a group that can take more.
    dialog.GetAddButton().click();
    Flush();
    Criterion* root = m_tasks->GetCriterion();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->op(), Op::AND);
    ASSERT_EQ(root->GetCriteria().size(), 1U);
    const Criterion& comparison = *root->GetCriteria()[0];
    EXPECT_EQ(comparison.property(), "name");
    EXPECT_EQ(comparison.op(), Op::EQUAL);
    // A new comparison holds an empty text, whereas a comparison turned into a group is expected
    // to hold a default Variant.
    EXPECT_EQ(comparison.value(), domain::Variant(std::string()));

    QTreeWidgetItem& top = *dialog.GetTree().topLevelItem(0);
    // Number 0 stands for AND; an OR group has number 1.
    EXPECT_EQ(top.data(0, Qt::EditRole).toInt(), 0);
    // A group has no operator or value of its own, so its first column covers the whole row.
    EXPECT_TRUE(top.isFirstColumnSpanned());
    EXPECT_EQ(top.font(0).weight(), QFont::Bold);
    EXPECT_EQ(top.background(0).color(), QColor(0xFF, 0xE8, 0x9E));
    ASSERT_EQ(top.childCount(), 1);
    QTreeWidgetItem& row = *top.child(0);
    EXPECT_EQ(row.data(0, Qt::EditRole).toInt(), ChoiceOf(dialog, "name"));
    // The operator cell carries an OptionItem, which holds the list of choices together with the
    // chosen value; its text is looked up from both.
    const auto op = row.data(1, Qt::EditRole).value<OptionItem>();
    EXPECT_EQ(op.GetShownText(), "equals");
    EXPECT_EQ(row.data(2, Qt::EditRole).toString(), "");
    EXPECT_TRUE(row.flags() & Qt::ItemIsEditable);
}

TEST_F(AdvancedFilterDialogTest, AddPutsTheComparisonIntoTheGroupOfTheCurrentCriterion)
{
    Criterion* root = nullptr;
    Criterion* inner = nullptr;
    InTransaction([&] {
        // The root may be a lone comparison without any group around it. This is the start that
        // the first Add has to cope with.
        root = Make(*m_tasks, "name", Op::CONTAINS, std::string("cut"));
    });
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    // A comparison at the root: a new AND group takes both.
    dialog.GetAddButton().click();
    Flush();
    Criterion* group = m_tasks->GetCriterion();
    // The filter's root is now another criterion: the old comparison was moved under the new
    // group, not copied, so its pointer stays valid and its parent changes.
    ASSERT_NE(group, root);
    EXPECT_EQ(group->op(), Op::AND);
    ASSERT_EQ(group->GetCriteria().size(), 2U);
    EXPECT_EQ(root->GetCriterionParent(), group);

    // The current comparison inside the group: the new one joins that group.
    inner = Make(*group, Op::OR);
    Make(*inner, "name", Op::EQUAL, std::string("a"));
    // The two criteria above were made directly and not through the dialog, so it must read the
    // filter again before they have rows.
    dialog.Update();
    for (QTreeWidgetItemIterator it(&dialog.GetTree()); *it; ++it) {
        // Just one criterion has the inner group as its parent at this point, so exactly one row
        // becomes current.
        if (Of(**it)->GetCriterionParent() == inner) {
            dialog.GetTree().setCurrentItem(*it);
        }
    }
    dialog.GetAddButton().click();
    Flush();
    // The inner group grows from 1 to 2. The outer one stays at 3: the first comparison, the added
    // one and the inner group.
    EXPECT_EQ(inner->GetCriteria().size(), 2U);
    EXPECT_EQ(group->GetCriteria().size(), 3U);
    // After the rebuild nothing is current: Add works on the root group.
    EXPECT_EQ(dialog.GetTree().currentItem(), nullptr);
    dialog.GetAddButton().click();
    Flush();
    // The outer group goes from 3 to 4, which shows that the last Add didn't go to the inner group
    // used before.
    EXPECT_EQ(group->GetCriteria().size(), 4U);
}

TEST_F(AdvancedFilterDialogTest, TheFirstColumnTurnsGroupsAndComparisonsIntoEachOther)
{
    Criterion* group = nullptr;
    Criterion* comparison = nullptr;
    InTransaction([&] {
        group = Make(*m_tasks, Op::AND);
        Criterion* sub = Make(*group, Op::OR);
        Make(*sub, "name", Op::EQUAL, std::string("x"));
        comparison = Make(*group, "name", Op::STARTS_WITH, std::string("Cut"));
    });
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    // Looks the row up on each call instead of keeping a pointer, because processing the events of
    // an edit may replace the rows.
    const auto itemOf = [&dialog](const Criterion* criterion) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(&dialog.GetTree()); *it; ++it) {
            if (Of(**it) == criterion) {
                return *it;
            }
        }
        return nullptr;
    };
    // A comparison becomes an OR group with neither path nor value.
    itemOf(comparison)->setData(0, Qt::EditRole, 1);
    Flush();
    EXPECT_EQ(comparison->op(), Op::OR);
    EXPECT_EQ(comparison->property(), "");
    EXPECT_EQ(comparison->value(), domain::Variant());
    // The changed criterion keeps its identity, so the same pointer still finds its row, now drawn
    // in the colour of an OR group.
    EXPECT_EQ(itemOf(comparison)->background(0).color(), QColor(0xDA, 0xF7, 0xCC));

    // Choosing a property always starts over with "equals" and the type's first value.
    struct Case {
        std::string path;
        domain::Variant value;
    };
    // The expected first values are an empty text, false, 0.0 and, for a date, the start of the
    // current day rather than the current moment.
    const std::vector<Case> cases{
        {FirstOfType<std::string>(dialog), std::string()},
        {FirstOfType<bool>(dialog), false},
        {FirstOfType<double>(dialog), 0.0},
        {"startTime", date::GetDayStart(date::Date::Now())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // All rounds reuse the root criterion. The first turns a group with children into a
        // comparison; the later ones turn one comparison into another.
        itemOf(group)->setData(0, Qt::EditRole, ChoiceOf(dialog, c.path));
        Flush();
        EXPECT_EQ(group->op(), Op::EQUAL);
        EXPECT_EQ(group->property(), c.path);
        EXPECT_EQ(group->value(), c.value);
        // The group's criteria went with it.
        EXPECT_TRUE(group->GetCriteria().empty());
        EXPECT_EQ(dialog.GetTree().topLevelItem(0)->childCount(), 0);
        // Puts a different operator in place for the next round. Without it the operator would
        // still be EQUAL from this round, and the check for starting over would pass even if
        // nothing was reset.
        group->op.Set(Op::LESS);
    }
}

TEST_F(AdvancedFilterDialogTest, TheOperatorColumnOffersTheOperatorsOfTheValueType)
{
    Criterion* text = nullptr;
    Criterion* date = nullptr;
    InTransaction([&] {
        Criterion* root = Make(*m_tasks, Op::AND);
        // Gives the text comparison an operator that is missing from the list offered for texts,
        // to see what the cell shows when it finds no match.
        text = Make(*root, "name", Op::MAX_BOOLEAN_OPERATORS, std::string("a"));
        date = Make(*root, "startTime", Op::GREATER, date::Date::Now());
    });
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    QTreeWidgetItem& root = *dialog.GetTree().topLevelItem(0);
    ASSERT_EQ(root.childCount(), 2);
    QTreeWidgetItem& textRow = *root.child(0);
    QTreeWidgetItem& dateRow = *root.child(1);
    ASSERT_EQ(Of(textRow), text);
    // Reads the option texts in the order stored in the operator cell, leaving out their numbers.
    // The order matters, as the numbers used below refer to it.
    const auto texts = [](const QTreeWidgetItem& row) {
        QStringList list;
        for (const auto& [value, option] : row.data(1, Qt::EditRole).value<OptionItem>().options) {
            list << option;
        }
        return list;
    };
    EXPECT_EQ(texts(textRow),
              QStringList({"equals", "does not equal", "contains", "does not contain", "starts with", "ends with"}));
    EXPECT_EQ(texts(dateRow), QStringList({"equals", "does not equal", "is less than", "is less than or equal to",
                                           "is greater than", "is greater than or equal to"}));
    // "is in" is not offered: the cell shows the first operator, and the criterion keeps its own.
    EXPECT_EQ(textRow.data(1, Qt::EditRole).value<OptionItem>().value, 0);
    EXPECT_EQ(text->op(), Op::MAX_BOOLEAN_OPERATORS);
    EXPECT_EQ(dateRow.data(1, Qt::EditRole).value<OptionItem>().GetShownText(), "is greater than");

    auto choice = textRow.data(1, Qt::EditRole).value<OptionItem>();
    // The options count from 0: equals, does not equal, contains, does not contain, starts with.
    // So 4 picks "starts with".
    choice.value = 4;
    // The item's data is a QVariant, so the OptionItem is copied out, changed and written back
    // whole; changing the copy alone would leave the cell as it was.
    textRow.setData(1, Qt::EditRole, QVariant::fromValue(choice));
    Flush();
    EXPECT_EQ(text->op(), Op::STARTS_WITH);
    // A change of operator keeps the value. Choosing another property is what resets it.
    EXPECT_EQ(text->value(), domain::Variant(std::string("a")));

    // The row is taken from the tree again and not through the earlier reference, which may point
    // to a row that was replaced when the events ran.
    dialog.GetTree().topLevelItem(0)->child(0)->setData(2, Qt::EditRole, QStringLiteral("Cut"));
    Flush();
    EXPECT_EQ(text->value(), domain::Variant(std::string("Cut")));
    EXPECT_EQ(text->op(), Op::STARTS_WITH);
}

TEST_F(AdvancedFilterDialogTest, UnknownPropertiesWarnAndNotGroupsKeepTheirFirstColumn)
{
    Criterion* unknown = nullptr;
    Criterion* inside = nullptr;
    InTransaction([&] {
        Criterion* root = Make(*m_tasks, Op::AND);
        // This path matches no property of a task. The criterion must stay visible and intact
        // instead of being dropped or mapped to some other property.
        unknown = Make(*root, "no.such.path", Op::EQUAL, 1.0);
        Criterion* negation = Make(*root, Op::NOT);
        inside = Make(*negation, "name", Op::EQUAL, std::string("x"));
    });
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    QTreeWidgetItem& root = *dialog.GetTree().topLevelItem(0);
    ASSERT_EQ(root.childCount(), 2);
    // The NOT group was made after the unknown comparison but comes first, because groups are
    // sorted ahead of comparisons.
    QTreeWidgetItem& negation = *root.child(0);
    QTreeWidgetItem& warning = *root.child(1);
    ASSERT_EQ(Of(warning), unknown);
    EXPECT_EQ(warning.text(0), "no.such.path");
    EXPECT_FALSE(warning.icon(0).isNull());
    // There is no number for an unknown property, so the row shows the raw path with an icon and
    // can't be edited.
    EXPECT_FALSE(warning.flags() & Qt::ItemIsEditable);

    EXPECT_EQ(negation.background(0).color(), QColor(0xFE, 0xD2, 0xFF));
    EXPECT_FALSE(negation.flags() & Qt::ItemIsEditable);
    // Its number would name the first property; it shows no property at all.
    EXPECT_FALSE(negation.data(0, Qt::EditRole).canConvert<int>() && negation.data(0, Qt::EditRole).toInt() >= 2);
    ASSERT_EQ(negation.childCount(), 1);
    // The lock applies to the NOT row alone; a comparison inside it can still be edited.
    EXPECT_TRUE(negation.child(0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(Of(*negation.child(0)), inside);
}

TEST_F(AdvancedFilterDialogTest, ChildrenShowAsGroupsThenRoutesThenComparisonsByPathOperatorAndValue)
{
    std::vector<Criterion*> expected;
    InTransaction([&] {
        Criterion* root = Make(*m_hauls, Op::AND);
        // The criteria are made in mixed order on purpose, so that the order of creation can't
        // pass for the sorted one.
        Criterion* z2 = Make(*root, "name", Op::EQUAL, std::string("z"));
        Criterion* a1 = Make(*root, "name", Op::EQUAL, std::string("a"));
        Criterion* notGroup = Make(*root, Op::NOT);
        Criterion* contains = Make(*root, "name", Op::CONTAINS, std::string("a"));
        auto* route = domain::AnnounceCreated(new RouteCriterion(*root));
        Criterion* orGroup = Make(*root, Op::OR);
        Criterion* comment = Make(*root, "comment", Op::EQUAL, std::string("q"));
        Criterion* andGroup = Make(*root, Op::AND);
        // The root comes first, then the AND, OR and NOT groups, then the route. Among the
        // comparisons "comment" precedes "name"; within "name" the operator counts before the
        // value, so equals "z" stands before contains "a".
        expected = {root, andGroup, orGroup, notGroup, route, comment, a1, z2, contains};
    });
    AdvancedFilterDialog dialog(*m_hauls, domain::Haul::GetStaticClassId(), nullptr);
    std::vector<Criterion*> shown;
    for (const auto& [depth, criterion] : Rows(dialog.GetTree())) {
        shown.push_back(criterion);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_NE(dialog.GetAddRouteButton(), nullptr);
}

TEST_F(AdvancedFilterDialogTest, DroppedRowsMoveOnlyUnderGroups)
{
    Criterion* group = nullptr;
    Criterion* target = nullptr;
    Criterion* moved = nullptr;
    InTransaction([&] {
        group = Make(*m_tasks, Op::AND);
        target = Make(*group, Op::OR);
        moved = Make(*group, "name", Op::EQUAL, std::string("m"));
    });
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    // Imitates a drag by moving the row itself, since what the dialog reacts to is the changed
    // tree. Both rows are looked up in one pass over the whole tree.
    const auto move = [&dialog](Criterion* what, const Criterion* onto) {
        QTreeWidgetItem* item = nullptr;
        QTreeWidgetItem* parent = nullptr;
        for (QTreeWidgetItemIterator it(&dialog.GetTree()); *it; ++it) {
            item = Of(**it) == what ? *it : item;
            parent = Of(**it) == onto ? *it : parent;
        }
        // A failed ASSERT leaves just this lambda, not the test around it; the checks after the
        // call would still run.
        ASSERT_TRUE(item && parent);
        // An internal move takes the row out and inserts it under the drop target.
        QTreeWidgetItem* taken = item->parent()->takeChild(item->parent()->indexOfChild(item));
        parent->addChild(taken);
        Flush();
    };
    // This first move also prepares the second one: afterwards the moved comparison is a valid row
    // that can serve as a forbidden drop target.
    move(moved, target);
    EXPECT_EQ(moved->GetCriterionParent(), target);
    // Under a comparison nothing changes, and the tree shows the filter again.
    Criterion* other = nullptr;
    InTransaction([&] { other = Make(*group, "name", Op::EQUAL, std::string("o")); });
    // The new comparison was committed outside the dialog, so it has no row until the dialog reads
    // the filter again.
    dialog.Update();
    move(other, moved);
    EXPECT_EQ(other->GetCriterionParent(), group);
    // The group again shows its OR group and the refused comparison. Had the row stayed where it
    // was dropped, the count would be 1.
    EXPECT_EQ(dialog.GetTree().topLevelItem(0)->childCount(), 2);
}

TEST_F(AdvancedFilterDialogTest, RemoveDestroysEachSelectedCriterionOnceWithItsChildren)
{
    Criterion* root = nullptr;
    Criterion* sub = nullptr;
    Criterion* kept = nullptr;
    InTransaction([&] {
        root = Make(*m_tasks, Op::AND);
        sub = Make(*root, Op::OR);
        Make(*sub, "name", Op::EQUAL, std::string("a"));
        Make(*sub, "name", Op::EQUAL, std::string("b"));
        kept = Make(*root, "name", Op::EQUAL, std::string("k"));
    });
    AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
    QTreeWidgetItem& subRow = *dialog.GetTree().topLevelItem(0)->child(0);
    ASSERT_EQ(Of(subRow), sub);
    subRow.setSelected(true);
    // A group and one of its own children are selected together. Removing the group already
    // destroys the child, so the child must not be destroyed a second time.
    subRow.child(1)->setSelected(true);
    dialog.GetRemoveButton().click();
    Flush();
    ASSERT_EQ(root->GetCriteria().size(), 1U);
    EXPECT_EQ(root->GetCriteria()[0], kept);
    // The removal went through without any message box.
    EXPECT_TRUE(test::TakeMessageBoxTexts(Window()).empty());

    // Removing the root leaves the filter without a criterion, and Add must then be able to start
    // again from nothing.
    dialog.GetTree().topLevelItem(0)->setSelected(true);
    dialog.GetRemoveButton().click();
    Flush();
    EXPECT_EQ(m_tasks->GetCriterion(), nullptr);
    EXPECT_EQ(dialog.GetTree().topLevelItemCount(), 0);
    dialog.GetAddButton().click();
    Flush();
    EXPECT_NE(m_tasks->GetCriterion(), nullptr);
}

TEST_F(AdvancedFilterDialogTest, OkKeepsEveryEditAsOneStepAndCancelDropsThem)
{
    const std::string head = History().GetHead().GetMessage();
    // The cancelled round comes first and must leave the filter empty. Otherwise the second round
    // would add to leftovers and the final count of 2 would not hold.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        {
            // The inner block destroys the dialog before the filter and the history are checked.
            AdvancedFilterDialog dialog(*m_tasks, domain::Task::GetStaticClassId(), nullptr);
            dialog.GetAddButton().click();
            Flush();
            dialog.GetAddButton().click();
            Flush();
            // The answerer must exist before exec, which blocks until the dialog is closed. It
            // reports true for the dialog it closed and false for any other modal window.
            test::ModalAnswerer answerer([accept](QWidget& modal) {
                auto* shown = qobject_cast<AdvancedFilterDialog*>(&modal);
                if (shown != nullptr) {
                    accept ? shown->accept() : shown->reject();
                }
                return shown != nullptr;
            });
            if (accept) {
                EXPECT_EQ(dialog.exec(), QDialog::Accepted);
            } else {
                // A cancelled dialog doesn't return Rejected; exec leaves with an exception, which
                // callers have to let through or catch.
                EXPECT_THROW(dialog.exec(), utils::UserCancelledException);
            }
        }
        if (!accept) {
            EXPECT_EQ(m_tasks->GetCriterion(), nullptr);
            EXPECT_EQ(History().GetHead().GetMessage(), head);
        }
    }
    // The history's head now bears the dialog's title, although two separate Adds were made inside
    // it.
    EXPECT_EQ(History().GetHead().GetMessage(), "Advanced Filter");
    ASSERT_NE(m_tasks->GetCriterion(), nullptr);
    // The first Add made the group with one comparison and the second added another to it.
    EXPECT_EQ(m_tasks->GetCriterion()->GetCriteria().size(), 2U);
}

TEST_F(AdvancedFilterDialogTest, ARouteCriterionIsKeptWhenItsDialogIsAcceptedOnly)
{
    domain::Location* road = nullptr;
    InTransaction([&] {
        road = domain::AnnounceCreated(new domain::Location(Project()));
        road->name.Set("Road");
    });
    AdvancedFilterDialog dialog(*m_hauls, domain::Haul::GetStaticClassId(), nullptr);
    ASSERT_NE(dialog.GetAddRouteButton(), nullptr);
    EXPECT_EQ(dialog.GetAddRouteButton()->text(), "Add route criterion...");
    // The second round builds on the first: the empty AND group left by the cancelled one is
    // reused, so the count goes from 0 to 1.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        test::ModalAnswerer answerer([accept, road](QWidget& modal) {
            auto* shown = qobject_cast<RouteCriterionDialog*>(&modal);
            if (shown == nullptr) {
                return false;
            }
            if (accept) {
                ObjectComboBox& box = shown->GetObjectBox();
                // The entry is found by its shown name, which is why the location was named
                // beforehand; findText gives -1 if there is no such entry.
                box.setCurrentIndex(box.findText(QStringLiteral("Road")));
                shown->accept();
            } else {
                shown->reject();
            }
            return true;
        });
        dialog.GetAddRouteButton()->click();
        Flush();
        // The answerer is made anew in each round, so its count starts over and 1 means that this
        // click opened exactly one dialog.
        EXPECT_EQ(answerer.answered, 1);
        Criterion* root = m_hauls->GetCriterion();
        // The group the click made stays either way.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->op(), Op::AND);
        ASSERT_EQ(root->GetCriteria().size(), accept ? 1U : 0U);
        if (accept) {
            auto* route = dynamic_cast<RouteCriterion*>(root->GetCriteria()[0]);
            ASSERT_NE(route, nullptr);
            EXPECT_EQ(route->object(), road);
            QTreeWidgetItem& row = *dialog.GetTree().topLevelItem(0)->child(0);
            EXPECT_EQ(row.data(0, Qt::EditRole).toString(), "Route contains: Road");
            // A route criterion is changed through its own dialog, not by typing into the row.
            EXPECT_FALSE(row.flags() & Qt::ItemIsEditable);
        }
    }
}

TEST_F(AdvancedFilterDialogTest, ADoubleClickedRouteCriterionOpensItsDialog)
{
    domain::Location* road = nullptr;
    RouteCriterion* route = nullptr;
    InTransaction([&] {
        road = domain::AnnounceCreated(new domain::Location(Project()));
        road->name.Set("Haul road");
        // The route gets a new AND group as its parent, so its row is the first child of the
        // top-level row.
        route = domain::AnnounceCreated(new RouteCriterion(*Make(*m_hauls, Op::AND)));
    });
    AdvancedFilterDialog dialog(*m_hauls, domain::Haul::GetStaticClassId(), nullptr);
    // Fetches the row on each use, since an accepted or undone edit may have replaced it.
    const auto routeRow = [&dialog] { return dialog.GetTree().topLevelItem(0)->child(0); };
    ASSERT_EQ(Of(*routeRow()), route);
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        test::ModalAnswerer answerer([accept](QWidget& modal) {
            auto* shown = qobject_cast<RouteCriterionDialog*>(&modal);
            if (shown == nullptr) {
                return false;
            }
            ObjectComboBox& box = shown->GetObjectBox();
            // The location is chosen in the cancelled round too. The object must still be null
            // afterwards, which proves that the choice was undone and not merely never made.
            box.setCurrentIndex(box.findText(QStringLiteral("Haul road")));
            accept ? shown->accept() : shown->reject();
            return true;
        });
        if (accept) {
            dialog.OnItemDoubleClicked(routeRow(), 0);
        } else {
            // The cancellation leaves the handler for the event barrier, its edit undone.
            EXPECT_THROW(dialog.OnItemDoubleClicked(routeRow(), 0), utils::UserCancelledException);
        }
        Flush();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(route->object(), accept ? road : nullptr);
        EXPECT_EQ(routeRow()->data(0, Qt::EditRole).toString(),
                  accept ? "Route contains: Haul road" : "Route contains: (None)");
    }
    // Comparisons and groups open no dialog.
    test::ModalAnswerer none([](QWidget&) { return true; });
    // The answerer would accept any window as handled, so a count of 0 means that none appeared at
    // all.
    dialog.OnItemDoubleClicked(dialog.GetTree().topLevelItem(0), 0);
    EXPECT_EQ(none.answered, 0);
}

TEST_F(AdvancedFilterDialogTest, RouteCriterionTexts)
{
    domain::Location* road = nullptr;
    domain::Intersection* crossing = nullptr;
    RouteCriterion* criterion = nullptr;
    InTransaction([&] {
        road = domain::AnnounceCreated(new domain::Location(Project()));
        road->name.Set("Road 7");
        crossing = domain::AnnounceCreated(new domain::Intersection(Project()));
        crossing->name.Set("Crossing");
        criterion = domain::AnnounceCreated(new RouteCriterion(*m_hauls));
    });
    using Direction = RouteCriterion::Direction;
    struct Case {
        const domain::Object* object;
        std::optional<double> station;
        Direction direction;
        bool useRoadClasses;
        bool allow;
        // Null marks the cases whose text contains the station; their expected text is put
        // together in the loop.
        const char* expected;
    };
    // Formats the number in the default locale, so the expected text follows the decimal and group
    // signs of the machine the test runs on.
    const QString station = ToString(1250.5, QLocale(), -1, false);
    // Without an object, station and direction are left out. A location shows its station and,
    // unless it is ANY, the direction; the intersection shows its direction but not the station.
    // With road classes in use, object, station and direction don't appear at all.
    const std::vector<Case> cases{
        {nullptr, std::nullopt, Direction::ANY, false, true, "Route contains: (None)"},
        {nullptr, 10.0, Direction::FORWARD, false, true, "Route contains: (None)"},
        {road, std::nullopt, Direction::ANY, false, true, "Route contains: Road 7"},
        {road, 1250.5, Direction::ANY, false, true, nullptr},
        {road, 1250.5, Direction::BACKWARD, false, true, nullptr},
        {crossing, 1250.5, Direction::FORWARD, false, true, "Route contains: Crossing (Forward)"},
        {road, 1250.5, Direction::FORWARD, true, true, "Route uses road class: Gravel"},
        {road, std::nullopt, Direction::ANY, true, false, "Route doesn't use road classes: Gravel"},
    };
    for (const Case& c : cases) {
        // Each case sets all six properties, so nothing carries over from the case before.
        InTransaction([&] {
            criterion->object.Set(c.object);
            criterion->station.Set(c.station);
            criterion->direction.Set(c.direction);
            criterion->useRoadClasses.Set(c.useRoadClasses);
            criterion->roadClassAllow.Set(c.allow);
            criterion->roadClasses.Set(RouteCriterion::RoadClassSet{"Gravel"});
        });
        QString expected = c.expected != nullptr ? QString::fromUtf8(c.expected) : QString();
        if (c.expected == nullptr) {
            // For BACKWARD this gives "Route contains: Road 7: ", the formatted station and then "
            // (Backward)"; for ANY the text ends with the station.
            expected = QStringLiteral("Route contains: Road 7: %1").arg(station);
            if (c.direction == Direction::BACKWARD) {
                expected += " (Backward)";
            }
        }
        EXPECT_EQ(AdvancedFilterDialog::MakeRouteCriterionText(*criterion), expected);
    }
    // Several classes are joined in the set's own order.
    InTransaction([&] { criterion->roadClasses.Set(RouteCriterion::RoadClassSet{"Gravel", "Asphalt"}); });
    // The names are read back from the stored set and not written out in a fixed order, because
    // the text follows the set's own iteration order.
    QStringList names;
    for (const std::string& name : criterion->roadClasses()) {
        names << QString::fromStdString(name);
    }
    // The last case left road classes in use and disallowed, hence the "doesn't use" wording.
    EXPECT_EQ(AdvancedFilterDialog::MakeRouteCriterionText(*criterion),
              "Route doesn't use road classes: " + names.join("; "));
}

}  // namespace
}  // namespace mw::gui
