#pragma once

#include <map>
#include <utility>

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

class QSslSocket;

namespace mw::updater::test {

/// The update server on loopback, reached as an HTTPS proxy: a client asks to be connected
/// to the update server, and the TLS connection that follows is answered here, with a
/// certificate for the update server's name from a certificate authority made by the openssl
/// program for this run. The tests' build of the updater trusts only that authority.
class TestUpdateServer : public QTcpServer {
public:
    struct Response {
        Response(int status_ = 200, QByteArray body_ = {}, QByteArray headers_ = {}, qsizetype stallAfter_ = -1)
            : status(status_), body(std::move(body_)), headers(std::move(headers_)), stallAfter(stallAfter_)
        {
        }
        int status;
        QByteArray body;
        /// Header lines to add, each ended by CR LF.
        QByteArray headers;
        /// Sends the headers and this many bytes of the body, then holds the connection open.
        qsizetype stallAfter;
    };

    TestUpdateServer();
    ~TestUpdateServer() override;

    /// Points the tests' network set-up of this process and of its children at this server.
    void Install() const;
    void SetResponse(const QString& path, const Response& response);
    /// The paths requested so far, in order.
    const QStringList& GetRequests() const { return m_requests; }
    /// The hosts the proxy was asked to connect to.
    const QStringList& GetTunnels() const { return m_tunnels; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Answer(QSslSocket* socket, const QString& path);

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::map<QString, Response> m_responses;
    QStringList m_requests;
    QStringList m_tunnels;
};

}  // namespace mw::updater::test
