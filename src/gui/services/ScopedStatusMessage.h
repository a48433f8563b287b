#pragma once

#include <QString>

namespace mw::gui {

/// Shows a message in the main window's status bar for as long as it lives, then puts
/// back the message it replaced, unless something else has been shown meanwhile. Nested
/// messages restore in reverse order. Logs the message; shows nothing without a main window.
class ScopedStatusMessage {
public:
    explicit ScopedStatusMessage(const QString& message);
    ScopedStatusMessage(const ScopedStatusMessage&) = delete;
    ScopedStatusMessage& operator=(const ScopedStatusMessage&) = delete;
    /// Never throws.
    ~ScopedStatusMessage();

private:
    QString m_previous;
    QString m_message;
};

}  // namespace mw::gui
