#include <array>
#include <cstdint>
#include <limits>
#include <typeinfo>

#include <boost/lexical_cast.hpp>

#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectReaderElements.h"
#include "serialization/Color.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"
#include "utils/Progress.h"

namespace mw::importexport {

namespace {

using boost::property_tree::ptree;
using domain::DependencyType;

/// The file's link "Type" 0 to 3.
constexpr std::array<DependencyType, 4> kLinkTypes = {DependencyType::FinishFinish, DependencyType::FinishStart,
                                                      DependencyType::StartFinish, DependencyType::StartStart};

/// The file counts lags in tenths of a minute.
constexpr std::int64_t kSecondsPerLagUnit = 6;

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

}  // namespace

void MsProjectReader::ReadTasks(const ptree& projectNode)
{
    const auto tasks = projectNode.get_child_optional("Tasks");
    if (!tasks) {
        return;
    }
    utils::ProgressScope scope(detail::CountElements(*tasks));
    // The sum tasks roll their timing up once at the end instead of once per child.
    const domain::RollUpBatch batch(m_project);
    std::vector<domain::Task*> outline;
    for (const auto& child : *tasks) {
        if (!detail::IsElement(child)) {
            continue;
        }
        const ptree& node = child.second;
        const int level = node.get_optional<int>("OutlineLevel").value_or(1);
        if (level == 0) {
            // The project summary task.
            scope.Advance();
            continue;
        }
        while (!outline.empty() && static_cast<std::int64_t>(outline.size()) >= level) {
            outline.pop_back();
        }
        domain::Task& parent = outline.empty() ? *m_project.rootTask.Get() : *outline.back();
        auto* task = new domain::Task(parent);
        task->NotifyCreated();
        task->SetProperty("color", MakeRandomColor());
        outline.push_back(task);

        const auto name = node.get_optional<std::string>("Name");
        if (name) {
            task->name.Set(*name);
        }
        task->autoname.Set(!name);
        if (const auto guid = node.get_optional<std::string>("GUID")) {
            task->SetObjectId(detail::ReadGuid(*guid));
        }
        const auto calendarUid = node.get_optional<int>("CalendarUID");
        task->calendar.Set(calendarUid ? Find<domain::Calendar>(*calendarUid) : nullptr);

        const std::optional<date::Date> start = ReadDate(node, "Start");
        const std::optional<date::Date> finish = ReadDate(node, "Finish");
        const bool startSet = start && !node.get_child_optional("StartText");
        const bool finishSet = finish && !node.get_child_optional("FinishText");
        if (startSet) {
            task->startTime.Set(*start);
        }
        if (finishSet) {
            task->finishTime.Set(*finish);
        }
        const bool manual = node.get_optional<bool>("Manual").value_or(false);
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
            if (const auto duration = node.get_optional<std::string>("Duration")) {
                task->duration.Set(date::Seconds(ParseDurationText(*duration)));
            }
        }
        if (const auto actualStart = ReadDate(node, "ActualStart")) {
            task->actualStartTime.Set(*actualStart);
        }
        if (const auto actualFinish = ReadDate(node, "ActualFinish")) {
            task->actualFinishTime.Set(*actualFinish);
        }
        task->milestone.Set(node.get_optional<bool>("Milestone").value_or(false));
        if (const auto wbs = node.get_optional<std::string>("WBS")) {
            task->WBS.Set(*wbs);
        }
        auto constraint = domain::Task::ConstraintType::NO_CONSTRAINT;
        if (const auto type = node.get_optional<int>("ConstraintType"); type && *type >= 0 && *type <= 7 && !manual) {
            constraint = static_cast<domain::Task::ConstraintType>(*type);
        }
        task->constraintType.Set(constraint);
        if (const auto constraintDate = ReadDate(node, "ConstraintDate")) {
            task->constraintDate.Set(*constraintDate);
        }
        if (const auto notes = node.get_optional<std::string>("Notes")) {
            task->comment.Set(*notes);
        }
        Register(*task, node.get<int>("UID"));
        scope.Advance();
    }
}

void MsProjectReader::ReadLinks(const ptree& projectNode)
{
    const auto tasks = projectNode.get_child_optional("Tasks");
    if (!tasks) {
        return;
    }
    utils::ProgressScope scope(2);
    std::vector<domain::HardLink> links;
    {
        utils::ProgressScope readScope(detail::CountElements(*tasks));
        for (const auto& child : *tasks) {
            if (!detail::IsElement(child)) {
                continue;
            }
            const ptree& node = child.second;
            domain::Task* successor = Find<domain::Task>(node.get<int>("UID"));
            if (successor == nullptr) {
                readScope.Advance();
                continue;
            }
            for (const auto& [elementName, link] : node) {
                if (elementName != "PredecessorLink") {
                    continue;
                }
                domain::Task* predecessor = Find<domain::Task>(link.get<int>("PredecessorUID"));
                if (predecessor == nullptr) {
                    continue;
                }
                const int type = link.get<int>("Type");
                if (type < 0 || type >= static_cast<int>(kLinkTypes.size())) {
                    MW_LOG(utils::Severity::Warning) << "MsProjectReader: link passed over: no link type " << type;
                    continue;
                }
                // A link of a task to itself is refused by the model anyway; left out here it
                // does not cost the batch its single loop check.
                if (predecessor == successor) {
                    continue;
                }
                const std::int64_t lag = link.get_optional<int>("LinkLag").value_or(0);
                links.push_back({predecessor, successor, kLinkTypes[static_cast<std::size_t>(type)],
                                 date::Seconds(lag * kSecondsPerLagUnit)});
            }
            readScope.Advance();
        }
    }
    scope.Advance();
    CreateLinks(m_project, links);
    scope.Advance();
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
