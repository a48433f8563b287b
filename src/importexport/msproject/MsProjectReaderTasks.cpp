#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>
#include <typeinfo>

#include <boost/lexical_cast.hpp>

#include "domain/core/Repair.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectReaderElements.h"
#include "importexport/msproject/MsProjectReaderXml.h"
#include "serialization/Color.h"
#include "serialization/DeferredSubjects.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"
#include "utils/Progress.h"

namespace mw::importexport {

namespace {

using domain::DependencyType;

/// The file's link "Type" 0 to 3.
constexpr std::array<DependencyType, 4> kLinkTypes = {DependencyType::FinishFinish, DependencyType::FinishStart,
                                                      DependencyType::StartFinish, DependencyType::StartStart};

/// The file counts lags in tenths of a minute.
constexpr std::int64_t kSecondsPerLagUnit = 6;

/// The "CalendarUID" of a task that works on the project's calendar.
constexpr int kProjectCalendarUid = -1;

/// A colour of its own for each task, opaque: a colour without alpha would not show.
serialization::Color MakeRandomColor()
{
    const auto channel = [] { return static_cast<std::uint8_t>(256.0 * utils::GetRandomNumber()); };
    const std::uint8_t red = channel();
    const std::uint8_t green = channel();
    const std::uint8_t blue = channel();
    return serialization::Color::FromArgb(255, red, green, blue);
}

/// Makes the file's links in read order. A set without a cycle is made in one batch; when
/// the set closes a cycle, each link is made on its own, so that the links read first stay
/// and each one that would close a cycle is dropped.
void CreateLinks(domain::Project& project, const std::vector<domain::HardLink>& links)
{
    if (links.empty()) {
        return;
    }
    std::vector<domain::TaskGraph::LinkEnds> ends;
    ends.reserve(links.size());
    for (const domain::HardLink& link : links) {
        ends.emplace_back(link.predecessor, link.successor);
    }
    if (domain::CanAddDependencies(project, ends)) {
        domain::CreateHardDependencies(links);
        return;
    }
    for (const domain::HardLink& link : links) {
        try {
            auto* dependency =
                new domain::Dependency(*link.predecessor, *link.successor, link.type, link.delay, true, true);
            dependency->NotifyCreated();
        } catch (const std::exception& error) {
            MW_LOG(utils::Severity::Debug) << "MsProjectReader: link dropped: " << error.what();
        }
    }
}

/// Holds back the following of subjects of the tasks on the outline while they are filled in
/// and their children are made, each of which changes its parent: nothing that the tasks
/// refer to changes meanwhile, so each follows its subjects once, when it leaves the outline.
/// The scopes end innermost first, also when the read fails.
class OutlineSubjects {
public:
    OutlineSubjects() = default;
    OutlineSubjects(const OutlineSubjects&) = delete;
    OutlineSubjects& operator=(const OutlineSubjects&) = delete;
    ~OutlineSubjects()
    {
        while (!m_scopes.empty()) {
            m_scopes.pop_back();
        }
    }

    void Push(domain::Task& task) { m_scopes.push_back(std::make_unique<serialization::DeferredSubjects>(task)); }
    void Pop()
    {
        m_scopes.back()->End();
        m_scopes.pop_back();
    }
    void PopAll()
    {
        while (!m_scopes.empty()) {
            Pop();
        }
    }

private:
    std::vector<std::unique_ptr<serialization::DeferredSubjects>> m_scopes;
};

/// Builds the work-time tables of `calendars` side by side, each as its first query would;
/// a build that fails is left to that query, which meets the failure where it always did.
void BuildCalendarTables(const std::vector<const domain::Calendar*>& calendars)
{
    if (calendars.size() < 2) {
        return;
    }
    detail::RunSideBySide(calendars.size(), [&calendars](std::size_t i) {
        try {
            // Any query builds the table first; this one is the cheapest.
            calendars[i]->AS2WS(date::Calendar::SMALL_TIME);
        } catch (...) {
            // Not built: the first query builds it again.
        }
    });
}

}  // namespace

void MsProjectReader::ReadTasks(const detail::TaskIndex& index)
{
    const std::vector<detail::TaskIndex::Task>& tasks = index.GetTasks();
    if (tasks.empty()) {
        return;
    }
    utils::ProgressScope scope(tasks.size());
    m_uidMap.reserve(m_uidMap.size() + tasks.size());
    BuildCalendarTables(FindTaskCalendars(index));
    // The sum tasks roll their timing up once at the end instead of once per child.
    const domain::RollUpBatch batch(m_project);
    std::vector<domain::Task*> outline;
    OutlineSubjects deferredSubjects;
    using Slot = detail::TaskIndex::Slot;
    for (const detail::TaskIndex::Task& element : tasks) {
        ThrowIfCancelled();
        const auto get = [&element](Slot slot) -> const detail::XmlField& { return element.fields[slot]; };
        const auto readDate = [&](Slot slot) -> std::optional<date::Date> {
            if (const auto text = get(slot).GetString()) {
                return ParseDate(*text);
            }
            return std::nullopt;
        };
        const int level = get(Slot::OUTLINE_LEVEL).GetInt().value_or(1);
        if (level == 0) {
            // The project summary task.
            scope.Advance();
            continue;
        }
        while (!outline.empty() && static_cast<std::int64_t>(outline.size()) >= level) {
            outline.pop_back();
            deferredSubjects.Pop();
        }
        domain::Task& parent = outline.empty() ? *m_project.rootTask.Get() : *outline.back();
        auto* task = new domain::Task(parent);
        task->NotifyCreated();
        task->SetProperty("color", MakeRandomColor());
        outline.push_back(task);
        deferredSubjects.Push(*task);

        const auto name = get(Slot::NAME).GetString();
        if (name) {
            task->name.Set(*name);
        }
        task->autoname.Set(!name);
        if (const auto guid = get(Slot::GUID).GetString()) {
            task->SetObjectId(detail::ReadGuid(*guid));
        }
        const auto calendarUid = get(Slot::CALENDAR_UID).GetInt();
        if (calendarUid == kProjectCalendarUid) {
            task->calendar.Set(m_projectCalendar);
        } else {
            task->calendar.Set(calendarUid ? Find<domain::Calendar>(*calendarUid) : nullptr);
        }

        // A text in place of a date ("TBD") replaces it; an empty one, which the format
        // writes for manually scheduled tasks, says nothing.
        const auto hasText = [&](Slot slot) { return get(slot) && !get(slot).text.empty(); };
        const std::optional<date::Date> start = readDate(Slot::START);
        const std::optional<date::Date> finish = readDate(Slot::FINISH);
        const bool startSet = start && !hasText(Slot::START_TEXT);
        const bool finishSet = finish && !hasText(Slot::FINISH_TEXT);
        if (startSet) {
            task->startTime.Set(*start);
        }
        if (finishSet) {
            task->finishTime.Set(*finish);
        }
        const bool manual = get(Slot::MANUAL).GetBool().value_or(false);
        // A manually scheduled task keeps its dates even where its calendar has no work.
        if (manual && ((startSet && task->startTime.Get() != *start) ||
                       (finishSet && task->finishTime.Get() != *finish))) {
            task->calendar.Set(nullptr);
            if (startSet) {
                task->startTime.Set(*start);
            }
            if (finishSet) {
                task->finishTime.Set(*finish);
            }
        }
        if (!startSet && !finishSet) {
            if (const auto duration = get(Slot::DURATION).GetString()) {
                task->duration.Set(date::Seconds(ParseDurationText(*duration)));
            }
        }
        if (const auto actualStart = readDate(Slot::ACTUAL_START)) {
            task->actualStartTime.Set(*actualStart);
        }
        if (const auto actualFinish = readDate(Slot::ACTUAL_FINISH)) {
            task->actualFinishTime.Set(*actualFinish);
        }
        task->milestone.Set(get(Slot::MILESTONE).GetBool().value_or(false));
        if (const auto wbs = get(Slot::WBS).GetString()) {
            task->WBS.Set(*wbs);
        }
        auto constraint = domain::Task::ConstraintType::NO_CONSTRAINT;
        if (const auto type = get(Slot::CONSTRAINT_TYPE).GetInt();
            type && *type >= 0 && *type <= 7 && !manual) {
            constraint = static_cast<domain::Task::ConstraintType>(*type);
        }
        task->constraintType.Set(constraint);
        if (const auto constraintDate = readDate(Slot::CONSTRAINT_DATE)) {
            task->constraintDate.Set(*constraintDate);
        }
        if (const auto notes = get(Slot::NOTES).GetString()) {
            task->comment.Set(*notes);
        }
        Register(*task, get(Slot::UID).GetRequiredInt("UID"));
        scope.Advance();
    }
    deferredSubjects.PopAll();
}

std::vector<const domain::Calendar*> MsProjectReader::FindTaskCalendars(const detail::TaskIndex& index) const
{
    std::vector<const domain::Calendar*> calendars;
    std::unordered_set<const domain::Calendar*> seen;
    for (const detail::TaskIndex::Task& task : index.GetTasks()) {
        const std::optional<int> uid = task.fields[detail::TaskIndex::CALENDAR_UID].GetInt();
        if (!uid) {
            continue;
        }
        const domain::Calendar* calendar = *uid == kProjectCalendarUid ? m_projectCalendar : Find<domain::Calendar>(*uid);
        if (calendar != nullptr && seen.insert(calendar).second) {
            calendars.push_back(calendar);
        }
    }
    return calendars;
}

void MsProjectReader::ReadLinks(const detail::TaskIndex& index)
{
    const std::vector<detail::TaskIndex::Task>& tasks = index.GetTasks();
    if (tasks.empty()) {
        return;
    }
    utils::ProgressScope scope(2);
    std::vector<domain::HardLink> links;
    {
        utils::ProgressScope readScope(tasks.size());
        for (const detail::TaskIndex::Task& task : tasks) {
            ThrowIfCancelled();
            domain::Task* successor = Find<domain::Task>(task.fields[detail::TaskIndex::UID].GetRequiredInt("UID"));
            if (successor == nullptr) {
                readScope.Advance();
                continue;
            }
            for (std::size_t i = 0; i < task.linkCount; ++i) {
                const auto& fields = task.links[i].fields;
                domain::Task* predecessor =
                    Find<domain::Task>(fields[detail::TaskIndex::PREDECESSOR_UID].GetRequiredInt("PredecessorUID"));
                if (predecessor == nullptr) {
                    continue;
                }
                const int type = fields[detail::TaskIndex::TYPE].GetRequiredInt("Type");
                if (type < 0 || type >= static_cast<int>(kLinkTypes.size())) {
                    MW_LOG(utils::Severity::Warning) << "MsProjectReader: link passed over: no link type " << type;
                    continue;
                }
                // A link of a task to itself is refused by the model anyway; left out here it
                // does not cost the batch its single loop check.
                if (predecessor == successor) {
                    continue;
                }
                const std::int64_t lag = fields[detail::TaskIndex::LINK_LAG].GetInt().value_or(0);
                links.push_back({predecessor, successor, kLinkTypes[static_cast<std::size_t>(type)],
                                 date::Seconds(lag * kSecondsPerLagUnit)});
            }
            readScope.Advance();
        }
    }
    scope.Advance();
    ThrowIfCancelled();
    CreateLinks(m_project, links);
    for (const domain::HardLink& link : links) {
        if (m_linkedTasks.empty() || m_linkedTasks.back() != link.successor) {
            m_linkedTasks.push_back(link.successor);
        }
    }
    scope.Advance();
}

void MsProjectReader::ClampLags()
{
    for (domain::Task* successor : m_linkedTasks) {
        for (domain::Dependency* dependency : successor->predecessors.Get()) {
            ClampLag(*dependency);
        }
    }
    m_linkedTasks.clear();
}

void MsProjectReader::ClampLag(domain::Dependency& dependency)
{
    // The scheduler adds the lag in the link's work time to the predecessor's start or
    // finish, and passes over a link whose sum leaves the date range: a lag past the end
    // would not push its successor at all. One before the start bounds nothing anyway, as
    // no task starts before the range.
    const date::TimeDuration lag = dependency.delay.Get();
    const domain::Task* predecessor = dependency.GetPredecessor();
    const domain::Task* successor = dependency.successor.Get();
    if (lag <= date::Seconds(0) || predecessor == nullptr || successor == nullptr) {
        return;
    }
    const domain::DependencyType type = dependency.type.Get();
    const bool fromStart = type == DependencyType::StartFinish || type == DependencyType::StartStart;
    date::Date reference = fromStart ? predecessor->startTime.Get() : predecessor->finishTime.Get();
    if (!reference.IsValid()) {
        reference = fromStart ? predecessor->finishTime.Get() : predecessor->startTime.Get();
    }
    if (!reference.IsValid()) {
        reference = date::Date::GetMinimum();
    }
    const domain::Calendar* calendar = dependency.GetCalendar();
    if (calendar == nullptr) {
        calendar = successor->calendar.Get();
    }
    if (calendar == nullptr) {
        calendar = m_project.nullCalendar.Get();
    }
    // The last second of the range starts no work: the lag may reach the one before it.
    const date::TimeDuration room = calendar->GetWorkTimeBetween(reference, date::Date::GetMaximum());
    if (!room.IsValid() || lag < room) {
        return;
    }
    const date::TimeDuration clamped = std::max(room - date::Seconds(1), date::Seconds(0));
    const auto hours = [](const date::TimeDuration& duration) {
        return domain::FormatNumber(std::round(static_cast<double>(duration.GetTotalSeconds()) / 360.0) / 10.0) + " h";
    };
    domain::RecordRepair(*successor, "lag " + hours(lag) + " of the link from " + domain::Describe(*predecessor) +
                                         " reaches past the end of the date range; clamped to " + hours(clamped));
    dependency.delay.Set(clamped);
}

int ParseDurationText(const std::string& text)
{
    if (text.size() < 2 || text.compare(0, 2, "PT") != 0) {
        return 0;
    }
    const std::size_t h = text.find('H');
    const std::size_t m = text.find('M');
    const std::size_t s = text.find('S');
    if (h == std::string::npos || m == std::string::npos || s == std::string::npos) {
        return 0;
    }
    const auto fail = [] {
        MW_THROW(boost::bad_lexical_cast(typeid(std::string), typeid(int)));
    };
    // Markers out of order leave no numbers between them.
    if (!(h < m && m < s)) {
        fail();
    }
    const std::int64_t hours = boost::lexical_cast<int>(text.substr(2, h - 2));
    const std::int64_t minutes = boost::lexical_cast<int>(text.substr(h + 1, m - h - 1));
    const std::int64_t seconds = boost::lexical_cast<int>(text.substr(m + 1, s - m - 1));
    const std::int64_t total = hours * 3600 + minutes * 60 + seconds;
    if (total < std::numeric_limits<int>::min() || total > std::numeric_limits<int>::max()) {
        fail();
    }
    return static_cast<int>(total);
}

}  // namespace mw::importexport
