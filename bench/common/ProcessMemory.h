#pragma once

#include <fstream>
#include <string>

namespace mw::bench {

/// VmRSS and VmHWM in bytes (0 when /proc is not there).
struct ProcessMemory {
    double rss = 0.0;
    double peak = 0.0;
};

inline ProcessMemory ReadProcessMemory()
{
    ProcessMemory memory;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        double kilobytes = 0.0;
        if (key == "VmRSS:" && status >> kilobytes) {
            memory.rss = kilobytes * 1024.0;
        } else if (key == "VmHWM:" && status >> kilobytes) {
            memory.peak = kilobytes * 1024.0;
        }
        status.ignore(1 << 20, '\n');
    }
    return memory;
}

/// Sets VmHWM back to the present VmRSS, so that the next peak read is that of what runs
/// after; false where the kernel refuses.
inline bool ResetPeakMemory()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

}  // namespace mw::bench
