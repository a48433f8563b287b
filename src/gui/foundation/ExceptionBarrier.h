#pragma once

#include <exception>
#include <functional>

class QString;

namespace mw::gui {

/// The one barrier of the GUI's entry points, for the exception in flight (`error`): a
/// user cancellation is dropped; a GUI exception is logged and its message shown; a module
/// exception is logged with its class prefix and its sentence shown; any other standard
/// exception (an internal check) is logged and shown as an error message.
void ReportException(const std::exception_ptr& error);

/// The part of the barrier for the program's own exceptions: reports a cancellation (by
/// dropping it) or an exception of the GUI and module families and gives true; false for any
/// other exception, which the caller reports in its own way.
bool ReportProgramException(const std::exception_ptr& error);

/// Whether `error` is of the GUI's or the modules' exception families, whose message is
/// written for the user.
bool IsProgramException(const std::exception& error);

/// Why an operation failed, in the user's words: a GUI or module exception's message; for a
/// failed internal check, whose expression belongs in the log, a sentence naming the object
/// whose check failed where that is known; else the exception's own text, empty when it has
/// none.
QString MakeReasonText(const std::exception& error);

/// Runs `action` behind the barrier; false when it ended with an exception.
bool RunBehindBarrier(const std::function<void()>& action);

/// The barrier of the program's event delivery: the program's own exceptions as
/// ReportProgramException; any other is an internal error, logged with its details (an
/// internal check's expression and throw site) and shown as "Internal error", with the object
/// whose check failed below it where the check names one.
void ReportEventException(const std::exception_ptr& error);

/// Runs a command behind the barrier of event delivery. A command reports its failure
/// here instead of throwing it on through Qt's frames, which are built without exceptions:
/// unwound, they skip their cleanup and leave their guards behind. False when it failed.
bool RunCommand(const std::function<void()>& action);

/// What the message of a failed command shows besides its text.
enum class CommandFailureText {
    /// The command's text alone.
    CommandOnly,
    /// Below the command's text, the reason of MakeReasonText where there is one: a file
    /// that is refused or cannot be written says why (a bound of the reader, a repair that
    /// failed, the object whose check stopped a save).
    WithReason,
};

/// The barrier of a user command that reads or writes files: the module families as in
/// ReportException; anything else (a Boost or standard exception, an internal check) is
/// logged with its details and shown as `commandText` ("Unable to open file"), because its
/// own message means nothing to the user, or with it as `text` says. False when the action
/// ended with an exception.
bool RunCommandBehindBarrier(const QString& commandText, const std::function<void()>& action,
                             CommandFailureText text = CommandFailureText::CommandOnly);

}  // namespace mw::gui
