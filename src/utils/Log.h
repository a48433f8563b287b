#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace mw::utils {

/// Severities of the logging core; the numbers are the levels of the `loglevel` option.
enum class Severity : int { Trace = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };

constexpr int kDefaultLogLevel = 2;

/// Records below this level are dropped. Levels outside 0..5 are clamped.
void SetLogLevel(int level);
int GetLogLevel();
bool IsLogEnabled(Severity severity);

/// Writes one record through the logging core.
void WriteLog(Severity severity, std::string_view message);

/// Collects the text of one record and writes it when it goes out of scope.
/// The stream is borrowed from a small per-thread pool: the change log writes a record for
/// every object created or destroyed, and building a fresh string stream (locale and all)
/// for each would cost more than the record itself.
class LogStream {
public:
    explicit LogStream(Severity severity);
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ~LogStream();

    std::ostream& Get() { return *m_stream; }

private:
    Severity m_severity;
    std::unique_ptr<std::ostringstream> m_stream;
};

struct LogRecord {
    Severity severity;
    std::string message;
};

/// A sink that keeps the records written while it lives (used by tests).
class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    std::vector<LogRecord> GetRecords() const;
    /// The messages of all records, each followed by a line feed.
    std::string GetText() const;
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Sets the log level for a scope and restores the previous one.
class ScopedLogLevel {
public:
    explicit ScopedLogLevel(int level) : m_previous(GetLogLevel()) { SetLogLevel(level); }
    ScopedLogLevel(const ScopedLogLevel&) = delete;
    ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;
    ~ScopedLogLevel() { SetLogLevel(m_previous); }

private:
    int m_previous;
};

}  // namespace mw::utils

/// Streams one log record; the text is only built when the severity is enabled.
#define MW_LOG(severity)                               \
    if (!::mw::utils::IsLogEnabled(severity)) {        \
    } else                                             \
        ::mw::utils::LogStream(severity).Get()
