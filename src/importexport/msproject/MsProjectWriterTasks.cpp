#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/Property.h"
#include "serialization/StringConversion.h"

namespace mw::importexport {

namespace {

constexpr const char* kRowProperty = "GanttView/row";
constexpr std::string_view kCustomPrefix = "custom/";
/// The text beside the stand-in date of a task without one ("not available", as Microsoft
/// Project shows such a date): a reader takes a text in place of the date, but an empty
/// text, which the format also writes for dated manually scheduled tasks, says nothing.
constexpr std::string_view kNoDateText = "NA";

/// The row that the Gantt view gave the task, -1 for none.
int GetRow(const domain::Task& task)
{
    return task.GetPropertyValue<int>(kRowProperty, -1);
}

/// Tasks with a row first, by row; the rest (and equal rows) by the object order.
bool CompareSiblingRows(const std::pair<int, const domain::Task*>& a, const std::pair<int, const domain::Task*>& b)
{
    if (a.first != -1 && b.first != -1 && a.first != b.first) {
        return a.first < b.first;
    }
    if ((a.first == -1) != (b.first == -1)) {
        return a.first != -1;
    }
    return domain::Object::Less::Compare(a.second, b.second);
}

/// The child tasks in the order of the document.
std::vector<const domain::Task*> GetSortedChildren(const domain::Task& task)
{
    std::vector<std::pair<int, const domain::Task*>> rows;
    for (const domain::Task* child : task.GetTasks(false)) {
        rows.emplace_back(GetRow(*child), child);
    }
    std::sort(rows.begin(), rows.end(), CompareSiblingRows);
    std::vector<const domain::Task*> children;
    children.reserve(rows.size());
    for (const auto& row : rows) {
        children.push_back(row.second);
    }
    return children;
}

int GetLinkType(domain::DependencyType type)
{
    switch (type) {
    case domain::DependencyType::FinishFinish: return 0;
    case domain::DependencyType::StartFinish: return 2;
    case domain::DependencyType::FinishStart: return 1;
    case domain::DependencyType::StartStart: return 3;
    }
    return 1;
}

/// The lag in tenths of a minute, halves away from zero; a lag the format's integer cannot
/// hold is cut to its range, and a lag that is no duration is none.
int GetLinkLag(const date::TimeDuration& delay)
{
    const auto& duration = delay.GetDuration();
    if (duration.is_not_a_date_time()) {
        return 0;
    }
    if (duration.is_pos_infinity()) {
        return std::numeric_limits<int>::max();
    }
    if (duration.is_neg_infinity()) {
        return std::numeric_limits<int>::min();
    }
    const long long seconds = delay.GetTotalSeconds();
    const long long magnitude = (std::abs(seconds) + 3) / 6;
    const long long tenths = seconds < 0 ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(tenths, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

/// The value a custom field gets: enumerations as their number.
std::any GetAttributeValue(const serialization::Property& property)
{
    if (property.IsEnum()) {
        if (const std::optional<std::int64_t> number = property.GetEnumNumber()) {
            return std::any(static_cast<int>(*number));
        }
        return {};
    }
    return property.GetValue();
}

}  // namespace

void MsProjectWriter::WriteProperty(std::string_view name, const serialization::Property& property,
                                    const ElementValue& value)
{
    MarkHandled(property);
    WriteElement(name, value);
}

void MsProjectWriter::MarkHandled(const serialization::Property& property)
{
    m_handledProperties.insert(&property);
}

void MsProjectWriter::WriteTasks()
{
    ElementScope tasks(*this, "Tasks");
    {
        ElementScope summary(*this, "Task");
        WriteElement("UID", 0);
        WriteElement("OutlineNumber", std::string("0"));
        WriteElement("OutlineLevel", 0);
        WriteElement("Priority", 900);
    }
    const domain::Task* root = m_project.rootTask.Get();
    if (root == nullptr) {
        return;
    }
    // Depth-first pre-order without recursion, so that no depth of the tree can exhaust
    // the stack: the stack holds the siblings still to come, the next one on top, each with
    // its outline number (its position among its siblings after its parent's, "1.2.3").
    struct Pending {
        const domain::Task* task;
        int level;
        std::string outlineNumber;
    };
    int nextId = 1;
    std::vector<Pending> pending;
    const auto pushChildren = [&pending](const std::vector<const domain::Task*>& children, int level,
                                         const std::string& parentNumber) {
        for (std::size_t i = children.size(); i-- > 0;) {
            std::string number = parentNumber.empty() ? std::string() : parentNumber + ".";
            number += std::to_string(i + 1);
            pending.push_back({children[i], level, std::move(number)});
        }
    };
    pushChildren(GetSortedChildren(*root), 1, std::string());
    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        const std::vector<const domain::Task*> children = GetSortedChildren(*next.task);
        WriteTask(*next.task, next.level, next.outlineNumber, nextId, !children.empty());
        pushChildren(children, next.level + 1, next.outlineNumber);
    }
}

void MsProjectWriter::WriteTask(const domain::Task& task, int outlineLevel, const std::string& outlineNumber,
                                int& nextId, bool summary)
{
    using ConstraintType = domain::Task::ConstraintType;
    // Every property object belongs to one task, so the set only needs this task's.
    m_handledProperties.clear();

    ElementScope scope(*this, "Task");
    WriteProperty("Name", task.name, ElementValue(task.name.Get()));
    WriteElement("UID", task.id.Get());
    // Before the level, as in the format's schema.
    WriteElement("OutlineNumber", outlineNumber);
    WriteElement("OutlineLevel", outlineLevel);
    WriteProperty("WBS", task.WBS, ElementValue(task.WBS.Get()));
    WriteElement("GUID", serialization::UuidToString(task.GetObjectId()));
    WriteElement("ID", nextId++);
    WriteElement("Summary", summary);
    WriteElement("IsSubproject", 0);
    WriteProperty("Milestone", task.milestone, ElementValue(task.milestone.Get()));

    const domain::Material* material = task.GetMaterial();
    if (material != nullptr && !material->IsInvisible()) {
        m_usedMaterials.insert(material);
    }

    const date::Date start = task.startTime.Get();
    if (start.IsValid()) {
        WriteProperty("Start", task.startTime, ElementValue(start));
    } else {
        MarkHandled(task.startTime);
        WriteElement("Start", date::Date::Now());
        WriteElement("StartText", std::string(kNoDateText));
    }
    const date::Date finish = task.finishTime.Get();
    if (finish.IsValid()) {
        WriteProperty("Finish", task.finishTime, ElementValue(finish));
    } else {
        MarkHandled(task.finishTime);
        WriteElement("Finish", date::Date::Now());
        WriteElement("FinishText", std::string(kNoDateText));
    }

    const ConstraintType constraint = task.constraintType.Get();
    const bool manual = constraint == ConstraintType::NO_CONSTRAINT;
    if (!manual) {
        MarkHandled(task.constraintType);
        const int number = static_cast<int>(constraint);
        WriteElement("ConstraintType", number >= 1 && number <= 7 ? number : 0);
        // A constraint without a date (as soon as possible, typically) has no "ConstraintDate":
        // the format's element is a date and time, and "not-a-date-time" would fail the file's
        // own import.
        const date::Date constraintDate = task.constraintDate.Get();
        if (constraintDate.IsValid()) {
            WriteProperty("ConstraintDate", task.constraintDate, ElementValue(constraintDate));
        } else {
            MarkHandled(task.constraintDate);
        }
    }

    const date::TimeDuration duration = task.duration.Get();
    if (!duration.IsValid()) {
        MarkHandled(task.duration);
        WriteElement("RemainingDuration", std::string("PT24H0M0S"));
        WriteElement("DurationText", std::string());
    } else {
        WriteProperty("Duration", task.duration, ElementValue(duration));
        if (manual) {
            WriteElement("ManualDuration", duration);
            WriteElement("RemainingDuration", duration);
        }
    }

    const domain::Calendar* calendar = task.calendar.Get();
    WriteElement("CalendarUID", calendar != nullptr ? calendar->id.Get() : 0);
    WriteElement("Manual", manual);
    WriteElement("Estimated", false);
    WritePredecessorLinks(task);
    WriteTaskAttributes(task);
}

void MsProjectWriter::WritePredecessorLinks(const domain::Task& task)
{
    for (const domain::Dependency* dependency : task.predecessors.Get()) {
        const domain::Task* predecessor = dependency != nullptr ? dependency->GetPredecessor() : nullptr;
        if (predecessor == nullptr) {
            continue;
        }
        ElementScope scope(*this, "PredecessorLink");
        WriteElement("PredecessorUID", predecessor->id.Get());
        WriteElement("Type", GetLinkType(dependency->type.Get()));
        WriteElement("LinkLag", GetLinkLag(dependency->delay.Get()));
        WriteElement("CrossProject", 0);
    }
}

void MsProjectWriter::WriteTaskAttributes(const domain::Task& task)
{
    const serialization::Property* fixed[] = {
        &task.location, &task.startStation, &task.centerOfMass,     &task.endStation,   &task.offset,
        &task.order,    &task.material,     &task.quantity,         &task.unhauledQuantity, &task.hauledQuantity,
    };
    for (const serialization::Property* property : fixed) {
        WriteExtendedAttribute(property->GetName(), GetAttributeValue(*property));
        MarkHandled(*property);
    }

    // The listed properties and the user's own, in the order of their names, so that the
    // same project always gives the same fields. A listed name is looked up on the task
    // itself, never along a path to another object.
    std::vector<std::pair<std::string, const serialization::Property*>> remaining;
    for (const auto& [name, text] : m_propertyTexts) {
        const serialization::Property* property = task.FindProperty(name);
        if (property != nullptr && property->GetOwner() == &task && name == property->GetName() &&
            m_handledProperties.count(property) == 0) {
            remaining.emplace_back(text, property);
        }
    }
    for (const auto& [name, property] : task.GetDynamicProperties()) {
        if (m_handledProperties.count(property) == 0 && m_propertyTexts.count(name) == 0 &&
            std::string_view(name).substr(0, kCustomPrefix.size()) == kCustomPrefix) {
            remaining.emplace_back(name, property);
        }
    }
    std::sort(remaining.begin(), remaining.end(), [](const auto& a, const auto& b) {
        return std::string_view(a.second->GetName()) < std::string_view(b.second->GetName());
    });
    for (const auto& [attributeName, property] : remaining) {
        WriteExtendedAttribute(attributeName, GetAttributeValue(*property));
    }
}

}  // namespace mw::importexport
