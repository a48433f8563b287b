/*
 * Both hooks are empty, so Qt's own network defaults apply.
 */
#include "updater/NetworkAccess.h"

namespace mw::updater {

void PrepareUpdateNetwork(QNetworkAccessManager&) {}

void PrepareUpdateRequest(QNetworkRequest&) {}

}  // namespace mw::updater
