#include "gui/shell/Application.h"

#include <algorithm>
#include <cstdlib>

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QOperatingSystemVersion>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include "BuildVersion.h"
#include "date/Exception.h"
#include "domain/core/Exception.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/shell/Logging.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Migration.h"
#include "importexport/Exception.h"
#include "serialization/Exception.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

const QString kInstanceGuardName = QStringLiteral("TAVRIKProject_instance_guard.lock");

}  // namespace

QString Application::GetInstanceGuardPath()
{
    // The runtime folder is the user's own (Qt refuses one that another account owns or may
    // write); without it, the data folder in the user's home, which is as private.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath(kInstanceGuardName);
}

Application::Application(int& argc, char** argv, bool migrate) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Tellvarin Oy Ab"));
    setOrganizationDomain(QStringLiteral("tellvarin.fi"));
    setApplicationName(QStringLiteral("Marlowen"));
    setApplicationVersion(QStringLiteral(MW_VERSION));
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
    if (migrate) {
        MigrateLegacyData();
    }
    setFont(QApplication::font("QMenu"));
    OpenLogFile();
    EnsureSingleInstance();
    CheckWindowsVersion();
}

Application::~Application() = default;

void Application::OpenLogFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/logs");
    QDir().mkpath(folder);
    const QString name = QStringLiteral("%1-%2.log").arg(QStringLiteral("Marlowen"), MakeTimestamp());
    InitLogging(QDir(folder).filePath(name).toStdString());
    // No filter until the program entry sets the level, so that the first records always
    // reach the file.
    SetLogLevel(0);
    MW_LOG(utils::Severity::Info) << applicationName().toStdString() << ' ' << applicationVersion().toStdString();
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // Qt knows version numbers of Windows and macOS only; elsewhere the kernel's stand in.
    const std::string version = os.majorVersion() >= 0 ? QStringLiteral("%1.%2.%3")
                                                             .arg(os.majorVersion())
                                                             .arg(std::max(os.minorVersion(), 0))
                                                             .arg(std::max(os.microVersion(), 0))
                                                             .toStdString()
                                                       : QSysInfo::kernelVersion().toStdString();
    MW_LOG(utils::Severity::Info) << "OS: " << QSysInfo::prettyProductName().toStdString() << ' ' << version;
    MW_LOG(utils::Severity::Info) << "Qt: " << qVersion();
    for (const QString& argument : arguments()) {
        MW_LOG(utils::Severity::Info) << "Arguments: " << argument.toStdString();
    }
    std::atexit(&CloseLog);
    qInstallMessageHandler(&MessageHandler);
}

bool Application::AcquireInstanceGuard(QLockFile& guard)
{
    // Only a process that still runs holds the guard: the lock of one that ended without
    // releasing it (a crash, a kill) is taken over, however old it is.
    guard.setStaleLockTime(0);
    if (guard.tryLock(0)) {
        return true;
    }
    if (guard.error() == QLockFile::LockFailedError) {
        return false;
    }
    // A folder that cannot hold the lock must not keep the user from working.
    MW_LOG(utils::Severity::Warning) << "Single-instance guard unavailable: "
                                     << guard.fileName().toStdString();
    return true;
}

void Application::EnsureSingleInstance()
{
    m_instanceGuard = std::make_unique<QLockFile>(GetInstanceGuardPath());
    if (AcquireInstanceGuard(*m_instanceGuard)) {
        return;
    }
    MW_LOG(utils::Severity::Fatal) << "Another instance is already running";
    QMessageBox::information(nullptr, QString(),
                             tr("Another instance of %1 is already running.").arg(applicationName()));
    std::exit(0);
}

void Application::CheckWindowsVersion()
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    if (current.type() != QOperatingSystemVersion::Windows ||
        current >= QOperatingSystemVersion(QOperatingSystemVersion::Windows, 10, 0)) {
        return;
    }
    QMessageBox::warning(nullptr, QString(), tr("Unsupported Windows version"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const bool shown = event->type() == QEvent::Show;
    if ((shown || event->type() == QEvent::Close) && receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        if (qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget)) {
            MW_LOG(utils::Severity::Info) << (shown ? "Show" : "Close") << ": " << widget->internalWinId() << ": \""
                                          << widget->windowTitle().toStdString() << '"';
        }
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const boost::exception&) {
        ReportEventException(std::current_exception());
    } catch (const std::exception&) {
        ReportEventException(std::current_exception());
    }
    return false;
}

}  // namespace mw::gui
