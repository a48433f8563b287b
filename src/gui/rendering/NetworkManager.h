#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QLockFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace mw::gui {

/// The map code's one door to HTTP: one instance per thread, each with a disk cache of its
/// own. Replies reach a receiver that must live in the calling thread; the callback is
/// dropped when the receiver goes first. Only addresses that pass IsFetchableUrl are sent.
class NetworkManager : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(QByteArray)>;

    /// Disk cache folders shared out among the live instances of all processes.
    static constexpr int kDiskCacheSlots = 8;

    ~NetworkManager() override;

    /// The calling thread's instance, built on first use and destroyed with the thread.
    static NetworkManager& GetInstance();

    /// On failure: with `throwOnError` an Exception escapes into the receiver thread's event
    /// dispatch, else a log line; the callback is not called. A refused address fails at once.
    void Get(const QNetworkRequest& request, const QObject& receiver, const Callback& callback,
             bool throwOnError) const;
    void Get(const QString& url, const QObject& receiver, const Callback& callback, bool throwOnError) const;
    void Post(const QNetworkRequest& request, const QByteArray& body, const QObject& receiver,
              const Callback& callback, bool throwOnError) const;
    void Post(const QString& url, const QByteArray& body, const QObject& receiver, const Callback& callback,
              bool throwOnError) const;
    /// The callback always hears back once, with an empty body on any failure (during the
    /// call for a refused address); nothing is logged or thrown.
    void GetTile(const QNetworkRequest& request, const QObject& receiver, const Callback& callback) const;

    /// A started request; the caller owns the reply. A refused address throws Exception.
    QNetworkReply* GetReply(const QNetworkRequest& request) const;
    QNetworkReply* GetReply(const QString& url) const;
    QNetworkReply* PostReply(const QNetworkRequest& request, const QByteArray& body) const;
    QNetworkReply* PostReply(const QString& url, const QByteArray& body) const;

    void ClearConnectionCache() const;

    /// The disk cache slot of this instance, -1 when all were taken.
    int GetDiskCacheSlot() const { return m_slot; }

private:
    NetworkManager();

    void Connect(QNetworkReply* reply, const QObject& receiver, const Callback& callback, bool throwOnError) const;

    QNetworkAccessManager* m_manager = nullptr;
    std::unique_ptr<QLockFile> m_slotLock;
    int m_slot = -1;
};

/// A request for the address parsed leniently, following only redirects that stay as safe.
QNetworkRequest MakeNetworkRequest(const QString& url);

enum class RequestType { Get, Post };

/// Waits for the reply in a local event loop; not on the GUI thread (internal check
/// "!IsGuiThread()"). A failed transfer throws Exception with its description, a wait longer
/// than `timeoutMs` throws "Request timed out". `T` is QNetworkRequest or QString (an
/// address); Get ignores `body`.
template <RequestType Type, class T>
QByteArray BlockingRequest(const T& request, const QByteArray& body, int timeoutMs);

}  // namespace mw::gui
