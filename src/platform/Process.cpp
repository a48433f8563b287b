/*
 * Watches a process through a pidfd and reads the path of its executable. The descriptor and the
 * id are set, moved and cleared together, so a handle holds both or neither. GetExecutablePath
 * relies on HasExited, which it asks before and after reading /proc.
 */
#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <utility>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace mw::platform {

ProcessHandle ProcessHandle::Open(pid_t pid)
{
    ProcessHandle handle;
    if (pid <= 0) {
        return handle;
    }
    const long descriptor = syscall(SYS_pidfd_open, pid, 0);
    if (descriptor >= 0) {
        handle.m_descriptor = static_cast<int>(descriptor);
        handle.m_pid = pid;
    }
    return handle;
}

ProcessHandle::~ProcessHandle()
{
    Close();
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_pid(std::exchange(other.m_pid, 0))
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_pid = std::exchange(other.m_pid, 0);
    }
    return *this;
}

bool ProcessHandle::HasExited() const
{
    if (m_descriptor < 0) {
        return true;
    }
    pollfd entry{m_descriptor, POLLIN, 0};
    int ready = -1;
    do {
        // The timeout of 0 makes this a query that does not wait; a result of 0 means still
        // running.
        ready = poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // A pidfd turns readable when its process ends; a failing poll is taken as ended.
    return ready != 0;
}

std::optional<std::string> ProcessHandle::GetExecutablePath() const
{
    if (HasExited()) {
        return std::nullopt;
    }
    const std::string link = "/proc/" + std::to_string(m_pid) + "/exe";
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink(link.c_str(), buffer, PATH_MAX);
    // readlink cuts a long path silently, so a result of PATH_MAX bytes counts as cut. Asking
    // HasExited again rules out that the id had passed to another process by the time of the read.
    if (length <= 0 || length >= PATH_MAX || HasExited()) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

void ProcessHandle::Close()
{
    if (m_descriptor >= 0) {
        close(m_descriptor);
    }
    // With both fields reset, a second Close does nothing.
    m_descriptor = -1;
    m_pid = 0;
}

}  // namespace mw::platform
