/*
 * Checks two combo boxes: one that lists options with integer values, and one that lists project
 * objects and can create new ones. The object cases build tasks and locations in a transaction,
 * construct a box and compare its item texts, current object and signal counts. Creation goes
 * through a hook that is shared by all object boxes, so a test installs its own and the fixture
 * removes it at the end. Items are not refreshed by themselves when the hook changes; UpdateItems
 * rebuilds them.
 */
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ValueText.h"
#include "gui/widgets/ObjectComboBox.h"
#include "gui/widgets/OptionComboBox.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"
#include "GuiTestUtils.h"

namespace mw::gui {
namespace {

// Reads the items in list order, including entries such as "(None)" that stand for no object, so
// one comparison covers both content and order.
QStringList GetTexts(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) {
        texts.append(box.itemText(i));
    }
    return texts;
}

TEST(OptionComboBoxTest, ItemsInValueOrderWithNothingCurrent)
{
    // Given out of order on purpose: 5, -1, 2 must be listed as -1, 2, 5.
    OptionComboBox box(OptionItem::StringMap{{5, "Five"}, {-1, "Minus"}, {2, "Two"}});
    EXPECT_EQ(GetTexts(box), (QStringList{"Minus", "Two", "Five"}));
    EXPECT_EQ(box.itemData(2, OptionComboBox::ValueRole).toInt(), 5);
    // The value sits in a role of its own and Qt::UserRole stays empty.
    EXPECT_FALSE(box.itemData(2, Qt::UserRole).isValid());
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_TRUE(box.currentText().isEmpty());
    EXPECT_TRUE(box.isEditable());
    EXPECT_EQ(box.insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(box.maxVisibleItems(), 30);
    EXPECT_EQ(box.completer()->caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(box.completer()->filterMode(), Qt::MatchStartsWith);
    // With nothing current the value reads as 0, the same as for an item whose value is 0;
    // currentIndex() tells the two apart.
    EXPECT_EQ(box.GetCurrentValue(), 0);
}

TEST(OptionComboBoxTest, ValuesAndTextsSelectItems)
{
    // Items made from plain texts take their positions as values, here 0, 1 and 2.
    OptionComboBox box(QStringList{"Cut", "Fill", "Cut again"});
    // The third item now shares the value 0 with the first.
    box.setItemData(2, 0, OptionComboBox::ValueRole);
    // Two items of one value: the later one wins.
    box.SetCurrentValue(0);
    EXPECT_EQ(box.currentIndex(), 2);
    // A value that no item has leaves the selection as it was.
    box.SetCurrentValue(7);
    EXPECT_EQ(box.currentIndex(), 2);
    box.SetCurrentValue(1);
    EXPECT_EQ(box.GetCurrentValue(), 1);
    // The whole text is compared without regard to case, so "cut" finds "Cut" and not "Cut again".
    box.SetCurrentText(QStringLiteral("cut"));
    EXPECT_EQ(box.currentIndex(), 0);
    // Unlike an unknown value, an unknown text does drop the current item, and the text itself
    // stays in the field.
    box.SetCurrentText(QStringLiteral("Gravel"));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), QStringLiteral("Gravel"));
}

TEST(OptionComboBoxTest, TheListOfALongListIsAsWideAsItsWidestText)
{
    struct Case {
        const char* name;
        QString other;
        QString widest;
        int place;
    };
    // The widest text is the widest by its glyphs, not by its number of characters.
    const Case cases[] = {
        {"narrow letters", QString(24, QLatin1Char('i')), QString(10, QLatin1Char('W')), 0},
        {"last", QString(24, QLatin1Char('i')), QString(10, QLatin1Char('W')), -1},
        {"in the middle", QStringLiteral("Task %1"), QStringLiteral("Excavation of the northern embankment"), 700},
        {"all alike", QStringLiteral("Fill %1"), QStringLiteral("Fill 1234"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        // The 1000 rows on top ensure that row 700, used by one of the cases, exists.
        const int rows = 3 * OptionComboBox::kMeasuredRows + 1000;
        for (int i = 0; i < rows; ++i) {
            // The numbers stop at 996, so "Fill 1234" has one digit more than any other row. Texts
            // without a place marker are used as they are.
            texts.append(c.other.contains(QLatin1Char('%')) ? c.other.arg(i % 997) : c.other);
        }
        // A negative place means the last row.
        texts[c.place < 0 ? rows - 1 : c.place] = c.widest;
        OptionComboBox box(texts, nullptr);
        // The view's own size hint is the measure. The list may be wider than it by one average
        // character at most, but not narrower, or the widest text would be cut off.
        const int exact = box.view()->sizeHintForColumn(0);
        const int shown = box.view()->minimumWidth();
        EXPECT_GE(shown, exact);
        EXPECT_LE(shown, exact + box.fontMetrics().averageCharWidth());
    }
}

TEST(OptionComboBoxTest, TypedTextReadsAsTheCompletedItem)
{
    OptionComboBox box(OptionItem::StringMap{{3, "Gravel"}, {4, "Sand"}, {9, "Rock"}});
    box.show();
    // Makes "Sand" current first, so the result below must come from the typed text and not from
    // the old selection.
    box.SetCurrentValue(4);
    box.lineEdit()->setFocus();
    // Without this the letters would be added to the text "Sand" and match no item.
    box.lineEdit()->clear();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("ro"));
    EXPECT_EQ(box.GetCurrentValue(), 9);
    box.completer()->popup()->hide();
}

class ObjectComboBoxTest : public test::GuiTest {
protected:
    // The hook is static and may hold the pointer of this fixture, so it must be gone before the
    // next test runs.
    ~ObjectComboBoxTest() override { ObjectComboBox::SetNewObjectHook({}); }

    // Without a parent the task goes directly under the root task. InTransaction has to run the
    // lambda before it returns, as the pointer set inside is dereferenced right after.
    domain::Task& MakeTask(const std::string& name, domain::Task* parent = nullptr)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(parent != nullptr ? *parent : *Project().rootTask());
            task->NotifyCreated();
            task->name.Set(name);
        });
        return *task;
    }
    domain::Location& MakeLocation(const std::string& name)
    {
        domain::Location* location = nullptr;
        InTransaction([&] {
            location = new domain::Location(Project());
            location->NotifyCreated();
            location->name.Set(name);
        });
        return *location;
    }
    /// A hook that makes a task named "Made" and runs no dialog.
    void InstallTaskHook()
    {
        // Opens no transaction of its own, unlike MakeTask: it is called by the box while the box
        // creates an object. The check on the class means that picking the entry for a location
        // would fail the test.
        ObjectComboBox::SetNewObjectHook([this](const serialization::ClassIdType& classId, QWidget*) {
            EXPECT_EQ(classId, domain::Task::GetStaticClassId());
            auto* task = new domain::Task(*Project().rootTask());
            task->NotifyCreated();
            task->name.Set("Made");
            return task;
        });
    }
    const serialization::ClassIdType m_task = domain::Task::GetStaticClassId();
    const serialization::ClassIdType m_location = domain::Location::GetStaticClassId();
};

TEST_F(ObjectComboBoxTest, AnyObjectListsTasksAndLocationsInNaturalOrder)
{
    MakeTask("Task 10");
    MakeTask("Task 2");
    MakeTask("a");
    MakeTask("B");
    MakeLocation("Km 1");
    // The base class stands for the listed classes derived from it, so the set of one id becomes
    // tasks and locations.
    ObjectComboBox box({domain::Object::GetStaticClassId()}, ObjectComboBox::AllowNone | ObjectComboBox::AllowNew, {});
    EXPECT_EQ(box.GetClassIds(), (ObjectComboBox::ClassIdSet{m_task, m_location}));
    // Without an object dialog nothing can be created, so nothing is offered.
    EXPECT_EQ(GetTexts(box), (QStringList{"(None)", "a", "B", "Km 1", "Task 2", "Task 10"}));
    EXPECT_EQ(box.currentIndex(), -1);

    InstallTaskHook();
    // The box does not notice a new hook until its items are rebuilt.
    box.UpdateItems();
    EXPECT_EQ(GetTexts(box), (QStringList{"(None)", "a", "B", "Km 1", "Task 2", "Task 10",
                                          QStringLiteral("(New %1...)").arg(GetClassName(m_location, false)),
                                          QStringLiteral("(New %1...)").arg(GetClassName(m_task, false))}));
    EXPECT_FALSE(box.itemIcon(1).isNull());
    // Row 6 is the first creation entry, after "(None)" and five objects. It carries the id of the
    // class it creates.
    EXPECT_EQ(box.itemData(6, Qt::UserRole).toUuid(), ToQUuid(m_location));
}

TEST_F(ObjectComboBoxTest, OneClassOffersOneNewEntryAndNoClassNone)
{
    InstallTaskHook();
    MakeTask("Cut");
    // With a single class the entry needs no class name.
    ObjectComboBox one({m_task}, ObjectComboBox::AllowNew, {});
    EXPECT_EQ(GetTexts(one), (QStringList{"Cut", "(New...)"}));
    ObjectComboBox none(ObjectComboBox::ClassIdSet{}, ObjectComboBox::AllowNew, {});
    EXPECT_EQ(none.count(), 0);
}

TEST_F(ObjectComboBoxTest, HiddenAndFilteredObjectsAreNotListed)
{
    domain::Task& cut = MakeTask("Cut");
    MakeTask("Fill");
    MakeTask("Child", &cut);
    // The filter returns true for the objects to keep. The flags of 0 leave out both "(None)" and
    // the creation entry.
    ObjectComboBox box({m_task}, 0, [](const domain::Object& object) { return object.GetName() != "Fill"; });
    // The root task is invisible; the child of a task is listed.
    EXPECT_EQ(GetTexts(box), (QStringList{"Child", "Cut"}));
}

TEST_F(ObjectComboBoxTest, CurrentObjectAndTheEntryForNone)
{
    domain::Task& cut = MakeTask("Cut");
    domain::Location& km = MakeLocation("Km 1");
    ObjectComboBox box({m_task}, ObjectComboBox::AllowNone, {});
    QSignalSpy selection(&box, &ObjectComboBox::SelectionChanged);
    box.SetCurrentObject(&cut);
    EXPECT_EQ(box.GetCurrentObject(), &cut);
    EXPECT_EQ(selection.count(), 1);
    // A location is not in a list of tasks, so the box falls back to "(None)", and this counts as
    // a change.
    box.SetCurrentObject(&km);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.GetCurrentObject(), nullptr);
    EXPECT_EQ(selection.count(), 2);
    // A rebuild with no current object ends with no current item, not on "(None)", and signals
    // nothing.
    box.UpdateItems();
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(box.currentIndex(), -1);

    ObjectComboBox without({m_task}, 0, {});
    without.SetCurrentObject(&cut);
    // With no entry for none, a null object clears the selection.
    without.SetCurrentObject(nullptr);
    EXPECT_EQ(without.currentIndex(), -1);
}

TEST_F(ObjectComboBoxTest, NoneTextChangesTheFirstEntryOnly)
{
    ObjectComboBox box({m_task}, ObjectComboBox::AllowNone, {});
    // An empty text does not replace the default one.
    box.SetNoneText(QString());
    EXPECT_EQ(box.itemText(0), QStringLiteral("(None)"));
    box.SetNoneText(QStringLiteral("(All)"));
    EXPECT_EQ(box.itemText(0), QStringLiteral("(All)"));
    box.UpdateItems();
    EXPECT_EQ(box.itemText(0), QStringLiteral("(All)"));
    ObjectComboBox without({m_task}, 0, {});
    // The text is remembered even when the box has no entry to show it.
    without.SetNoneText(QStringLiteral("(All)"));
    EXPECT_EQ(without.GetNoneText(), QStringLiteral("(All)"));
    EXPECT_EQ(without.count(), 0);
}

TEST_F(ObjectComboBoxTest, CreationEntryMakesAnObjectInOneUndoStep)
{
    MakeTask("Cut");
    InstallTaskHook();
    ObjectComboBox box({m_task}, ObjectComboBox::AllowNone | ObjectComboBox::AllowNew, {});
    QSignalSpy created(&box, &ObjectComboBox::ObjectCreated);
    QSignalSpy selection(&box, &ObjectComboBox::SelectionChanged);
    // Picking the last entry, "(New...)", runs the hook before the call returns. The box then
    // lists the new task and makes it current, with one signal for the whole sequence.
    box.setCurrentIndex(box.count() - 1);
    ASSERT_NE(box.GetCurrentObject(), nullptr);
    EXPECT_EQ(box.GetCurrentObject()->GetName(), "Made");
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(GetTexts(box), (QStringList{"(None)", "Cut", "Made", "(New...)"}));
    EXPECT_EQ(History().GetHead().GetMessage(), "New " + GetClassName(m_task, false).toStdString());
}

TEST_F(ObjectComboBoxTest, CancelledCreationLeavesNoObject)
{
    // The task exists by the time the exception is thrown, so the box has to undo it as well as
    // stop. The return type is spelled out because the lambda returns nothing to deduce it from.
    ObjectComboBox::SetNewObjectHook([this](const serialization::ClassIdType&, QWidget*) -> domain::Object* {
        auto* task = new domain::Task(*Project().rootTask());
        task->NotifyCreated();
        MW_THROW(utils::UserCancelledException());
    });
    ObjectComboBox box({m_task}, ObjectComboBox::AllowNew, {});
    QSignalSpy created(&box, &ObjectComboBox::ObjectCreated);
    QSignalSpy selection(&box, &ObjectComboBox::SelectionChanged);
    const std::string head = History().GetHead().GetMessage();
    // The cancellation ends in the box: nothing is thrown through Qt's frames.
    EXPECT_NO_THROW(box.setCurrentIndex(0));
    // There are no tasks and no "(None)", so row 0 is the creation entry. It stays current but
    // stands for no object.
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_TRUE(Project().rootTask()->GetChildrenOfClass(m_task).empty());
    // The head message is unchanged, so no undo step was recorded for the cancelled creation.
    EXPECT_EQ(History().GetHead().GetMessage(), head);
    EXPECT_EQ(box.GetCurrentObject(), nullptr);
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(selection.count(), 0);
}

TEST(ObjectComboBoxWithoutProjectTest, ListsNothing)
{
    // Without a project even "(None)" is left out, although the flag asks for it.
    ObjectComboBox box({domain::Task::GetStaticClassId()}, ObjectComboBox::AllowNone, {});
    EXPECT_EQ(box.count(), 0);
    box.SetCurrentObject(nullptr);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.GetCurrentObject(), nullptr);
}

}  // namespace
}  // namespace mw::gui
