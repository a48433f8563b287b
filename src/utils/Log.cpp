#include "utils/Log.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>

#include <boost/core/null_deleter.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>
#include <boost/log/trivial.hpp>

namespace logging = boost::log;

namespace mw::utils {
namespace {

std::atomic<int> g_logLevel{kDefaultLogLevel};

using Logger = logging::sources::severity_logger_mt<logging::trivial::severity_level>;

/// The core with its level filter and a console sink for warnings and worse, so that
/// problems are seen before the application installs its log file.
struct Core {
    Logger logger;

    Core()
    {
        auto core = logging::core::get();
        core->set_filter([](const logging::attribute_value_set& values) {
            auto severity = logging::extract<logging::trivial::severity_level>("Severity", values);
            return severity && static_cast<int>(*severity) >= g_logLevel.load(std::memory_order_relaxed);
        });
        using ConsoleSink = logging::sinks::synchronous_sink<logging::sinks::text_ostream_backend>;
        auto console = boost::make_shared<ConsoleSink>();
        console->locked_backend()->add_stream(boost::shared_ptr<std::ostream>(&std::clog, boost::null_deleter()));
        console->locked_backend()->auto_flush(true);
        console->set_filter(logging::trivial::severity >= logging::trivial::warning);
        console->set_formatter(logging::expressions::stream << "[" << logging::trivial::severity << "] "
                                                           << logging::expressions::smessage);
        core->add_sink(console);
    }
};

Core& GetCore()
{
    static Core core;
    return core;
}

}  // namespace

void SetLogLevel(int level)
{
    g_logLevel.store(std::clamp(level, 0, 5), std::memory_order_relaxed);
}

int GetLogLevel()
{
    return g_logLevel.load(std::memory_order_relaxed);
}

bool IsLogEnabled(Severity severity)
{
    return static_cast<int>(severity) >= g_logLevel.load(std::memory_order_relaxed);
}

void WriteLog(Severity severity, std::string_view message)
{
    auto& core = GetCore();
    logging::record record =
        core.logger.open_record(logging::keywords::severity = static_cast<logging::trivial::severity_level>(severity));
    if (record) {
        logging::record_ostream stream(record);
        stream << message;
        stream.flush();
        core.logger.push_record(std::move(record));
    }
}

namespace {

/// Set when this thread's pool is gone; records written later (by exit handlers or other
/// thread-local objects' destructors) build streams of their own. A plain flag has no
/// destructor, so it can be read until the thread's very end.
thread_local bool t_streamPoolGone = false;

/// Streams of finished records, kept for the next ones on the same thread. Records nest
/// (a value printed into one may log itself), so each record takes a stream of its own.
struct StreamPool {
    StreamPool() = default;
    StreamPool(const StreamPool&) = delete;
    StreamPool& operator=(const StreamPool&) = delete;
    ~StreamPool() { t_streamPoolGone = true; }

    std::vector<std::unique_ptr<std::ostringstream>> streams;
};

/// Null once the thread's pool has been destroyed.
StreamPool* GetStreamPool()
{
    if (t_streamPoolGone) {
        return nullptr;
    }
    thread_local StreamPool pool;
    return &pool;
}

constexpr std::size_t kMaxPooledStreams = 8;
/// A stream that grew past this for one long record gives its buffer back.
constexpr std::size_t kMaxPooledCapacity = 4096;

/// The state of a newly made stream: what one record set (a precision, hexadecimal, a
/// fill) must not reach the next.
void ResetStream(std::ostringstream& stream)
{
    stream.clear();
    stream.flags(std::ios_base::dec | std::ios_base::skipws);
    stream.precision(6);
    stream.width(0);
    stream.fill(' ');
}

}  // namespace

LogStream::LogStream(Severity severity) : m_severity(severity)
{
    StreamPool* pool = GetStreamPool();
    while (pool != nullptr && !pool->streams.empty()) {
        m_stream = std::move(pool->streams.back());
        pool->streams.pop_back();
        // A new stream takes the global locale, so a kept one must still have it.
        if (m_stream->getloc() == std::locale()) {
            return;
        }
    }
    m_stream = std::make_unique<std::ostringstream>();
}

LogStream::~LogStream()
{
    try {
        WriteLog(m_severity, m_stream->view());
    } catch (...) {
        // A failing log write must not end the program from a destructor.
    }
    try {
        StreamPool* pool = GetStreamPool();
        if (pool != nullptr && pool->streams.size() < kMaxPooledStreams &&
            m_stream->view().size() <= kMaxPooledCapacity) {
            // The buffer goes back in with its capacity and no text.
            std::string buffer = std::move(*m_stream).str();
            buffer.clear();
            m_stream->str(std::move(buffer));
            ResetStream(*m_stream);
            pool->streams.push_back(std::move(m_stream));
        }
    } catch (...) {
        // The stream is simply not reused.
    }
}

namespace {

class CaptureBackend : public logging::sinks::basic_sink_backend<logging::sinks::synchronized_feeding> {
public:
    void consume(const logging::record_view& record)
    {
        auto severity = logging::extract<logging::trivial::severity_level>("Severity", record);
        auto message = logging::extract<std::string>("Message", record);
        std::lock_guard lock(m_mutex);
        m_records.push_back({severity ? static_cast<Severity>(static_cast<int>(*severity)) : Severity::Info,
                             message ? *message : std::string()});
    }

    std::vector<LogRecord> GetRecords() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LogRecord> m_records;
};

using CaptureSink = logging::sinks::synchronous_sink<CaptureBackend>;

}  // namespace

struct LogCapture::Impl {
    boost::shared_ptr<CaptureBackend> backend = boost::make_shared<CaptureBackend>();
    boost::shared_ptr<CaptureSink> sink = boost::make_shared<CaptureSink>(backend);
};

LogCapture::LogCapture() : m_impl(std::make_unique<Impl>())
{
    GetCore();
    logging::core::get()->add_sink(m_impl->sink);
}

LogCapture::~LogCapture()
{
    logging::core::get()->remove_sink(m_impl->sink);
}

std::vector<LogRecord> LogCapture::GetRecords() const
{
    return m_impl->backend->GetRecords();
}

std::string LogCapture::GetText() const
{
    std::string text;
    for (const auto& record : m_impl->backend->GetRecords()) {
        text += record.message;
        text += '\n';
    }
    return text;
}

void LogCapture::Clear()
{
    m_impl->backend->Clear();
}

}  // namespace mw::utils
