// The update session: the local server the updater reaches to ask the program to close
// before it installs, and the start of the updater.

#include "gui/shell/MainWindow.h"

#include <iterator>

#include <QApplication>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include "gui/foundation/Preferences.h"
#include "gui/shell/UpdateSession.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

const QString kSessionObjectName = QStringLiteral("updateSession");
const char* const kConnectedProperty = "connected";
const QByteArray kPrepareRequest = QByteArrayLiteral("prepare\n");
/// The read buffer holds one byte more than a request may have, so that a longer one shows.
constexpr qint64 kReadBufferSize = 65;
constexpr int kConnectTimeout = 30000;
constexpr int kSessionTimeout = 1800000;

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

/// The channel names by the preference `updateChannel`; empty outside 0 to 3.
QString GetChannelName(int channel)
{
    static const char* const names[] = {"alpha", "beta", "rc", "stable"};
    if (channel < 0 || channel >= static_cast<int>(std::size(names))) {
        return QString();
    }
    return QString::fromLatin1(names[channel]);
}

/// Ends the session that `socket` belongs to.
void EndSession(QLocalSocket& socket)
{
    socket.abort();
    if (QObject* server = socket.parent()) {
        server->deleteLater();
    }
}

}  // namespace

void MainWindow::StartUpdateCheckTimer()
{
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // The check waits until the user is done with the dialog in front.
        if (QApplication::activeModalWidget() != nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        StartUpdater(true);
    });
    timer->start();
}

void MainWindow::StartUpdater(bool silent)
{
    if (findChild<QLocalServer*>(kSessionObjectName) != nullptr) {
        return;
    }
    QSettings settings;
    const QDate today = QDate::currentDate();
    if (silent && settings.value(QStringLiteral("lastUpdateCheck")).toDate() == today) {
        return;
    }
    settings.setValue(QStringLiteral("lastUpdateCheck"), today);
    const QString channel = GetChannelName(GetPreferences().updateChannel);
    if (channel.isEmpty()) {
        return;
    }
    auto* server = new QLocalServer(this);
    server->setObjectName(kSessionObjectName);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QStringLiteral("marlowen-update-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!server->listen(name)) {
        MW_LOG(utils::Severity::Warning) << "Update session: " << server->errorString().toStdString();
        server->deleteLater();
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] { OnUpdateSessionConnection(*server); });
    QStringList arguments{QStringLiteral("--channel"),     channel,
                          QStringLiteral("--version"),     QCoreApplication::applicationVersion(),
                          QStringLiteral("--app-path"),    QCoreApplication::applicationFilePath(),
                          QStringLiteral("--ipc-session"), name,
                          QStringLiteral("--parent-pid"),  QString::number(QCoreApplication::applicationPid())};
    if (silent) {
        arguments.append(QStringLiteral("--silent"));
    }
    // Armed first: the box below may outlive the server.
    QTimer::singleShot(kConnectTimeout, server, [server] {
        if (!server->property(kConnectedProperty).toBool()) {
            server->deleteLater();
        }
    });
    QTimer::singleShot(kSessionTimeout, server, [server] { server->deleteLater(); });
    if (!QProcess::startDetached(GetUpdaterPath(), arguments)) {
        server->deleteLater();
        if (!silent) {
            QMessageBox box(QMessageBox::Warning, QString(), Tr("Cannot start the updater."), QMessageBox::Ok, this);
            box.exec();
        }
    }
}

void MainWindow::OnUpdateSessionConnection(QLocalServer& server)
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        // The session is the one updater's: once it is in, nobody else is heard, and only a
        // process of this user may take its place. The updater runs from a staged copy, so
        // its process id says nothing.
        if (server.property(kConnectedProperty).toBool() || !IsPeerOfThisUser(socket->socketDescriptor())) {
            MW_LOG(utils::Severity::Warning) << "Update session: a connection was refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        server.setProperty(kConnectedProperty, true);
        server.close();
        socket->setReadBufferSize(kReadBufferSize);
        connect(socket, &QLocalSocket::disconnected, &server, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnUpdateSessionRequest(socket); });
    }
}

void MainWindow::OnUpdateSessionRequest(QLocalSocket* socket)
{
    if (socket->bytesAvailable() >= kReadBufferSize) {
        EndSession(*socket);
        return;
    }
    if (!socket->canReadLine()) {
        return;
    }
    if (socket->readLine(kReadBufferSize) != kPrepareRequest) {
        EndSession(*socket);
        return;
    }
    // One request per session: what follows it is never read.
    disconnect(socket, nullptr, this, nullptr);
    // The question runs an event loop, in which the updater may go and take the socket
    // with its session: it is asked once the socket is done delivering the request.
    QTimer::singleShot(0, this, [this, guarded = QPointer<QLocalSocket>(socket)] { AnswerUpdateRequest(guarded); });
}

void MainWindow::AnswerUpdateRequest(const QPointer<QLocalSocket>& socket)
{
    if (socket == nullptr || socket->state() != QLocalSocket::ConnectedState) {
        return;
    }
    bool approved = false;
    QString reopen;
    if (QApplication::activeModalWidget() == nullptr) {
        showNormal();
        raise();
        activateWindow();
        approved = MaybeSave(&reopen);
    }
    if (socket == nullptr || socket->state() != QLocalSocket::ConnectedState) {
        return;
    }
    if (!approved) {
        reopen.clear();
    }
    const QString status = approved ? QStringLiteral("approved") : QStringLiteral("canceled");
    const QJsonObject answer{{QStringLiteral("reopen"), reopen}, {QStringLiteral("status"), status}};
    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
    if (approved) {
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

}  // namespace mw::gui
