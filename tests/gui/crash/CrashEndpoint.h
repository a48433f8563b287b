#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include "rendering/LoopbackServer.h"
#include "rendering/TestCertificates.h"

namespace mw::gui::test {

/// A crash-report endpoint on the loopback over HTTPS, trusted through an authority made for
/// the run while it lives. "/api/<status>/minidump/" answers that status ("/api/999/…" after
/// ten seconds, 302 with a redirect); it records the requests.
class CrashEndpoint {
public:
    CrashEndpoint() : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = m_previous;
        configuration.addCaCertificates(QSslCertificate::fromData(Certificates().authority, QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    CrashEndpoint(const CrashEndpoint&) = delete;
    CrashEndpoint& operator=(const CrashEndpoint&) = delete;
    ~CrashEndpoint() { QSslConfiguration::setDefaultConfiguration(m_previous); }

    QUrl UrlFor(int status) const
    {
        return QUrl(m_server.GetUrl(QStringLiteral("/api/%1/minidump/?sentry_key=abc").arg(status)));
    }
    std::vector<HttpRequest> GetRequests() const { return m_server.GetRequests(); }

private:
    static const TestCertificates& Certificates()
    {
        static const TestCertificates certificates = MakeTestCertificates();
        return certificates;
    }

    QSslConfiguration m_previous;
    LoopbackServer m_server{[](const HttpRequest& request) {
                                const int status = request.target.split('/').value(2).toInt();
                                return MakeResponse(status, "answer", "text/plain", status == 302 ? "/elsewhere" : "",
                                                    status == 999 ? 10000 : 0);
                            },
                            &Certificates()};
};

}  // namespace mw::gui::test
