/*
 * Calls the functions behind the debug commands directly, without a main window, and checks the
 * project, history, workbook or process they leave. The generators draw their values, so the tests
 * check ranges, rough counts and that one undo takes everything back, instead of exact results.
 * The repair of material links is compared before and after a second run, and the property
 * workbook is read back row by row as an outline. The crash functions run in child processes,
 * whose exit status is the result.
 */
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unordered_set>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/shell/Debug.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "tables/WorkbookReader.h"

namespace mw::gui {
namespace {

// Adds short readings of the document's state to the shared GUI fixture. The commands under test
// record their own steps, so they are called outside InTransaction, which serves only to set up
// the project.
class DebugCommandsTest : public test::GuiTest {
protected:
    // The message of the newest step, which shows that a command was recorded and under which
    // name.
    std::string Head() const { return History().GetHead().GetMessage(); }
    // A set of pointers compares identity regardless of order, so equality after an undo means the
    // very same task objects, not just as many.
    std::unordered_set<const domain::Task*> Tasks() const
    {
        const std::vector<domain::Task*> tasks = Project().GetTasks(true);
        return {tasks.begin(), tasks.end()};
    }
    // Places the finish exactly `span` after the start; a span of zero makes the two dates equal.
    void SetSpan(const date::TimeDuration& span)
    {
        InTransaction([&] {
            Project().autoFinishTime.Set(false);
            Project().finishTime.Set(Project().startTime() + span);
        });
    }
};

TEST_F(DebugCommandsTest, GeneratedTasksStayWithinTheProjectAndTheirLinksAvoidTheRoot)
{
    const date::TimeDuration span = date::Seconds(90LL * 24 * 3600);
    SetSpan(span);
    // Gives the generator a project that already has a task. It belongs to `before`, so the loop
    // below skips it and checks only the 300 new ones.
    InTransaction([&] { domain::AnnounceCreated(new domain::Task(*Project().rootTask()))->name.Set("Existing"); });
    const std::unordered_set<const domain::Task*> before = Tasks();

    AddDebugTasks(300);

    EXPECT_EQ(Head(), "add tasks");
    const std::unordered_set<const domain::Task*> after = Tasks();
    ASSERT_EQ(after.size(), before.size() + 300);
    const date::Date start = Project().startTime();
    const date::Date finish = start + span;
    // Thirty days, a third of the project's span, is the upper limit for stockpile times and link
    // delays alike.
    const date::TimeDuration month = date::Seconds(30LL * 24 * 3600);
    int links = 0;
    std::set<int> completions;
    for (const domain::Task* task : after) {
        if (before.count(task) != 0) {
            continue;
        }
        SCOPED_TRACE(task->GetName());
        const domain::Task* parent = task->GetTaskParent();
        ASSERT_NE(parent, nullptr);
        // A new task may hang below the root, the existing task or another new one, which is why
        // the set taken afterwards is searched.
        EXPECT_TRUE(parent == Project().rootTask() || after.count(parent) != 0);
        // The date is optional; an invalid one means that none was set and is passed over. Both
        // ends of the project are allowed.
        if (task->constraintDate().IsValid()) {
            EXPECT_GE(task->constraintDate(), start);
            EXPECT_LE(task->constraintDate(), finish);
        }
        EXPECT_LE(task->localStockPileBefore(), month);
        EXPECT_LE(task->localStockPileAfter(), month);
        for (const date::Date& actual : {task->actualStartTime(), task->actualFinishTime()}) {
            if (actual.IsValid()) {
                EXPECT_GE(actual, start);
                EXPECT_LE(actual, finish);
            }
        }
        // Turns the fraction into a whole percentage. Adding 0.5 before the cast rounds to the
        // nearest: 0.29 * 100 can come out just below 29, which the cast alone would cut to 28.
        completions.insert(static_cast<int>(task->completion() * 100.0 + 0.5));
        // Walking only the successors counts each link once, from the task where it starts.
        for (const domain::Dependency* dependency : task->successors()) {
            ++links;
            // The root is the task without a parent, so a parent here proves that the link does
            // not lead to the root.
            EXPECT_NE(dependency->successor()->GetTaskParent(), nullptr);
            EXPECT_LE(dependency->delay(), month);
        }
    }
    // About five links were tried per task, some of them refused as cycles.
    EXPECT_GT(links, 300);
    // The set holds distinct percentages. Besides their range, the last check wants more than 10
    // different values out of the 101 possible, so a constant completion would fail.
    for (const int completion : completions) {
        EXPECT_GE(completion, 0);
        EXPECT_LE(completion, 100);
    }
    EXPECT_GT(completions.size(), 10u);

    // A single undo must remove all 300 tasks and their links, so the generator has to work in one
    // transaction.
    Doc().Undo();
    EXPECT_EQ(Tasks(), before);
}

// With start and finish equal, the allowed range shrinks to one date. Drawing from it must still
// work, and every valid date must be that one.
TEST_F(DebugCommandsTest, WithoutASpanEveryDrawnDateIsTheProjectStart)
{
    SetSpan(date::Seconds(0));

    AddDebugTasks(50);

    const date::Date start = Project().startTime();
    bool stockpiled = false;
    for (const domain::Task* task : Project().GetTasks(true)) {
        SCOPED_TRACE(task->GetName());
        if (task->constraintDate().IsValid()) {
            EXPECT_EQ(task->constraintDate(), start);
        }
        for (const date::Date& actual : {task->actualStartTime(), task->actualFinishTime()}) {
            if (actual.IsValid()) {
                EXPECT_EQ(actual, start);
            }
        }
        // Stays true once one task has a stockpile time; a single one among the 50 is enough.
        stockpiled = stockpiled || task->localStockPileBefore() > date::Seconds(0);
    }
    // Stockpile times are drawn up to thirty days whatever the span.
    EXPECT_TRUE(stockpiled);
}

// Offers the generator one location and two materials and checks that each quantity uses objects
// of this project, either these or ones the generator added.
TEST_F(DebugCommandsTest, GeneratedQuantitiesUseTheProjectsObjectsOrNewMaterials)
{
    domain::Location* road = nullptr;
    InTransaction([&] {
        road = domain::AnnounceCreated(new domain::Location(static_cast<domain::Object&>(Project())));
        auto* earth = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(Project())));
        auto* fill = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(Project())));
        fill->AddOrUpdateSource(*earth, 1.0);
    });
    // Counted after the setup, so earth and fill are included and any increase comes from the
    // generator.
    const std::size_t materials = Project().GetMaterials().size();

    // Sixty draws make the later check for a new material dependable: at two chances in three of
    // picking an existing one, missing the empty entry every time has a probability of about 3 in
    // 100 billion.
    AddDebugQuantities(60);

    EXPECT_EQ(Head(), "add quantities");
    const std::vector<domain::Task*> tasks = Project().GetTasks(false);
    ASSERT_EQ(tasks.size(), 60u);
    const std::vector<domain::Material*> all = Project().GetMaterials();
    // Built from the list read after the run, so that materials made along the way count as known
    // too.
    const std::unordered_set<const domain::Material*> known(all.begin(), all.end());
    for (const domain::Task* task : tasks) {
        ASSERT_NE(task->GetMaterial(), nullptr);
        EXPECT_EQ(known.count(task->GetMaterial()), 1u);
        EXPECT_TRUE(task->location() == road || task->location() == Project().rootLocation());
        const domain::QuantityIntervalMap& intervals = task->GetIntervals();
        // Without this check a task that has no intervals would pass, because the loop below would
        // have nothing to test.
        ASSERT_FALSE(intervals.empty());
        for (const auto& [interval, density] : intervals) {
            EXPECT_GE(interval.lower(), 0.0);
            EXPECT_LE(interval.upper(), 10000.01);
            EXPECT_GE(density, 0.01);
        }
    }
    // About one draw in three picks the empty entry, which makes a material.
    EXPECT_GT(all.size(), materials);

    // The new materials must belong to the same step as the tasks, so one undo brings both counts
    // back.
    Doc().Undo();
    EXPECT_TRUE(Project().GetTasks(false).empty());
    EXPECT_EQ(Project().GetMaterials().size(), materials);
}

// A link is kept on both sides: the receiving material's sources hold the coefficient and its
// refinings, while destinations and refiningSources mirror them on the other materials. The repair
// must treat sources as the truth, rebuilding the mirrors and dropping entries that have no
// counterpart there.
TEST_F(DebugCommandsTest, FixingSuitabilitiesRebuildsTheLinksFromTheSourcesAlone)
{
    domain::Material* earth = nullptr;
    domain::Material* rock = nullptr;
    domain::Material* crusher = nullptr;
    domain::Material* gravel = nullptr;
    InTransaction([&] {
        const auto make = [&] {
            return domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(Project())));
        };
        earth = make();
        rock = make();
        crusher = make();
        gravel = make();
        earth->name.Set("earth");
        rock->name.Set("rock");
        crusher->name.Set("crusher");
        gravel->name.Set("gravel");
        // These two calls make proper links. The first is given from earth's side yet must also
        // appear in gravel's sources, where the 0.5 is read back after the repair.
        earth->AddOrUpdateDestination(*gravel, 0.5);
        crusher->AddOrUpdateRefining(*rock, *gravel, 0.8);
        // What a damaged file can hold: a destination and a refining that no sources map
        // records.
        rock->destinations.GetMutable()[earth] = 2.0;
        // GetMutable writes into this one map only, bypassing the AddOrUpdate methods that keep
        // both sides in step. Nothing in crusher's sources speaks of gravel, so the repair has to
        // drop this entry.
        earth->refiningSources.GetMutable()[domain::Material::MaterialPair(gravel, crusher)] = 3.0;
    });
    // Flattens the links of the four materials into one map that can be compared with ==. The
    // names serve as keys and must therefore differ; the refining set up above appears as
    // "refining crusher gravel" with 0.8.
    const auto links = [&] {
        std::map<std::string, double> all;
        for (const domain::Material* material : {earth, rock, crusher, gravel}) {
            const std::string name = material->GetName();
            for (const auto& [source, link] : material->sources()) {
                all["source " + name + " " + source->GetName()] = link.first;
                for (const auto& [refined, coefficient] : link.second) {
                    all["refining " + name + " " + refined->GetName()] = coefficient;
                }
            }
            for (const auto& [destination, coefficient] : material->destinations()) {
                all["destination " + name + " " + destination->GetName()] = coefficient;
            }
            // Only the number of refining sources is recorded, not which pairs they are.
            all["refined from " + name] = static_cast<double>(material->refiningSources().size());
        }
        return all;
    };

    FixSuitabilities();

    EXPECT_EQ(Head(), "Fix suitabilities");
    EXPECT_EQ(gravel->GetCoeffFrom(*earth), 0.5);
    EXPECT_EQ(earth->destinations().size(), 1u);
    EXPECT_EQ(earth->destinations().count(gravel), 1u);
    // Of rock's two destinations, the one to earth was only in the mirror and disappears; the one
    // to crusher is backed by crusher's sources and stays.
    EXPECT_TRUE(rock->destinations().count(earth) == 0);
    EXPECT_EQ(rock->destinations().count(crusher), 1u);
    EXPECT_EQ(crusher->GetRefiningCoeff(*rock, *gravel), 0.8);
    EXPECT_TRUE(earth->refiningSources().empty());
    EXPECT_EQ(gravel->refiningSources().size(), 1u);
    const std::map<std::string, double> once = links();

    // Repairing sound links must change nothing, so a second run has to give the same map.
    FixSuitabilities();
    EXPECT_EQ(links(), once);
}

TEST_F(DebugCommandsTest, ThePropertyFileListsClassesCategoriesPropertiesAndOptionsAsAnOutline)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("properties.xlsx"));

    WritePropertyFile(path);

    const test::Workbook book = test::ReadWorkbook(path);
    // A missing cell and a blank one both read as an empty string, so the checks below need not
    // tell them apart.
    const auto text = [&book](const QString& reference) {
        const test::WorkbookCell* cell = book.Find(reference);
        return cell != nullptr ? cell->value : QString();
    };
    const QStringList headers = {QStringLiteral("Object type"), QStringLiteral("Category"),
                                 QStringLiteral("Property name"), QStringLiteral("Type"),
                                 QStringLiteral("Option"), QStringLiteral("Explanation")};
    for (int column = 0; column < headers.size(); ++column) {
        // Column 0 gives "A1" and column 5 gives "F1".
        EXPECT_EQ(text(QChar(u'A' + column) + QStringLiteral("1")), headers[column]);
    }
    for (const char column : std::string("ABCDEF")) {
        EXPECT_TRUE(text(QChar(column) + QStringLiteral("2")).isEmpty());
    }

    // Walk the outline: each row fills exactly one level, options right below their property.
    QString className;
    QString previousClass;
    QString previousProperty;
    std::map<QString, std::map<QString, QString>> types;
    std::map<QString, QStringList> options;
    QString property;
    int row = 3;
    // Stops at the first row where A, B, C and E all lack a cell. D is left out because a type
    // stands only beside a property in C. Row 1 holds the headers and row 2 is empty, so the
    // outline starts at 3.
    for (; book.Find(QStringLiteral("A%1").arg(row)) || book.Find(QStringLiteral("B%1").arg(row)) ||
           book.Find(QStringLiteral("C%1").arg(row)) || book.Find(QStringLiteral("E%1").arg(row));
         ++row) {
        const QString a = text(QStringLiteral("A%1").arg(row));
        const QString b = text(QStringLiteral("B%1").arg(row));
        const QString c = text(QStringLiteral("C%1").arg(row));
        const QString e = text(QStringLiteral("E%1").arg(row));
        // A holds a class, B a category, C a property and E an option; exactly one of them may be
        // filled in a row.
        EXPECT_EQ(int(!a.isEmpty()) + int(!b.isEmpty()) + int(!c.isEmpty()) + int(!e.isEmpty()), 1) << row;
        EXPECT_TRUE(text(QStringLiteral("F%1").arg(row)).isEmpty());
        if (!a.isEmpty()) {
            // The strict comparison demands ascending order and rules out a class listed twice.
            // The first class is compared with an empty string, which sorts before any name.
            EXPECT_LT(previousClass, a);
            previousClass = className = a;
            // Forgets the last class's property, so an option placed directly below a class row
            // finds no type and fails the check for "options".
            property.clear();
            previousProperty.clear();
        } else if (!b.isEmpty()) {
            // Properties are sorted within their category, so the comparison starts afresh here.
            previousProperty.clear();
        } else if (!c.isEmpty()) {
            EXPECT_LT(previousProperty, c);
            previousProperty = property = c;
            types[className][c] = text(QStringLiteral("D%1").arg(row));
        } else {
            EXPECT_EQ(types[className][property], QStringLiteral("options"));
            options[className + QLatin1Char('/') + property].append(e);
        }
    }
    // The walk would pass if it ended at once. A first empty row above 100 means that at least the
    // 98 rows from 3 to 100 were read.
    EXPECT_GT(row, 100);

    const QString task = GetClassName(domain::Task::GetStaticClassId(), false);
    ASSERT_EQ(types.count(task), 1u);
    std::map<QString, int> kinds;
    for (const auto& [name, type] : types[task]) {
        // Counts the task's properties by type text. A type that never occurs reads as 0 below and
        // fails there.
        ++kinds[type];
    }
    for (const char* kind : {"bool", "date", "duration", "options", "decimal number"}) {
        EXPECT_GT(kinds[QString::fromLatin1(kind)], 0) << kind;
    }
    // A task's calendar is a reference, named by the class it points to.
    EXPECT_GT(kinds[GetClassName(domain::Calendar::GetStaticClassId(), false)], 0);
    for (const auto& [name, list] : options) {
        EXPECT_FALSE(list.isEmpty()) << name.toStdString();
    }
    EXPECT_FALSE(options.empty());
}

/// The crash tests end the process; each runs in a child of its own. Under the sanitizers a
/// fault ends it with a report instead of the signal, so that only an abnormal end counts.
bool EndedAbnormally(int status)
{
    // Takes the raw wait status that EXPECT_EXIT passes on. Only a normal exit with code 0 is
    // refused, which is what the child reports when the crash function returned; a signal or any
    // other exit code counts.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct CrashCase {
    const char* name;
    std::function<void()> run;
    /// The signal that must end the child; 0 for any abnormal end.
    int signal;
};

TEST(DebugCrashTest, EachCrashTestEndsTheProcessAsItSays)
{
    // Each child starts the test program afresh instead of continuing a forked copy, and runs only
    // the case it was started for.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CrashCase cases[] = {
        {"Null pointer dereference", &DereferenceNullPointer, 0},
        {"abort()", &CallAbort, SIGABRT},
        {"printf(nullptr)", &PrintNullFormat, 0},
        {"Pure virtual function call", &CallPureVirtualFunction, 0},
        {"new 1TB", &AllocateTerabyteWithNew, 0},
        {"malloc 1TB", &AllocateTerabyteWithMalloc, 0},
        {"SIGABRT", [] { RaiseSignal(SIGABRT); }, SIGABRT},
        {"SIGINT", [] { RaiseSignal(SIGINT); }, SIGINT},
        {"SIGTERM", [] { RaiseSignal(SIGTERM); }, SIGTERM},
    };
    for (const CrashCase& crash : cases) {
        SCOPED_TRACE(crash.name);
        // The two branches differ only in the predicate; KilledBySignal and a plain function have
        // different types, so a conditional expression could not choose between them. In both,
        // std::exit(0) is reached only if the crash function returns, and neither predicate
        // accepts that exit.
        if (crash.signal != 0) {
            EXPECT_EXIT(
                {
                    crash.run();
                    std::exit(0);
                },
                ::testing::KilledBySignal(crash.signal), "");
        } else {
            EXPECT_EXIT(
                {
                    crash.run();
                    std::exit(0);
                },
                EndedAbnormally, "");
        }
    }
}

TEST(DebugCrashTest, TheThrowingTestsThrowAndReturnNothing)
{
    EXPECT_THROW(ThrowTestException(), std::runtime_error);
    try {
        // Caught by hand because the message matters too: it must be the text of the failed
        // condition. Leaving through the catch is the success path; if nothing is thrown, control
        // falls through to ADD_FAILURE.
        AssertionFailure();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "false");
        return;
    }
    ADD_FAILURE() << "no internal check failed";
}

}  // namespace
}  // namespace mw::gui
