#pragma once

#include <functional>
#include <string>

namespace mw::updater {

/// Adds the log file sink for a path pattern (UTF-8).
using InitLoggingFunction = std::function<void(const std::string& path)>;

/// The updater program: the install mode, the verification mode, the staged dialog or the
/// staging of a private copy, chosen by the command line. Returns the exit code.
int RunUpdater(int argc, char** argv, const InitLoggingFunction& initLogging);

}  // namespace mw::updater
