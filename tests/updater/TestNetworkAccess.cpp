// The network set-up of the tests' build of the updater: it trusts only the certificate
// authority that MW_TEST_UPDATE_CA names and reaches every host through the loopback proxy
// port MW_TEST_UPDATE_PROXY, where the test's server answers in the update server's name.
// For runs of the whole program it also plays the user: every button whose text is listed in
// MW_TEST_UPDATE_PRESS (separated by "|") is pressed once when it shows.

#include <memory>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "updater/NetworkAccess.h"

namespace mw::updater {

namespace {

void PressListedButtons()
{
    const QStringList texts = qEnvironmentVariable("MW_TEST_UPDATE_PRESS").split('|', Qt::SkipEmptyParts);
    if (texts.isEmpty()) {
        return;
    }
    auto* timer = new QTimer(qApp);
    auto pressed = std::make_shared<QSet<QString>>();
    QObject::connect(timer, &QTimer::timeout, [texts, pressed] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->isEnabled() && texts.contains(button->text()) &&
                    !pressed->contains(button->text())) {
                    pressed->insert(button->text());
                    button->click();
                    return;
                }
            }
        }
    });
    timer->start(100);
}

}  // namespace

void PrepareUpdateNetwork(QNetworkAccessManager& network)
{
    PressListedButtons();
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
