#pragma once

#include <QString>

#include "date/DateTypes.h"
#include "gui/foundation/Transaction.h"

class QObject;
class QWidget;

namespace mw::domain {
class Project;
}
namespace mw::presentation {
class Filter;
class Settings;
}

namespace mw::gui {

class Document;
class MainWindowServices;

// The process-wide state of the user interface, reached through the one main window.
// Everything answers null or empty text without a main window or document; only
// StartTransaction throws. GUI thread only, except the two thread tests.

/// Called by the main window with itself in its constructor and null in its destructor
/// (through SetMainWindow).
void SetMainWindowServices(MainWindowServices* mainWindow);
/// The main window as seen from below the shell; null without a main window.
MainWindowServices* GetMainWindowServices();
/// The main window as a widget, the parent of dialogs and message boxes; null without one.
QWidget* GetMainWindowWidget();
/// The parent of a message box opened without waiting: the modal dialog in front, else the
/// main window; null without either.
QWidget* GetMessageBoxOwner();
/// A copy of the main window's working folder; empty without a main window.
QString GetWorkingDirectory();
Document* GetDocument();
/// The open document's file name; empty without a document and for an unnamed one.
QString GetDocumentFileName();
domain::Project* GetProject();
/// The first presentation settings among the project's children, in child order.
presentation::Settings* GetSettings();
/// The settings' default filter; null without a project.
presentation::Filter* GetDefaultFilter();

/// A transaction on the current project's state manager; fails the internal check
/// "GetProject()" without a project, before anything is opened.
Transaction StartTransaction(TransactionFlags flags);

/// Stand-alone day and month names of the default locale; months run 1 to 12.
QString GetDayName(date::WeekDay day);
QString GetShortDayName(date::WeekDay day);
QString GetNarrowDayName(date::WeekDay day);
QString GetMonthName(int month);
QString GetShortMonthName(int month);
QString GetNarrowMonthName(int month);

/// `relative` inside the program's data folder: "<exe folder without /bin>/share/" when the
/// executable's folder ends with "/bin", else "<exe folder>/data/". The file need not exist.
QString GetDataPath(const QString& relative);
namespace detail {
/// GetDataPath's rule for an executable folder given as text.
QString MakeDataPath(QString executableFolder, const QString& relative);
}
/// `relative` inside the data folder of the preferred language; with `fallback`, "en" when
/// that folder (or, for a non-empty `relative`, that entry in it) is missing.
QString GetLanguageDataPath(const QString& relative, bool fallback);

/// True when the calling thread is the one `object` lives in.
bool IsInObjectThread(const QObject& object);
/// True on the application object's thread; false without an application object.
bool IsGuiThread();

}  // namespace mw::gui
