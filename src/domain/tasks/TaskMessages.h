#pragma once

#include <vector>

namespace mw::domain {

class Message;
class Task;

/// Codes of the task analysis (warnings).
enum TaskMessageCode : int {
    START_STATION_OUTSIDE_LOCATION = 1000,
    END_STATION_OUTSIDE_LOCATION = 1001,
    CIRCULAR_SOFT_DEPENDENCY = 1002,
    QUANTITY_WITHOUT_MATERIAL = 1003,
    RESOURCES_WITHOUT_PRODUCTION_RATE = 1004,
    START_OUTSIDE_PROJECT = 1005,
    FINISH_OUTSIDE_PROJECT = 1006,
    EMPTY_QUANTITY_INTERVAL = 1007,
    UNHAULED_MASS = 1008,
    TOO_MUCH_HAULED_MASS = 1009,
    QUANTITY_WITHOUT_LOCATION = 1012,
    CONSTRAINT_BROKEN = 1015,
};

/// The text that the messages pane shows for a task message code, empty for other codes.
const char* GetTaskMessageText(int code);

/// Appends the task's analysis findings to `messages`; the task is not changed.
void MakeTaskMessages(const Task& task, std::vector<Message>& messages);

}  // namespace mw::domain
