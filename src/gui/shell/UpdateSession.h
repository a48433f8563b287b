#pragma once

#include <QtGlobal>
#include <QString>

namespace mw::gui {

/// The update program: the file "Updater" in the program's folder.
QString GetUpdaterPath();

/// True when the peer of the connected local socket `descriptor` runs as this process's
/// user, by the credentials the kernel recorded when it connected; false when they cannot
/// be read.
bool IsPeerOfThisUser(qintptr descriptor);

}  // namespace mw::gui
