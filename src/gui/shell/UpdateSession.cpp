#include "gui/shell/UpdateSession.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

namespace mw::gui {

QString GetUpdaterPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Updater");
}

bool IsPeerOfThisUser(qintptr descriptor)
{
    if (descriptor < 0) {
        return false;
    }
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof(credentials)) {
        return false;
    }
    return credentials.uid == geteuid();
}

}  // namespace mw::gui
