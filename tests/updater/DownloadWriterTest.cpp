/*
 * Feeds blocks of bytes to a DownloadWriter backed by an in-memory QBuffer, then compares the
 * results of Write and Finish and the bytes that reached the buffer. The writer is told the
 * expected size and SHA-256 digest up front, so a test makes it refuse by changing one of these or
 * the blocks. A separate table test checks which message GetNetworkErrorText picks for a pair of
 * HTTP status and Qt network error.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>

#include "updater/DownloadWriter.h"
#include "updater/NetworkErrorText.h"

namespace mw::updater {
namespace {

// 21 characters repeated 100 times, so 2100 bytes; the size cases below expect 2099 or 2101.
const QByteArray kContent = QByteArray("update package bytes ").repeated(100);

QByteArray Digest(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

TEST(DownloadWriterTest, AcceptsExactlyTheExpectedBytesInAnyBlocks)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    DownloadWriter writer(&file, kContent.size(), Digest(kContent));
    // Blocks of 1, 0 and 2099 bytes add up to the expected 2100. The empty block in the middle
    // must neither fail nor end the download.
    EXPECT_TRUE(writer.Write(QByteArrayView(kContent).first(1)));
    EXPECT_TRUE(writer.Write(QByteArrayView()));
    EXPECT_TRUE(writer.Write(QByteArrayView(kContent).sliced(1)));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(file.data(), kContent);
    // The size is already used up and Finish has been called, so even one more byte is refused.
    EXPECT_FALSE(writer.Write("x"));
}

TEST(DownloadWriterTest, Refusals)
{
    struct Case {
        const char* name;
        qint64 size;
        QByteArray digest;
        std::function<bool(DownloadWriter&)> feed;
        // Expected result of the last Write. False means the block was refused before the device
        // saw it; true means the mismatch shows up in Finish.
        bool lastWrite;
    };
    const auto whole = [](DownloadWriter& w) { return w.Write(kContent); };
    // With 2100 bytes fed, an expected size of 2099 fails in Write, while 2101 lets Write pass and
    // fails in Finish. 1073741825 is 2^30 + 1, one byte over the limit.
    const Case cases[] = {
        {"one byte long", kContent.size() - 1, Digest(kContent.chopped(1)), whole, false},
        {"one byte short", kContent.size() + 1, Digest(kContent), whole, true},
        {"other digest", kContent.size(), Digest("other"), whole, true},
        {"size zero", 0, Digest(QByteArray()), whole, false},
        {"size over 1 GiB", 1073741825, Digest(kContent), whole, false},
        {"digest of 31 bytes", kContent.size(), Digest(kContent).chopped(1), whole, false},
        {"refusal sticks",
         kContent.size(),
         Digest(kContent),
         [](DownloadWriter& w) {
             // 2101 bytes are one too many. The next block would fit exactly, so its refusal shows
             // that the writer remembers the first one.
             w.Write(kContent + "x");
             return w.Write(kContent);
         },
         false},
    };
    for (const Case& c : cases) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        DownloadWriter writer(&file, c.size, c.digest);
        EXPECT_EQ(c.feed(writer), c.lastWrite) << c.name;
        EXPECT_FALSE(writer.Finish()) << c.name;
        // A short download or a wrong digest is known only at the end, so in those cases the
        // buffer rightly holds bytes.
        if (!c.lastWrite) {
            EXPECT_TRUE(file.data().isEmpty()) << c.name << ": a refused block was written";
        }
    }
}

TEST(DownloadWriterTest, DeviceThatWritesLessFails)
{
    QBuffer file;
    // Not open for writing: the device writes nothing.
    file.open(QIODevice::ReadOnly);
    // Size and digest both match the content, which leaves the device as the one reason to fail.
    DownloadWriter writer(&file, kContent.size(), Digest(kContent));
    EXPECT_FALSE(writer.Write(kContent));
    EXPECT_FALSE(writer.Finish());
}

TEST(NetworkErrorTextTest, FirstMatchingRowGivesTheText)
{
    const QString timeout = "The update check timed out. Check your connection and try again.";
    const QString tls = "A secure connection to the update server could not be established.";
    const QString connect =
        "Cannot connect to the update server. Check your connection and proxy settings, then try again.";
    struct Case {
        int status;
        QNetworkReply::NetworkError error;
        QString text;
    };
    // The rows also fix the precedence: a timeout wins over status 503 and a TLS failure over 404.
    // Status 200 with an error gives the connection text, not "HTTP 200".
    const Case cases[] = {
        {0, QNetworkReply::TimeoutError, timeout},
        {503, QNetworkReply::ProxyTimeoutError, timeout},
        {404, QNetworkReply::SslHandshakeFailedError, tls},
        {404, QNetworkReply::ContentNotFoundError, "No update feed is available for the selected channel."},
        {500, QNetworkReply::NoError, "The update server is temporarily unavailable. Try again later."},
        {503, QNetworkReply::ServiceUnavailableError, "The update server is temporarily unavailable. Try again later."},
        {403, QNetworkReply::ContentAccessDenied, "The update server returned HTTP 403."},
        {302, QNetworkReply::NoError, "The update server returned HTTP 302."},
        {0, QNetworkReply::ConnectionRefusedError, connect},
        {200, QNetworkReply::OperationCanceledError, connect},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetNetworkErrorText(c.status, c.error), c.text) << c.status << " " << c.error;
    }
}

}  // namespace
}  // namespace mw::updater
