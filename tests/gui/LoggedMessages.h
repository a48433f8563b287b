#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace mw::gui::test {

/// Records what Qt and the program log while it lives, and hands every message on to the
/// handler before it. One at a time.
class LoggedMessages {
public:
    LoggedMessages() : m_previous(qInstallMessageHandler(&LoggedMessages::Record)) { Current() = this; }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;
    ~LoggedMessages()
    {
        Current() = nullptr;
        qInstallMessageHandler(m_previous);
    }

    /// The messages so far that contain `text`.
    QStringList Containing(const QString& text) const { return m_messages.filter(text); }

private:
    static LoggedMessages*& Current()
    {
        static LoggedMessages* current = nullptr;
        return current;
    }
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LoggedMessages* current = Current();
        if (current == nullptr) {
            return;
        }
        current->m_messages.append(message);
        if (current->m_previous != nullptr) {
            current->m_previous(type, context, message);
        }
    }

    QtMessageHandler m_previous;
    QStringList m_messages;
};

}  // namespace mw::gui::test
