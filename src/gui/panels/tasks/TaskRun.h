#pragma once

#include <cstddef>
#include <functional>

class QString;
class QWidget;

namespace mw::gui {

/// Runs `step` for each index below `count` in turn. A short run stays on this thread; a
/// long one runs on the worker of a progress dialog that shows `text`, with its bar over
/// the steps and a cancel check before each step: a cancel throws UserCancelledException.
/// The caller's transaction takes the changes and rolls them back on any exception.
/// GUI thread only.
void RunTaskSteps(const QString& text, QWidget* parent, std::size_t count,
                  const std::function<void(std::size_t)>& step);

/// Runs of at least this many steps show the progress dialog.
inline constexpr std::size_t kProgressStepThreshold = 200;

}  // namespace mw::gui
