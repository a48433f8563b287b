#include "gui/foundation/Global.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>

#include "domain/project/Project.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/Preferences.h"
#include "presentation/views/Settings.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

MainWindowServices* g_mainWindow = nullptr;

/// Qt numbers the days Monday 1 to Sunday 7; ours run Sunday 0 to Saturday 6.
int ToQtDay(date::WeekDay day)
{
    return day == date::SUN ? 7 : static_cast<int>(day);
}

}  // namespace

void SetMainWindowServices(MainWindowServices* mainWindow)
{
    g_mainWindow = mainWindow;
}

MainWindowServices* GetMainWindowServices()
{
    return g_mainWindow;
}

QWidget* GetMainWindowWidget()
{
    return g_mainWindow ? g_mainWindow->GetWindow() : nullptr;
}

QWidget* GetMessageBoxOwner()
{
    // A box of the main window's is window-modal beside an application-modal dialog: the
    // window system then keeps the keyboard with the dialog, which the box blocks, and
    // Return and Escape reach neither. Over the dialog, the box is its child and takes them.
    QWidget* modal = QApplication::activeModalWidget();
    // A box opened beside an open box goes over the window that one is over.
    while (qobject_cast<QMessageBox*>(modal) != nullptr) {
        modal = modal->parentWidget();
    }
    return modal != nullptr ? modal : GetMainWindowWidget();
}

QString GetWorkingDirectory()
{
    return g_mainWindow ? g_mainWindow->GetWorkingDirectory() : QString();
}

QString GetDocumentFileName()
{
    return g_mainWindow ? g_mainWindow->GetDocumentFileName() : QString();
}

Document* GetDocument()
{
    return g_mainWindow ? g_mainWindow->GetDocument() : nullptr;
}

domain::Project* GetProject()
{
    return g_mainWindow ? g_mainWindow->GetDocumentProject() : nullptr;
}

presentation::Settings* GetSettings()
{
    domain::Project* project = GetProject();
    if (!project) {
        return nullptr;
    }
    for (domain::Object* child : project->children()) {
        if (auto* settings = dynamic_cast<presentation::Settings*>(child)) {
            return settings;
        }
    }
    return nullptr;
}

presentation::Filter* GetDefaultFilter()
{
    // Null rather than a crash when asked without a project.
    presentation::Settings* settings = GetSettings();
    return settings ? settings->defaultFilter() : nullptr;
}

Transaction StartTransaction(TransactionFlags flags)
{
    ASSERT(GetProject());
    return Transaction(GetProject()->GetManager().GetTransactionManager(), flags);
}

QString GetDayName(date::WeekDay day)
{
    return QLocale().standaloneDayName(ToQtDay(day), QLocale::LongFormat);
}

QString GetShortDayName(date::WeekDay day)
{
    return QLocale().standaloneDayName(ToQtDay(day), QLocale::ShortFormat);
}

QString GetNarrowDayName(date::WeekDay day)
{
    return QLocale().standaloneDayName(ToQtDay(day), QLocale::NarrowFormat);
}

QString GetMonthName(int month)
{
    return QLocale().standaloneMonthName(month, QLocale::LongFormat);
}

QString GetShortMonthName(int month)
{
    return QLocale().standaloneMonthName(month, QLocale::ShortFormat);
}

QString GetNarrowMonthName(int month)
{
    return QLocale().standaloneMonthName(month, QLocale::NarrowFormat);
}

QString detail::MakeDataPath(QString path, const QString& relative)
{
    // Case-sensitive: "/Bin" keeps its place in the path.
    if (path.endsWith(QLatin1String("/bin"))) {
        path.chop(4);
        path += QLatin1String("/share/");
    } else {
        path += QLatin1String("/data/");
    }
    return path + relative;
}

QString GetDataPath(const QString& relative)
{
    return detail::MakeDataPath(QCoreApplication::applicationDirPath(), relative);
}

QString GetLanguageDataPath(const QString& relative, bool fallback)
{
    QString language = GetPreferences().language;
    if (fallback && language != QLatin1String("en")) {
        const QDir folder(GetDataPath(language));
        if (!folder.exists() || (!relative.isEmpty() && !QFileInfo::exists(folder.filePath(relative)))) {
            language = QStringLiteral("en");
        }
    }
    return GetDataPath(language + QLatin1Char('/') + relative);
}

bool IsInObjectThread(const QObject& object)
{
    return QThread::currentThread() == object.thread();
}

bool IsGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace mw::gui
