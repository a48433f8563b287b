/*
 * Runs the steps directly or behind a progress dialog, depending on their number; both ways go
 * through the indices in ascending order and stop at the first exception.
 */
#include "gui/panels/tasks/TaskRun.h"

#include <atomic>

#include <QString>

#include "gui/widgets/ProgressDialog.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::gui {

void RunTaskSteps(const QString& text, QWidget* parent, std::size_t count,
                  const std::function<void(std::size_t)>& step)
{
    if (count < kProgressStepThreshold) {
        for (std::size_t index = 0; index < count; ++index) {
            step(index);
        }
        return;
    }
    ProgressDialog dialog(text, parent);
    dialog.RunTask([&](const std::atomic<bool>& cancelled) {
        utils::ProgressScope scope(count);
        for (std::size_t index = 0; index < count; ++index) {
            // Checked before the step, so a step that has begun is finished before a cancel takes
            // effect.
            if (cancelled) {
                throw utils::UserCancelledException();
            }
            step(index);
            scope.Advance();
        }
    });
}

}  // namespace mw::gui
