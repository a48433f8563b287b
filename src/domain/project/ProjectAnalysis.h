#pragma once

#include <functional>
#include <vector>

#include "domain/core/Message.h"

namespace mw::domain {

class Project;

/// The project analysis, reporting its progress. `betweenTasks` (when set) runs after each
/// task's checks: a caller that stops the analysis throws from there.
void CollectMessages(const Project& project, std::vector<Message>& messages, const std::function<void()>& betweenTasks);
/// The same as a new vector.
std::vector<Message> MakeMessages(const Project& project, const std::function<void()>& betweenTasks);

}  // namespace mw::domain
