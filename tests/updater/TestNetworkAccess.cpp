// The network set-up of the tests' build of the updater: it trusts only the certificate
// authority that MW_TEST_UPDATE_CA names and reaches every host through the loopback proxy
// port MW_TEST_UPDATE_PROXY, where the test's server answers in the update server's name.

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "updater/NetworkAccess.h"

namespace mw::updater {

void PrepareUpdateNetwork(QNetworkAccessManager& network)
{
    const quint16 port = qEnvironmentVariable("MW_TEST_UPDATE_PROXY").toUShort();
    // Without a port nothing is reachable: the proxy's address refuses the connection.
    network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port == 0 ? 1 : port));
}

void PrepareUpdateRequest(QNetworkRequest& request)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("MW_TEST_UPDATE_CA")));
    request.setSslConfiguration(configuration);
}

}  // namespace mw::updater
