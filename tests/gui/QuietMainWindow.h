#pragma once

#include <memory>

#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"

namespace mw::gui::test {

/// The program's main window without the start-up dialog, the update check and the
/// questions before closing, as the window tests need it.
inline std::unique_ptr<MainWindow> MakeQuietMainWindow()
{
    StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    return std::make_unique<MainWindow>(options);
}

}  // namespace mw::gui::test
