#pragma once

#include <string>

#include <QtGlobal>

class QMessageLogContext;
class QString;

namespace mw::gui {

/// Adds a file sink for `path` (UTF-8; the sink's date and counter placeholders are
/// replaced) to the logging core, with the record format "[time] [severity] message".
/// An empty path adds no file. Sets no level.
void InitLogging(const std::string& path);

/// From now on only records of at least `level` (0 trace to 5 fatal) pass.
void SetLogLevel(int level);
/// Accepts exactly "trace", "debug", "info", "warning", "error" and "fatal"; anything else
/// changes nothing and gives false.
bool SetLogLevelFromString(const std::string& name);
/// Removes every sink of the core; later records go nowhere.
void RemoveLogSinks();

/// The exit handler: writes "Exit" and removes the sinks.
void CloseLog();
/// Qt's diagnostic messages into the log: "file(line): message" at the matching severity.
void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace mw::gui
