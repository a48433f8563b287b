#pragma once

#include <QNetworkReply>
#include <QString>

namespace mw::updater {

/// The user text of a failed update check, chosen from the HTTP status (0 for none) and the
/// network error.
QString GetNetworkErrorText(int httpStatus, QNetworkReply::NetworkError error);

}  // namespace mw::updater
