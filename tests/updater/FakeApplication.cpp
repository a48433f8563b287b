// A stand-in for marlowen in the updater's end-to-end test. Started with "--start-updater
// UPDATER VERSION", it opens the update session, starts the updater as marlowen does, agrees
// to close when asked and exits. Started otherwise, it records its arguments and exits. Every
// start appends its arguments as one line to the file MW_FAKE_APPLICATION_LOG.

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QUuid>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QFile log(qEnvironmentVariable("MW_FAKE_APPLICATION_LOG"));
    if (!log.open(QIODevice::Append) || log.write(arguments.join(' ').toUtf8() + '\n') < 0) {
        return 3;
    }
    log.close();
    if (arguments.size() != 3 || arguments[0] != "--start-updater") {
        return 0;
    }
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = "marlowen-update-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!server.listen(name)) {
        return 4;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        QLocalSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [socket] {
            if (!socket->canReadLine() || socket->readLine() != "prepare\n") {
                return;
            }
            socket->write("{\"status\":\"approved\",\"reopen\":\"/work/plans/road 7.mwproj\"}\n");
            socket->flush();
            QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
        });
    });
    const QStringList updaterArguments{"--channel",     "stable",
                                       "--version",     arguments[2],
                                       "--app-path",    QCoreApplication::applicationFilePath(),
                                       "--ipc-session", name,
                                       "--parent-pid",  QString::number(QCoreApplication::applicationPid())};
    if (!QProcess::startDetached(arguments[1], updaterArguments)) {
        return 5;
    }
    // Ends by itself should the updater never ask.
    QTimer::singleShot(120000, [] { QCoreApplication::exit(6); });
    return QCoreApplication::exec();
}
