#pragma once

#include <QString>

namespace mw::gui {

/// Shows a message in the main window's status bar for as long as it lives, then puts
/// back the message it replaced, unless something else has been shown meanwhile.
/// Does nothing without a main window.
class ScopedStatusMessage {
public:
    explicit ScopedStatusMessage(const QString& text);
    ScopedStatusMessage(const ScopedStatusMessage&) = delete;
    ScopedStatusMessage& operator=(const ScopedStatusMessage&) = delete;
    ~ScopedStatusMessage();

private:
    QString m_text;
    QString m_previous;
};

}  // namespace mw::gui
