#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

/// Backups in the auto-save folder, which each test starts and leaves empty.
class RecoveryTest : public ::testing::Test {
protected:
    RecoveryTest() { RemoveBackups(); }
    ~RecoveryTest() override
    {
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
        for (const QString& name : folder.entryList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden)) {
            folder.remove(name);
        }
    }
    static QStringList Backups()
    {
        return QDir(Document::GetAutoSaveDirectory())
            .entryList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    /// A backup of the project `path` (empty: the unnamed one) holding a saved empty project.
    QString MakeBackup(const QString& path)
    {
        // The document's own naming: the percent-encoded path and ".autosave".
        const QString backup = QDir(Document::GetAutoSaveDirectory())
                                   .filePath(QString::fromUtf8(QUrl::toPercentEncoding(path)) +
                                             QStringLiteral(".autosave"));
        EXPECT_EQ(Document::DecodeAutoSaveName(backup), path);
        QDir().mkpath(Document::GetAutoSaveDirectory());
        Document content{QString()};
        content.Save(m_folder.filePath(QStringLiteral("content.mwproj")));
        EXPECT_TRUE(QFile::copy(m_folder.filePath(QStringLiteral("content.mwproj")), backup));
        return backup;
    }
    /// Starts the window and answers the recovery box with `button`; the box's text.
    QString StartAndAnswer(const QString& button)
    {
        QString text;
        ModalAnswerer answerer([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr || box->windowTitle() != QStringLiteral("File Recovery")) {
                return false;
            }
            text = box->text();
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == button) {
                    candidate->click();
                }
            }
            return true;
        });
        m_window = test::MakeQuietMainWindow();
        QTest::qWait(100);
        // Error boxes of the barrier open without blocking.
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            m_errors.append(box->text());
            delete box;
        }
        return text;
    }
    static bool WaitForFile(const QString& path)
    {
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(path) && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        return QFile::exists(path);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_errors;
};

TEST_F(RecoveryTest, OnlyTheFirstBackupWithoutRegardToCaseIsOfferedAtAStart)
{
    const QString first = m_folder.filePath(QStringLiteral("alpha.mwproj"));
    const QString second = m_folder.filePath(QStringLiteral("Beta.mwproj"));
    MakeBackup(second);
    MakeBackup(first);
    EXPECT_TRUE(StartAndAnswer(QStringLiteral("Don't Recover")).contains(first));
    EXPECT_EQ(m_window->GetDocument(), nullptr);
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
    ASSERT_EQ(QFileInfo(backup).fileName(), QStringLiteral(".autosave"));
    const QString text = StartAndAnswer(QStringLiteral("Recover"));
    EXPECT_TRUE(text.contains(QStringLiteral("(Unnamed project)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Original: (File missing)"))) << text.toStdString();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(m_window->GetDocument()->GetFileName().isEmpty());
    EXPECT_TRUE(m_window->GetDocument()->IsModified());
    // A second crash before any edit must not lose the recovered work.
    EXPECT_TRUE(WaitForFile(backup));
}

TEST_F(RecoveryTest, NamedProjectShowsBothTimesAndKeepsAPercentTwoInItsPath)
{
    // Without auto-save the removed backup stays removed.
    GetPreferences().autoSave = false;
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("run%2")));
    const QString project = m_folder.filePath(QStringLiteral("run%2/Road.mwproj"));
    Document saved{QString()};
    saved.Save(project);
    const QString backup = MakeBackup(project);
    const QString text = StartAndAnswer(QStringLiteral("Recover"));
    EXPECT_TRUE(text.contains(project)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("(File missing)"))) << text.toStdString();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(m_window->GetDocument()->GetFileName(), project);
    EXPECT_TRUE(m_window->GetDocument()->IsModified());
    EXPECT_FALSE(QFile::exists(backup));
}

TEST_F(RecoveryTest, ADamagedBackupStaysForTheNextStart)
{
    const QString backup = MakeBackup(m_folder.filePath(QStringLiteral("Broken.mwproj")));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a project");
    file.close();
    StartAndAnswer(QStringLiteral("Recover"));
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(m_errors.size(), 1);
}

}  // namespace
}  // namespace mw::gui
