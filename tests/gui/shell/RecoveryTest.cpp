/*
 * Plays through crashes and restarts of the main window, with backup files in the auto-save folder
 * as the state that passes from one run to the next. A test either builds a backup by hand or lets
 * an open document write one, then starts a window, answers the recovery box and looks at the
 * document and the folder. A normal close removes a document's backup, so a crash is imitated by
 * reading the files beforehand and writing them back after the window is gone. The folder, the
 * preferences and the contexts are shared, so the fixture clears them around each test.
 */
#include <map>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "domain/project/Project.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

/// Backups in the auto-save folder, which each test starts and leaves empty.
class RecoveryTest : public ::testing::Test {
protected:
    // Clears the folder at the start too, because a run that was aborted may have left backups
    // that the next window would offer.
    RecoveryTest() { RemoveBackups(); }
    ~RecoveryTest() override
    {
        // The window has to go before the folder is emptied, or a document still open could write
        // another backup afterwards.
        m_window.reset();
        RemoveBackups();
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }
    static void RemoveBackups()
    {
        QDir folder(Document::GetAutoSaveDirectory());
        // Hidden files must be included: the backup of the unnamed project is called just
        // ".autosave", which counts as hidden on Unix because of the leading dot.
        for (const QString& name : folder.entryList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden)) {
            folder.remove(name);
        }
    }
    static QStringList Backups()
    {
        return QDir(Document::GetAutoSaveDirectory())
            .entryList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    /// A backup of the project `path` (empty: the unnamed one) holding a saved project named
    /// `name`, as it would be left by a crash.
    QString MakeBackup(const QString& path, const std::string& name = std::string())
    {
        // The document's own naming: the percent-encoded path and ".autosave".
        const QString backup = QDir(Document::GetAutoSaveDirectory())
                                   .filePath(QString::fromUtf8(QUrl::toPercentEncoding(path)) +
                                             QStringLiteral(".autosave"));
        // Confirms that the name built here is one the document can read back, so that a mismatch
        // shows up here and not as a recovery that finds nothing.
        EXPECT_EQ(Document::DecodeAutoSaveName(backup), path);
        QDir().mkpath(Document::GetAutoSaveDirectory());
        Document content{QString()};
        if (!name.empty()) {
            Transaction transaction(content.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            content.GetProject()->name.Set(name);
            transaction.Commit(QStringLiteral("Rename"));
        }
        content.Save(m_folder.filePath(QStringLiteral("content.mwproj")));
        // The project is saved under a neutral name first and then copied into place. Copying does
        // not overwrite, so a backup for the same path must not exist yet.
        EXPECT_TRUE(QFile::copy(m_folder.filePath(QStringLiteral("content.mwproj")), backup));
        return backup;
    }
    /// Starts the window and answers the recovery box with `button`; the box's text.
    QString StartAndAnswer(const QString& button, const StartOptions& options = Quiet())
    {
        QString text;
        // Set up before the window is built, because the recovery box can appear during
        // construction or in the short wait that follows. The text is filled in through the
        // reference.
        ModalAnswerer answerer(test::ClickInMessageBox(QStringLiteral("File Recovery"), button, text));
        m_window = std::make_unique<MainWindow>(options);
        QTest::qWait(100);
        // Error boxes of the barrier open without blocking.
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            // The texts add up over several starts in one test, and deleting each box keeps it
            // from being found again.
            m_errors.append(box->text());
            delete box;
        }
        return text;
    }
    static StartOptions Quiet()
    {
        // These options do not suppress the recovery box, which the tests still have to answer.
        StartOptions options;
        options.noDialog = true;
        options.noUpdate = true;
        options.noConfirm = true;
        return options;
    }
    /// What a crash leaves of the backups: their bytes by name, which the window's normal
    /// close would remove.
    static std::map<QString, QByteArray> KeepBackups()
    {
        std::map<QString, QByteArray> kept;
        QDir folder(Document::GetAutoSaveDirectory());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            QFile file(folder.filePath(name));
            // A file that cannot be opened is left out, so the number of entries may be smaller
            // than the number of files.
            if (file.open(QIODevice::ReadOnly)) {
                kept[name] = file.readAll();
            }
        }
        return kept;
    }
    /// The crash itself: the window goes without its normal close, leaving `kept` behind.
    void Crash(const std::map<QString, QByteArray>& kept)
    {
        // The order matters: closing the window removes its own backup, the folder is then emptied
        // of the rest, and the kept bytes are written last. The caller must have read them before
        // this call.
        m_window.reset();
        RemoveBackups();
        for (const auto& [name, bytes] : kept) {
            QFile file(QDir(Document::GetAutoSaveDirectory()).filePath(name));
            // A fatal failure leaves just this function, which is why callers wrap it in a check
            // that stops the test as well.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
    }
    std::string RecoveredName() const
    {
        const Document* document = m_window->GetDocument();
        // A missing document yields a readable text, so a comparison fails with a message instead
        // of a crash.
        return document != nullptr ? document->GetProject()->name() : std::string("(no document)");
    }
    static bool WaitForFile(const QString& path)
    {
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(path) && !deadline.hasExpired()) {
            // Waiting this way keeps the event loop running, without which the auto-save timer
            // could not fire. The limit is ten seconds.
            QTest::qWait(20);
        }
        return QFile::exists(path);
    }

    // Declared before the window and therefore destroyed after it, so the projects in it exist as
    // long as a window may use them.
    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_errors;
};

TEST_F(RecoveryTest, OnlyTheFirstBackupWithoutRegardToCaseIsOfferedAtAStart)
{
    const QString first = m_folder.filePath(QStringLiteral("alpha.mwproj"));
    const QString second = m_folder.filePath(QStringLiteral("Beta.mwproj"));
    // Made in the reverse of the expected order, so creation order cannot explain the result. A
    // comparison by character code would also put "Beta" first, as "B" (66) sorts before "a" (97).
    MakeBackup(second);
    MakeBackup(first);
    EXPECT_TRUE(StartAndAnswer(QStringLiteral("Don't Recover")).contains(first));
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    // Declining a backup removes it, which leaves the second one for the next start.
    ASSERT_EQ(Backups().size(), 1);
    m_window.reset();
    EXPECT_TRUE(StartAndAnswer(QStringLiteral("Don't Recover")).contains(second));
    EXPECT_TRUE(Backups().isEmpty());
}

TEST_F(RecoveryTest, RecoveredUnnamedProjectIsModifiedAndBacksItselfUpAgain)
{
    GetPreferences().autoSave = true;
    GetPreferences().autoSaveTime = 1;
    const QString backup = MakeBackup(QString());
    // The empty path encodes to nothing, so just the suffix is left as the name.
    ASSERT_EQ(QFileInfo(backup).fileName(), QStringLiteral(".autosave"));
    const QString text = StartAndAnswer(QStringLiteral("Recover"));
    EXPECT_TRUE(text.contains(QStringLiteral("(Unnamed project)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Original: (File missing)"))) << text.toStdString();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(m_window->GetDocument()->GetFileName().isEmpty());
    // The recovered content exists in no project file, so the document counts as modified without
    // any edit.
    EXPECT_TRUE(m_window->GetDocument()->IsModified());
    // A second crash before any edit must not lose the recovered work.
    EXPECT_TRUE(WaitForFile(backup));
}

TEST_F(RecoveryTest, NamedProjectShowsBothTimesAndKeepsAPercentTwoInItsPath)
{
    GetPreferences().autoSave = false;
    // The folder name contains a bare percent sign. It is encoded as "run%252" and must be decoded
    // exactly once to give "run%2" again.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("run%2")));
    const QString project = m_folder.filePath(QStringLiteral("run%2/Road.mwproj"));
    Document saved{QString()};
    // The original has to exist on disk, or the box would report the file as missing.
    saved.Save(project);
    const QString backup = MakeBackup(project);
    const QString text = StartAndAnswer(QStringLiteral("Recover"));
    EXPECT_TRUE(text.contains(project)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("(File missing)"))) << text.toStdString();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(m_window->GetDocument()->GetFileName(), project);
    EXPECT_TRUE(m_window->GetDocument()->IsModified());
    // Even without auto-save the backup stays the work's copy until it is saved; a normal
    // close removes it.
    EXPECT_TRUE(QFile::exists(backup));
    m_window.reset();
    EXPECT_FALSE(QFile::exists(backup));
}

TEST_F(RecoveryTest, RecoveredWorkSurvivesTwoCrashesInARow)
{
    // The default interval: the recovered work must not wait ten minutes for its backup.
    GetPreferences().autoSave = true;
    const QString project = m_folder.filePath(QStringLiteral("Road.mwproj"));
    const QString backup = MakeBackup(project, "recovered work");
    // The backup is dated one day back, so that a later rewrite is recognised by its time even on
    // a file system with coarse time stamps.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    StartAndAnswer(QStringLiteral("Recover"));
    ASSERT_EQ(RecoveredName(), "recovered work");
    // A crash at once, before the recovered document wrote anything.
    std::map<QString, QByteArray> kept = KeepBackups();
    // Recovering must not remove the backup: it is still the one copy on disk if the program dies
    // right now.
    EXPECT_EQ(kept.size(), 1u);
    // A crash a little later, after the recovered document backed itself up.
    QDeadlineTimer deadline(20000);
    while (QFileInfo(backup).lastModified() == old && !deadline.hasExpired()) {
        QTest::qWait(50);
    }
    EXPECT_NE(QFileInfo(backup).lastModified(), old) << "the recovered work was not backed up again";
    // Both snapshots are taken before the first round begins: the early one from before the
    // rewrite, and the current one. Each must bring the same work back.
    for (const std::map<QString, QByteArray>& crashed : {kept, KeepBackups()}) {
        ASSERT_NO_FATAL_FAILURE(Crash(crashed));
        StartAndAnswer(QStringLiteral("Recover"));
        ASSERT_EQ(RecoveredName(), "recovered work");
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), project);
    }
    // Covers the three starts of this test together, since the list is never cleared in between.
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(RecoveryTest, ARelativeNameIsRecoveredFromAnotherWorkingFolder)
{
    GetPreferences().autoSave = true;
    GetPreferences().autoSaveTime = 1;
    // The test run's working folder comes back however the test ends.
    const std::unique_ptr<const QString, void (*)(const QString*)> started(
        new QString(QDir::currentPath()), [](const QString* path) {
            QDir::setCurrent(*path);
            delete path;
        });
    const QDir first(m_folder.filePath(QStringLiteral("first")));
    const QDir second(m_folder.filePath(QStringLiteral("second")));
    ASSERT_TRUE(first.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(second.mkpath(QStringLiteral(".")));
    const QString project = first.filePath(QStringLiteral("rel.mwproj"));
    Document(QString()).Save(project);
    struct Case {
        const char* path;
        bool fromCommandLine;
    };
    // The same file is reached in two ways, on the command line and through Open. From the first
    // folder, "../first/rel.mwproj" goes up and back down to "rel.mwproj".
    for (const Case& c : {Case{"rel.mwproj", true}, Case{"../first/rel.mwproj", false}}) {
        SCOPED_TRACE(c.path);
        // Has to come before the window is started, because relative names are resolved against
        // the working folder.
        ASSERT_TRUE(QDir::setCurrent(first.path()));
        StartOptions options = Quiet();
        if (c.fromCommandLine) {
            options.file = QString::fromUtf8(c.path);
        }
        m_window = std::make_unique<MainWindow>(options);
        if (!c.fromCommandLine) {
            m_window->Open(QString::fromUtf8(c.path));
        }
        Document* document = m_window->GetDocument();
        ASSERT_NE(document, nullptr);
        // The document must hold the absolute path, as a relative one would point elsewhere once
        // the working folder changes.
        EXPECT_EQ(document->GetFileName(), project);
        {
            Transaction transaction(document->GetStateManager().GetTransactionManager(), TransactionFlags::None);
            document->GetProject()->name.Set("work in the first folder");
            transaction.Commit(QStringLiteral("Rename"));
        }
        ASSERT_TRUE(WaitForFile(document->MakeAutoSaveName()));
        // The argument is evaluated before the function runs, so the files are read while the
        // window still exists.
        ASSERT_NO_FATAL_FAILURE(Crash(KeepBackups()));

        // The restart happens in another folder, where "rel.mwproj" would name a file that does
        // not exist.
        ASSERT_TRUE(QDir::setCurrent(second.path()));
        const QString text = StartAndAnswer(QStringLiteral("Recover"));
        EXPECT_TRUE(text.contains(project)) << text.toStdString();
        ASSERT_NE(m_window->GetDocument(), nullptr);
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), project);
        m_window->GetDocument()->Save(m_window->GetDocument()->GetFileName());
        // Reads the project from disk again, to prove that the save reached the original and not
        // just the open document.
        EXPECT_EQ(Document(project, true).GetProject()->name(), "work in the first folder");
        EXPECT_FALSE(QFile::exists(second.filePath(QStringLiteral("rel.mwproj"))));
        m_window.reset();
        // Puts an empty project back after the window has closed, so that the second round cannot
        // pass on the name saved by the first.
        Document(QString()).Save(project);
    }
}

TEST_F(RecoveryTest, ADamagedBackupStaysForTheNextStart)
{
    // A valid backup is made first to get the right file name, and its content is then replaced
    // with text that cannot be loaded.
    const QString backup = MakeBackup(m_folder.filePath(QStringLiteral("Broken.mwproj")));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a project");
    // Closing writes the buffered text to disk before the window reads the file.
    file.close();
    StartAndAnswer(QStringLiteral("Recover"));
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    // After a failed recovery the file is kept, the window has no document, and exactly one error
    // box is shown.
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(m_errors.size(), 1);
}

}  // namespace
}  // namespace mw::gui
