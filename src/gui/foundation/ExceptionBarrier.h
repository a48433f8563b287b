#pragma once

#include <exception>
#include <functional>

namespace mw::gui {

/// The one barrier of the GUI's entry points, for the exception in flight (`error`): a
/// user cancellation is dropped; a GUI exception is logged and its message shown; a module
/// exception is logged with its class prefix and its sentence shown; any other standard
/// exception (an internal check) is logged and shown as an error message.
void ReportException(const std::exception_ptr& error);

/// Runs `action` behind the barrier; false when it ended with an exception.
bool RunBehindBarrier(const std::function<void()>& action);

}  // namespace mw::gui
