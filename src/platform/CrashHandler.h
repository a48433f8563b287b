#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mw::platform {

/// What the crash handler writes into each envelope; everything is rendered when the
/// handler is installed, so that the handler itself only copies bytes.
struct CrashHandlerSettings {
    std::string databaseFolder;  ///< the envelopes go here, one file per crash
    std::string release;
    std::string environment;
    std::vector<std::pair<std::string, std::string>> tags;
};

/// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP on an
/// alternate stack. On a crash of any thread they write one envelope (the event and a
/// minidump) into the database folder, then let the signal end the process. False when the
/// folder cannot be made or a handler cannot be installed; then nothing stays installed.
bool InstallCrashHandler(const CrashHandlerSettings& settings);
/// Restores the handlers that were in place before; does nothing when none is installed.
void RemoveCrashHandler();

/// Gives the calling thread an alternate signal stack unless it has one, for as long as the
/// thread runs. Every thread that pthread_create starts in a program linked with this library
/// does this first (under a sanitizer, the sanitizer gives it one), so that a thread that
/// overflows its stack still reaches the crash handler.
bool InstallSignalStack();

/// Hands each envelope file of the database folder to the consumer once and deletes it,
/// whether the consumer could use it or not.
void TakeCrashEnvelopes(const std::string& databaseFolder, const std::function<void(std::string_view)>& consumer);

/// Makes a text fit for a report: paths under the home folder become "~/…", user
/// information in URLs is dropped, and the values of query items and settings named like
/// keys, tokens, passwords or secrets become "<redacted>".
std::string RedactText(std::string_view text);

/// The stream types of our minidump container.
enum class MinidumpStream : unsigned {
    Exception = 6,
    SystemInfo = 7,
    ModuleList = 4,
    ThreadFrames = 0x4d570001,
};

}  // namespace mw::platform
