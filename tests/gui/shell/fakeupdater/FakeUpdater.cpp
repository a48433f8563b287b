// A stand-in for the update program, started by the main window as "Updater". It works in
// the folder that MW_FAKE_UPDATER_FOLDER names: writes its arguments to "arguments", and,
// when there is a file "request", connects to the session, sends the file's bytes and
// writes what came back to "reply". "done" is written last, with "open" or "closed" for
// the state of the connection at the end.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSaveFile>

namespace {

bool WriteFile(const QDir& folder, const QString& name, const QByteArray& data)
{
    QSaveFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QDir folder(qEnvironmentVariable("MW_FAKE_UPDATER_FOLDER"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!WriteFile(folder, QStringLiteral("arguments"), arguments.join(QLatin1Char('\n')).toUtf8())) {
        return 1;
    }
    QFile request(folder.filePath(QStringLiteral("request")));
    if (!request.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const qsizetype session = arguments.indexOf(QStringLiteral("--ipc-session"));
    QLocalSocket socket;
    if (session >= 0 && session + 1 < arguments.size()) {
        socket.connectToServer(arguments[session + 1]);
    }
    QByteArray reply;
    if (socket.waitForConnected(10000)) {
        socket.write(request.readAll());
        socket.waitForBytesWritten(10000);
        while (!reply.contains('\n') && socket.waitForReadyRead(20000)) {
            reply += socket.readAll();
        }
        reply += socket.readAll();
    }
    const bool open = socket.state() == QLocalSocket::ConnectedState;
    return WriteFile(folder, QStringLiteral("reply"), reply) &&
                   WriteFile(folder, QStringLiteral("done"), open ? "open" : "closed")
               ? 0
               : 1;
}
