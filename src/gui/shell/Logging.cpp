/*
 * Sets up Boost.Log for the program and feeds Qt's messages into it. InitLogging adds the file
 * sink, the level functions set the filter through utils, MessageHandler translates Qt's message
 * types, and CloseLog writes a last record before the sinks go.
 */
#include "gui/shell/Logging.h"

#include <array>
#include <filesystem>

#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/support/date_time.hpp>
#include <boost/log/trivial.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>

#include <QString>

#include "utils/Log.h"

namespace logging = boost::log;

namespace mw::gui {

namespace {

// The index of a name is its numeric level, so the order must match the severities: "warning" is
// 3.
constexpr std::array<const char*, 6> kSeverityNames{"trace", "debug", "info", "warning", "error", "fatal"};

logging::formatter MakeRecordFormat()
{
    namespace expr = logging::expressions;
    // trivial's severity prints its lower-case name, a value outside the six its number.
    return expr::stream << "[" << expr::format_date_time<boost::posix_time::ptime>("TimeStamp", "%Y-%m-%d %H:%M:%S.%f")
                        << "] [" << logging::trivial::severity << "] " << expr::smessage;
}

}  // namespace

void InitLogging(const std::string& path)
{
    // Done even without a file: the record format reads the TimeStamp attribute that this adds.
    logging::add_common_attributes();
    if (path.empty()) {
        return;
    }
    using FileSink = logging::sinks::synchronous_sink<logging::sinks::text_file_backend>;
    // The file is truncated when opened, and flushed after each record so that the last ones
    // survive a crash.
    auto backend = boost::make_shared<logging::sinks::text_file_backend>(
        logging::keywords::file_name = std::filesystem::u8path(path).native(),
        logging::keywords::open_mode = std::ios_base::out | std::ios_base::trunc,
        logging::keywords::auto_flush = true);
    // The record format ends without a line feed; the backend supplies it.
    backend->set_auto_newline_mode(logging::sinks::auto_newline_mode::insert_if_missing);
    auto sink = boost::make_shared<FileSink>(backend);
    sink->set_formatter(MakeRecordFormat());
    logging::core::get()->add_sink(sink);
}

void SetLogLevel(int level)
{
    utils::SetLogLevel(level);
}

bool SetLogLevelFromString(const std::string& name)
{
    // An exact, case-sensitive match: "Info" finds nothing and leaves the level alone.
    for (std::size_t level = 0; level < kSeverityNames.size(); ++level) {
        if (name == kSeverityNames[level]) {
            SetLogLevel(static_cast<int>(level));
            return true;
        }
    }
    return false;
}

void RemoveLogSinks()
{
    logging::core::get()->remove_all_sinks();
}

void CloseLog()
{
    // Must come before the sinks are removed, or the record would reach no file.
    MW_LOG(utils::Severity::Info) << "Exit";
    RemoveLogSinks();
}

void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    utils::Severity severity;
    switch (type) {
    case QtDebugMsg:
        severity = utils::Severity::Debug;
        break;
    case QtInfoMsg:
        severity = utils::Severity::Info;
        break;
    case QtWarningMsg:
        severity = utils::Severity::Warning;
        break;
    case QtCriticalMsg:
        severity = utils::Severity::Error;
        break;
    case QtFatalMsg:
        severity = utils::Severity::Fatal;
        break;
    default:
        // Leaves before `severity`, still unset here, could be read.
        return;
    }
    // Qt gives a null file name where the build records no message context; streaming a null char
    // pointer is undefined, hence the empty text.
    MW_LOG(severity) << (context.file ? context.file : "") << '(' << context.line << "): " << message.toStdString();
}

}  // namespace mw::gui
