#pragma once

#include <QException>
#include <QString>

namespace mw::gui {

/// The GUI's own error: it carries a ready, translated message for the user and crosses
/// from a worker thread to the waiting one through a future. what() is not the message;
/// GetMessage() is.
class Exception : public QException {
public:
    explicit Exception(const QString& message) : m_message(message) {}

    const QString& GetMessage() const noexcept { return m_message; }

    void raise() const override { throw *this; }
    /// A heap copy owned by the caller (Qt's future machinery).
    Exception* clone() const override { return new Exception(*this); }

private:
    QString m_message;
};

}  // namespace mw::gui
