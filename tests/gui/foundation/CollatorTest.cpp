#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Collator.h"

namespace mw::gui {
namespace {

class CollatorTest : public test::GuiTest {
protected:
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
    return (value > 0) - (value < 0);
}

TEST_F(CollatorTest, NamesInNaturalOrder)
{
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Task 2", "Task 10", -1}, {"x07", "x7", -1},  {"x1", "x01", 1},      {"1.5", "1.10", -1},
        {"1.05", "1.5", -1},       {"A B", "AB", 0},   {"Äpple", "Apple", -1}, {"a_b", "aZb", 1},
        {"", "A", -1},             {"", "Ärr", 1},     {"task 2", "TASK 2", 0},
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
    InTransaction([&] { a.name.Set("0"); });
    // The collator keeps the name it saw first; a new one sees the change.
    EXPECT_GT(collator.Compare(&a, &b), 0);
    EXPECT_LT(Collator().Compare(&a, &b), 0);
    EXPECT_EQ(collator.Compare(&a, &a), 0);
    EXPECT_EQ(mw::test::ErrorOf([&] { collator.Compare(&a, nullptr); }), "a && b");
}

TEST_F(CollatorTest, TextsByTheLocalesNumericCaseInsensitiveCollation)
{
    const Collator collator;
    EXPECT_LT(collator.Compare(QStringLiteral("cut 2"), QStringLiteral("Cut 10")), 0);
    EXPECT_EQ(collator.Compare(std::string("ÄÖ"), std::string("äö")), 0);
    EXPECT_GT(collator.Compare(QStringLiteral("b"), QStringLiteral("A")), 0);
}

}  // namespace
}  // namespace mw::gui
