/*
 * Tests NetworkManager and BlockingRequest against a local server whose path picks the outcome: a
 * tile, an error, a delay, a redirect or an echo. Callbacks arrive through the event loop, so
 * tests wait with qWaitFor and then process events once more to catch a second call. Blocking
 * requests run on worker threads, since the GUI thread is refused. Requests recorded by the server
 * show whether anything was sent at all, and the query "key=secret123" shows whether a message
 * gives away part of an address.
 */
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "LoopbackServer.h"
#include "gui/foundation/Exception.h"
#include "gui/rendering/NetworkManager.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::MakeResponse;
using test::LoopbackServer;
using test::RunOnWorker;

// Runs on the server's thread. The query is cut off before the comparison, so
// "/error?key=secret123" still finds "/error".
HttpResponse Serve(const HttpRequest& request)
{
    const QByteArray path = request.target.split('?').value(0);
    if (path == "/tile") {
        return MakeResponse(200, test::MakePng(Qt::green));
    }
    if (path == "/error") {
        return MakeResponse(500, "broken", "text/plain");
    }
    if (path == "/slow") {
        // Held back for 3 s, well beyond the 300 ms that the timeout case allows.
        return MakeResponse(200, "late", "text/plain", {}, 3000);
    }
    if (path == "/redirect") {
        return MakeResponse(302, {}, "text/plain", "/tile");
    }
    if (path == "/echo") {
        return MakeResponse(200, request.body, "text/plain");
    }
    return MakeResponse(404, "missing", "text/plain");
}

class NetworkManagerTest : public ::testing::Test {
protected:
    QString Url(const char* path) const { return m_server.GetUrl(QString::fromLatin1(path)); }

    LoopbackServer m_server{Serve};
};

TEST_F(NetworkManagerTest, EachThreadHasItsOwnInstanceWithItsOwnDiskCacheSlot)
{
    NetworkManager& main = NetworkManager::GetInstance();
    EXPECT_EQ(&main, &NetworkManager::GetInstance());
    ASSERT_GE(main.GetDiskCacheSlot(), 0);

    // Two live workers at once: three instances, three folders.
    QSemaphore started;
    QSemaphore release;
    std::promise<std::pair<const NetworkManager*, int>> first;
    std::promise<std::pair<const NetworkManager*, int>> second;
    // The thread reports its instance and slot and then stays alive until released. Without that,
    // the first could end and return its slot before the second asks for one.
    const auto worker = [&](std::promise<std::pair<const NetworkManager*, int>>& result) {
        return QThread::create([&] {
            NetworkManager& instance = NetworkManager::GetInstance();
            result.set_value({&instance, instance.GetDiskCacheSlot()});
            started.release();
            release.acquire();
        });
    };
    std::unique_ptr<QThread> a(worker(first));
    std::unique_ptr<QThread> b(worker(second));
    a->start();
    b->start();
    started.acquire(2);
    const auto [instanceA, slotA] = first.get_future().get();
    const auto [instanceB, slotB] = second.get_future().get();
    // Both results have been read by now. The instances may go with their threads, so afterwards
    // only their addresses are compared.
    release.release(2);
    a->wait();
    b->wait();
    EXPECT_NE(instanceA, &main);
    EXPECT_NE(instanceA, instanceB);
    EXPECT_GE(slotA, 0);
    EXPECT_GE(slotB, 0);
    EXPECT_NE(slotA, slotB);
    EXPECT_NE(slotA, main.GetDiskCacheSlot());
    EXPECT_NE(slotB, main.GetDiskCacheSlot());

    // Ended threads give their slots back: a long run of threads never runs out.
    for (int i = 0; i < 2 * NetworkManager::kDiskCacheSlots; ++i) {
        const int slot = RunOnWorker([] { return NetworkManager::GetInstance().GetDiskCacheSlot(); });
        ASSERT_GE(slot, 0) << i;
        EXPECT_NE(slot, main.GetDiskCacheSlot());
    }
}

TEST_F(NetworkManagerTest, ReceiverOfAnotherThreadFailsTheCheckAndSendsNothing)
{
    QThread thread;
    QObject receiver;
    // The thread is never started; belonging to it is enough to make the receiver a foreign one.
    receiver.moveToThread(&thread);
    bool called = false;
    const auto callback = [&](const QByteArray&) { called = true; };
    const NetworkManager& manager = NetworkManager::GetInstance();
    // Goes through Get, Post and GetTile in turn, with both values of the error flag among them.
    for (int form = 0; form < 3; ++form) {
        try {
            if (form == 0) {
                manager.Get(Url("/tile"), receiver, callback, false);
            } else if (form == 1) {
                manager.Post(Url("/echo"), "body", receiver, callback, true);
            } else {
                manager.GetTile(MakeNetworkRequest(Url("/tile")), receiver, callback);
            }
            ADD_FAILURE() << "no check failed for form " << form;
        } catch (const std::runtime_error& error) {
            // The message has to name the failed condition, so that an unrelated runtime error
            // does not pass for the check.
            EXPECT_NE(std::string(error.what()).find("IsInObjectThread(receiver)"), std::string::npos) << error.what();
        }
    }
    // Gives a request that was sent after all the time to reach the server before the list is
    // looked at.
    QTest::qWait(200);
    EXPECT_TRUE(m_server.GetRequests().empty());
    EXPECT_FALSE(called);
}

TEST_F(NetworkManagerTest, GetTileCallsBackOnceWithTheBodyOrEmpty)
{
    // Failures are reported as an empty body, and the redirect has to be followed to the tile it
    // points to.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"/tile", test::MakePng(Qt::green)},
        {"/missing", QByteArray()},
        {"/error", QByteArray()},
        {"/redirect", test::MakePng(Qt::green)},
    };
    QObject receiver;
    for (const auto& [path, expected] : cases) {
        std::vector<QByteArray> bodies;
        NetworkManager::GetInstance().GetTile(MakeNetworkRequest(Url(path)), receiver,
                                              [&](const QByteArray& body) { bodies.push_back(body); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bodies.empty(); }, 5000)) << path;
        // A second callback that is already queued would arrive here and fail the count below.
        QCoreApplication::processEvents();
        ASSERT_EQ(bodies.size(), 1u) << path;
        EXPECT_EQ(bodies.front(), expected) << path;
    }
}

TEST_F(NetworkManagerTest, FailedGetLogsOrReportsWithoutTheAddressSecretsAndNeverCallsBack)
{
    QObject receiver;
    for (const bool throwOnError : {false, true}) {
        utils::LogCapture log;
        bool called = false;
        NetworkManager::GetInstance().Get(Url("/missing?key=secret123"), receiver,
                                          [&](const QByteArray&) { called = true; }, throwOnError);
        // There is no callback to wait for on failure, so the log entry with the status is the
        // sign that the request is over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.GetText().find("404") != std::string::npos; }, 5000))
            << log.GetText();
        QCoreApplication::processEvents();
        EXPECT_FALSE(called);
        const std::vector<utils::LogRecord> records = log.GetRecords();
        std::vector<utils::LogRecord> failures;
        // The secret is looked for in every record, not just in those about the failure.
        for (const utils::LogRecord& record : records) {
            if (record.message.find("404") != std::string::npos) {
                failures.push_back(record);
            }
            EXPECT_EQ(record.message.find("secret123"), std::string::npos) << record.message;
        }
        ASSERT_EQ(failures.size(), 1u) << log.GetText();
        // Searching backwards from position 0 matches only at the start, so the record has to
        // begin with the exception's type.
        if (throwOnError) {
            // Through the barrier, which shows it on this thread, without the secret, in a
            // box that the test closes.
            EXPECT_EQ(failures[0].message.rfind("mw::gui::Exception: ", 0), 0u) << failures[0].message;
            QStringList shown;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box != nullptr && box->isVisible()) {
                    shown.append(box->text());
                    // Deleting the box closes it, so it is not left on screen for later tests. The
                    // loop runs over a list returned by value, which the deletion does not change.
                    delete box;
                }
            }
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            EXPECT_TRUE(shown[0].contains(QStringLiteral("404"))) << shown[0].toStdString();
            EXPECT_FALSE(shown[0].contains(QStringLiteral("secret123"))) << shown[0].toStdString();
        } else {
            EXPECT_EQ(failures[0].severity, utils::Severity::Error);
        }
    }
}

TEST_F(NetworkManagerTest, RefusesAddressesOtherThanHttpAndHttps)
{
    QObject receiver;
    const NetworkManager& manager = NetworkManager::GetInstance();
    // The last address has an allowed scheme but no host, and is refused like the others.
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x?key=secret123"),
                              QStringLiteral("http:///nohost")}) {
        bool called = false;
        EXPECT_THROW(manager.Get(url, receiver, [&](const QByteArray&) { called = true; }, false), Exception)
            << url.toStdString();
        // The delete matters only if no exception comes: it then frees the reply that was
        // returned.
        EXPECT_THROW(delete manager.GetReply(url), Exception);
        // Optional, so that a call with an empty body can be told from no call at all.
        std::optional<QByteArray> tile;
        manager.GetTile(MakeNetworkRequest(url), receiver, [&](const QByteArray& body) { tile = body; });
        // Answered during the call.
        ASSERT_TRUE(tile.has_value());
        EXPECT_TRUE(tile->isEmpty());
        EXPECT_FALSE(called);
    }
}

TEST_F(NetworkManagerTest, BlockingRequestReturnsTheBodyOrThrows)
{
    // Either `body` or `error` is set: a case expects the echoed bytes or a part of the
    // exception's message.
    struct Case {
        RequestType type;
        const char* path;
        int timeoutMs;
        std::optional<QByteArray> body;
        const char* error;
    };
    // The first case also passes "payload", yet expects an empty echo, as a GET sends no body.
    const std::vector<Case> cases{
        {RequestType::Get, "/echo", 5000, QByteArray(), nullptr},
        {RequestType::Post, "/echo", 5000, QByteArray("payload"), nullptr},
        {RequestType::Get, "/error?key=secret123", 5000, std::nullopt, "500"},
        {RequestType::Get, "/slow", 300, std::nullopt, "Request timed out"},
    };
    for (const Case& c : cases) {
        const QString url = Url(c.path);
        std::optional<QByteArray> body;
        QString message;
        // Returns only when the worker has ended, so `body` and `message` can be read here without
        // a lock.
        RunOnWorker([&] {
            try {
                body = c.type == RequestType::Get
                           ? BlockingRequest<RequestType::Get>(url, "payload", c.timeoutMs)
                           : BlockingRequest<RequestType::Post>(MakeNetworkRequest(url), "payload", c.timeoutMs);
            } catch (const Exception& error) {
                message = error.GetMessage();
            }
        });
        // After an exception `body` is still unset, which equals the nullopt of the failing cases.
        EXPECT_EQ(body, c.body) << c.path;
        if (c.error) {
            EXPECT_TRUE(message.contains(QLatin1String(c.error))) << message.toStdString();
            EXPECT_FALSE(message.contains(QLatin1String("secret123"))) << message.toStdString();
        }
    }
}

TEST_F(NetworkManagerTest, BlockingRequestRefusesTheGuiThreadBeforeSending)
{
    try {
        BlockingRequest<RequestType::Get>(Url("/echo"), QByteArray(), 1000);
        ADD_FAILURE() << "the GUI thread was not refused";
    } catch (const std::runtime_error& error) {
        // The text is the bare condition, so the refusal comes from the thread check and not from
        // a failed request.
        EXPECT_STREQ(error.what(), "!IsGuiThread()");
    }
    // Leaves time for a request to arrive, so that an empty list means none was sent.
    QTest::qWait(100);
    EXPECT_TRUE(m_server.GetRequests().empty());
}

}  // namespace
}  // namespace mw::gui
