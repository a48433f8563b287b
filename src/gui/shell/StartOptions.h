#pragma once

#include <QString>

namespace mw::gui {

/// The start-up switches of the command line, handed to the main window.
struct StartOptions {
    /// Opened at start; empty starts without a document.
    QString file;
    bool maximized = false;
    /// The deferred start-up work waits for no modal window and offers no start-up dialog.
    bool noDialog = false;
    /// A modified document is discarded on close without asking.
    bool noConfirm = false;
    bool noUpdate = false;
    /// Documents open without their lock file.
    bool noLock = false;
    /// The main window has the developers' Debug tab. Only a developer build sets it; no
    /// command-line option does.
    bool debug = false;
};

}  // namespace mw::gui
