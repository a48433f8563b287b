#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/shell/MainWindow.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

constexpr int kMiB = 1 << 20;

/// Project files past the bounds of the preferences, opened through the window's own command
/// with the bounds set low, as a file from someone else would come.
class ProjectFileBoundsTest : public ::testing::Test {
protected:
    ProjectFileBoundsTest() { GetPreferences().autoSave = false; }
    ~ProjectFileBoundsTest() override
    {
        test::CloseQuietMainWindow(m_window);
        GetPreferences() = Preferences();
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    /// The boxes the window shows after opening `path`.
    std::vector<QString> Open(const QString& path)
    {
        m_window->Open(path);
        return test::TakeMessageBoxTexts(*m_window);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

/// A document of `bytes` bytes of XML text whose end is no XML at all: read to its end it
/// fails with a parse error, so a refusal by a bound shows that it was not.
QByteArray MakeBrokenDocument(int bytes)
{
    QByteArray document("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Archive libraryVersion=\"1\">\n");
    document.append(QByteArray(bytes - document.size() - 8, ' '));
    document.append("</Broken");
    return document;
}

/// `bytes` deflated at the best compression, in a zlib stream or in a gzip member.
QByteArray Compress(const QByteArray& bytes, bool gzip)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST_F(ProjectFileBoundsTest, AFilePastTheSizeBoundIsRefusedBeforeItsEndWithTheBoundsName)
{
    GetPreferences().maxProjectSize = 1;
    const QString refusal = QStringLiteral("The project is larger than 1 MiB of XML text, the bound that the "
                                           "preference \"maxProjectSize\" sets.");
    const QByteArray large = MakeBrokenDocument(2 * kMiB);
    // A gzip member whose deflate data is damaged from its start: its trailer tells its length.
    QByteArray damaged = Compress(large, true);
    damaged[12] = char(damaged[12] ^ 0x55);
    // A plain file, a few kilobytes of zlib that inflate to it (a stream that tells no
    // length), and the damaged gzip member.
    for (const QString& file :
         {Write(QStringLiteral("plain.xml"), large), Write(QStringLiteral("zlib.mwproj"), Compress(large, false)),
          Write(QStringLiteral("damaged.mwproj"), damaged)}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(Open(file), std::vector<QString>{refusal});
        EXPECT_EQ(m_window->GetDocument(), nullptr);
    }
    // Within the bound the same text is read to its end, and fails there.
    GetPreferences().maxProjectSize = 3;
    const std::vector<QString> boxes = Open(Write(QStringLiteral("plain.xml"), large));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Unable to open file\nXML parse error (unclosed token")))
        << boxes[0].toStdString();
}

TEST_F(ProjectFileBoundsTest, AFilePastTheObjectBoundIsRefusedWithTheBoundsName)
{
    const QString file = m_folder.filePath(QStringLiteral("objects.mwproj"));
    Document(QString()).Save(file);
    const auto objects = Document(file, true).GetStateManager().GetObjectManager().GetObjects().size();
    ASSERT_GT(objects, 2U);
    GetPreferences().maxProjectObjects = int(objects) - 1;
    const QString refusal = QStringLiteral("The project holds more than %1 objects, the bound that the preference "
                                           "\"maxProjectObjects\" sets.")
                                .arg(objects - 1);
    EXPECT_EQ(Open(file), std::vector<QString>{refusal});
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    GetPreferences().maxProjectObjects = int(objects);
    EXPECT_EQ(Open(file), std::vector<QString>());
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(m_window->GetDocument()->GetFileName(), file);
}

}  // namespace
}  // namespace mw::gui
