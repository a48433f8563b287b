#pragma once

#include <optional>
#include <vector>

#include "domain/tasks/Task.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/DiffStats.h"

namespace mw::gui {

/// The tasks among the changed objects when the others are only the settings of other views;
/// none when anything else changed (the view's own settings among them). `find` gives the
/// object of an id.
template <class Find>
std::optional<std::vector<const domain::Task*>> FindChangedTasks(const serialization::DiffStats& changes,
                                                                 const presentation::ViewSettings* own, Find&& find)
{
    std::vector<const domain::Task*> tasks;
    for (const serialization::ObjectIdType& id : changes.changed) {
        const domain::Object* object = find(id);
        if (const auto* task = dynamic_cast<const domain::Task*>(object)) {
            tasks.push_back(task);
            continue;
        }
        const auto* settings = dynamic_cast<const presentation::ViewSettings*>(object);
        if (settings == nullptr || settings == own) {
            return std::nullopt;
        }
    }
    return tasks;
}

}  // namespace mw::gui
