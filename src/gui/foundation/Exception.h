#pragma once

#include <QException>
#include <QString>

namespace mw::gui {

/// What kind of failure a GUI exception reports, where a caller acts on the kind and not
/// only shows the message.
enum class ExceptionCode : int {
    /// Any failure whose message says all there is.
    Failure,
    /// Another program holds the lock of the file.
    FileInUse,
};

/// The GUI's own error: it carries a ready, translated message for the user and crosses
/// from a worker thread to the waiting one through a future. what() is not the message;
/// GetMessage() is.
class Exception : public QException {
public:
    explicit Exception(const QString& message) : m_message(message) {}
    Exception(ExceptionCode code, const QString& message) : m_code(code), m_message(message) {}

    ExceptionCode GetCode() const noexcept { return m_code; }
    const QString& GetMessage() const noexcept { return m_message; }

    void raise() const override { throw *this; }
    /// A heap copy owned by the caller (Qt's future machinery).
    Exception* clone() const override { return new Exception(*this); }

private:
    ExceptionCode m_code = ExceptionCode::Failure;
    QString m_message;
};

}  // namespace mw::gui
