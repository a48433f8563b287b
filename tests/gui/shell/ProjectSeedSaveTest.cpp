/*
 * Opens, saves and reopens project files through the main window, and checks the message boxes,
 * the file names and the auto-save along the way. Seeds are copied to a temporary folder first, so
 * the corpus itself is never written. Taking the boxes also empties them, so a test takes them
 * after each step whose messages it wants to tell apart. A second fixture puts an inconsistent
 * task into a new document, to see how a save and an auto-save report it.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

/// The project file seeds of the fuzz corpus, opened, saved and opened again through the
/// window's own commands, as a user goes.
class ProjectSeedSaveTest : public ::testing::Test {
protected:
    // Auto-save is off unless a test turns it on, so no backup is written in the middle of the
    // other tests.
    ProjectSeedSaveTest() { GetPreferences().autoSave = false; }
    ~ProjectSeedSaveTest() override
    {
        test::CloseQuietMainWindow(m_window);
        // The preferences are shared by the whole process; without the reset, a test's auto-save
        // settings would reach the tests after it.
        GetPreferences() = Preferences();
    }

    /// A copy of the seed in the test's folder, where a lock may be made beside it.
    QString CopySeed(const QString& name) const
    {
        const QString copy = m_folder.filePath(name);
        // QFile::copy does not overwrite: it fails if the target exists.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(QStringLiteral(MW_PROJECT_FUZZ_CORPUS_DIR "/") + name, copy)) << name.toStdString();
        // The copy takes over the permissions of the seed. From a read-only corpus it would be
        // read-only too, yet a test saves over it.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
    /// The boxes the window showed since the last call.
    std::vector<QString> Boxes() { return test::TakeMessageBoxTexts(*m_window); }
    /// The locations of the open project that the map view does not list.
    std::size_t LocationsMissingFromTheMap() const
    {
        // Needs an open document; the callers assert that there is one first.
        Document* document = m_window->GetDocument();
        const presentation::MapViewSettings* map = document->GetSettings()->mapViewSettings();
        const auto& listed = map->graphicsObjects();
        std::size_t missing = 0;
        for (const domain::Location* location : document->GetProject()->GetLocations(true)) {
            // Compares pointers, so the map must list the very object of the project, not one that
            // looks like it. With three locations of which two are listed, the result is 1.
            missing += std::find(listed.begin(), listed.end(), location) == listed.end() ? 1 : 0;
        }
        return missing;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

TEST_F(ProjectSeedSaveTest, EverySeedThatOpensSavesAndOpensAgain)
{
    const QStringList seeds = QDir(QStringLiteral(MW_PROJECT_FUZZ_CORPUS_DIR)).entryList(QDir::Files, QDir::Name);
    // A wrong folder gives an empty list, and the loop would then check nothing.
    ASSERT_FALSE(seeds.isEmpty());
    int opened = 0;
    for (const QString& seed : seeds) {
        SCOPED_TRACE(seed.toStdString());
        const QString file = CopySeed(seed);
        m_window->Open(file);
        // Damaged seeds bring error boxes and others may bring repair notes. They are dropped
        // here, so that the check after the save sees only what the save showed.
        Boxes();
        // After a refused file the window may still hold the document of the seed before, so the
        // file name is compared too.
        if (m_window->GetDocument() == nullptr || m_window->GetDocument()->GetFileName() != file) {
            continue;
        }
        ++opened;
        // Only the last suffix is replaced: "a.b.xml" is saved as "a.b.mwproj".
        const QString saved = m_folder.filePath(QFileInfo(seed).completeBaseName() + QStringLiteral(".mwproj"));
        m_window->Save(saved, QString());
        EXPECT_EQ(Boxes(), std::vector<QString>());
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), saved);
        EXPECT_FALSE(m_window->GetDocument()->IsModified());
        m_window->Open(saved);
        // No box here means that whatever was repaired on the first opening went into the saved
        // file.
        EXPECT_EQ(Boxes(), std::vector<QString>());
        ASSERT_NE(m_window->GetDocument(), nullptr);
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), saved);
    }
    // The corpus holds good files as well as damaged ones.
    EXPECT_GE(opened, 2);
}

TEST_F(ProjectSeedSaveTest, AFileWithoutViewSettingsOpensWithTheRepairAndSaves)
{
    const QString file = CopySeed(QStringLiteral("project.xml"));
    m_window->Open(file);
    const std::vector<QString> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("View settings missing: new ones made, with the project's")))
        << boxes[0].toStdString();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    // A project without locations would make the count below 0 without proving anything.
    EXPECT_FALSE(m_window->GetDocument()->GetProject()->GetLocations(true).empty());
    EXPECT_EQ(LocationsMissingFromTheMap(), 0U);

    // Saved under its own name, and then read without any repair.
    m_window->Save(file, QString());
    EXPECT_EQ(Boxes(), std::vector<QString>());
    m_window->Open(file);
    EXPECT_EQ(Boxes(), std::vector<QString>());
    ASSERT_NE(m_window->GetDocument(), nullptr);
    // No repair was reported this time, so the map's list of locations came from the file.
    EXPECT_EQ(LocationsMissingFromTheMap(), 0U);
}

TEST_F(ProjectSeedSaveTest, AFileWithoutViewSettingsIsAutoSaved)
{
    GetPreferences().autoSave = true;
    GetPreferences().autoSaveTime = 1;
    const QString file = CopySeed(QStringLiteral("project.xml"));
    m_window->Open(file);
    // Takes away the repair note, so the later check for no boxes speaks of the auto-save alone.
    Boxes();
    Document* document = m_window->GetDocument();
    ASSERT_NE(document, nullptr);
    {
        // The committed change gives the auto-save something to write. The block ends the
        // transaction before the wait begins.
        Transaction transaction(document->GetStateManager().GetTransactionManager(), TransactionFlags::None);
        document->GetProject()->name.Set("auto-saved");
        transaction.Commit(QStringLiteral("Rename"));
    }
    const QString backup = document->MakeAutoSaveName();
    // The wait runs the event loop, without which no timer of the auto-save could fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(backup); }, 20000));
    EXPECT_EQ(document->GetAutoSaveFailures(), 0);
    EXPECT_EQ(Boxes(), std::vector<QString>());
    // The new name must come from the backup itself, which shows that it holds the change and not
    // the file as opened.
    EXPECT_EQ(Document::OpenAutoSave(backup)->GetProject()->name(), "auto-saved");
}

/// A project whose task fails its check, as a fault of the program would leave it.
class FailedCheckSaveTest : public ProjectSeedSaveTest {
protected:
    // The base constructor has already made the window and turned auto-save off, so the broken
    // task cannot be auto-saved before a test asks for it.
    FailedCheckSaveTest()
    {
        m_window->NewDocument();
        Document* document = m_window->GetDocument();
        Transaction transaction(document->GetStateManager().GetTransactionManager(), TransactionFlags::None);
        auto* task = new domain::Task(*document->GetProject()->rootTask());
        task->NotifyCreated();
        task->name.Set("Cut 7");
        task->NotifyChange();
        // An assignment without a resource is what breaks the task. The commit still goes through;
        // the fault comes to light when the document is saved.
        task->resourceUnits.Assign({{nullptr, 0.0}});
        transaction.Commit(QStringLiteral("Break"));
    }

    // Both ways of saving must end with this same text, each after its own prefix.
    const QString m_reason = QStringLiteral("Task \"Cut 7\" is not consistent: it failed an internal check. "
                                            "The details are in the log.");
};

TEST_F(FailedCheckSaveTest, TheSaveBoxSaysWhichObjectFailedItsCheck)
{
    const QString file = m_folder.filePath(QStringLiteral("broken.mwproj"));
    m_window->Save(file, QString());
    EXPECT_EQ(Boxes(), std::vector<QString>{QStringLiteral("Unable to save file\n") + m_reason});
    // The check must fail before anything is left on disk, and the document stays modified, so the
    // changes still count as unsaved.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(m_window->GetDocument()->IsModified());
}

TEST_F(FailedCheckSaveTest, AnAutoSaveThatFailsItsCheckCountsAsAFailure)
{
    GetPreferences().autoSave = true;
    GetPreferences().autoSaveTime = 1;
    Document* document = m_window->GetDocument();
    QString reported;
    QObject::connect(document, &Document::AutoSaveFailed, [&reported](const QString& text) { reported = text; });
    for (int i = 0; i < 3; ++i) {
        Transaction transaction(document->GetStateManager().GetTransactionManager(), TransactionFlags::None);
        document->GetProject()->name.Set("change " + std::to_string(i));
        transaction.Commit(QStringLiteral("Rename"));
        // Each change must bring one more failed attempt: the first round waits for a count of at
        // least 1, the third for at least 3. A count that fell back to 0 in between would time
        // out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return document->GetAutoSaveFailures() > i; }, 20000));
    }
    EXPECT_EQ(reported, QStringLiteral("Auto-save failed: ") + m_reason);
    // No "Internal error" from an exception past the auto-save.
    EXPECT_EQ(Boxes(), std::vector<QString>());
    EXPECT_FALSE(QFile::exists(document->MakeAutoSaveName()));
}

}  // namespace
}  // namespace mw::gui
