/*
 * Checks the order Collator gives to project objects and to plain texts. Tasks and locations are
 * made in the fixture's project, compared in pairs, and then sorted as a list whose order is held
 * against std::sort using Compare. A collator remembers the names it has fetched, so the tests
 * change names between calls and make a fresh collator to see the new ones. Names that tie fall
 * back to ids, which the expectations read from the objects.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ItemTypes.h"

namespace mw::gui {
namespace {

class CollatorTest : public test::GuiTest {
protected:
    // The pointer lives outside the transaction's lambda so that the task can be returned once the
    // transaction has ended.
    domain::Task& MakeTask(const std::string& name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask());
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
};

/// The sign of a comparison.
int Sign(int value)
{
    // The tests look at the direction of a result, not its size: 5 gives 1 - 0 = 1 and -5 gives 0
    // - 1 = -1.
    return (value > 0) - (value < 0);
}

TEST_F(CollatorTest, NamesInNaturalOrder)
{
    // Runs of digits count as numbers, so 2 precedes 10 and 1.5 precedes 1.10; at equal value the
    // leading zero decides, x07 before x7. An expected 0 means that the names tie, as with "A B"
    // and "AB", where the space has no weight.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Task 2", "Task 10", -1}, {"x07", "x7", -1},  {"x1", "x01", 1},      {"1.5", "1.10", -1},
        {"1.05", "1.5", -1},       {"A B", "AB", 0},   {"Äpple", "Apple", -1}, {"a_b", "aZb", 1},
        // An empty name is automatic: the class name of a task without material and its number.
        {"", "A", 1},              {"", "Ärr", 1},     {"", "Tasks", -1},     {"task 2", "TASK 2", 0},
    };
    for (const auto& c : cases) {
        domain::Task& a = MakeTask(c.a);
        domain::Task& b = MakeTask(c.b);
        const Collator collator;
        const int result = Sign(collator.Compare(&a, &b));
        if (c.expected != 0) {
            EXPECT_EQ(result, c.expected) << c.a << " / " << c.b;
            EXPECT_EQ(Sign(collator.Compare(&b, &a)), -c.expected) << c.a << " / " << c.b;
        } else {
            // Equal names: the older task (smaller numeric id) goes first.
            EXPECT_EQ(result, a.id() < b.id() ? -1 : 1) << c.a << " / " << c.b;
        }
    }
}

TEST_F(CollatorTest, EqualNamesOfDifferentClassesFollowTheObjectIds)
{
    domain::Task& task = MakeTask("Cut");
    domain::Location& location = MakeLocation("cut");
    const Collator collator;
    // The ids are not known in advance, so the expected direction is worked out here; swapping the
    // arguments must flip the result.
    const bool taskFirst = task.GetObjectId() < location.GetObjectId();
    EXPECT_EQ(Sign(collator.Compare(&task, &location)), taskFirst ? -1 : 1);
    EXPECT_EQ(Sign(collator.Compare(&location, &task)), taskFirst ? 1 : -1);
}

TEST_F(CollatorTest, NamesAreFetchedOncePerCollator)
{
    domain::Task& a = MakeTask("B");
    domain::Task& b = MakeTask("A");
    const Collator collator;
    EXPECT_GT(collator.Compare(&a, &b), 0);
    // "0" sorts before "A", so a collator that read the name again would turn negative here.
    InTransaction([&] { a.name.Set("0"); });
    // The collator keeps the name it saw first; a new one sees the change.
    EXPECT_GT(collator.Compare(&a, &b), 0);
    EXPECT_LT(Collator().Compare(&a, &b), 0);
    EXPECT_EQ(collator.Compare(&a, &a), 0);
    EXPECT_EQ(mw::test::ErrorOf([&] { collator.Compare(&a, nullptr); }), "a && b");
}

TEST_F(CollatorTest, SortFollowsCompareAndFetchesEachNameOnce)
{
    std::vector<const domain::Object*> objects;
    // "task 2" and "Task 2" tie, as do "Cut" and the location "cut" added below, so the sort also
    // has to use the id rule.
    for (const char* name : {"Task 10", "task 2", "Task 2", "Cut", "x01", "Äpple", "Apple", "", "x1", "B"}) {
        objects.push_back(&MakeTask(name));
    }
    objects.push_back(&MakeLocation("cut"));
    objects.push_back(&MakeLocation("Task 3"));
    // Generated names, so that every fetch is counted.
    std::map<const domain::Object*, std::string> names;
    for (const domain::Object* object : objects) {
        names[object] = object->GetName();
    }
    int fetches = 0;
    // The generator reads the map by reference, so a later change to names is what the next fetch
    // returns.
    Project().SetNameGenerator([&](const domain::Object& object) {
        ++fetches;
        return names.at(&object);
    });
    InTransaction([&] {
        for (const domain::Object* object : objects) {
            const_cast<domain::Object*>(object)->autoname.Set(true);
        }
    });

    std::vector<const domain::Object*> expected = objects;
    const Collator comparing;
    // Ids break the ties between names, so this order is unique and can be matched element by
    // element.
    std::sort(expected.begin(), expected.end(),
              [&comparing](const domain::Object* a, const domain::Object* b) { return comparing.Compare(a, b) < 0; });

    std::vector<const domain::Object*> sorted = objects;
    std::reverse(sorted.begin(), sorted.end());
    // The list now holds 13 entries for 12 objects; the repeated one must stay in the result but
    // cost no second fetch.
    sorted.push_back(objects[3]);
    fetches = 0;
    const Collator collator;
    collator.Sort(sorted);
    EXPECT_EQ(fetches, static_cast<int>(objects.size()));
    const auto twice = std::find(expected.begin(), expected.end(), objects[3]);
    expected.insert(twice, objects[3]);
    EXPECT_EQ(sorted, expected);

    // The names of the sort stay for the collator's comparisons, and the other way round.
    names[objects[0]] = "0";
    // This is still "Task 10" against "task 2"; reading the new "0" would make the result
    // negative.
    EXPECT_GT(collator.Compare(objects[0], objects[1]), 0);
    const Collator second;
    EXPECT_LT(second.Compare(objects[0], objects[9]), 0);
    // "Z" would put "B" first if it were fetched, but second already holds "0" for this object.
    names[objects[0]] = "Z";
    std::vector<const domain::Object*> pair = {objects[9], objects[0]};
    second.Sort(pair);
    EXPECT_EQ(pair.front(), objects[0]);
    // The sort made 12 fetches and second made two, one for each object of its pair, which gives
    // 14.
    EXPECT_EQ(fetches, static_cast<int>(objects.size()) + 2);

    std::vector<const domain::Object*> withNull = {objects[0], nullptr};
    EXPECT_EQ(mw::test::ErrorOf([&] { collator.Sort(withNull); }), "object");
}

TEST_F(CollatorTest, TextsByTheLocalesNumericCaseInsensitiveCollation)
{
    const Collator collator;
    EXPECT_LT(collator.Compare(QStringLiteral("cut 2"), QStringLiteral("Cut 10")), 0);
    EXPECT_EQ(collator.Compare(std::string("ÄÖ"), std::string("äö")), 0);
    EXPECT_GT(collator.Compare(QStringLiteral("b"), QStringLiteral("A")), 0);
}

TEST_F(CollatorTest, TextsSortInNaturalOrderInTheCLocaleToo)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const Collator collator;
        EXPECT_LT(collator.Compare(QStringLiteral("crew 2"), QStringLiteral("Crew 10")), 0);
        EXPECT_GT(collator.Compare(QStringLiteral("Crew 10"), QStringLiteral("crew 2")), 0);
        EXPECT_EQ(collator.Compare(std::string("Crew 7"), std::string("crew 7")), 0);
        // Table rows compare their objects' names through the same order.
        domain::Task& ten = MakeTask("Crew 10");
        domain::Task& two = MakeTask("crew 2");
        const auto item = [](const domain::Task& task) { return MakeObjectItemVariant(&task).value<ObjectItem>(); };
        EXPECT_TRUE(item(two) < item(ten));
        EXPECT_FALSE(item(ten) < item(two));
    }
}

}  // namespace
}  // namespace mw::gui
