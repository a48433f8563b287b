#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace mw::gui::test {

/// Receives the URLs of a scheme handed to the desktop while it lives, so that nothing is
/// launched.
class DesktopUrlRecorder : public QObject {
    Q_OBJECT

public:
    explicit DesktopUrlRecorder(const QString& scheme = QStringLiteral("file")) : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "Open");
    }
    ~DesktopUrlRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> urls;
    Q_INVOKABLE void Open(const QUrl& url) { urls.append(url); }

private:
    QString m_scheme;
};

}  // namespace mw::gui::test
