#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace mw::platform {

/// A process watched through a pidfd: the descriptor keeps naming the one process it was
/// opened for, even after its id is reused.
class ProcessHandle {
public:
    ProcessHandle() = default;
    /// Opens the process `pid`; invalid when it does not exist or cannot be opened.
    static ProcessHandle Open(pid_t pid);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool IsValid() const { return m_descriptor >= 0; }
    pid_t GetPid() const { return m_pid; }
    /// True once the process has ended; an invalid handle has.
    bool HasExited() const;
    /// The canonical path of the process's executable, read while the handle shows the
    /// process alive before and after, so that it is this process's; nothing otherwise.
    std::optional<std::string> GetExecutablePath() const;
    void Close();

private:
    int m_descriptor = -1;
    pid_t m_pid = 0;
};

}  // namespace mw::platform
