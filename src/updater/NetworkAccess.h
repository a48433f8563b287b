#pragma once

class QNetworkAccessManager;
class QNetworkRequest;

namespace mw::updater {

/// Sets up the manager of the update requests. The program's own build leaves the system's
/// proxies and certificate authorities in place; the tests' build points both at its
/// loopback server.
void PrepareUpdateNetwork(QNetworkAccessManager& network);
/// Sets up one update request the same way.
void PrepareUpdateRequest(QNetworkRequest& request);

}  // namespace mw::updater
