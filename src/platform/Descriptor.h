#pragma once

#include <cerrno>
#include <utility>

#include <sys/file.h>
#include <unistd.h>

namespace mw::platform {

/// Owns a file descriptor and closes it; -1 holds none.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
    }
    Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_descriptor; }

private:
    int m_descriptor;
};

/// Takes the lock `operation` (LOCK_SH or LOCK_EX) on `descriptor` without waiting; false
/// with errno EWOULDBLOCK while another open file description holds a conflicting one.
inline bool TryLock(int descriptor, int operation)
{
    int result = 0;
    do {
        result = flock(descriptor, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace mw::platform
