#include <random>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QNetworkProxyFactory>

#include "gui/crash/CrashCapture.h"
#include "gui/crash/CrashStore.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/shell/Application.h"
#include "gui/shell/Logging.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "gui/shell/ViewFactories.h"
#include "gui/views/ViewDialogs.h"
#include "importexport/Hooks.h"
#include "importexport/projects/RegisterClasses.h"
#include "presentation/RegisterClasses.h"
#include "utils/Log.h"
#include "utils/Numeric.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("::main", text);
}

}  // namespace

int main(int argc, char** argv)
{
    // The persistent classes and value types are known before anything reads a project.
    mw::presentation::RegisterClasses();
    mw::importexport::RegisterClasses();
    mw::gui::RegisterMetaTypes();

    // Map tiles, map services and uploads go through the system's proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Floating docks must be placed by the program, which Wayland does not allow: without a
    // platform of the user's choice, X11 through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    mw::gui::Application application(argc, argv, true);
    mw::importexport::InstallDocumentHooks();
    // The views' Properties command, the object boxes' creation entries, the dialogs that the
    // views' items open, and the views' "Open" and "Show in" entries, which reach the main
    // window's views.
    mw::gui::InstallObjectDialogHooks();
    mw::gui::InstallMainWindowViewHooks();

    mw::gui::StartOptions options;
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), Text("File to open"));
    const QCommandLineOption noSettings(QStringLiteral("nosettings"), Text("Reset settings"));
    const QCommandLineOption maximized(QStringLiteral("maximized"), Text("Start maximized"));
    const QCommandLineOption noDialog(QStringLiteral("nodialog"), Text("Disable startup dialog"));
    const QCommandLineOption seed(QStringLiteral("seed"), Text("Random generator seed"), Text("seed"));
    const QCommandLineOption noConfirm(QStringLiteral("noconfirm"), Text("Disable close confirmation dialog"));
    const QCommandLineOption noUpdate(QStringLiteral("noupdate"), Text("Disable update check"));
    const QCommandLineOption noLock(QStringLiteral("nolock"), Text("Disable file locking"));
    const QCommandLineOption noAutoSave(QStringLiteral("noautosave"), Text("Disable auto-save"));
    const QCommandLineOption logLevel(QStringLiteral("loglevel"), Text("Log level"), QStringLiteral("level"));
    for (const auto* option : {&noSettings, &maximized, &noDialog, &seed, &noConfirm, &noUpdate, &noLock, &noAutoSave,
                               &logLevel}) {
        parser.addOption(*option);
    }
    parser.process(application);

    if (parser.isSet(logLevel)) {
        const std::string level = parser.value(logLevel).toStdString();
        MW_LOG(mw::utils::Severity::Info) << "Log level: " << level;
        if (!mw::gui::SetLogLevelFromString(level)) {
            MW_LOG(mw::utils::Severity::Error) << "Unknown log level";
        }
    } else {
        mw::gui::SetLogLevel(2);
    }

    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        options.file = files.front();
    }
    options.maximized = parser.isSet(maximized);
    options.noDialog = parser.isSet(noDialog);
    options.noConfirm = parser.isSet(noConfirm);
    options.noUpdate = parser.isSet(noUpdate);
    options.noLock = parser.isSet(noLock);
#ifdef MW_DEVELOPER_BUILD
    options.debug = true;
#endif
    if (parser.isSet(noSettings)) {
        mw::gui::GetPreferences().Reset();
    }
    if (parser.isSet(noAutoSave)) {
        mw::gui::GetPreferences().autoSave = false;
    }
    unsigned randomSeed = 0;
    if (parser.isSet(seed)) {
        bool ok = false;
        randomSeed = parser.value(seed).toUInt(&ok, 10);
        if (!ok) {
            randomSeed = 0;
        }
    } else {
        randomSeed = std::random_device()();
    }
    mw::utils::SetRandomSeed(randomSeed);

    const QJsonObject crashEventDefaults = mw::gui::MakeCrashEventDefaults();
    // Closes capture when it goes, also when main is left by an exception.
    const mw::gui::CrashCapture crashCapture =
        mw::gui::InitializeCrashCapture(mw::gui::GetCrashReportFolder(), crashEventDefaults);
    mw::gui::MainWindow window(options);
    return QApplication::exec();
}
