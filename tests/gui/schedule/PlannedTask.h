#pragma once

#include <string>

#include "date/Date.h"
#include "domain/tasks/Task.h"

namespace mw::gui::test {

/// A new task under `parent`, announced, named and, with a valid start, planned from start to
/// finish; for a transaction that is open.
inline domain::Task* NewPlannedTask(domain::Task& parent, const std::string& name, const date::Date& start,
                                    const date::Date& finish)
{
    auto* task = new domain::Task(parent);
    task->NotifyCreated();
    task->name.Set(name);
    if (start.IsValid()) {
        task->startTime.Set(start);
        task->finishTime.Set(finish);
    }
    return task;
}

}  // namespace mw::gui::test
