/*
 * Turns a fatal signal into a report on disk: an envelope with a JSON event and a minidump, which
 * TakeCrashEnvelopes later hands to a consumer and deletes. InstallCrashHandler does the work that
 * needs allocation up front, building the texts and buffers in a HandlerState, publishing it
 * through g_state and only then hooking the signals. OnCrash lets the first crashing thread fill
 * those buffers and write the file, then gives the signal back to its default action.
 * RemoveCrashHandler restores the earlier handlers and frees the state. Home folders and secrets
 * are masked by AppendPath inside the handler and by RedactText outside it.
 */
#include "platform/CrashHandler.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

namespace mw::platform {

namespace {

// HandlerState::previous has one slot per entry and is indexed in this order, so installation and
// removal must both walk this array. SIGABRT also brings in std::abort, and with it the default
// end of an uncaught exception.
constexpr std::array kSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t kMaxFrames = 128;
// Maps text beyond this size is not read, so modules listed after that point are unknown to the
// dump.
constexpr std::size_t kMapsSize = 1024 * 1024;
constexpr std::size_t kDumpSize = 1024 * 1024;
constexpr std::size_t kEventSize = 16 * 1024;
// Stands in a frame's module field when no listed mapping holds its address; the frame then keeps
// its absolute address.
constexpr std::uint32_t kUnknownModule = 0xFFFFFFFFU;

/// Everything the handler touches, allocated once when it is installed.
struct HandlerState {
    std::string envelopePath;  ///< exclusive name of this run's envelope
    std::string envelopeHeader;  ///< the first line, with its LF
    // Stops inside the open quote of the time stamp. WriteEnvelope adds the time and then the
    // closing quote and brace, which leaves only fixed text and digits to produce in the handler.
    std::string eventPrefix;  ///< the event up to the time stamp's text
    std::string systemInfo;  ///< the system information stream
    std::vector<std::string> homes;  ///< the home folder's forms, whose paths are written as "~/…"
    // The actions in force before installation, by index in kSignals; RemoveCrashHandler puts them
    // back.
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<std::uint64_t, kMaxFrames> frames{};
    std::vector<char> maps;
    std::vector<char> dump;
    std::vector<char> event;
};

// Owned raw pointer, which doubles as the "installed" flag: InstallCrashHandler returns early when
// it is set, and RemoveCrashHandler when it is not.
HandlerState* g_state = nullptr;
/// The thread that writes the report of the first crash; 0 before any.
std::atomic<pid_t> g_crashingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the crash handler needs a lock-free thread id");

// ---- async-signal-safe pieces: no allocation, locks or stdio below this line until the
// ---- installation code.

/// A bounded byte buffer over preallocated storage.
class Writer {
public:
    Writer(char* data, std::size_t capacity) : m_data(data), m_capacity(capacity) {}

    // Input that does not fit is cut at the capacity without an error. Since m_size never exceeds
    // m_capacity, the subtraction cannot wrap, while a test on m_size + count could overflow.
    void Bytes(const void* bytes, std::size_t count)
    {
        const std::size_t n = count <= m_capacity - m_size ? count : m_capacity - m_size;
        std::memcpy(m_data + m_size, bytes, n);
        m_size += n;
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    // Writes the object's raw bytes in the machine's byte order, with no padding between
    // successive values. T has to be trivially copyable.
    template <typename T>
    void Value(T value)
    {
        Bytes(&value, sizeof value);
    }
    // Pads with zeros on the left: 7 with minDigits 3 gives "007". The default of 1 makes zero
    // come out as "0" rather than as nothing. A 64-bit value has at most 20 digits, so the array
    // suffices as long as minDigits stays at 24 or below.
    void Decimal(std::uint64_t value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        while (value != 0 || count < minDigits) {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        // The digits were collected lowest first, so they are written from the back.
        while (count > 0) {
            Bytes(&digits[--count], 1);
        }
    }
    /// Writes a value at an offset already written, for sizes known only later.
    template <typename T>
    void Patch(std::size_t offset, T value)
    {
        // A field that was cut off by the capacity is left alone, so a patch never writes past
        // what has been written.
        if (offset + sizeof value <= m_size) {
            std::memcpy(m_data + offset, &value, sizeof value);
        }
    }
    std::size_t Size() const { return m_size; }
    const char* Data() const { return m_data; }

private:
    char* m_data;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

/// Appends a path with the home folder written as "~"; `homes` are the folder's forms,
/// longest first.
void AppendPath(Writer& out, std::string_view path, const std::vector<std::string>& homes)
{
    for (const std::string& home : homes) {
        // The slash after the prefix is required so that only whole folder names match: with the
        // home "/home/u", "/home/u/bin/app" becomes "~/bin/app" but "/home/user/app" stays. The
        // home folder by itself, with nothing after it, is also left as it is.
        if (path.size() > home.size() && path.substr(0, home.size()) == home && path[home.size()] == '/') {
            out.Text("~");
            path.remove_prefix(home.size());
            break;
        }
    }
    out.Text(path);
}

/// The UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ" (days to civil date after Howard Hinnant).
void AppendTimestamp(Writer& out, const timespec& now)
{
    const std::int64_t seconds = now.tv_sec;
    std::int64_t days = seconds / 86400;
    const std::int64_t rest = seconds % 86400;
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years that start in March the leap day is
    // the last day of the year, and the month formula needs no leap-year case.
    days += 719468;
    // The calendar repeats every 400 years, or 146097 days. For 1970-01-01, days is 719468, which
    // gives era 4, dayOfEra 135080, yearOfEra 369 and dayOfYear 306.
    const std::int64_t era = days / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March as 0. In the example it is 10, so day is 306 - 306 + 1 = 1 and
    // month is 10 - 9 = 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began before them, hence the added
    // one: 369 + 1600 + 1 = 1970.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out.Decimal(static_cast<std::uint64_t>(year), 4);
    out.Text("-");
    out.Decimal(static_cast<std::uint64_t>(month), 2);
    out.Text("-");
    out.Decimal(static_cast<std::uint64_t>(day), 2);
    out.Text("T");
    out.Decimal(static_cast<std::uint64_t>(rest / 3600), 2);
    out.Text(":");
    out.Decimal(static_cast<std::uint64_t>(rest / 60 % 60), 2);
    out.Text(":");
    out.Decimal(static_cast<std::uint64_t>(rest % 60), 2);
    out.Text(".");
    out.Decimal(static_cast<std::uint64_t>(now.tv_nsec / 1000000), 3);
    out.Text("Z");
}

// Advances the caller's cursor to the first character that is not a lowercase hex digit, which
// lets ForEachModule step over the separator itself. With no digit at the cursor it returns 0 and
// does not move. Uppercase digits end the number; the kernel prints the maps in lowercase.
std::uint64_t ParseHex(const char*& cursor, const char* end)
{
    std::uint64_t value = 0;
    for (; cursor < end; ++cursor) {
        const char c = *cursor;
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    // Points into the maps buffer, so it is valid only while that buffer is unchanged.
    std::string_view path;
};

/// Reads the process's executable mappings from /proc/self/maps into the state's buffer.
std::size_t ReadMaps(HandlerState& state)
{
    // Takes in the whole text unfiltered; ForEachModule picks out the executable mappings. Failure
    // gives size 0, and the dump is then written with no modules and with absolute frame
    // addresses.
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::size_t size = 0;
    while (size < state.maps.size()) {
        const ssize_t n = read(fd, state.maps.data() + size, state.maps.size() - size);
        if (n <= 0) {
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    close(fd);
    return size;
}

/// Calls the visitor for each executable mapping of a file, in the order of the maps.
template <typename Visitor>
void ForEachModule(const char* data, std::size_t size, Visitor&& visit)
{
    const char* cursor = data;
    const char* const end = data + size;
    while (cursor < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
        if (lineEnd == nullptr) {
            lineEnd = end;
        }
        // A line looks like "4000-6000 r-xp 00001000 08:01 42 /usr/lib/x.so". After the two
        // addresses p stands on the permissions, so p[2] is the execute flag and p + 5 is the file
        // offset.
        Mapping mapping;
        const char* p = cursor;
        mapping.start = ParseHex(p, lineEnd);
        ++p;
        mapping.end = ParseHex(p, lineEnd);
        ++p;
        const bool executable = p + 3 < lineEnd && p[2] == 'x';
        p += 5;
        mapping.offset = ParseHex(p, lineEnd);
        // The fields before the path hold no slash, so the first one starts the path. Mappings
        // without a path, such as anonymous memory, are passed over.
        const char* path = static_cast<const char*>(std::memchr(p, '/', static_cast<std::size_t>(lineEnd - p)));
        if (executable && path != nullptr) {
            mapping.path = std::string_view(path, static_cast<std::size_t>(lineEnd - path));
            visit(mapping);
        }
        cursor = lineEnd + 1;
    }
}

void WriteAll(int fd, const char* data, std::size_t size)
{
    // A write may take only part of the data or be interrupted by a signal, so it goes on from
    // where it stopped. Any other failure ends it quietly, as the handler has nobody to report to.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Carries the output array through the unwinder's void pointer to CollectFrame; the caller owns
// the array.
struct FrameCollector {
    std::uint64_t* addresses;
    std::size_t capacity;
    std::size_t count = 0;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data)
{
    auto& frames = *static_cast<FrameCollector*>(data);
    if (frames.count == frames.capacity) {
        // Any code other than _URC_NO_REASON stops the walk, so a very deep or endless recursion
        // is cut at the capacity, keeping the innermost frames.
        return _URC_END_OF_STACK;
    }
    frames.addresses[frames.count++] = static_cast<std::uint64_t>(_Unwind_GetIP(context));
    return _URC_NO_REASON;
}

/// The return addresses of the calling thread's stack, through the signal frame into the
/// interrupted code. The unwinder reads the frame tables the loader already mapped; it was
/// run once when the handler was installed, so nothing is loaded or allocated here.
std::size_t UnwindStack(std::uint64_t* addresses, std::size_t capacity)
{
    FrameCollector frames{addresses, capacity};
    _Unwind_Backtrace(&CollectFrame, &frames);
    return frames.count;
}

// Taken from the registers saved at the signal. On other architectures, or without a context, it
// is 0, and WriteDump then lists only the unwound frames.
std::uint64_t ProgramCounter(void* context)
{
#if defined(__x86_64__)
    return context == nullptr ? 0 : static_cast<std::uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return context == nullptr ? 0 : static_cast<ucontext_t*>(context)->uc_mcontext.pc;
#else
    (void)context;
    return 0;
#endif
}

/// Our minidump: header, stream directory, then the streams.
std::size_t WriteDump(HandlerState& state, int signal, const siginfo_t* info, void* context, const timespec& now)
{
    // Read once, so that the frames' module indices and the module list below come from the same
    // snapshot.
    const std::size_t mapsSize = ReadMaps(state);
    Writer out(state.dump.data(), state.dump.size());
    constexpr std::uint32_t kStreams = 4;
    out.Text("MDMP");
    out.Value<std::uint32_t>(0xA793);
    out.Value<std::uint32_t>(kStreams);
    // The offset of the stream directory, equal to the header's size: six 4-byte fields and one of
    // 8 bytes. It has to change along with the header.
    out.Value<std::uint32_t>(32);
    out.Value<std::uint32_t>(0);
    out.Value(static_cast<std::uint32_t>(now.tv_sec));
    out.Value<std::uint64_t>(0);
    const std::size_t directory = out.Size();
    // Reserves three 4-byte fields for each stream, to be patched later: type at +0, size at +4,
    // offset at +8. With four streams the directory takes 48 bytes, and the first stream starts at
    // 80.
    for (std::uint32_t i = 0; i < kStreams * 3; ++i) {
        out.Value<std::uint32_t>(0);
    }
    std::uint32_t stream = 0;
    // Each begin needs its finish before the next begin, since only finish moves on to the next
    // directory entry. The number of pairs must equal kStreams: a fifth entry would be patched at
    // 32 + 4 * 12 = 80, over the first stream's data.
    auto begin = [&](MinidumpStream type) {
        out.Patch(directory + stream * 12, static_cast<std::uint32_t>(type));
        out.Patch(directory + stream * 12 + 8, static_cast<std::uint32_t>(out.Size()));
        return out.Size();
    };
    auto finish = [&](std::size_t start) {
        out.Patch(directory + stream * 12 + 4, static_cast<std::uint32_t>(out.Size() - start));
        ++stream;
    };

    std::size_t start = begin(MinidumpStream::SystemInfo);
    out.Text(state.systemInfo);
    finish(start);

    start = begin(MinidumpStream::Exception);
    out.Value(static_cast<std::uint32_t>(signal));
    out.Value(static_cast<std::int32_t>(info != nullptr ? info->si_code : 0));
    out.Value(static_cast<std::uint64_t>(info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0));
    out.Value(static_cast<std::uint32_t>(syscall(SYS_gettid)));
    finish(start);

    // The frames: the faulting instruction first, then the return addresses of the stack.
    std::uint64_t* const addresses = state.frames.data();
    std::uint32_t frameCount = 0;
    if (const std::uint64_t pc = ProgramCounter(context); pc != 0) {
        addresses[frameCount++] = pc;
    }
    // The program counter may already hold the first slot, so the unwinder gets only the space
    // left after it.
    frameCount += static_cast<std::uint32_t>(UnwindStack(addresses + frameCount, kMaxFrames - frameCount));
    start = begin(MinidumpStream::ThreadFrames);
    out.Value(frameCount);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        std::uint32_t module = 0;
        std::uint32_t found = kUnknownModule;
        std::uint64_t offset = addresses[i];
        // The index counts visited mappings, and ModuleList is written by the same walk, so index
        // n names the nth entry there, counted from 0. A filter added to one walk must be added to
        // the other.
        ForEachModule(state.maps.data(), mapsSize, [&](const Mapping& mapping) {
            if (found == kUnknownModule && addresses[i] >= mapping.start && addresses[i] < mapping.end) {
                found = module;
                // Turns the address into an offset in the module's file, which does not depend on
                // where it was loaded: 0x5010 in a mapping at 0x4000 with file offset 0x1000 gives
                // 0x2010.
                offset = addresses[i] - mapping.start + mapping.offset;
            }
            ++module;
        });
        out.Value(found);
        out.Value(offset);
    }
    finish(start);

    start = begin(MinidumpStream::ModuleList);
    const std::size_t countAt = out.Size();
    // Placeholders for the count and for each path's length: both are known only after the walk or
    // after the home folder has been shortened.
    out.Value<std::uint32_t>(0);
    std::uint32_t modules = 0;
    ForEachModule(state.maps.data(), mapsSize, [&](const Mapping& mapping) {
        out.Value(mapping.start);
        out.Value(mapping.end);
        out.Value(mapping.offset);
        const std::size_t lengthAt = out.Size();
        out.Value<std::uint32_t>(0);
        const std::size_t textStart = out.Size();
        AppendPath(out, mapping.path, state.homes);
        out.Patch(lengthAt, static_cast<std::uint32_t>(out.Size() - textStart));
        ++modules;
    });
    out.Patch(countAt, modules);
    finish(start);
    return out.Size();
}

void WriteEnvelope(HandlerState& state, int signal, const siginfo_t* info, void* context)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Writer event(state.event.data(), state.event.size());
    event.Text(state.eventPrefix);
    AppendTimestamp(event, now);
    event.Text("\"}");
    // The dump is completed in memory before the file is opened, because the item header must
    // state its length ahead of the data.
    const std::size_t dumpSize = WriteDump(state, signal, info, context, now);

    // O_EXCL and O_NOFOLLOW make this fail rather than write into an existing file or through a
    // link, and mode 0600 keeps the report to its owner.
    const int fd = open(state.envelopePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    char header[128];
    WriteAll(fd, state.envelopeHeader.data(), state.envelopeHeader.size());
    Writer itemHeader(header, sizeof header);
    itemHeader.Text("{\"type\":\"event\",\"length\":");
    itemHeader.Decimal(event.Size());
    itemHeader.Text("}\n");
    WriteAll(fd, itemHeader.Data(), itemHeader.Size());
    WriteAll(fd, event.Data(), event.Size());
    // Reuses the buffer of the event's item header, which has been written out by now. The line
    // feed that opens this header ends the event's item and is not part of its length.
    Writer dumpHeader(header, sizeof header);
    dumpHeader.Text("\n{\"type\":\"attachment\",\"attachment_type\":\"event.minidump\",\"filename\":\"crash.dmp\",\"length\":");
    dumpHeader.Decimal(dumpSize);
    dumpHeader.Text("}\n");
    WriteAll(fd, dumpHeader.Data(), dumpHeader.Size());
    WriteAll(fd, state.dump.data(), dumpSize);
    // The process is about to end, so the data is pushed to the disk first.
    fsync(fd);
    close(fd);
}

void OnCrash(int signal, siginfo_t* info, void* context)
{
    const auto self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t first = 0;
    // Only one thread can change the value from 0. On failure, first receives the id of the thread
    // that did: if it is this same thread, the report itself has crashed, and control goes
    // straight to the default action instead of starting it again.
    if (g_crashingThread.compare_exchange_strong(first, self)) {
        if (g_state != nullptr) {
            WriteEnvelope(*g_state, signal, info, context);
        }
    } else if (first != self) {
        // Another thread writes the report of the first crash and then ends the process:
        // wait for it, a bounded time, rather than end the process under its writing.
        const timespec pause{0, 10 * 1000 * 1000};
        // 500 pauses of 10 ms, about five seconds in all.
        for (int i = 0; i < 500; ++i) {
            nanosleep(&pause, nullptr);
        }
    }
    // The default action is what ends the process; with OnCrash still in place, the raised signal
    // would only enter it again.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    // Delivered once the handler returns; a fault that is not raised comes back by itself.
    raise(signal);
}

// ---- installation: ordinary code from here on.

std::string JsonText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string MakeEventId()
{
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Four 32-bit values of four bytes each give the 32 hex digits of a UUID without dashes.
    for (int i = 0; i < 4; ++i) {
        const unsigned value = random();
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned byte = (value >> shift) & 0xFFU;
            id += kHex[byte >> 4];
            id += kHex[byte & 0xFU];
        }
    }
    id[12] = '4';  // a version-4 UUID
    // Sets the UUID variant by keeping the digit's low two bits and setting its top one, so the
    // result is 8, 9, a or b. For example 'e' is 14, 14 % 4 is 2, and 8 | 2 gives 'a'.
    id[16] = kHex[8 | (id[16] - (id[16] >= 'a' ? 'a' - 10 : '0')) % 4];
    return id;
}

std::string MakeSystemInfo()
{
    std::string info;
    utsname names{};
    if (uname(&names) == 0) {
        for (const char* field : {names.sysname, names.release, names.machine}) {
            info += field;
            info += '\n';
        }
    }
    return info;
}

/// A folder's text without trailing slashes; empty for the root.
std::string TrimFolder(std::string text)
{
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text == "/" ? std::string() : text;
}

/// Every text under which the process can meet its home folder: $HOME as written, the
/// password database's entry, and the real folders both resolve to (the kernel writes
/// module paths resolved). Longest first, so that the longest match is taken.
std::vector<std::string> HomeFolders()
{
    std::vector<std::string> written;
    if (const char* home = std::getenv("HOME"); home != nullptr) {
        written.emplace_back(home);
    }
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 16384> buffer{};
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        // pw_dir points into the local buffer, so its text is copied here before the function
        // returns.
        written.emplace_back(found->pw_dir);
    }
    std::vector<std::string> homes;
    for (const std::string& home : written) {
        if (home.empty() || home.front() != '/') {
            continue;
        }
        homes.push_back(TrimFolder(home));
        std::error_code error;
        // A folder that cannot be resolved, for example because it does not exist, contributes
        // only its written form.
        const std::filesystem::path real = std::filesystem::canonical(home, error);
        if (!error) {
            homes.push_back(TrimFolder(real.string()));
        }
    }
    // A home of "/" was trimmed to an empty string. It has to go: it would match at every
    // position, and RedactText's loop would not advance past it.
    std::erase(homes, std::string());
    // Ordering equal lengths by text puts duplicates side by side, which std::unique needs.
    std::sort(homes.begin(), homes.end(),
              [](const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    homes.erase(std::unique(homes.begin(), homes.end()), homes.end());
    return homes;
}

}  // namespace

bool InstallCrashHandler(const CrashHandlerSettings& settings)
{
    // A second call keeps the first installation and ignores its settings.
    if (g_state != nullptr) {
        return true;
    }
    std::error_code error;
    std::filesystem::create_directories(settings.databaseFolder, error);
    if (error || !std::filesystem::is_directory(settings.databaseFolder, error)) {
        return false;
    }
    auto state = std::make_unique<HandlerState>();
    // The same id names the file and appears in the envelope header and in the event, which ties
    // the three together.
    const std::string eventId = MakeEventId();
    state->envelopePath = (std::filesystem::path(settings.databaseFolder) / (eventId + ".envelope")).string();
    state->envelopeHeader = "{\"event_id\":\"" + eventId + "\"}\n";
    // Redaction comes before the JSON escaping, so the patterns see the plain text and not its
    // escapes.
    state->eventPrefix = "{\"event_id\":\"" + eventId + "\",\"release\":" + JsonText(RedactText(settings.release)) +
                         ",\"environment\":" + JsonText(RedactText(settings.environment)) +
                         ",\"platform\":\"native\",\"level\":\"fatal\"";
    if (!settings.tags.empty()) {
        state->eventPrefix += ",\"tags\":{";
        for (std::size_t i = 0; i < settings.tags.size(); ++i) {
            state->eventPrefix += (i == 0 ? "" : ",") + JsonText(settings.tags[i].first) + ":" +
                                  JsonText(RedactText(settings.tags[i].second));
        }
        state->eventPrefix += "}";
    }
    state->eventPrefix += ",\"timestamp\":\"";
    state->systemInfo = MakeSystemInfo();
    state->homes = HomeFolders();
    state->maps.resize(kMapsSize);
    state->dump.resize(kDumpSize);
    state->event.resize(kEventSize);
    // The unwinder's first run sets up what it keeps: never in the handler.
    UnwindStack(state->frames.data(), state->frames.size());

    if (!InstallSignalStack()) {
        return false;
    }
    // Published before any signal is hooked, since OnCrash writes no report while g_state is null.
    g_state = state.release();
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    // SA_ONSTACK runs the handler on the thread's alternate stack, if it has one, so that a stack
    // overflow still leaves room to report. SA_SIGINFO supplies the fault address and the
    // registers that WriteDump records.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (sigaction(kSignals[i], &action, &g_state->previous[i]) != 0) {
            for (std::size_t j = 0; j < i; ++j) {
                sigaction(kSignals[j], &g_state->previous[j], nullptr);
            }
            RemoveCrashHandler();
            return false;
        }
    }
    return true;
}

void RemoveCrashHandler()
{
    if (g_state == nullptr) {
        return;
    }
    // The handlers go before the state: in the opposite order, a signal in between would send
    // OnCrash to freed memory.
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &g_state->previous[i], nullptr);
    }
    delete g_state;
    g_state = nullptr;
}

void TakeCrashEnvelopes(const std::string& databaseFolder, const std::function<void(std::string_view)>& consumer)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(databaseFolder, error);
    if (error) {
        return;
    }
    // The names are collected first because files are removed below, and whether a running
    // directory iteration sees such changes is unspecified.
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : entries) {
        // is_regular_file follows links, so links need a test of their own.
        if (entry.path().extension() == ".envelope" && entry.is_regular_file(error) && !entry.is_symlink(error)) {
            files.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& file : files) {
        std::string bytes;
        {
            std::ifstream stream(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }
        // Deleted first, so that an envelope that brings the import down is not met again.
        std::filesystem::remove(file, error);
        // The file is gone by now, so the consumer has the only copy. A file that could not be
        // read arrives as empty bytes.
        consumer(bytes);
    }
}

std::string RedactText(std::string_view text)
{
    std::string result;
    const std::vector<std::string> homes = HomeFolders();
    // Paths under the home folder, in any of its forms: at the first place one of them
    // starts, the longest that stands as a whole path there becomes "~".
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t found = std::string_view::npos;
        for (const std::string& home : homes) {
            // npos is the largest value, so the minimum is the earliest match of any form, or npos
            // when none is left.
            found = std::min(found, text.find(home, pos));
        }
        if (found == std::string_view::npos) {
            result.append(text.substr(pos));
            break;
        }
        result.append(text.substr(pos, found - pos));
        const unsigned char before = found == 0 ? ' ' : static_cast<unsigned char>(text[found - 1]);
        // A match in the middle of a longer path or word is not a home folder: with the home
        // "/home/u", "open /home/u/a" becomes "open ~/a", while "/mnt/home/u/a" stays.
        const bool starts = std::isalnum(before) == 0 && std::strchr("/._-~", before) == nullptr;
        // The homes are sorted longest first, so the first hit is the longest.
        const auto whole = std::find_if(homes.begin(), homes.end(), [&](const std::string& home) {
            const std::size_t after = found + home.size();
            return text.compare(found, home.size(), home) == 0 && (after == text.size() || text[after] == '/');
        });
        if (starts && whole != homes.end()) {
            result.append("~");
            pos = found + whole->size();
        } else {
            // Copies a single character and searches on from the next, so that a real match
            // starting inside the rejected one is still found.
            result.push_back(text[found]);
            pos = found + 1;
        }
    }
    // Drops a name and password between "://" and "@". The class excludes "/", "?" and "#", so an
    // "@" later in the path or query is not taken for one. The patterns are static because
    // compiling a regex is costly.
    static const std::regex kUserInfo(R"(([A-Za-z][A-Za-z0-9+.-]*://)[^/@\s?#]*@)");
    // A name like a key, token, password or secret, then "=" or ":", then its value.
    static const std::string kName = R"(([\w.-]*(key|token|passw(or)?d|pwd|secret)[\w.-]*"?\s*[=:]\s*))";
    // A quoted value may contain spaces and separators, so it runs to the closing quote, and the
    // replacement puts the quotes back.
    static const std::regex kQuotedSecret(kName + R"("[^"]*")", std::regex::ECMAScript | std::regex::icase);
    // An unquoted value ends at a separator: "api_key=abc&x=1" becomes "api_key=<redacted>&x=1".
    // The word may stand anywhere in the name, so "monkey=3" is masked too. Excluding the quote
    // and "<" keeps values already replaced from matching again.
    static const std::regex kSecret(kName + R"([^&\s;,"<]+)", std::regex::ECMAScript | std::regex::icase);
    result = std::regex_replace(result, kUserInfo, "$1");
    result = std::regex_replace(result, kQuotedSecret, "$1\"<redacted>\"");
    result = std::regex_replace(result, kSecret, "$1<redacted>");
    return result;
}

}  // namespace mw::platform
