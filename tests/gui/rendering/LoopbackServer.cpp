/*
 * Runs a small HTTP or HTTPS server in its own thread and makes the coloured tiles that tests
 * fetch from it. The constructor starts listening and moves the server to the thread, where
 * connections are then accepted, read and answered. Bytes gather per socket until TakeRequest
 * finds a whole request, Answer records it and asks the handler, and Format turns the reply into
 * bytes once its delay is over. The handler thus runs on the server's thread, and the recorded
 * requests are shared with the test thread under a mutex.
 */
#include "LoopbackServer.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "TestCertificates.h"

#include <QBuffer>
#include <QImage>
#include <QMetaObject>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace mw::gui::test {

namespace {

/// A complete request at the start of `buffer`, which it leaves; false while one is partial.
bool TakeRequest(QByteArray& buffer, HttpRequest& request)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return false;
    }
    // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    // Without the header this is 0, so a request with no body is complete at the blank line.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // The 4 is the blank line's "\r\n\r\n". With `end` at 100 and a length of 20, 124 bytes are
    // needed; until then the buffer stays untouched and is parsed anew when more arrives.
    if (buffer.size() < end + 4 + length) {
        return false;
    }
    request.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    return true;
}

QByteArray Format(const HttpResponse& response)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    text += "Content-Type: " + response.contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.location.isEmpty()) {
        text += "Location: " + response.location + "\r\n";
    }
    text += "Connection: close\r\n\r\n";
    return text + response.body;
}

/// Wraps each accepted connection in TLS before it is handed out.
class SecureServer : public QTcpServer {
public:
    explicit SecureServer(const TestCertificates& certificates)
        : m_certificate(certificates.serverCertificate, QSsl::Pem), m_key(certificates.serverKey, QSsl::Rsa, QSsl::Pem)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // A child of the server, so it lives in the server's thread and goes with it at the
        // latest.
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // The certificate and key must be in place before encryption starts, as the handshake uses
        // them.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
        // An override of incomingConnection has to queue the socket itself, or
        // nextPendingConnection would not hand it out.
        addPendingConnection(socket);
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

}  // namespace

LoopbackServer::LoopbackServer(Handler handler, const TestCertificates* certificates)
    : m_handler(std::move(handler)), m_secure(certificates != nullptr)
{
    // Created without a parent, because Qt does not move an object that has one to another thread.
    m_server = certificates ? new SecureServer(*certificates) : new QTcpServer();
    m_server->listen(QHostAddress::LocalHost);
    // The system picks a free port, since listen is given none. It is stored before the thread
    // starts and does not change, so GetUrl reads it without a lock.
    m_port = m_server->serverPort();
    QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
        // One signal may stand for several connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // Owned by the readyRead lambda, so each connection has its own buffer for as long as
            // it is connected to that signal.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                HttpRequest request;
                if (!TakeRequest(*buffer, request)) {
                    return;
                }
                const HttpResponse response = Answer(request);
                // A timer delays the answer without blocking the thread, so other connections are
                // served meanwhile. With the socket as context, the answer is dropped if the
                // socket is gone by then.
                QTimer::singleShot(response.delayMs, socket, [socket, response] {
                    socket->write(Format(response));
                    // Closes only after the bytes just written have been sent.
                    socket->disconnectFromHost();
                });
            });
        }
    });
    // Accepts and answers in its own thread.
    m_server->moveToThread(&m_thread);
    m_thread.start();
}

LoopbackServer::~LoopbackServer()
{
    // The server and its sockets must be deleted in their own thread, which needs its event loop
    // still running, hence before quit. The call blocks until that is done, so it would deadlock
    // if made from the server's thread.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString LoopbackServer::GetUrl(const QString& pathAndQuery) const
{
    // The path goes in last, so a "%20" in it is not taken for a placeholder.
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(pathAndQuery);
}

std::vector<HttpRequest> LoopbackServer::GetRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackServer::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

HttpResponse LoopbackServer::Answer(const HttpRequest& request)
{
    {
        // The lock ends before the handler is called, so a slow handler does not hold up
        // GetRequests, and a handler may call it too.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    return m_handler(request);
}

HttpResponse MakeResponse(int status, const QByteArray& body, const QByteArray& contentType,
                          const QByteArray& location, int delayMs)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    response.location = location;
    response.delayMs = delayMs;
    return response;
}

QByteArray MakePng(const QColor& color, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor TileColor(int x, int y, int z)
{
    // Neighbouring tiles differ, but colours repeat every 5 tiles and every 10 zoom levels. Tile
    // (1, 0) at zoom 1 is (70, 30, 50).
    return QColor(30 + 40 * (x % 5), 30 + 40 * (y % 5), 30 + 20 * (z % 10));
}

std::tuple<int, int, int> ParseTilePath(const QByteArray& target)
{
    const QList<QByteArray> parts = target.split('?').value(0).split('/');
    // "", "tiles", z, x, "y.png"
    if (parts.size() != 5 || parts[1] != "tiles" || !parts[4].endsWith(".png")) {
        return {-1, -1, -1};
    }
    // The path has zoom first: "/tiles/1/0/3.png" gives (1, 0, 3), after the 4 characters of
    // ".png" are cut from the last part.
    return {parts[2].toInt(), parts[3].toInt(), parts[4].chopped(4).toInt()};
}

HttpResponse ServeTile(const HttpRequest& request)
{
    const auto [z, x, y] = ParseTilePath(request.target);
    if (z < 0) {
        return MakeResponse(404, "missing");
    }
    return MakeResponse(200, MakePng(TileColor(x, y, z)), "image/png");
}

}  // namespace mw::gui::test
