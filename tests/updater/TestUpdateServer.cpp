/*
 * Plays the update server on a loopback port: it takes plain connections as an HTTP proxy, turns
 * each accepted tunnel into a TLS connection and answers the request inside it from a table of
 * prepared responses. The constructor makes the certificates with the openssl program and starts
 * listening. Install must then run before the updater sets up its network, because the port and
 * the authority reach it through environment variables. Requested hosts and paths are recorded as
 * they come, so a test can check what was contacted.
 */
#include "updater/TestUpdateServer.h"

#include <stdexcept>

#include <QFile>
#include <QProcess>
#include <QSslSocket>

#include "updater/BuildSettings.h"

namespace mw::updater::test {

namespace {

// waitForFinished also returns false when the program cannot be started, so a missing openssl ends
// here just like a failed one or one that takes over 60 seconds. File names in the arguments are
// relative to `folder`.
void RunOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        throw std::runtime_error("openssl failed: " + openssl.readAllStandardError().toStdString());
    }
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

}  // namespace

TestUpdateServer::TestUpdateServer()
{
    const QString folder = m_dir.path();
    const QString host = QString::fromUtf8(kUpdateServer);
    RunOpenssl(folder, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                        "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Marlowen test authority", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"});
    RunOpenssl(folder, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                        "server.key", "-out", "server.csr", "-subj", "/CN=" + host});
    // By default openssl x509 does not take extensions over from the request, so the host name
    // goes in through this file.
    QFile extensions(m_dir.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write(("subjectAltName=DNS:" + host + "\nextendedKeyUsage=serverAuth\n").toUtf8()) < 0) {
        throw std::runtime_error("cannot write the certificate extensions");
    }
    // Closing writes out what is buffered; openssl reads the file next.
    extensions.close();
    RunOpenssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                        "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    m_certificate = QSslCertificate(ReadAll(m_dir.filePath("server.pem")));
    m_key = QSslKey(ReadAll(m_dir.filePath("server.key")), QSsl::Ec);
    // Port 0 lets the system choose a free port, which Install reads back with serverPort().
    if (m_certificate.isNull() || m_key.isNull() || !listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("cannot start the test update server");
    }
}

TestUpdateServer::~TestUpdateServer()
{
    qunsetenv("MW_TEST_UPDATE_PROXY");
    qunsetenv("MW_TEST_UPDATE_CA");
}

void TestUpdateServer::Install() const
{
    qputenv("MW_TEST_UPDATE_PROXY", QByteArray::number(serverPort()));
    qputenv("MW_TEST_UPDATE_CA", QFile::encodeName(m_dir.filePath("ca.pem")));
}

void TestUpdateServer::SetResponse(const QString& path, const Response& response)
{
    m_responses[path] = response;
}

void TestUpdateServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The first head is the proxy request, the second the request inside the tunnel.
    auto buffer = std::make_shared<QByteArray>();
    // A head can arrive in pieces, so the bytes are gathered per connection until the blank line.
    // For `CONNECT host:443 HTTP/1.1` words[1] is `host:443`; inside the tunnel it is the path.
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->clear();
        if (!socket->isEncrypted()) {
            if (words.size() < 2 || words[0] != "CONNECT") {
                socket->abort();
                return;
            }
            m_tunnels.append(QString::fromLatin1(words[1]));
            socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            // The reply has to leave unencrypted before the handshake starts, as the client begins
            // TLS only after reading it.
            socket->flush();
            socket->startServerEncryption();
            return;
        }
        Answer(socket, words.size() >= 2 ? QString::fromLatin1(words[1]) : QString());
    });
}

void TestUpdateServer::Answer(QSslSocket* socket, const QString& path)
{
    m_requests.append(path);
    const auto found = m_responses.find(path);
    const Response response = found != m_responses.end() ? found->second : Response{404, "not found"};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\nContent-Length: " +
                      QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n" + response.headers +
                      "\r\n";
    socket->write(head);
    // Content-Length above names the full body, so a client that got only these bytes keeps
    // waiting for the rest.
    if (response.stallAfter >= 0) {
        socket->write(response.body.left(response.stallAfter));
        return;
    }
    socket->write(response.body);
    // Closed once every byte has gone out: closing with encrypted bytes still queued can cut
    // the answer short.
    const auto closeWhenSent = [socket] {
        if (socket->bytesToWrite() == 0 && socket->encryptedBytesToWrite() == 0) {
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QSslSocket::bytesWritten, socket, closeWhenSent);
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, closeWhenSent);
    // Everything may already be out, and then no further signal would come to close the
    // connection.
    closeWhenSent();
}

}  // namespace mw::updater::test
