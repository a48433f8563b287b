#pragma once

#include <exception>
#include <functional>
#include <vector>

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QByteArray;

namespace mw::gui {

/// Talks to an OGC Web Map Service whose settings come from a map-service layer's stored
/// address: the service address with the query items "version", "format" and "layers".
/// Requests only read the settings, so one client may serve several threads.
class WmsClient : public QObject {
    Q_OBJECT

public:
    struct Layer {
        QString name;
        QString title;
        std::vector<Layer> layers;
        /// Degrees: left west, right east; top and bottom as the document's element orders them.
        QRectF boundingBox;
        QString abstract;
        QStringList keywords;
        QStringList crs;
    };

    struct Capabilities {
        std::vector<Layer> layers;
        QStringList formats;
        QString version;
    };

    WmsClient(const QString& url, QObject* parent);
    ~WmsClient() override;

    /// `boundingBox` in the units of `crs` (x easting or longitude); an empty `crs` means the
    /// current project's (GUI thread only). The callback gets an image exactly once: during
    /// the call when a check fails, else later on the receiver's thread; a failed transfer
    /// gives the text image "Unable to fetch image".
    void GetMap(const QRectF& boundingBox, const QSize& size, const QString& crs, const QObject& receiver,
                const std::function<void(QImage)>& callback) const;
    /// A failed transfer or an unreadable document ends in Exception: handed to `failed` on the
    /// receiver's thread when given, else shown at the reply barrier.
    void GetCapabilities(const QObject& receiver, const std::function<void(Capabilities)>& callback,
                         const std::function<void(std::exception_ptr)>& failed = {}) const;

    /// The GetMap address as sent, or an empty URL when the settings lack something.
    QUrl MakeGetMapUrl(const QRectF& boundingBox, const QSize& size, const QString& crs) const;

    /// Reads a capabilities document. The callback gets what was read once the root element
    /// was accepted; then an unreadable document throws Exception "Unable to parse XML:...".
    static void ReadCapabilities(const QByteArray& body, const std::function<void(Capabilities)>& callback);
    /// The picture of a GetMap answer: the decoded image, else the text image of the
    /// exception report or of "Unable to fetch image".
    static QImage ReadMapReply(const QByteArray& body, const QSize& size);

    const QString& GetUrl() const { return m_url; }
    const QString& GetVersion() const { return m_version; }
    const QString& GetLayers() const { return m_layers; }
    const QString& GetFormat() const { return m_format; }

private:
    QString m_url;
    QString m_version;
    QString m_layers;
    QString m_format;
};

}  // namespace mw::gui
