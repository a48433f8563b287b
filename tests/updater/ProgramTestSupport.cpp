#include "updater/ProgramTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>

namespace mw::updater::test {

QProcessEnvironment MakeProgramEnvironment(const QString& root, const QString& keyFile)
{
    QDir(root).mkpath("config");
    QDir(root).mkpath("data");
    QDir(root).mkpath("temp");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("TMPDIR", root + "/temp");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QSettings settings(root + "/config/Tellvarin Oy Ab/Marlowen.conf", QSettings::IniFormat);
    settings.setValue("trustedKeyFile", keyFile);
    settings.sync();
    return environment;
}

int RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int descriptor)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (descriptor >= 0) {
        process.setChildProcessModifier([descriptor] {
            if (descriptor == 3) {
                fcntl(descriptor, F_SETFD, 0);
            } else {
                dup2(descriptor, 3);
            }
        });
    }
    process.start();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitCode();
}

}  // namespace mw::updater::test
