/*
 * Builds a task's WBS code from the project's format string and answers for its outline level and
 * haul order. The code is made on each request by recursion up the parents: every level parses the
 * format for its own numbering and separator, then appends the task's position among its siblings.
 */
#include "domain/tasks/Wbs.h"

#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"

namespace mw::domain {

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsWhiteSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string MakeWbsLetterNumber(int number, bool upperCase)
{
    std::string result;
    const char first = upperCase ? 'A' : 'a';
    while (number > 0) {
        // Letters have no zero, so one is taken off first: 26 becomes 25, gives Z and leaves 0. A
        // number of 0 or less gives an empty string.
        --number;
        result.push_back(static_cast<char>(first + number % 26));
        number /= 26;
    }
    return result;
}

// Levels count from 1. In "WP1.A", level 1 gets prefix length 2 and numbering 1; level 2 gets
// separator "." and numbering A. A level beyond the last segment keeps the default numbering and
// the last separator seen.
WbsLevelFormat ParseWbsFormat(const std::string& format, int level)
{
    WbsLevelFormat result;
    int segment = 1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const auto c = static_cast<unsigned char>(format[i]);
        if (IsWhiteSpace(c)) {
            continue;
        }
        if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
            if (segment == 1) {
                // Overwritten up to the segment's last letter or digit, so all before that one is
                // prefix, spaces included.
                result.prefixLength = i;
            }
            if (segment == level) {
                result.numbering = static_cast<char>(c);
            }
            continue;
        }
        if (segment == level) {
            break;
        }
        ++segment;
        result.separator = static_cast<char>(c);
    }
    return result;
}

std::string FormatWbsNumber(int number, char numbering)
{
    const auto c = static_cast<unsigned char>(numbering);
    if (c >= 'A' && c <= 'Z') {
        return MakeWbsLetterNumber(number, true);
    }
    if (c >= 'a' && c <= 'z') {
        return MakeWbsLetterNumber(number, false);
    }
    return std::to_string(number);
}

// The task's WBS code, outline level and haul order.

std::string Task::GetWBS() const
{
    const Task* parentTask = GetTaskParent();
    if (parentTask == nullptr) {
        return {};
    }
    const Project& project = GetProject();
    if (!project.generateWBS()) {
        return WBS.GetStored();
    }
    const std::string& format = project.WBSformat();
    const WbsLevelFormat level = ParseWbsFormat(format, GetOutlineLevel());
    std::string code;
    if (parentTask->GetTaskParent() != nullptr) {
        code = parentTask->GetWBS();
        code.push_back(level.separator);
    } else {
        code = format.substr(0, level.prefixLength);
    }
    // With "WP1.A", the third child of the second top task gets "WP2.C".
    code += FormatWbsNumber(childIndex() + 1, level.numbering);
    return code;
}

bool Task::IsWBSEditable() const
{
    return !GetProject().generateWBS();
}

int Task::GetOutlineLevel() const
{
    int level = 0;
    for (const Task* ancestor = GetTaskParent(); ancestor != nullptr; ancestor = ancestor->GetTaskParent()) {
        ++level;
    }
    return level;
}

Task::Order Task::GetOrder() const
{
    // The stored order survives while the task is not must-haul; it is just not reported.
    return IsMustHaul() ? order.GetStored() : Order::NON_LINEAR;
}

void Task::SetOrder(Order value)
{
    NotifyChange();
    order.Assign(value);
    if (HasMaterialDependencies()) {
        UpdateProjectTimings();
    }
}

bool Task::IsOrderEditable() const
{
    return IsMustHaul() && !IsSumTask();
}

}  // namespace mw::domain
