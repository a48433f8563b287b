/*
 * Checks how a crash report address is turned into an upload URL, and how a dump is sent over HTTP
 * to a test server. The fixture writes a small dump into a temporary folder, and Send runs one
 * upload until its Finished signal, which carries a success flag and a message. The tests then
 * compare that signal with the requests the server has recorded.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "gui/crash/ReportUploader.h"
#include "crash/CrashEndpoint.h"

namespace mw::gui {
namespace {

TEST(CrashReportDsnTest, OnlyAnEncryptedProjectAddressWithAKeyIsAccepted)
{
    // An accepted address is rebuilt: the key moves from the user part into sentry_key, the
    // project number goes between /api/ and /minidump/, and a port stays. An empty url stands for
    // a refusal. For example, "abg" is refused for its g, which is no hexadecimal digit, and "4a2"
    // because the project must be digits alone.
    const struct {
        const char* dsn;
        const char* url;
    } cases[] = {
        {"https://0123abcdEF@crash.example.com/42", "https://crash.example.com/api/42/minidump/?sentry_key=0123abcdEF"},
        {"https://abc@crash.example.com:8443/1234567890123456",
         "https://crash.example.com:8443/api/1234567890123456/minidump/?sentry_key=abc"},
        {"http://abc@crash.example.com/42", ""},
        {"https://abg@crash.example.com/42", ""},
        {"https://crash.example.com/42", ""},
        {"https://abc:pw@crash.example.com/42", ""},
        {"https://abc@crash.example.com/42?x=1", ""},
        {"https://abc@crash.example.com/42#f", ""},
        {"https://abc@crash.example.com/", ""},
        {"https://abc@crash.example.com/4a2", ""},
        {"https://abc@crash.example.com/4/2", ""},
        {"https://abc@/42", ""},
        {"", ""},
        {"https://abc@crash.example.com/4 2", ""},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ParseCrashReportDsn(entry.dsn).toString(), entry.url) << entry.dsn;
    }
}

TEST(CrashReportDsnTest, ThisBuildHasNoEndpoint)
{
    EXPECT_TRUE(GetCrashReportEndpoint().isEmpty());
}

class ReportUploaderTest : public ::testing::Test {
protected:
    // m_dir is built before this body runs, so Write can already use it. The bytes need not form a
    // real dump, as the tests just look for them in the request body.
    ReportUploaderTest() { m_dump = Write("crash.dmp", "MDMP-the-dump"); }

    // The file is closed when it goes out of scope, so its bytes are on disk before the path is
    // used.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QUrl UrlFor(int status) const { return m_server.UrlFor(status); }

    /// Uploads and waits for the one Finished.
    QList<QVariant> Send(const QUrl& url, const QStringList& further = {})
    {
        ReportUploader uploader;
        // The spy must listen before Upload, which may emit Finished before it returns.
        QSignalSpy finished(&uploader, &ReportUploader::Finished);
        uploader.Upload(url, m_event, m_dump, further);
        // The count is asked first because wait() looks for a further signal and would run into
        // its timeout if Finished had already come.
        EXPECT_TRUE(finished.count() == 1 || finished.wait(20000));
        EXPECT_EQ(finished.count(), 1);
        return finished.isEmpty() ? QList<QVariant>() : finished.takeFirst();
    }

    test::CrashEndpoint m_server;
    QTemporaryDir m_dir;
    QString m_dump;
    const QJsonObject m_event{{"event_id", "0123456789abcdef0123456789abcdef"}, {"platform", "native"}};
};

TEST_F(ReportUploaderTest, SuccessIsAnAnswerFrom200To299)
{
    for (const auto& [status, success] : {std::pair{200, true}, std::pair{201, true}, std::pair{302, false},
                                          std::pair{404, false}, std::pair{500, false}}) {
        const QList<QVariant> finished = Send(UrlFor(status));
        ASSERT_EQ(finished.size(), 2) << status;
        EXPECT_EQ(finished[0].toBool(), success) << status;
        // The message is empty exactly on success: for 200 both sides are true, for 404 both are
        // false.
        EXPECT_EQ(finished[1].toString().isEmpty(), success) << status;
    }
    // The redirect was not followed.
    for (const test::HttpRequest& request : m_server.GetRequests()) {
        EXPECT_FALSE(request.target.contains("elsewhere"));
    }
}

TEST_F(ReportUploaderTest, FormHoldsTheFilesThenTheEvent)
{
    // The name on disk is log"one\.txt. Its quote and backslash would upset the quoted filename in
    // the part's header, so both are expected as underscores: log_one_.txt.
    const QString odd = Write("log\"one\\.txt", "further bytes");
    ASSERT_TRUE(Send(UrlFor(200), {odd}).value(0).toBool());
    const std::vector<test::HttpRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(QUrlQuery(requests[0].GetUrl()).queryItemValue("sentry_key"), "abc");
    EXPECT_TRUE(requests[0].headers.value("content-type").startsWith("multipart/form-data; boundary="));
    const QByteArray& body = requests[0].body;
    const qsizetype dump = body.indexOf(R"(form-data; name="upload_file_minidump"; filename="crash.dmp")");
    const qsizetype further = body.indexOf(R"(form-data; name="attachment1"; filename="log_one_.txt")");
    const qsizetype event = body.indexOf(R"(form-data; name="sentry")");
    // indexOf gives -1 for a missing part. With the dump found at 0 or later, the two strict
    // comparisons below prove both presence and order.
    ASSERT_GE(dump, 0);
    ASSERT_GT(further, dump);
    ASSERT_GT(event, further);
    EXPECT_GT(body.indexOf("MDMP-the-dump"), dump);
    EXPECT_GT(body.indexOf("further bytes"), further);
    EXPECT_GT(body.indexOf(QJsonDocument(m_event).toJson(QJsonDocument::Compact)), event);
    // The dump and the further file carry this type; the event part does not.
    EXPECT_EQ(body.count("application/octet-stream"), 2);
}

TEST_F(ReportUploaderTest, AFileThatCannotBeAttachedSendsNothing)
{
    const QString missing = m_dir.filePath("missing.dmp");
    // An empty file exists and can be opened, yet it counts as one that cannot be attached.
    const QString empty = Write("empty.txt", "");
    for (const auto& [dump, further] : {std::pair{missing, QStringList()}, std::pair{m_dump, QStringList{empty}}}) {
        ReportUploader uploader;
        QSignalSpy finished(&uploader, &ReportUploader::Finished);
        uploader.Upload(UrlFor(200), m_event, dump, further);
        // There is no wait here: the failure has to be reported before Upload returns.
        ASSERT_EQ(finished.count(), 1);
        EXPECT_FALSE(finished[0][0].toBool());
        const QString path = further.isEmpty() ? dump : further.front();
        EXPECT_EQ(finished[0][1].toString(), "Unable to attach file: " + path);
    }
    // Gives a request sent by mistake time to arrive; without it the list could be empty merely
    // because it was read too early.
    QTest::qWait(200);
    EXPECT_TRUE(m_server.GetRequests().empty());
}

TEST_F(ReportUploaderTest, AbortEndsTheRunningUploadOnce)
{
    ReportUploader uploader;
    QSignalSpy finished(&uploader, &ReportUploader::Finished);
    QSignalSpy progress(&uploader, &ReportUploader::Progress);
    // With 999 the upload is expected to be still running once the request has arrived, which
    // leaves something to abort.
    uploader.Upload(UrlFor(999), m_event, m_dump);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_server.GetRequests().empty(); }, 20000));
    EXPECT_TRUE(finished.isEmpty());
    uploader.Abort();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    // Leaves time for a second Finished to show up before the count is checked.
    QTest::qWait(100);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(progress.isEmpty());
}

}  // namespace
}  // namespace mw::gui
