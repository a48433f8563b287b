#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QThread>
#include <QUrl>

class QTcpServer;

namespace mw::gui::test {

struct TestCertificates;

/// One request as the server read it.
struct HttpRequest {
    QByteArray method;
    /// Path and query as sent.
    QByteArray target;
    /// Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QUrl GetUrl() const { return QUrl(QString::fromLatin1(target)); }
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "image/png";
    /// Sent as "Location" (redirects).
    QByteArray location;
    /// The answer leaves this long after the request came in.
    int delayMs = 0;
};

HttpResponse MakeResponse(int status, const QByteArray& body, const QByteArray& contentType = "text/plain",
                          const QByteArray& location = {}, int delayMs = 0);

/// An HTTP server on 127.0.0.1 in a thread of its own, so that the test thread may block
/// while it answers. One request per connection.
class LoopbackServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    /// With `certificates`, the server speaks HTTPS only, with their server certificate.
    explicit LoopbackServer(Handler handler, const TestCertificates* certificates = nullptr);
    ~LoopbackServer();

    /// "http://127.0.0.1:<port>" (or https) followed by `pathAndQuery`.
    QString GetUrl(const QString& pathAndQuery) const;
    std::vector<HttpRequest> GetRequests() const;
    void ClearRequests();

private:
    HttpResponse Answer(const HttpRequest& request);

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    bool m_secure = false;
};

/// A PNG of the size filled with the colour.
QByteArray MakePng(const QColor& color, int width = 256, int height = 256);
/// The colour the tile handler gives tile (x, y) at zoom z.
QColor TileColor(int x, int y, int z);
/// Answers "/tiles/<z>/<x>/<y>.png" with a PNG of TileColor, everything else with 404.
HttpResponse ServeTile(const HttpRequest& request);
/// (z, x, y) of a tile path, or (-1, -1, -1).
std::tuple<int, int, int> ParseTilePath(const QByteArray& target);

/// Runs `action` on a new thread with an event dispatcher and returns its result; rethrows
/// what it threw.
template <class F>
auto RunOnWorker(F&& action) -> decltype(action())
{
    using R = decltype(action());
    std::exception_ptr error;
    if constexpr (std::is_void_v<R>) {
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                action();
            } catch (...) {
                error = std::current_exception();
            }
        }));
        thread->start();
        thread->wait();
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        R result{};
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                result = action();
            } catch (...) {
                error = std::current_exception();
            }
        }));
        thread->start();
        thread->wait();
        if (error) {
            std::rethrow_exception(error);
        }
        return result;
    }
}

}  // namespace mw::gui::test
