#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/ScheduleCache.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "DomainTestUtils.h"
#include "TaskTimingTestUtils.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using Constraint = Task::ConstraintType;

constexpr int kTasks = 48;
constexpr int kTasksPerSummary = 6;

/// One document built from a seed. Two plans from the same seed are the same plan: the
/// edits below go to both, one commits as usual (from the scheduler's record of its last
/// run), the other forgets that record first and so takes the full calculation.
struct Plan {
    std::unique_ptr<serialization::StateManager> manager;
    Project* project = nullptr;
    std::vector<Calendar*> calendars;
    std::vector<Task*> tasks;
    std::vector<Task*> summaries;
    Resource* crew = nullptr;
    bool full = false;
    /// The history step of the built plan, which the edits' undo does not go past.
    const serialization::Snapshot* built = nullptr;

    template <class F>
    void Edit(F&& action)
    {
        serialization::Transaction transaction(manager->GetTransactionManager());
        action();
        if (full) {
            project->GetScheduleCache().Clear();
        }
        transaction.Commit("edit");
    }

    void Undo()
    {
        if (&manager->GetHistoryManager().GetHead() == built) {
            return;
        }
        manager->SetTransactionRequired(false);
        manager->GetHistoryManager().Undo();
        manager->SetTransactionRequired(true);
    }
};

std::unique_ptr<Plan> MakePlan(std::unique_ptr<serialization::StateManager> manager, unsigned seed, bool levelled,
                               bool full)
{
    auto plan = std::make_unique<Plan>();
    plan->full = full;
    plan->manager = std::move(manager);
    std::mt19937 random(seed);
    plan->Edit([&] {
        auto* project = new Project(*plan->manager);
        project->NotifyCreated();
        plan->project = project;
        project->startTime.Set(date::Date(2024, 3, 4, 8, 0, 0));
        plan->calendars.push_back(&CreateWeekdayCalendar(*project));
        // A second calendar that works round the clock on every day.
        plan->calendars.push_back(CreateCalendar(*project));
        project->defaultCalendar.Set(plan->calendars.front());
    });
    plan->Edit([&] {
        Resource* crew = nullptr;
        if (levelled) {
            crew = new Resource(*plan->project);
            crew->NotifyCreated();
            crew->maxUnits.Set(2);
            crew->canLevel.Set(true);
            plan->project->autoLevelResources.Set(true);
            plan->crew = crew;
        }
        Task* summary = nullptr;
        for (int i = 0; i < kTasks; ++i) {
            if (i % kTasksPerSummary == 0) {
                summary = new Task(*plan->project);
                summary->NotifyCreated();
                plan->summaries.push_back(summary);
            }
            auto* task = new Task(*summary);
            task->NotifyCreated();
            task->calendar.Set(plan->calendars[random() % 5 == 0 ? 1 : 0]);
            task->startTime.Set(date::Date(2024, 3, 4, 8, 0, 0));
            task->duration.Set(Hours(2 + static_cast<int>(random() % 20)));
            task->constraintType.Set(random() % 4 == 0 ? Constraint::NO_CONSTRAINT : Constraint::AS_SOON_AS_POSSIBLE);
            if (crew != nullptr && random() % 3 != 0) {
                task->SetResourceUnits(crew, 1.0);
            }
            plan->tasks.push_back(task);
        }
        // Links go from an earlier task to a later one, so none closes a cycle.
        for (int i = 1; i < kTasks; ++i) {
            for (int links = static_cast<int>(random() % 3); links > 0; --links) {
                const int from = static_cast<int>(random() % static_cast<unsigned>(i));
                auto* link = new Dependency(*plan->tasks[from], *plan->tasks[i],
                                            static_cast<DependencyType>(random() % 4),
                                            Hours(static_cast<int>(random() % 9) - 2), true, true);
                link->NotifyCreated();
            }
        }
    });
    plan->built = &plan->manager->GetHistoryManager().GetHead();
    return plan;
}

/// Every date the scheduler writes, of every task and the project, as text.
std::string DescribeDates(const Plan& plan)
{
    std::ostringstream out;
    out << "project finish " << plan.project->GetFinishTime() << "\n";
    for (const std::vector<Task*>* list : {&plan.tasks, &plan.summaries}) {
        for (const Task* task : *list) {
            out << task->name() << ": " << task->startTime() << " - " << task->finishTime() << " early "
                << task->earlyStart() << " late " << task->lateStart() << " free " << task->earliestFreeStart()
                << " / " << task->latestFreeStart() << "\n";
        }
    }
    return out.str();
}

/// One random edit, drawn from `random`, applied alike to each plan.
class EditMaker {
public:
    explicit EditMaker(unsigned seed) : m_random(seed) {}

    /// A description of the edit, for the failure message.
    std::string Apply(Plan& incremental, Plan& full)
    {
        const int kind = static_cast<int>(m_random() % 13);
        const int index = static_cast<int>(m_random() % kTasks);
        const int other = static_cast<int>(m_random() % kTasks);
        const int value = static_cast<int>(m_random() % 40);
        std::ostringstream description;
        description << "edit " << kind << " of task " << index << " (" << other << ", " << value << ")";
        for (Plan* plan : {&incremental, &full}) {
            if (kind == 7) {
                plan->Undo();
                continue;
            }
            plan->Edit([&] { ApplyTo(*plan, kind, index, other, value); });
        }
        return description.str();
    }

private:
    static void ApplyTo(Plan& plan, int kind, int index, int other, int value)
    {
        Task& task = *plan.tasks[index];
        const date::Date someDay = date::Date(2024, 3, 4 + value % 20, 8 + value % 8, 0, 0);
        switch (kind) {
        case 0:
            task.duration.Set(Hours(1 + value));
            break;
        case 1: {
            const int from = std::min(index, other);
            const int to = std::max(index, other);
            if (from != to && CanAddDependency(*plan.project, *plan.tasks[from], *plan.tasks[to])) {
                auto* link = new Dependency(*plan.tasks[from], *plan.tasks[to],
                                            static_cast<DependencyType>(value % 4), Hours(value % 7), true, true);
                link->NotifyCreated();
            }
            break;
        }
        case 2: {
            const auto& links = task.successors();
            if (!links.empty()) {
                links[static_cast<std::size_t>(value) % links.size()]->Destroy();
            }
            break;
        }
        case 3: {
            static const Constraint constraints[] = {
                Constraint::AS_SOON_AS_POSSIBLE,   Constraint::NO_CONSTRAINT,       Constraint::MUST_START_ON,
                Constraint::START_NO_EARLIER_THAN, Constraint::START_NO_LATER_THAN, Constraint::MUST_FINISH_ON,
                Constraint::FINISH_NO_EARLIER_THAN, Constraint::FINISH_NO_LATER_THAN};
            task.constraintDate.Set(someDay);
            task.constraintType.Set(constraints[value % 8]);
            break;
        }
        case 4:
            task.calendar.Set(plan.calendars[static_cast<std::size_t>(value) % plan.calendars.size()]);
            break;
        case 5: {
            const auto& links = task.successors();
            if (!links.empty()) {
                links[static_cast<std::size_t>(value) % links.size()]->delay.Set(Hours(value % 11 - 3));
            }
            break;
        }
        case 6:
            // A start placed by hand; the calculation pushes it where links require.
            task.startTime.Set(someDay);
            break;
        case 9:
            task.priority.Set(value * 25);
            break;
        case 10:
            if (plan.crew != nullptr) {
                plan.crew->maxUnits.Set(1 + value % 3);
            }
            break;
        case 11:
            task.doNotLevel.Set(!task.doNotLevel());
            break;
        case 12: {
            // The second calendar's work time changes; its tasks keep their dates until the
            // next calculation.
            auto week = std::make_unique<date::WorkWeekGenerator>();
            for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI, date::SAT}) {
                week->AddWorkTimeSpan(day, (6 + value % 4) * 3600, (12 + value % 10) * 3600);
            }
            week->SetNonWorkDay(date::SUN);
            plan.calendars[1]->ResetGenerators(std::move(week));
            break;
        }
        default:
            // Nothing that the calculation reads, with the timings marked all the same.
            task.comment.Set("checked " + std::to_string(value));
            plan.project->UpdateTimings(false);
            break;
        }
    }

    std::mt19937 m_random;
};

class IncrementalScheduleTest : public DomainTest, public ::testing::WithParamInterface<bool> {};

// The calculation after each edit from the record of the previous run gives the dates
// of the full calculation, over random durations, links made and removed, constraints,
// calendars and their work time, lags, starts set by hand, priorities, the crew's room,
// tasks kept out of levelling, edits that change nothing, and undo.
TEST_P(IncrementalScheduleTest, EditsGiveTheDatesOfTheFullCalculation)
{
    const bool levelled = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        auto incremental = MakePlan(MakeManager(), seed, levelled, false);
        auto full = MakePlan(MakeManager(), seed, levelled, true);
        ASSERT_EQ(DescribeDates(*incremental), DescribeDates(*full));
        EditMaker edits(seed * 7919);
        for (int step = 0; step < 60; ++step) {
            const std::string edit = edits.Apply(*incremental, *full);
            ASSERT_EQ(DescribeDates(*incremental), DescribeDates(*full)) << "seed " << seed << ", step " << step << ": "
                                                                         << edit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levelling, IncrementalScheduleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& parameter) { return parameter.param ? "On" : "Off"; });

}  // namespace
}  // namespace mw::domain::test
