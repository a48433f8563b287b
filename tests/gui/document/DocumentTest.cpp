/*
 * Checks a project document through real files in a temporary folder: which contents open, how
 * saving treats locks and the modified state, what auto-save leaves for recovery, and which
 * defaults new objects get. The fixture resets preferences, importers and locale around each test,
 * since that state outlives a single test. Where a process must be killed or lose its rights, a
 * test starts this same binary again and RunDocumentHelper plays the child. Parent and child talk
 * in lines: the child prints "ready", the parent sends a request or kills it, then examines the
 * files that remain.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QProcess>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include "GuiTestUtils.h"
#include "date/Generator.h"
#include "document/DocumentHelper.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ProgressDialog.h"
#include "importexport/Exception.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"
#include "serialization/ObjectManager.h"
#include "serialization/SnapshotField.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::gui {
namespace {

// Uses EXPECT rather than ASSERT, because ASSERT needs a function that returns void. When the open
// fails the test is marked failed and the caller goes on with empty bytes.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// An ASSERT that fails here leaves only this helper; the calling test runs on, already marked as
// failed. The file is closed by the QFile destructor, so the bytes are on disk for the next reader
// once the call returns.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// A zlib stream (RFC 1950) of `bytes`; the level chooses the second header byte.
QByteArray ZlibCompress(const QByteArray& bytes, int level)
{
    // compressBound gives the worst case for this input, so compress2 cannot run out of room. It
    // then stores the real length in `size`, and the buffer is cut to that; without the cut, zero
    // bytes would trail the stream.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()), level),
              Z_OK);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// One committed transaction makes one undo step, which is why the tests use this as their smallest
// edit. It opens a transaction of its own, so call it outside any other.
void Rename(Document& document, const std::string& name)
{
    Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
    document.GetProject()->name.Set(name);
    transaction.Commit(QStringLiteral("Rename"));
}

/// The bytes a gzip member inflates to (zlib's reader); empty when it is not one whole member.
QByteArray GzipInflate(const QByteArray& member)
{
    z_stream stream{};
    // 15 is the largest window and the added 16 makes zlib accept a gzip wrapper only; a bare zlib
    // stream is then an error and yields the empty result.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        return {};
    }
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    // zlib declares next_in without const, though inflate only reads from it; hence the cast.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.constData()));
    stream.avail_in = static_cast<uInt>(member.size());
    int result = Z_OK;
    // Each pass empties up to 65536 bytes into `out`: 150000 bytes arrive as 65536, 65536 and
    // 18928. The loop ends with Z_STREAM_END on a complete member. Input that stops early gives
    // Z_BUF_ERROR, because inflate can make no more progress, so a truncated file cannot loop for
    // ever.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(stream.avail_out));
    }
    // Unread input means something follows the first member, which counts as a failure too. A
    // valid member of no bytes also returns empty, so compare the result with data known not to be
    // empty.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? out : QByteArray();
}

// Turns the outcome of an opening into text that a test can compare: the message of the exception,
// or "(opened)". It catches only the gui Exception and types derived from it; others pass through
// to the test. The document is closed again before the return.
QString OpenFailure(const QString& fileName)
{
    try {
        Document document(fileName, true);
    } catch (const Exception& error) {
        return error.GetMessage();
    }
    return QStringLiteral("(opened)");
}

/// Records every combined progress fraction, from whichever thread reports.
class ProgressRecorder : public utils::ProgressObserver {
public:
    void OnReport(double fraction) override
    {
        // Reports may come from a worker thread while the test thread reads, so both sides take
        // the same mutex.
        const QMutexLocker locker(&m_mutex);
        m_fractions.push_back(fraction);
    }
    /// The fraction reported just before the first report of exactly `value`; -1 without one.
    double LastBefore(double value)
    {
        const QMutexLocker locker(&m_mutex);
        // The exact comparison of doubles works for values such as 0.5, which binary floating
        // point holds exactly. With reports 0.2, 0.47, 0.5 the answer is 0.47; if 0.5 came first
        // there is nothing before it and the answer is -1.
        const auto found = std::find(m_fractions.begin(), m_fractions.end(), value);
        return found == m_fractions.end() || found == m_fractions.begin() ? -1 : *(found - 1);
    }

private:
    QMutex m_mutex;
    std::vector<double> m_fractions;
};

// Gives each test a fresh temporary folder and known global state. Members of the base run first
// and last, so documents made inside a test are already closed when the destructor resets the
// globals.
class DocumentTest : public ::testing::Test {
protected:
    DocumentTest()
    {
        // Texts and defaults depend on the locale, so the expected strings hold only with a fixed
        // one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        GetPreferences() = Preferences();
        // Auto-save files left by an earlier run would upset the tests that expect this folder to
        // be empty or to hold exactly one file.
        QDir(Document::GetAutoSaveDirectory()).removeRecursively();
    }
    ~DocumentTest() override
    {
        // Importers are registered for the whole process, and some tests register lambdas that
        // capture their local variables by reference. They must be gone before another test opens
        // a foreign file, or such a lambda would run on dead variables.
        Document::SetLegacyImporter({});
        Document::SetMsProjectImporter({});
        GetPreferences() = Preferences();
        QLocale::setDefault(QLocale::system());
    }

    // Only builds the path inside the temporary folder; nothing is created.
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    /// A saved project named `name` as plain XML.
    QByteArray SavedXml(const std::string& name)
    {
        // The braces matter: with QString() the line would declare a function instead of a
        // document. The empty name stands for a new project without a file.
        Document document(QString{});
        Rename(document, name);
        // The ".xml" name selects uncompressed output. The file stays in the folder after the
        // return, and one test opens it later as the undamaged counterpart; a second call
        // overwrites it.
        document.Save(Path("source.xml"));
        return ReadAll(Path("source.xml"));
    }

    QTemporaryDir m_dir;
};

// Pins the recognition of a file by its first bytes. An exact "<?xml " including the space, or one
// of three zlib headers, opens; a single extra byte in front, a missing space or another valid
// zlib level is an unknown format. Widening the recognition would break the false rows.
TEST_F(DocumentTest, EachContainerMagicOpensAndNearMissesAreUnknown)
{
    const QByteArray xml = SavedXml("Road works");
    // The rows below vary this prefix, so the test would prove nothing if the saved text began
    // differently.
    ASSERT_TRUE(xml.startsWith("<?xml "));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    const Case cases[] = {
        {"plain", xml, true},
        {"zlib best", ZlibCompress(xml, 9), true},
        {"zlib fastest", ZlibCompress(xml, 1), true},
        {"zlib default", ZlibCompress(xml, Z_DEFAULT_COMPRESSION), true},
        {"zlib level 3 (78 5E)", ZlibCompress(xml, 3), false},
        {"byte-order mark", QByteArray("\xEF\xBB\xBF") + xml, false},
        {"leading space", QByteArray(" ") + xml, false},
        {"declaration without space", QByteArray("<?xml") , false},
        {"empty", QByteArray(), false},
    };
    // All cases reuse one file name. That works because each document is closed at the end of its
    // pass, before the next WriteAll replaces the content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path("case.mwproj");
        WriteAll(file, c.bytes);
        if (c.opens) {
            Document document(file);
            EXPECT_EQ(document.GetProject()->name(), "Road works");
            // Opening builds the project in memory, yet the result must count as saved; otherwise
            // closing an untouched file would look like losing work.
            EXPECT_FALSE(document.IsModified());
            EXPECT_EQ(document.GetUndoText(), "New project");
        } else {
            EXPECT_EQ(OpenFailure(file), "Unknown file format");
        }
    }
}

// The writer looks at the extension and the reader at the content. Only lower-case ".xml" gives
// plain text, so "a.XML" is written as gzip and must still open.
TEST_F(DocumentTest, GzipOpensAndTheXmlRuleIsCaseSensitive)
{
    Document document(QString{});
    Rename(document, "Bridge");
    // The length of 10 is given explicitly because the literal contains zero bytes and would
    // otherwise end at the first one. In gzip terms it says: magic, deflate, no flags, no time
    // stamp, unknown system. With no time stamp, the header does not change from one save to the
    // next.
    const QByteArray header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
    for (const char* name : {"a.mwproj", "a.XML"}) {
        SCOPED_TRACE(name);
        document.Save(Path(name));
        EXPECT_EQ(ReadAll(Path(name)).left(10), header);
        Document reopened(Path(name), true);
        EXPECT_EQ(reopened.GetProject()->name(), "Bridge");
    }
    document.Save(Path("a.xml"));
    EXPECT_TRUE(ReadAll(Path("a.xml")).startsWith("<?xml "));
}

/// A file with endless distinct field names is refused with its reason, and the ids it
/// named go with it; a new project saves and opens again afterwards.
TEST_F(DocumentTest, AFileOfEndlessFieldNamesIsRefusedAndLeavesNoIdsBehind)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Archive libraryVersion=\"1\"><o "
                     "classId=\"0e0c364a-0d3c-52b8-abaf-eeb482318529\" "
                     "objectId=\"5b3a000f-0674-57e0-8456-d15af1877117\">";
    // 70000 distinct names pass the limit of 65536 by 4464, so the refusal must come while the
    // object is being read, not at the end of the file.
    for (int i = 0; i < 70000; ++i) {
        xml += "<endlessName" + QByteArray::number(i) + "/>";
    }
    xml += "</o></Archive>\n";
    WriteAll(Path("names.mwproj"), xml);
    // Counted just before the opening, so that ids which the process already uses do not disturb
    // the comparison afterwards.
    const std::size_t ids = serialization::detail::CountFieldIds();
    std::string reason = "(opened)";
    // Catches std::exception because the refusal need not arrive as the gui Exception that
    // OpenFailure handles. The text "(opened)" stays in place if nothing is thrown and then shows
    // up in the failure output.
    try {
        Document document(Path("names.mwproj"), true);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    EXPECT_NE(reason.find("more than 65536 field names"), std::string::npos) << reason;
    EXPECT_EQ(serialization::detail::CountFieldIds(), ids);

    Document fresh(QString{});
    Rename(fresh, "After the refusal");
    fresh.Save(Path("after.mwproj"));
    Document reopened(Path("after.mwproj"), true);
    EXPECT_EQ(reopened.GetProject()->name(), "After the refusal");
}

// Saves one project plainly and compressed and compares the contents byte for byte, first with
// zlib in this process and then with the gunzip program as an independent reader. It needs gunzip
// on the path.
TEST_F(DocumentTest, TheCompressedFileHoldsTheBytesOfThePlainOne)
{
    Document document(QString{});
    {
        // All 3000 objects go into one transaction, so the document gains a single step. The inner
        // braces end the transaction before the saves, since saving during a transaction throws.
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        for (int i = 0; i < 3000; ++i) {
            auto* material = new domain::Material(*document.GetProject());
            // Called after construction and inside the transaction, as for the other objects made
            // in these tests. The test does not delete the object.
            material->NotifyCreated();
            material->name.Set("Material " + std::to_string(i));
        }
        transaction.Commit(QStringLiteral("Materials"));
    }
    document.Save(Path("p.xml"));
    document.Save(Path("p.mwproj"));
    const QByteArray xml = ReadAll(Path("p.xml"));
    // Enough text for several blocks of the compressed write.
    ASSERT_GT(xml.size(), 1 << 20);
    EXPECT_EQ(GzipInflate(ReadAll(Path("p.mwproj"))), xml);
    QProcess gunzip;
    gunzip.start(QStringLiteral("gunzip"), {QStringLiteral("-c"), Path("p.mwproj")});
    ASSERT_TRUE(gunzip.waitForFinished(60000));
    EXPECT_EQ(gunzip.exitCode(), 0);
    EXPECT_EQ(gunzip.readAllStandardOutput(), xml);
}

// Without a registered importer a recognised foreign file gives its own message, not "Unknown file
// format". The old format is known by its leading signature; the rest of that file is filler.
TEST_F(DocumentTest, ForeignFormatsFailUntilTheirReaderIsRegistered)
{
    WriteAll(Path("old.mwp"), QByteArray("VORKAL's ArchiveDriver File\x1A", 28) + QByteArray(100, 'x'));
    // This file begins with "<?xml " just like a project of our own, so the prefix cannot decide;
    // the Project root in Microsoft's namespace does.
    WriteAll(Path("ms.xml"), "<?xml version=\"1.0\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\"/>");
    EXPECT_TRUE(IsMsProjectXml(Path("ms.xml")));
    EXPECT_EQ(OpenFailure(Path("old.mwp")), "Project files of earlier Marlowen versions cannot be opened yet.");
    EXPECT_EQ(OpenFailure(Path("ms.xml")), "Microsoft Project files cannot be opened yet.");

    // The same content compressed is not taken for Microsoft Project XML.
    WriteAll(Path("ms.mwproj"), ZlibCompress(ReadAll(Path("ms.xml")), 9));
    // The importer is registered only after the two refusals above, which need it absent. It
    // merely records a call, so `called` staying false shows that compressed content was not
    // handed to it.
    bool called = false;
    Document::SetMsProjectImporter(
        [&](const QString&, serialization::StateManager&, const std::atomic_bool&) { called = true; });
    EXPECT_NE(OpenFailure(Path("ms.mwproj")), "(opened)");
    EXPECT_FALSE(called);
}

// Covers both ends of a conversion: an importer that throws after it has already made a project,
// and one that succeeds. The first must give an error and no document; the second a read-only
// document without lock or undo steps.
TEST_F(DocumentTest, LegacyConversionFailuresNeverOpenAHalfConvertedProject)
{
    WriteAll(Path("old.mwp"), QByteArray("VORKAL's ArchiveDriver File\x1A", 28));
    using importexport::ExceptionCode;
    // A null `expected` means that only the failure itself is checked, not its wording.
    struct Case {
        ExceptionCode code;
        const char* expected;
    };
    for (const Case& c : {Case{ExceptionCode::INVALID_FILE_VERSION,
                                "The file version is too old.\n\nPlease open and save it with the latest version of "
                                "Marlowen."},
                           Case{ExceptionCode::UNKNOWN_FORMAT, nullptr}}) {
        // The lambda captures the loop's case by reference, which is valid because it is replaced
        // in the next pass or by the successful importer below the loop.
        Document::SetLegacyImporter([&](const QString&, serialization::StateManager& manager, const std::atomic_bool&) {
            // A project made before the failure must not reach the user.
            (new domain::Project(manager))->NotifyCreated();
            throw importexport::Exception(c.code);
        });
        const QString failure = OpenFailure(Path("old.mwp"));
        EXPECT_NE(failure, "(opened)");
        if (c.expected) {
            EXPECT_EQ(failure, c.expected);
        }
    }
    Document::SetLegacyImporter([](const QString&, serialization::StateManager& manager, const std::atomic_bool&) {
        (new domain::Project(manager))->NotifyCreated();
    });
    bool readOnly = false;
    // Read-only is not asked for here, yet the result must be so: saving under the old name would
    // put the new format into a file of the old one.
    Document converted(Path("old.mwp"));
    EXPECT_TRUE(converted.IsReadOnly());
    EXPECT_FALSE(QFile::exists(Path(".~old.mwp#")));
    EXPECT_FALSE(converted.CanUndo());
    // The same decision is reported through the pointer when the state manager is made without a
    // Document. `readOnly` starts as false, so the check below shows that the call set it.
    EXPECT_NO_THROW(Document::MakeStateManager(Path("old.mwp"), &readOnly));
    EXPECT_TRUE(readOnly);
}

// Damages a good file in two matching places: an object whose class id is not known, and an entry
// for that object among the project's children. The object id in both must be the same, or the
// file would be damaged in another way than intended.
TEST_F(DocumentTest, RepairsOfADamagedFileAreShownInOneMessageAfterOpening)
{
    const std::string unknown = "f00dcafe-0000-4000-8000-000000000001";
    const std::string thing = "<mw__later__Thing classId=\"" + unknown +
                              "\" objectId=\"0badf00d-0000-4000-8000-000000000002\" version=\"1\" "
                              "creationTime=\"2024-03-05T07:00:00\" modificationTime=\"2024-03-05T07:00:00\">"
                              "</mw__later__Thing>";
    QByteArray xml = SavedXml("Damaged");
    const qsizetype end = xml.indexOf("</mw__domain__Project>");
    // indexOf returns -1 when the text is missing; going on would insert at a wrong place and test
    // some other damage.
    ASSERT_GE(end, 0);
    xml.insert(end + qsizetype(std::strlen("</mw__domain__Project>")), QByteArray::fromStdString("\n" + thing));
    // The project lists the object of a class this program does not know among its children.
    const QByteArray children("<children type=\"container\">");
    // Searching from the opening tag of the project finds the project's own list and not one of an
    // earlier object. The position is looked up after the first insertion, so it is valid for the
    // changed text.
    const qsizetype list = xml.indexOf(children, xml.indexOf("<mw__domain__Project "));
    ASSERT_GE(list, 0);
    xml.insert(list + children.size(), "<children type=\"uuid\">0badf00d-0000-4000-8000-000000000002</children>");
    WriteAll(Path("damaged.xml"), xml);
    {
        // The control: the undamaged file that SavedXml left must report no repairs, so the
        // message below comes from the inserted text.
        Document intact(Path("source.xml"), true);
        EXPECT_TRUE(intact.GetRepairs().empty());
        EXPECT_TRUE(intact.MakeRepairsMessage().isEmpty());
    }

    MainWindow window;
    window.SetDocument(std::make_unique<Document>(Path("damaged.xml")));
    // SetDocument has returned while the box still exists as a child of the window, so the message
    // must not block. The count also guards the calls of front() below.
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->icon(), QMessageBox::Warning);
    EXPECT_TRUE(boxes.front()->text().startsWith("The file was damaged."));
    EXPECT_TRUE(boxes.front()->text().contains(QString::fromStdString(unknown))) << boxes.front()->text().toStdString();
    EXPECT_EQ(window.GetDocument()->GetProject()->name(), "Damaged");
}

// Saving in the middle of a transaction would store a half-made state. The refusal has to come
// before anything touches the disk, so neither the target nor its lock may appear. The transaction
// is declared after the document and thus ends before it.
TEST_F(DocumentTest, SaveInsideATransactionFailsAndWritesNothing)
{
    Document document(QString{});
    Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
    document.GetProject()->name.Set("half made");
    EXPECT_THROW(document.Save(Path("p.mwproj")), std::runtime_error);
    EXPECT_FALSE(QFile::exists(Path("p.mwproj")));
    EXPECT_FALSE(QFile::exists(Path(".~p.mwproj#")));
}

// The modified state compares the current history position with the one last saved; it is not a
// flag that edits merely switch on. Undo can therefore make a saved document modified, and redo
// can make it clean again.
TEST_F(DocumentTest, ModifiedFollowsTheSavedHistoryHead)
{
    Document document(QString{});
    QSignalSpy modified(&document, &Document::Modified);
    Rename(document, "one");
    EXPECT_TRUE(document.IsModified());
    document.Save(Path("p.mwproj"));
    EXPECT_FALSE(document.IsModified());
    // Undo below the saved state: the file holds "one", the document does not.
    document.Undo();
    EXPECT_FALSE(document.CanUndo());
    EXPECT_TRUE(document.IsModified());
    document.Redo();
    EXPECT_FALSE(document.IsModified());
    // After the rename the state flips three times: the save clears it, the undo sets it and the
    // redo clears it. The count matches those flips, so a step that leaves the state as it was
    // must not add a signal.
    EXPECT_EQ(modified.count(), 3);
    // A new step after undo replaces the saved one; its head is never the saved state.
    document.Undo();
    Rename(document, "two");
    EXPECT_TRUE(document.IsModified());
    // A rolled-back edit changes nothing.
    document.Save(Path("p.mwproj"));
    {
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        document.GetProject()->name.Set("dropped");
    }
    // The transaction above ended without a commit, which rolls it back, so the history still
    // stands where the save left it.
    EXPECT_FALSE(document.IsModified());
}

// The lock is a file beside the project, named ".~" + name + "#". It exists while a writable
// document holds the name, moves along when the document is saved elsewhere, and goes when the
// document closes.
TEST_F(DocumentTest, SaveAsMovesTheLockAndASecondOpenIsRefused)
{
    Document document(QString{});
    document.Save(Path("old.mwproj"));
    EXPECT_TRUE(QFile::exists(Path(".~old.mwproj#")));
    EXPECT_EQ(OpenFailure(Path("old.mwproj")), "(opened)");  // read-only takes no lock
    try {
        Document second(Path("old.mwproj"));
        // ADD_FAILURE does not throw, so it cannot end up in the handler below. The try block is
        // used instead of EXPECT_THROW because message and code are both checked.
        ADD_FAILURE() << "opened a locked file";
    } catch (const Exception& error) {
        // The lock is this user's own, taken on this computer.
        EXPECT_EQ(error.GetMessage(), "File is already open in another window of yours");
        EXPECT_EQ(error.GetCode(), ExceptionCode::FileInUse);
    }
    Rename(document, "moved");
    // Afterwards exactly the new name is locked. If the old lock stayed, nobody could open the old
    // file for writing, although this document has left it.
    document.Save(Path("new.mwproj"));
    EXPECT_TRUE(QFile::exists(Path(".~new.mwproj#")));
    EXPECT_FALSE(QFile::exists(Path(".~old.mwproj#")));
    EXPECT_EQ(document.GetFileName(), Path("new.mwproj"));
    {
        Document reopened(Path("old.mwproj"));
        EXPECT_TRUE(QFile::exists(Path(".~old.mwproj#")));
    }
    EXPECT_FALSE(QFile::exists(Path(".~old.mwproj#")));
}

// A read-only document may be edited but not saved over its source. Saving under another name
// turns it into an ordinary writable document that holds the lock of the new file.
TEST_F(DocumentTest, AReadOnlyDocumentSavesOnlyUnderAnotherName)
{
    {
        // The inner scope closes this document and so removes its lock; the later check that no
        // lock exists would otherwise see this one.
        Document document(QString{});
        document.Save(Path("p.mwproj"));
    }
    Document readOnly(Path("p.mwproj"), true);
    Rename(readOnly, "edited");
    try {
        readOnly.Save(Path("p.mwproj"));
        ADD_FAILURE() << "saved a read-only document under its name";
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetMessage(), "File is read-only");
    }
    // The failed save keeps no lock and leaves the document as it was.
    EXPECT_FALSE(QFile::exists(Path(".~p.mwproj#")));
    EXPECT_TRUE(readOnly.IsReadOnly());
    EXPECT_TRUE(readOnly.IsModified());
    readOnly.Save(Path("q.mwproj"));
    EXPECT_FALSE(readOnly.IsReadOnly());
    EXPECT_TRUE(QFile::exists(Path(".~q.mwproj#")));
    // The temporary document lives until the comparison is done, so the name can still be read
    // from it. "Unnamed project" is what the first save stored: the edit went to q.mwproj only.
    EXPECT_EQ(Document(Path("p.mwproj"), true).GetProject()->name(), "Unnamed project");
}

// The name of an auto-save file carries the project's path in percent-encoding plus ".autosave",
// so recovery can find the project again. A path that gets too long is replaced by a hash, with a
// further file that keeps the path.
TEST_F(DocumentTest, AutoSaveNamesFitAFileNameAndDecodeToTheirPath)
{
    Document document(QString{});
    // A new document has an empty path, so nothing but the suffix remains, and it decodes back to
    // the empty path.
    EXPECT_EQ(QFileInfo(document.MakeAutoSaveName()).fileName(), ".autosave");
    EXPECT_EQ(Document::DecodeAutoSaveName(document.MakeAutoSaveName()), "");
    // Here %3A becomes a colon, %2F a slash and %20 a space. The folder /x is not part of the
    // answer, and the file need not exist.
    EXPECT_EQ(Document::DecodeAutoSaveName("/x/C%3A%2FWork%2Fa%20b.mwproj.autosave"), "C:/Work/a b.mwproj");
    EXPECT_THROW(Document::DecodeAutoSaveName("/x/a.mwproj.autosav"), std::runtime_error);

    GetPreferences().autoSaveTime = 1;
    // The second folder has 120 letters of two UTF-8 bytes each: 240 bytes, still a legal folder
    // name. Percent-encoded, each letter takes six characters, 720 in all, which exceeds the 255
    // bytes of a file name and forces the short form.
    for (const QString& folder : {QStringLiteral("short"), QString(120, QChar(0x00E4))}) {
        SCOPED_TRACE(folder.size());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(folder));
        const QString file = QDir(Path(folder)).filePath("p.mwproj");
        {
            Document named(QString{});
            named.Save(file);
            const QString autoSave = named.MakeAutoSaveName();
            EXPECT_LE(QFileInfo(autoSave).fileName().toUtf8().size(), 255);
            EXPECT_TRUE(autoSave.endsWith(".autosave"));
            Rename(named, "work");
            // qWaitFor keeps the event loop running while it waits; the timer behind the auto-save
            // would not fire in a plain sleep.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(autoSave); }, 20000));
            // Decoded while the document is open, since closing removes the file that a hashed
            // name needs to be turned back into a path.
            EXPECT_EQ(Document::DecodeAutoSaveName(autoSave), file);
            EXPECT_EQ(named.GetAutoSaveFailures(), 0);
        }
        // A normal close leaves no auto-save file, nor the file that keeps a hashed name.
        EXPECT_TRUE(QDir(Document::GetAutoSaveDirectory()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Holds back the queued write until the document is gone. The document's destructor must not wait
// for that write: the pool is freed only after the scope ends, so such a wait would hang the test.
TEST_F(DocumentTest, AnAutoSaveThatEndsAfterTheCloseLeavesNoFile)
{
    GetPreferences().autoSaveTime = 1;
    QString autoSave;
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore release;
    std::vector<QFuture<void>> blockers;
    {
        Document document(QString{});
        document.Save(Path("p.mwproj"));
        // Taken after the save, because the name is made from the document's path and a new
        // document has none.
        autoSave = document.MakeAutoSaveName();
        // Every pool thread busy: the auto-save write waits in the queue past the close.
        for (int i = 0; i < pool.maxThreadCount(); ++i) {
            blockers.push_back(QtConcurrent::run(&pool, [&release] { release.acquire(); }));
        }
        Rename(document, "late");
        // Long enough for the auto-save to fall due and join the queue behind the blockers. The
        // check that follows must stay an EXPECT: leaving the test here would destroy the
        // semaphore while pool threads still wait on it.
        QTest::qWait(1500);
        EXPECT_FALSE(QFile::exists(autoSave));
    }
    // One permit per blocker, given before the waits below; the other way round they would never
    // return.
    release.release(int(blockers.size()));
    for (QFuture<void>& blocker : blockers) {
        blocker.waitForFinished();
    }
    // The blockers' futures do not cover the auto-save job itself, so the pool is drained before
    // looking for its file.
    pool.waitForDone();
    EXPECT_FALSE(QFile::exists(autoSave));
}

// The auto-save must write the state it had when it was requested, even if the write runs much
// later. The first rename is taken by the request; the second happens while the job still waits in
// the queue.
TEST_F(DocumentTest, AnEditWhileTheAutoSaveWaitsDoesNotReachItsFile)
{
    GetPreferences().autoSaveTime = 1;
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore release;
    std::vector<QFuture<void>> blockers;
    Document document(QString{});
    document.Save(Path("p.mwproj"));
    const QString autoSave = document.MakeAutoSaveName();
    // Every pool thread busy: the auto-save write waits in the queue while the project changes.
    for (int i = 0; i < pool.maxThreadCount(); ++i) {
        blockers.push_back(QtConcurrent::run(&pool, [&release] { release.acquire(); }));
    }
    Rename(document, "at the auto-save");
    QTest::qWait(1500);
    // Switched off so that the second rename does not start another auto-save, which could replace
    // the file under test with the newer name.
    GetPreferences().autoSave = false;
    Rename(document, "after the auto-save");
    release.release(int(blockers.size()));
    for (QFuture<void>& blocker : blockers) {
        blocker.waitForFinished();
    }
    pool.waitForDone();
    ASSERT_TRUE(QFile::exists(autoSave));
    // Read while `document` is still open, since a normal close removes its auto-save file.
    EXPECT_EQ(Document::OpenAutoSave(autoSave)->GetProject()->name(), "at the auto-save");
}

// Each failed attempt raises the counter, while the signal comes once for the four failures here,
// so the user is not told again with every attempt.
TEST_F(DocumentTest, RepeatedAutoSaveFailuresAreReported)
{
    GetPreferences().autoSaveTime = 1;
    // A file where the folder should be makes every auto-save fail.
    QDir().mkpath(QFileInfo(Document::GetAutoSaveDirectory()).path());
    WriteAll(Document::GetAutoSaveDirectory(), "in the way");
    Document document(QString{});
    QSignalSpy failed(&document, &Document::AutoSaveFailed);
    for (int i = 0; i < 4; ++i) {
        Rename(document, "change " + std::to_string(i));
        // Waiting for the counter to pass `i` makes sure that one attempt has failed before the
        // next edit. Without this, several edits could fall into a single auto-save.
        EXPECT_TRUE(QTest::qWaitFor([&] { return document.GetAutoSaveFailures() > i; }, 20000));
    }
    // The fixture's removeRecursively works on folders and leaves a plain file alone, so this one
    // would make auto-saves of later tests fail as well.
    QFile::remove(Document::GetAutoSaveDirectory());
    EXPECT_EQ(failed.count(), 1);
}

// Follows recovery from the auto-save file to the next proper save. Recovered work differs from
// the project file on disk, so it must count as modified until it is saved, and that save then
// removes the auto-save file.
TEST_F(DocumentTest, RecoveredWorkStaysModifiedAndSavesUnderItsOwnName)
{
    GetPreferences().autoSaveTime = 1;
    const QString file = Path("p.mwproj");
    QString autoSave;
    {
        Document document(QString{});
        document.Save(file);
        Rename(document, "unsaved work");
        autoSave = document.MakeAutoSaveName();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(autoSave); }, 20000));
        // Simulate the crash: keep the auto-save file the destructor removes.
        QFile::copy(autoSave, autoSave + ".kept");
    }
    // The original name has to come back, because OpenAutoSave learns the project's path from it.
    QFile::rename(autoSave + ".kept", autoSave);
    std::unique_ptr<Document> recovered = Document::OpenAutoSave(autoSave);
    EXPECT_EQ(recovered->GetFileName(), file);
    EXPECT_EQ(recovered->GetProject()->name(), "unsaved work");
    EXPECT_TRUE(recovered->IsModified());
    // A rolled-back edit does not make the recovered work look saved.
    {
        Transaction transaction(recovered->GetStateManager().GetTransactionManager(), TransactionFlags::None);
        recovered->GetProject()->name.Set("dropped");
    }
    EXPECT_TRUE(recovered->IsModified());
    recovered->Save(file);
    EXPECT_FALSE(recovered->IsModified());
    EXPECT_FALSE(QFile::exists(autoSave));
    EXPECT_EQ(Document(file, true).GetProject()->name(), "unsaved work");
}

/// Runs the test binary as a child with `arguments`, sharing this run's folders.
std::unique_ptr<QProcess> StartHelper(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child needs no display this way. Its error output goes straight to that of the test run,
    // which keeps standard output free for the lines the parent waits for.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The marker must be the first argument, followed by mode and file; RunDocumentHelper reads
    // them at these positions.
    process->start(QCoreApplication::applicationFilePath(), QStringList{test::kDocumentHelperOption} + arguments);
    EXPECT_TRUE(process->waitForStarted(20000));
    return process;
}

// Reads and drops lines until one starts with `prefix`. Lines after the match stay buffered, so
// with "ready" and "saved" both waiting, a call for "ready" leaves "saved" for the next call.
bool WaitForLine(QProcess& process, const QByteArray& prefix)
{
    // A child that has exited may still have unread lines, so the loop also goes on for those. The
    // 30 seconds apply to each wait for new output, not to the whole call.
    while (process.state() == QProcess::Running || process.canReadLine()) {
        if (!process.canReadLine() && !process.waitForReadyRead(30000)) {
            return false;
        }
        while (process.canReadLine()) {
            if (process.readLine().startsWith(prefix)) {
                return true;
            }
        }
    }
    return false;
}

std::size_t CountObjects(const Document& document)
{
    return document.GetStateManager().GetObjectManager().GetObjects().size();
}

/// The round a save-once child wrote: the number after "round " in the project's name.
int RoundOf(const Document& document)
{
    const std::string& name = document.GetProject()->name();
    // rfind with position 0 tests for a prefix. atoi stops at the space before the filler, so
    // "round 3 abc" gives 3. Any other name gives -1, and the child's next round is then 0.
    return name.rfind("round ", 0) == 0 ? std::atoi(name.c_str() + 6) : -1;
}

// Kills a child at 16 moments spread over a save and checks that the file holds either the
// previous round or the new one in full. Each round changes the name and adds objects in one
// transaction, so a mixture would show as a count that does not fit the round.
TEST_F(DocumentTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewProjectWhole)
{
    const QString file = Path("killed.mwproj");
    {
        Document document(QString{});
        Rename(document, "round 0");
        document.Save(file);
    }
    // The number of objects in round 0. Together with the growth per round measured below it
    // predicts the count for any later round.
    const std::size_t objects = CountObjects(Document(file, true));
    // One whole save measures how long a save lasts, from the request to the answer.
    std::unique_ptr<QProcess> child = StartHelper({"save-once", file});
    // The child prints this after it has opened the file and made its filler, so neither is
    // counted as saving time.
    ASSERT_TRUE(WaitForLine(*child, "ready"));
    QElapsedTimer clock;
    clock.start();
    child->write("save\n");
    ASSERT_TRUE(WaitForLine(*child, "saved"));
    const qint64 saveTime = clock.elapsed();
    ASSERT_TRUE(child->waitForFinished(20000));
    const std::size_t perRound = CountObjects(Document(file, true)) - objects;
    ASSERT_GT(perRound, 0u);
    int saved = 1;
    // The moments run from before the request reaches the child, before the temporary
    // file opens, to half a save after the answer, after the rename.
    constexpr int kMoments = 16;
    for (int moment = 0; moment < kMoments; ++moment) {
        // For a save of 100 ms this gives 150 * moment / 15: 0 ms at the first moment, 100 ms at
        // moment 10 and 150 ms at the last. Multiplying before dividing keeps the steps exact in
        // whole numbers.
        const unsigned long delay = static_cast<unsigned long>(saveTime * 3 / 2 * moment / (kMoments - 1));
        SCOPED_TRACE(testing::Message() << "killed " << delay << " ms into a save of " << saveTime << " ms");
        child = StartHelper({"save-once", file});
        ASSERT_TRUE(WaitForLine(*child, "ready"));
        child->write("save\n");
        // The sleep should begin once the request has left this process; a request still sitting
        // in the buffer would shift the moment of the kill.
        ASSERT_TRUE(child->waitForBytesWritten(20000));
        QThread::msleep(delay);
        child->kill();
        ASSERT_TRUE(child->waitForFinished(20000));
        // A save that answered has replaced the file.
        const bool answered = child->readAllStandardOutput().contains("saved");

        Document reopened(file, true);
        EXPECT_TRUE(reopened.GetRepairs().empty()) << reopened.MakeRepairsMessage().toStdString();
        const int round = RoundOf(reopened);
        // After an answer only the new round is right. Without one both are: the child may have
        // been killed before the rename, or after it but before it could print.
        EXPECT_TRUE(round == saved + 1 || (round == saved && !answered)) << "round " << round << " after " << saved;
        EXPECT_EQ(CountObjects(reopened), objects + perRound * static_cast<std::size_t>(round));
        // The next child counts on from what the file really holds, so the expectation follows the
        // file and not the number of attempts.
        saved = round;
        // The killed save leaves no temporary file, except the finished file's own name for
        // the moment before its rename; the lock of the killed holder is stale.
        QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll(QStringLiteral("killed.mwproj"));
        left.removeAll(QStringLiteral(".~killed.mwproj#"));
        left.removeIf([](const QString& name) {
            return name.startsWith(QStringLiteral(".~killed.mwproj.")) && name.endsWith(QStringLiteral(".tmp"));
        });
        EXPECT_EQ(left.join(", "), QString());
    }
    // The next whole save removes what a save killed before its rename left.
    Document last(file);
    Rename(last, "last");
    last.Save(file);
    QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("killed.mwproj"));
    left.removeAll(QStringLiteral(".~killed.mwproj#"));
    EXPECT_EQ(left.join(", "), QString());
}

// What may be removed is ".~", the file's full name, a dot, some text and ".tmp". The lookalikes
// each miss one part: no text in the middle, no ".tmp", no ".~", or the name of another project.
TEST_F(DocumentTest, ASaveRemovesOnlyWhatKilledSavesOfItsFileLeft)
{
    const QString file = Path("plan.mwproj");
    // A save killed between naming its finished file and renaming it over the target.
    const QStringList leftovers = {".~plan.mwproj.3bco90i2zitoy.tmp", ".~plan.mwproj.k.tmp"};
    // Files of the user's and of other plans' saves that only look alike.
    const QStringList others = {".~plan.mwproj.tmp", ".~plan.mwproj.3bco90i2zitoy", "plan.mwproj.abc.tmp",
                                ".~other.mwproj.abc.tmp", ".~plan.mwproj2.abc.tmp"};
    for (const QString& name : leftovers + others) {
        QFile planted(Path(name));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    }
    Document document(QString{});
    document.Save(file);
    QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(QStringLiteral("plan.mwproj"));
    left.removeAll(QStringLiteral(".~plan.mwproj#"));
    QStringList expected = others;
    // Both lists are sorted because the order of the directory listing differs from the order in
    // which the names were written down.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

/// The files of the permission cases under `dir`: "ro" is a writable folder with a file
/// that may only be read, "closed" a folder that may not be written with a writable file.
void PreparePermissionCases(const QString& dir)
{
    for (const QString& folder : {QStringLiteral("ro"), QStringLiteral("closed")}) {
        ASSERT_TRUE(QDir(dir).mkpath(folder));
        // The document closes at the end of each pass, which removes its lock while the folder can
        // still be written. The rights are therefore taken away only after this loop.
        Document document(QString{});
        Rename(document, "old " + folder.toStdString());
        document.Save(dir + "/" + folder + "/p.mwproj");
    }
    // `all` means that everybody may read, and `exec` on a folder is the right to enter it. Group
    // and others get the same rights as the owner because the cases may run as a user who does not
    // own these files.
    const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(dir, all | exec | write));
    ASSERT_TRUE(QFile::setPermissions(dir + "/ro", all | exec | write));
    ASSERT_TRUE(QFile::setPermissions(dir + "/ro/p.mwproj", all));
    ASSERT_TRUE(QFile::setPermissions(dir + "/closed/p.mwproj", all | write));
    ASSERT_TRUE(QFile::setPermissions(dir + "/closed", all | exec));
}

/// Runs the permission cases as the current user; each failure is one line of the result.
QStringList CheckPermissionCases(const QString& dir)
{
    QStringList failures;
    const auto expect = [&failures](bool condition, const QString& what) {
        if (!condition) {
            failures << what;
        }
    };
    const auto lockOf = [](const QString& file) {
        const QFileInfo info(file);
        return info.dir().filePath(".~" + info.fileName() + "#");
    };
    const QString readOnlyFile = dir + "/ro/p.mwproj";
    const QString closedFile = dir + "/closed/p.mwproj";
    // With auto-save off, the saves in this function are the only ones its documents make.
    GetPreferences().autoSave = false;
    try {
        {
            Document document(readOnlyFile);
            expect(document.IsReadOnly(), "a file that may not be written opens writable");
            expect(!QFile::exists(lockOf(readOnlyFile)), "a read-only file keeps a lock file");
            expect(document.GetProject()->name() == "old ro", "the read-only file reads wrong");
            // The folder is writable, so the lock the document did not keep does not hold a
            // second opening off.
            Document second(readOnlyFile);
            expect(second.IsReadOnly(), "the second opening is writable");
        }
        expect(!QFile::exists(lockOf(readOnlyFile)), "closing a read-only file leaves a lock file");
        {
            Document document(closedFile);
            expect(document.IsReadOnly(), "a file whose folder may not be written opens writable");
            expect(!QFile::exists(lockOf(closedFile)), "a lock file appeared in a closed folder");
            Rename(document, "new");
            // The first target is the read-only document's own file, the second a new name in a
            // folder that accepts no new entries. Both must fail with a reason and leave the
            // document as it was.
            for (const QString& target : {closedFile, dir + "/closed/other.mwproj"}) {
                try {
                    document.Save(target);
                    failures << "saving into a closed folder succeeded: " + target;
                } catch (const Exception& error) {
                    expect(!error.GetMessage().isEmpty(), "the failed save gives no reason");
                }
            }
            expect(!QFile::exists(dir + "/closed/other.mwproj"), "a failed save left a new file");
            expect(document.GetFileName() == closedFile, "a failed save renamed the document");
            expect(document.IsModified(), "a failed save marked the document saved");
            // The same work still saves where the user may write.
            document.Save(dir + "/ro/saved.mwproj");
            expect(QFile::exists(lockOf(dir + "/ro/saved.mwproj")), "a save elsewhere took no lock");
            expect(!document.IsReadOnly(), "a save elsewhere stayed read-only");
        }
        expect(Document(closedFile, true).GetProject()->name() == "old closed",
               "a failed save damaged the old file");
        expect(Document(dir + "/ro/saved.mwproj", true).GetProject()->name() == "new",
               "the save elsewhere holds the wrong work");
    } catch (const Exception& error) {
        failures << "unexpected error: " + error.GetMessage();
    }
    return failures;
}

TEST_F(DocumentTest, WithoutWritePermissionFilesOpenReadOnlyAndSavesFailCleanly)
{
    // In the system's temporary folder: the test run's own is closed to the plain user below.
    const QTemporaryDir shared(QStringLiteral("/tmp/marlowen-permissions-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    const QString dir = shared.filePath(QStringLiteral("perm"));
    // An ASSERT inside the helper would end only the helper, so this wrapper stops the test as
    // well when the preparation failed.
    ASSERT_NO_FATAL_FAILURE(PreparePermissionCases(dir));
    if (::geteuid() != 0) {
        EXPECT_EQ(CheckPermissionCases(dir).join("\n"), QString());
    } else {
        // Root writes anywhere: the cases run in a child with the rights of a plain user.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty()) {
            // The folder gets its write right back before the test is skipped, since the restoring
            // line at the end is not reached.
            QFile::setPermissions(dir + "/closed", QFile::permissions(dir + "/closed") | QFile::WriteOwner);
            GTEST_SKIP() << "running as root and setpriv is missing to drop the rights";
        }
        // QTemporaryDir creates its folder for the owner alone. The plain user must be able to
        // enter it to reach the cases below.
        ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::permissions(shared.path()) | QFile::ExeOther |
                                                             QFile::ReadOther));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The plain user cannot write to root's home, so settings, data and cache are directed
        // into the shared folder, which everybody may write.
        environment.insert("HOME", dir);
        environment.insert("XDG_DATA_HOME", dir);
        environment.insert("XDG_CONFIG_HOME", dir);
        environment.insert("XDG_CACHE_HOME", dir);
        environment.remove("TMPDIR");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Clearing the supplementary groups matters as much as changing the user: a group of
        // root's could still grant write access and spoil the cases.
        child.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                              QCoreApplication::applicationFilePath(), test::kDocumentHelperOption,
                              "permissions", dir});
        ASSERT_TRUE(child.waitForStarted(20000));
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_EQ(output, "ok");
    }
    // The temporary folder must be removable again.
    QFile::setPermissions(dir + "/closed", QFile::permissions(dir + "/closed") | QFile::WriteOwner);
}

// The real counterpart to the simulated crash above: the child is killed without any cleanup, so
// both its auto-save and its lock remain. Recovery must cope with the stale lock and save under
// the original name.
TEST_F(DocumentTest, AnAutoSaveRecoversTheWorkAfterKill)
{
    const QString file = Path("crash.mwproj");
    {
        Document document(QString{});
        document.Save(file);
    }
    std::unique_ptr<QProcess> child = StartHelper({"auto-save", file});
    ASSERT_TRUE(WaitForLine(*child, "ready"));
    child->kill();
    child->waitForFinished(20000);

    const QStringList found = QDir(Document::GetAutoSaveDirectory()).entryList({"*.autosave"}, QDir::Files);
    // One file is expected because the fixture emptied the folder before the test. It is found by
    // its suffix here, as recovery after a crash has no document to ask for the name.
    ASSERT_EQ(found.size(), 1);
    std::unique_ptr<Document> recovered =
        Document::OpenAutoSave(QDir(Document::GetAutoSaveDirectory()).filePath(found.front()));
    EXPECT_EQ(recovered->GetProject()->name(), "work of the child");
    EXPECT_EQ(recovered->GetFileName(), file);
    recovered->Save(file);
    // Closes the document first, so that the last check sees whether its lock was removed.
    recovered.reset();
    EXPECT_EQ(Document(file, true).GetProject()->name(), "work of the child");
    EXPECT_FALSE(QFile::exists(Path(".~crash.mwproj#")));
}

}  // namespace

namespace test {

// Expects the marker in argv[1], the mode in argv[2] and a path in argv[3]; for "permissions" the
// path is a folder. Returns 0 on success, 1 when permission cases failed, and 2 for wrong
// arguments, an unknown mode or a request that never came.
int RunDocumentHelper(int argc, char** argv)
{
    if (argc < 4) {
        return 2;
    }
    const QString mode = QString::fromUtf8(argv[2]);
    const QString file = QString::fromUtf8(argv[3]);
    GetPreferences() = Preferences();
    if (mode == "save-once") {
        // Each round adds an object, so that an old and a new file differ in more than a name.
        Document document(file);
        const int round = RoundOf(document) + 1;
        // A long name that compresses badly makes the write last long enough to be hit.
        std::mt19937 random(static_cast<unsigned>(round));
        std::string filler(1 << 21, 'a');
        for (char& c : filler) {
            c = static_cast<char>('a' + random() % 26);
        }
        std::printf("ready\n");
        // Output to a pipe is held in a buffer; without the flush the parent would wait for a line
        // that has not left this process.
        std::fflush(stdout);
        char request[16] = {};
        // Blocks until the parent asks for the save. End of input means that the parent is gone,
        // and nothing is saved then.
        if (std::fgets(request, sizeof request, stdin) == nullptr) {
            return 2;
        }
        {
            // Name and new object belong to one commit, so the parent can work out the object
            // count from the round in the name.
            Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            document.GetProject()->name.Set("round " + std::to_string(round) + " " + filler);
            (new domain::Location(*document.GetProject()))->NotifyCreated();
            transaction.Commit(QStringLiteral("Round"));
        }
        // "saved" may be printed only after Save has returned, because the parent takes that line
        // as proof that the file was replaced.
        document.Save(file);
        std::printf("saved\n");
        std::fflush(stdout);
        return 0;
    }
    if (mode == "permissions") {
        const QStringList failures = CheckPermissionCases(file);
        std::printf("%s\n", failures.isEmpty() ? "ok" : failures.join("\n").toUtf8().constData());
        std::fflush(stdout);
        return failures.isEmpty() ? 0 : 1;
    }
    if (mode == "auto-save") {
        // Set before the edit, so that the auto-save it causes comes soon.
        GetPreferences().autoSaveTime = 1;
        Document document(file);
        Rename(document, "work of the child");
        const QString autoSave = document.MakeAutoSaveName();
        while (!QFile::exists(autoSave)) {
            // qWait runs the event loop that the auto-save depends on; a plain sleep here would
            // wait for ever.
            QTest::qWait(20);
        }
        std::printf("ready\n");
        std::fflush(stdout);
        // Must not return: closing the document normally would remove the auto-save file that the
        // parent wants to find after the kill.
        for (;;) {
            QTest::qWait(1000);
        }
    }
    return 2;
}

}  // namespace test
}  // namespace mw::gui

namespace mw::gui {
namespace {

// The refusal goes by extension, in any letter case, and applies to opening, to making a state
// manager and to saving. It comes before a lock is taken, so no file of either kind may appear.
TEST_F(DocumentTest, RetiredFormatsAreRefusedOnOpenAndSave)
{
    const QString expected = QStringLiteral("TAVRIK XML (.txl/.txlzip) is no longer supported.");
    Document document(QString{});
    for (const char* name : {"plan.txl", "plan.TXLZIP"}) {
        SCOPED_TRACE(name);
        // Refused before the file is looked at: none of these exists.
        EXPECT_EQ(OpenFailure(Path(name)), expected);
        try {
            Document::MakeStateManager(Path(name), nullptr);
            ADD_FAILURE() << "opened";
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetMessage(), expected);
        }
        try {
            document.Save(Path(name));
            ADD_FAILURE() << "saved";
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetMessage(), expected);
        }
        EXPECT_FALSE(QFile::exists(Path(name)));
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral(".~") + name + "#")));
    }
}

// Progress while reading is the number of bytes inflated divided by the length the gzip trailer
// states. Doubling that length halves the fraction: the last block then reports about 0.25 instead
// of about 0.5.
TEST_F(DocumentTest, TheOpeningProgressIsMeasuredAgainstTheGzipTrailer)
{
    Document document(QString{});
    // Long enough for many read blocks, so that the bar moves while the XML is read.
    Rename(document, std::string(50000, 'n'));
    document.Save(Path("true.mwproj"));
    QByteArray lying = ReadAll(Path("true.mwproj"));
    quint32 size = 0;
    // The last four bytes of a gzip file hold the uncompressed length, lowest byte first. memcpy
    // reads them in the machine's own order, which agrees on little-endian machines, and avoids an
    // unaligned access.
    std::memcpy(&size, lying.constData() + lying.size() - 4, 4);
    size *= 2;
    std::memcpy(lying.data() + lying.size() - 4, &size, 4);
    WriteAll(Path("double.mwproj"), lying);

    struct Case {
        const char* name;
        double minimum;
        double maximum;
    };
    // Reading is the first of two steps: the bar reaches one half just as the last block is
    // read when the trailer is true, and a quarter when it claims twice the length.
    for (const Case& c : {Case{"true.mwproj", 0.45, 0.5}, Case{"double.mwproj", 0.2, 0.3}}) {
        SCOPED_TRACE(c.name);
        // The recorder is passed to nobody; it has to exist before the document is opened for the
        // reports to reach it.
        ProgressRecorder recorder;
        bool opened = true;
        try {
            Document reopened(Path(c.name), true);
        } catch (const std::exception&) {
            // The gzip check of the wrong length fails only after the whole file was read.
            opened = false;
        }
        // The true file, with its minimum of 0.45, must open. The one with the false length has a
        // minimum of 0.2 and may fail, as long as its progress was recorded first.
        EXPECT_TRUE(opened || c.minimum < 0.45);
        // The first report of 0.5 marks the end of the reading step; the one before it shows how
        // far the bar had come by itself.
        const double beforeHalf = recorder.LastBefore(0.5);
        EXPECT_GT(beforeHalf, c.minimum);
        EXPECT_LT(beforeHalf, c.maximum);
    }
}

// Opening blocks inside the Document constructor, so the test can only act through a timer. The
// importer watches `cancel` while the dialog stays responsive; its exception must come out of the
// constructor unchanged.
TEST_F(DocumentTest, TheConversionDialogCancelsTheConversion)
{
    WriteAll(Path("old.mwp"), QByteArray("VORKAL's ArchiveDriver File\x1A", 28));
    Document::SetLegacyImporter([](const QString&, serialization::StateManager&, const std::atomic_bool& cancel) {
        // Gives up after about 20 seconds (2000 steps of 10 ms), so a cancel that does not arrive
        // fails the test instead of hanging it.
        for (int i = 0; i < 2000 && !cancel; ++i) {
            QThread::msleep(10);
        }
        if (cancel) {
            throw utils::UserCancelledException();
        }
    });
    QString shownText;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        // The dialog may not be up yet when the timer first fires; the next tick tries again.
        if (!dialog) {
            return;
        }
        // Read before the click, since cancelling may close the dialog and take its label away.
        shownText = dialog->findChild<QLabel*>()->text();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        clicker.stop();
    });
    clicker.start(10);
    EXPECT_THROW(Document(Path("old.mwp"), true), utils::UserCancelledException);
    EXPECT_EQ(shownText, "Converting Marlowen project...");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Follows the status bar and the task count through two quick saves, a failed auto-save and the
// replacement of the document. The checks directly after Save rely on no event having been
// processed yet.
TEST_F(DocumentTest, TheMainWindowShowsSavingAndAutoSaveFailures)
{
    MainWindow window;
    window.SetDocument(std::make_unique<Document>(QString{}));
    Document& document = *window.GetDocument();
    Rename(document, "Bridge");
    document.Save(Path("a.mwproj"));
    // The write is over, but the watcher hears of it only through the event loop.
    EXPECT_EQ(window.statusBar()->currentMessage(), "Saving...");
    EXPECT_EQ(window.GetBackgroundTaskCount(), 1);
    // A second save before those events: the first watcher's leaving must not hide its text.
    document.Save(Path("b.mwproj"));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Saving...");
    EXPECT_EQ(window.GetBackgroundTaskCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.GetBackgroundTaskCount() == 0; }, 10000));
    // Back to what the message area shows between saves: the last undoable step.
    EXPECT_EQ(window.statusBar()->currentMessage(), document.GetUndoText());
    EXPECT_NE(window.statusBar()->currentMessage(), "Saving...");

    // Emitted by hand, which Qt allows because signals are public; the window's reaction is tested
    // without a full disk.
    Q_EMIT document.AutoSaveFailed(QStringLiteral("Auto-save failed: disk full"));
    EXPECT_EQ(window.statusBar()->currentMessage(), "Auto-save failed: disk full");

    // A document still writing when the window replaces it gives its count back.
    Rename(document, "Tunnel");
    document.Save(Path("a.mwproj"));
    // Without a document the window must count no task, even though no event has told it that the
    // write ended. The reference `document` must not be used from here on.
    window.SetDocument(nullptr);
    EXPECT_EQ(window.GetBackgroundTaskCount(), 0);
}

}  // namespace
}  // namespace mw::gui

namespace mw::gui {
namespace {

// Makes one object in a transaction of its own. `make` receives the project but may choose another
// parent, as the tile map test does. NotifyCreated comes before the commit, so defaults set on
// creation join the same undo step.
template <class Make>
auto Create(Document& document, Make make)
{
    Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
    auto* object = make(*document.GetProject());
    object->NotifyCreated();
    transaction.Commit(QStringLiteral("Create"));
    return object;
}

// Page sizes are in points, 72 to the inch: Letter is 8.5 by 11 inches, hence 612 by 792, and A4
// comes to 595 by 842. A minimum of 4 days in the first week is the ISO rule.
TEST_F(DocumentTest, ANewDocumentTakesItsDefaultsFromTheLocale)
{
    struct Case {
        QLocale locale;
        int minimalDays;
        int width;
        int height;
        Qt::DayOfWeek firstDay;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, 612, 792, Qt::Sunday},
        {QLocale(QLocale::German, QLocale::Germany), 4, 595, 842, Qt::Monday},
        {QLocale(QLocale::Finnish, QLocale::Finland), 4, 595, 842, Qt::Monday},
        // An imperial system other than the American one still takes Letter, but counts weeks
        // the ISO way.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 4, 612, 792, Qt::Monday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        Document document(QString{});
        EXPECT_EQ(document.GetProject()->minimalDaysInFirstWeek(), c.minimalDays);
        EXPECT_EQ(document.GetProject()->firstDayOfWeek(), ToWeekDay(c.firstDay));
        const presentation::PrintSettings* print = document.GetSettings()->printSettings();
        EXPECT_EQ(print->layoutPageSizeWidth(), c.width);
        EXPECT_EQ(print->layoutPageSizeHeight(), c.height);
        document.Save(Path("defaults.xml"));
        // Read settings keep their page size in any locale.
        QLocale::setDefault(QLocale(c.width == 612 ? QLocale::German : QLocale::English,
                                    c.width == 612 ? QLocale::Germany : QLocale::UnitedStates));
        Document reopened(Path("defaults.xml"), true);
        EXPECT_EQ(reopened.GetSettings()->printSettings()->layoutPageSizeWidth(), c.width);
    }
}

TEST_F(DocumentTest, NewObjectsGetAPaletteColourAndTheirKindsDefaults)
{
    Document document(QString{});
    std::vector<domain::Object*> coloured{
        Create(document, [](domain::Project& project) { return new domain::Task(*project.rootTask()); }),
        Create(document, [](domain::Project& project) { return new domain::Location(project); }),
        Create(document, [](domain::Project& project) { return new domain::Material(project); }),
        Create(document, [](domain::Project& project) { return new presentation::MassCurve(project); }),
    };
    for (domain::Object* object : coloured) {
        SCOPED_TRACE(object->GetClassName());
        ASSERT_NE(object->FindProperty("color"), nullptr);
        const auto color = object->GetPropertyValue<serialization::Color>("color", serialization::Color());
        const QColor shown = QColor::fromRgba(color.GetValue());
        EXPECT_EQ(shown.alpha(), 255);
        // Weighs the channels by how bright they look. Yellow gives 0.2126 + 0.7152 = 0.9278 and
        // is too pale, as is white with 1.0; cyan with 0.7874 passes.
        const double luminance = 0.2126 * shown.redF() + 0.7152 * shown.greenF() + 0.0722 * shown.blueF();
        EXPECT_LE(luminance, 0.9);
        const QStringList names = QColor::colorNames();
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const QString& name) { return QColor::fromString(name) == shown; }));
    }
    // Part of the creating step: one undo takes the object and its colour away together.
    EXPECT_EQ(document.GetUndoText(), "Create");

    auto* calendar = Create(document, [](domain::Project& project) { return new domain::Calendar(project); });
    ASSERT_FALSE(calendar->GetGenerators().empty());
    EXPECT_EQ(calendar->GetGenerators().front()->GetName(), "(Default)");

    // Objects read from a file keep what the file says.
    const auto saved = coloured.front()->GetPropertyValue<serialization::Color>("color", serialization::Color());
    document.Save(Path("colours.xml"));
    Document reopened(Path("colours.xml"), true);
    const serialization::StateObject* task =
        reopened.GetStateManager().GetObjectManager().GetObject(coloured.front()->GetObjectId());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetPropertyValue<serialization::Color>("color", serialization::Color()).GetValue(),
              saved.GetValue());
}

// The bounds are checked as they stand right after creation, so the coordinate system has to be
// set and committed first. The tolerance of 0.01 fits the two decimals of the expected values.
TEST_F(DocumentTest, ANewTileMapCoversTheProjectsCoordinateSystem)
{
    struct Case {
        const char* system;
        double west;
        double south;
        double east;
        double north;
    };
    // No system keeps the tile map's own bounds (the Web Mercator world); an unknown one gives
    // the empty box.
    for (const Case& c : {Case{"", -180, -85.06, 180, 85.06}, Case{"EPSG:3067", 19.08, 58.84, 31.59, 70.09},
                          Case{"EPSG:999999", 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.system);
        Document document(QString{});
        {
            Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            document.GetProject()->coordinateSystem.Set(c.system);
            transaction.Commit(QStringLiteral("System"));
        }
        // A tile map belongs to a view and a view to the document's settings, so both lambdas
        // ignore the project they are given.
        auto* view = Create(document, [&](domain::Project&) { return new presentation::ViewSettings(*document.GetSettings()); });
        auto* tileMap = Create(document, [&](domain::Project&) { return new presentation::TileMap(*view); });
        EXPECT_NEAR(tileMap->westBoundLongitude(), c.west, 0.01);
        EXPECT_NEAR(tileMap->southBoundLatitude(), c.south, 0.01);
        EXPECT_NEAR(tileMap->eastBoundLongitude(), c.east, 0.01);
        EXPECT_NEAR(tileMap->northBoundLatitude(), c.north, 0.01);
    }
}

// A pattern mixes plain text with fields in square brackets, each filled from the object. Tasks
// and other kinds have different default patterns, and the project can override the one for tasks.
TEST_F(DocumentTest, AutomaticNamesFillThePatternOfTheObjectsKind)
{
    Document document(QString{});
    domain::Project& project = *document.GetProject();
    auto* material = Create(document, [](domain::Project& p) { return new domain::Material(p); });
    auto* task = Create(document, [&](domain::Project& p) {
        return new domain::Task(*p.rootTask(), material, nullptr);
    });
    {
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        material->name.Set("Gravel");
        task->autoname.Set(true);
        transaction.Commit(QStringLiteral("Names"));
    }
    // Read from the task instead of written as a number, so the expectations do not depend on how
    // ids are handed out.
    const QString materialBased = QString::number(task->materialBasedId());
    struct Case {
        const domain::Object* object;
        QString pattern;
        QString expected;
    };
    const Case cases[] = {
        {task, "[material] [materialBasedId]", "Gravel " + materialBased},
        // A field nothing fills disappears; the name is the automatic one.
        {task, "[noSuchField]/[name]", "/Gravel " + materialBased},
        {task, "No fields", "No fields"},
        {project.rootTask(), "[material] [materialBasedId]", "(None)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(GetObjectLabel(*c.object, c.pattern), c.expected);
    }
    // This returns the pattern itself, with its fields unfilled, unlike GetObjectLabel above.
    EXPECT_EQ(MakeObjectDescription(*task), "[material] [materialBasedId]");
    EXPECT_EQ(MakeObjectDescription(*material), "[className] [id]");
    EXPECT_EQ(task->GetName(), ("Gravel " + materialBased).toStdString());

    // The project's setting replaces the default pattern.
    {
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        project.SetProperty("defaultTaskName", std::string("Task [id] of [material]"));
        transaction.Commit(QStringLiteral("Pattern"));
    }
    // The task was not touched after the setting changed, so its automatic name must follow the
    // project's pattern by itself.
    EXPECT_EQ(task->GetName(), ("Task " + QString::number(task->id()) + " of Gravel").toStdString());
}

}  // namespace
}  // namespace mw::gui
