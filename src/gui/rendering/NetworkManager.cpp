/*
 * Sends HTTP requests for the calling thread and hands back the result by callback, as a raw reply
 * or by blocking. Each sending path runs the same chain: the address check, a redirect policy that
 * makes Qt ask at each hop, then VerifyRedirects, which answers. Get and Post end in Connect,
 * which ties the reply's life and the callback to the finished signal; GetTile does likewise but
 * turns failures into an empty body. BlockingRequest builds on GetReply and PostReply and runs a
 * local event loop. Instances on different threads coordinate through the lock files that share
 * out the disk cache folders.
 */
#include "gui/rendering/NetworkManager.h"

#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadStorage>
#include <QTimer>
#include <QUrl>

#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "presentation/graphics/Map.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

// QThreadStorage deletes a thread's instance when that thread ends, so no code here frees one.
QThreadStorage<NetworkManager*>& Instances()
{
    static QThreadStorage<NetworkManager*> instances;
    return instances;
}

QString Translate(const char* text)
{
    return QCoreApplication::translate("mw::gui::NetworkManager", text);
}

// Checks the fully encoded form, close to what is sent, rather than the decoded text meant for
// reading.
bool IsAllowed(const QNetworkRequest& request)
{
    return presentation::IsFetchableUrl(request.url().toString(QUrl::FullyEncoded).toStdString());
}

QString MakeRefusal(const QNetworkRequest& request)
{
    return Translate("Refused to fetch %1: only http and https addresses are fetched")
        .arg(RedactUrl(request.url().toString()));
}

void CheckAllowed(const QNetworkRequest& request)
{
    if (!IsAllowed(request)) {
        MW_THROW(Exception(MakeRefusal(request)));
    }
}

/// A redirect is followed only to an address that passes IsFetchableUrl and never from
/// https down to http, hop by hop: Qt's own policies see only the schemes.
bool IsAllowedRedirect(const QUrl& from, const QUrl& to)
{
    // A step up from http to https passes here and still has to pass the address check. QUrl keeps
    // schemes in lower case, so a plain comparison is enough.
    if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https")) {
        return false;
    }
    return presentation::IsFetchableUrl(to.toString(QUrl::FullyEncoded).toStdString());
}

/// The request with every redirect hop left to VerifyRedirects.
QNetworkRequest WithVerifiedRedirects(QNetworkRequest request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

// Must be called before control returns to the event loop: under the user-verified policy Qt stops
// at each hop until redirectAllowed is emitted. `current` is shared so that the handler can move
// it along, as each hop is judged against the one before and not against the first address.
QNetworkReply* VerifyRedirects(QNetworkReply* reply)
{
    // The reply's own address already names the target when the signal comes.
    auto current = std::make_shared<QUrl>(reply->request().url());
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, current](const QUrl& target) {
        const QUrl to = current->resolved(target);
        if (IsAllowedRedirect(*current, to)) {
            *current = to;
            Q_EMIT reply->redirectAllowed();
            return;
        }
        MW_LOG(utils::Severity::Warning) << "NetworkManager: refused the redirect from "
                                         << RedactUrl(current->toString()).toStdString() << " to "
                                         << RedactUrl(to.toString()).toStdString();
        // abort() emits finished with an error, so callers waiting for that signal take their
        // normal failure path.
        reply->abort();
    });
    return reply;
}

/// The disk cache size from the settings store: the preferences object belongs to the GUI
/// thread, and instances are made on render threads too.
qint64 ReadDiskCacheSize()
{
    // An entry that is no number, zero or negative turns the disk cache off; a missing one gives
    // the preference's default.
    bool ok = false;
    const qint64 size = QSettings().value(QStringLiteral("diskCacheSize"), Preferences().diskCacheSize).toLongLong(&ok);
    return ok && size > 0 ? size : 0;
}

}  // namespace

NetworkManager::NetworkManager() : m_manager(new QNetworkAccessManager(this))
{
    // Each slot gets an equal share, so that eight instances together keep to the setting:
    // 80,000,000 bytes give 10,000,000 apiece, and fewer than 8 bytes give 0 and no cache.
    const qint64 size = ReadDiskCacheSize() / kDiskCacheSlots;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (size <= 0 || folder.isEmpty() || !QDir().mkpath(folder)) {
        return;
    }
    // One folder per live instance: a disk cache assumes that it alone writes its folder.
    for (int slot = 0; slot < kDiskCacheSlots; ++slot) {
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/network%1.lock").arg(slot));
        // A zero wait moves straight on to the next slot when another instance holds this one. The
        // lock file lies beside the cache folder, not in it, and stays locked as long as the
        // instance lives.
        if (lock->tryLock(0)) {
            m_slotLock = std::move(lock);
            m_slot = slot;
            break;
        }
    }
    if (m_slot < 0) {
        MW_LOG(utils::Severity::Info) << "NetworkManager: every disk cache slot is taken; replies are not cached";
        return;
    }
    auto* cache = new QNetworkDiskCache(m_manager);
    cache->setCacheDirectory(folder + QStringLiteral("/network%1").arg(m_slot));
    cache->setMaximumCacheSize(size);
    m_manager->setCache(cache);
}

// The explicit delete is needed for this order: members such as m_slotLock are destroyed before
// the QObject base deletes its children, so the lock would otherwise be given up while the cache
// still uses the folder.
NetworkManager::~NetworkManager()
{
    // Replies and the cache go first, then the slot is free for another instance.
    delete m_manager;
    m_manager = nullptr;
}

NetworkManager& NetworkManager::GetInstance()
{
    QThreadStorage<NetworkManager*>& instances = Instances();
    if (!instances.hasLocalData()) {
        instances.setLocalData(new NetworkManager());
    }
    return *instances.localData();
}

void NetworkManager::Connect(QNetworkReply* reply, const QObject& receiver, const Callback& callback,
                             bool throwOnError) const
{
    // Also when the receiver has gone: the reply must not wait for the thread's end.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // deleteLater, though connected first, takes effect only back in the event loop, so the reply
    // can still be read here. A receiver on another thread would get the call queued, perhaps
    // after that deletion, which is why the callers assert the thread.
    QObject::connect(reply, &QNetworkReply::finished, &receiver, [reply, callback, throwOnError] {
        // The barrier stands here, not in Qt's event dispatch, which exceptions must not cross.
        RunBehindBarrier([&] {
            if (reply->error() != QNetworkReply::NoError) {
                const QString text = DescribeReplyError(*reply);
                if (throwOnError) {
                    MW_THROW(Exception(text));
                }
                MW_LOG(utils::Severity::Error) << "NetworkManager: " << text;
                return;
            }
            callback(reply->readAll());
        });
    });
}

void NetworkManager::Get(const QNetworkRequest& request, const QObject& receiver, const Callback& callback,
                         bool throwOnError) const
{
    ASSERT(IsInObjectThread(receiver));
    CheckAllowed(request);
    Connect(VerifyRedirects(m_manager->get(WithVerifiedRedirects(request))), receiver, callback, throwOnError);
}

void NetworkManager::Get(const QString& url, const QObject& receiver, const Callback& callback,
                         bool throwOnError) const
{
    Get(MakeNetworkRequest(url), receiver, callback, throwOnError);
}

void NetworkManager::Post(const QNetworkRequest& request, const QByteArray& body, const QObject& receiver,
                          const Callback& callback, bool throwOnError) const
{
    ASSERT(IsInObjectThread(receiver));
    CheckAllowed(request);
    Connect(VerifyRedirects(m_manager->post(WithVerifiedRedirects(request), body)), receiver, callback, throwOnError);
}

void NetworkManager::Post(const QString& url, const QByteArray& body, const QObject& receiver,
                          const Callback& callback, bool throwOnError) const
{
    Post(MakeNetworkRequest(url), body, receiver, callback, throwOnError);
}

void NetworkManager::GetTile(const QNetworkRequest& request, const QObject& receiver, const Callback& callback) const
{
    ASSERT(IsInObjectThread(receiver));
    // Tested rather than thrown, because the callback must hear back in this case too. It cannot
    // tell an empty body sent by the server from a failure.
    if (!IsAllowed(request)) {
        MW_LOG(utils::Severity::Warning) << "NetworkManager: " << MakeRefusal(request);
        RunBehindBarrier([&] { callback(QByteArray()); });
        return;
    }
    QNetworkReply* reply = VerifyRedirects(m_manager->get(WithVerifiedRedirects(request)));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, &receiver, [reply, callback] {
        RunBehindBarrier([&] { callback(reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray()); });
    });
}

QNetworkReply* NetworkManager::GetReply(const QNetworkRequest& request) const
{
    CheckAllowed(request);
    return VerifyRedirects(m_manager->get(WithVerifiedRedirects(request)));
}

QNetworkReply* NetworkManager::GetReply(const QString& url) const
{
    return GetReply(MakeNetworkRequest(url));
}

QNetworkReply* NetworkManager::PostReply(const QNetworkRequest& request, const QByteArray& body) const
{
    CheckAllowed(request);
    return VerifyRedirects(m_manager->post(WithVerifiedRedirects(request), body));
}

QNetworkReply* NetworkManager::PostReply(const QString& url, const QByteArray& body) const
{
    return PostReply(MakeNetworkRequest(url), body);
}

void NetworkManager::ClearConnectionCache() const
{
    m_manager->clearConnectionCache();
}

QNetworkRequest MakeNetworkRequest(const QString& url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // The sending methods of NetworkManager replace this policy with the user-verified one; it
    // governs requests that are sent by other means.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

template <RequestType Type, class T>
QByteArray BlockingRequest(const T& request, const QByteArray& body, int timeoutMs)
{
    ASSERT(!IsGuiThread());
    const NetworkManager& manager = NetworkManager::GetInstance();
    std::unique_ptr<QNetworkReply> reply(Type == RequestType::Get ? manager.GetReply(request)
                                                                  : manager.PostReply(request, body));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A quit before exec is lost, so waiting on an already finished reply would last until the
    // timer fires.
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The reply's state decides, not the signal that ended the loop. The limit spans the whole
    // request, redirects included, so a slow but steady transfer is cut off as well.
    if (!reply->isFinished()) {
        reply->abort();
        MW_THROW(Exception(Translate("Request timed out")));
    }
    if (reply->error() != QNetworkReply::NoError) {
        MW_THROW(Exception(DescribeReplyError(*reply)));
    }
    return reply->readAll();
}

// The template's body is visible in this file alone, so these four are the combinations other code
// can link to; a new `T` needs its own lines here.
template QByteArray BlockingRequest<RequestType::Get, QNetworkRequest>(const QNetworkRequest&, const QByteArray&, int);
template QByteArray BlockingRequest<RequestType::Get, QString>(const QString&, const QByteArray&, int);
template QByteArray BlockingRequest<RequestType::Post, QNetworkRequest>(const QNetworkRequest&, const QByteArray&, int);
template QByteArray BlockingRequest<RequestType::Post, QString>(const QString&, const QByteArray&, int);

}  // namespace mw::gui
