/*
 * Starts a MainWindow under different options, preferences and settings and checks what comes up:
 * the start-up dialog, the recent files, the translation and ICU's data directory, besides the
 * zoom indicator of a running window. The fixture tests prepare preferences and a ModalAnswerer
 * first, then call Start. The start-up dialog comes from the event loop, so those tests wait after
 * Start; a missing translation is reported before Start returns. Preferences, contexts and
 * QSettings belong to the whole process, which is why tests put them back.
 */
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unicode/putil.h>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "graphics/TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/ZoomIndicatorWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartupDialog.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"
#include "utils/StringConversion.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

/// Chooses `choice` in each start-up dialog, ticking "Don't show" when asked.
ModalAnswerer::Answer ChooseInStartupDialog(StartupDialog::Choice choice, bool dontShowAgain)
{
    // Captured by value, because the answer runs from the event loop long after this function has
    // returned. False tells that the modal window is not the one meant here.
    return [choice, dontShowAgain](QWidget& modal) {
        auto* dialog = qobject_cast<StartupDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // The tick must be in place before Choose, as the choice decides whether it is taken over.
        dialog->findChild<QCheckBox*>()->setChecked(dontShowAgain);
        dialog->Choose(choice);
        return true;
    };
}

// Start is left to each test instead of SetUp, since the preferences and the answerer must be
// there before the window is built.
class MainWindowStartupTest : public ::testing::Test {
protected:
    ~MainWindowStartupTest() override
    {
        // The window goes while its contexts and preferences still exist; after that the
        // process-wide state is reset for the next test.
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    // Only noDialog varies. The new window is built before the assignment destroys the old one, so
    // a test that starts twice resets m_window first to keep the two from overlapping.
    void Start(bool noDialog)
    {
        StartOptions options;
        options.noDialog = noDialog;
        options.noUpdate = true;
        options.noConfirm = true;
        m_window = std::make_unique<MainWindow>(options);
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowStartupTest, WithoutADocumentTheStartupDialogOffersTheFirstOne)
{
    ModalAnswerer answerer(ChooseInStartupDialog(StartupDialog::CreateBlank, true));
    Start(false);
    // No document yet: the constructor only schedules the dialog, and the wait below lets it run.
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    QTest::qWait(100);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_NE(m_window->GetDocument(), nullptr);
    EXPECT_FALSE(GetPreferences().showStartupDialog);
}

TEST_F(MainWindowStartupTest, CancellingKeepsTheDialogForTheNextStart)
{
    ModalAnswerer answerer([](QWidget& modal) {
        auto* dialog = qobject_cast<StartupDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        // The tick alone must not count: it takes effect only with a choice, and reject() discards
        // it.
        dialog->findChild<QCheckBox*>()->setChecked(true);
        dialog->reject();
        return true;
    });
    Start(false);
    QTest::qWait(100);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(GetPreferences().showStartupDialog);
}

TEST_F(MainWindowStartupTest, NoDialogOptionOrPreferenceOffShowsNoDialog)
{
    // A dialog that did appear would create a document, so both the count and the null document
    // below would tell.
    ModalAnswerer answerer(ChooseInStartupDialog(StartupDialog::CreateBlank, false));
    Start(true);
    QTest::qWait(100);
    m_window.reset();
    GetPreferences().showStartupDialog = false;
    Start(false);
    QTest::qWait(100);
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_EQ(m_window->GetDocument(), nullptr);
}

TEST_F(MainWindowStartupTest, AMovedRecentFileIsNamedAndTakenOffTheListsFromTheWelcomeListAsFromTheMenu)
{
    QTemporaryDir folder;
    // Opening for writing creates an empty file. The path is made canonical while the file exists,
    // because canonicalFilePath() gives an empty string for a missing one; so `moved` has to be
    // taken before the rename.
    const auto makeFile = [&folder](const char* name) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(file).canonicalFilePath();
    };
    const QString moved = makeFile("moved.mwproj");
    const QString kept = makeFile("kept.mwproj");
    ASSERT_TRUE(QFile::rename(moved, folder.filePath(QStringLiteral("elsewhere.mwproj"))));
    // The program's own settings: they go back as they were, whatever the test found.
    struct RecentFilesReset {
        ~RecentFilesReset() { QSettings().remove(QStringLiteral("recentFiles")); }
    } reset;
    // Finds recent files by a tool tip that ends in the project suffix, whichever menu of the
    // window holds them.
    const auto menuTips = [this] {
        QStringList tips;
        for (QMenu* menu : m_window->findChildren<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                if (!action->toolTip().isEmpty() && action->toolTip().endsWith(QStringLiteral(".mwproj"))) {
                    tips.append(action->toolTip());
                }
            }
        }
        return tips;
    };
    for (const bool fromWelcome : {true, false}) {
        SCOPED_TRACE(fromWelcome ? "the welcome dialog's list" : "File > Open recent");
        // Written anew in each round, as the round before took `moved` off the list, and before
        // Start, which reads it.
        QSettings().setValue(QStringLiteral("recentFiles"), QStringList{moved, kept});
        QString question;
        QStringList listedTips;
        // Answers both modal windows of a round: the start-up dialog and the question about the
        // missing file. In the menu round the dialog is only rejected, to get at the menu.
        ModalAnswerer answerer([&](QWidget& modal) {
            if (auto* dialog = qobject_cast<StartupDialog*>(&modal)) {
                if (!fromWelcome) {
                    dialog->reject();
                    return true;
                }
                auto* list = dialog->findChild<QListWidget*>();
                for (int row = 0; row < list->count(); ++row) {
                    listedTips.append(list->item(row)->toolTip());
                }
                // The first click of a double-click opens it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
                return true;
            }
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
                return true;
            }
            return false;
        });
        Start(false);
        // The welcome round needs the dialog and the question, so 2; the menu round has only the
        // dialog so far, and its question follows from trigger().
        const int answers = fromWelcome ? 2 : 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == answers; }, 3000)) << answerer.answered;
        if (fromWelcome) {
            EXPECT_EQ(listedTips, (QStringList{QDir::toNativeSeparators(moved), QDir::toNativeSeparators(kept)}));
        } else {
            // The menu's entry as the user finds it, by the name the list shows.
            QAction* entry = nullptr;
            for (QMenu* menu : m_window->findChildren<QMenu*>()) {
                for (QAction* action : menu->actions()) {
                    entry = action->text() == QStringLiteral("moved.mwproj") ? action : entry;
                }
            }
            ASSERT_NE(entry, nullptr);
            entry->trigger();
            // No wait is needed: trigger() returns only after the question has been answered.
            EXPECT_EQ(answerer.answered, 2);
        }
        EXPECT_EQ(question, QStringLiteral("The file %1 was not found. It may have been moved, renamed or deleted.\n\n"
                                           "Do you want to remove it from the recent files?")
                                .arg(QDir::toNativeSeparators(moved)));
        EXPECT_EQ(QSettings().value(QStringLiteral("recentFiles")).toStringList(), QStringList{kept});
        // The replaced menus are deleted later by the event loop; without this their old entries
        // would still be found among the window's children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(menuTips(), QStringList{QDir::toNativeSeparators(kept)});
        EXPECT_EQ(m_window->GetDocument(), nullptr);
        m_window.reset();
    }
}

TEST_F(MainWindowStartupTest, TheStartupStepWaitsForAnOpenModalWindow)
{
    QDialog other;
    other.setModal(true);
    other.show();
    // The test means something only if `other` really blocks the application at this point.
    ASSERT_EQ(QApplication::activeModalWidget(), &other);
    ModalAnswerer answerer(ChooseInStartupDialog(StartupDialog::CreateBlank, false));
    Start(false);
    QTest::qWait(250);
    // `other` is no StartupDialog, so the answer returns false for it and the count stays 0.
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_EQ(m_window->GetDocument(), nullptr);

    // Hiding ends the modal state. The waiting step must then go on by itself, without a second
    // Start.
    other.hide();
    QTest::qWait(250);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_NE(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(GetPreferences().showStartupDialog);
}

/// The data folder of the tests' program, where the window looks for "<language>/gui.qm".
/// The folder lies beside the test program, which CTest runs in several processes at once
/// (plain, German, Helsinki): a lock file keeps the others out until this test is done.
class TranslationFile {
public:
    // m_lock is built from m_folder, so m_folder has to stay declared before it.
    explicit TranslationFile(const QString& language)
        : m_folder(GetDataPath(language)), m_lock(MakeLockPath(m_folder))
    {
        // With 0 no lock counts as stale by its age, so a slow test keeps it. It must be set
        // before lock(), which blocks until the lock is free.
        m_lock.setStaleLockTime(0);
        m_lock.lock();
        // Asked only under the lock; before it, another process could be creating or removing the
        // folder.
        m_created = !QDir(m_folder).exists();
        QDir().mkpath(m_folder);
    }
    // The body runs before the members are destroyed, so the file and folder go while the lock is
    // still held. rmdir() removes only an empty folder, and a folder found at the start stays.
    ~TranslationFile()
    {
        QFile::remove(m_folder + QStringLiteral("/gui.qm"));
        if (m_created) {
            QDir().rmdir(m_folder);
        }
    }
    // QFile::copy() never overwrites: a gui.qm already there makes this return false.
    bool Install(const QString& qmFile) const { return QFile::copy(qmFile, m_folder + QStringLiteral("/gui.qm")); }

private:
    // The lock lies beside the folder, such as "fi.lock" next to "fi", so it can be taken before
    // the folder exists and does not keep rmdir() from working. Its parent folder must exist
    // first.
    static QString MakeLockPath(const QString& folder)
    {
        QDir().mkpath(QFileInfo(folder).path());
        return folder + QStringLiteral(".lock");
    }

    QString m_folder;
    QLockFile m_lock;
    bool m_created = false;
};

TEST_F(MainWindowStartupTest, TheTranslationOfTheChosenLanguageIsLoaded)
{
    TranslationFile file(QStringLiteral("fi"));
    ASSERT_TRUE(file.Install(QStringLiteral(MW_GUI_TEST_QM_DIR "/shell_fi.qm")));
    // Set before Start, because the translation is loaded while the window is built.
    GetPreferences().language = QStringLiteral("fi");
    ModalAnswerer answerer([](QWidget&) { return true; });
    Start(true);
    EXPECT_EQ(ActionManager::GetInstance()->GetAction(QStringLiteral("Undo"))->text(), QStringLiteral("Kumoa"));
    EXPECT_EQ(answerer.answered, 0);
}

TEST_F(MainWindowStartupTest, AMissingTranslationIsReportedAndTheTextsStayEnglish)
{
    // Nothing is installed: the folder exists and is locked, but holds no gui.qm.
    TranslationFile file(QStringLiteral("sv"));
    GetPreferences().language = QStringLiteral("sv");
    QString reported;
    ModalAnswerer answerer([&reported](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        reported = box->text();
        box->accept();
        return true;
    });
    Start(true);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(reported, QStringLiteral("Unable to load translation file"));
    EXPECT_EQ(ActionManager::GetInstance()->GetAction(QStringLiteral("Undo"))->text(), QStringLiteral("Undo"));

    // English needs no file at all.
    m_window.reset();
    GetPreferences().language = QStringLiteral("en");
    Start(true);
    // The count runs on over both windows, so 1 is still the Swedish report alone.
    EXPECT_EQ(answerer.answered, 1);
}

TEST(MainWindowZoomTest, TheIndicatorShowsTheZoomOfAGraphicalViewOnly)
{
    MainWindow window;
    auto* indicator = window.findChild<ZoomIndicatorWidget*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isEnabled());

    auto* graphical = new test::TestGraphicalView(GraphicalView::SceneFeature, &window);
    // Zoomed before it becomes the current view, so the indicator has to fetch the value on the
    // switch and not only follow later changes.
    graphical->GetSceneWidget().SetZoom(QPointF(), 2.5);
    window.SetCurrentView(graphical);
    EXPECT_TRUE(indicator->isEnabled());
    EXPECT_EQ(indicator->GetLabel()->text(), ToPercentage(graphical->GetSceneWidget().GetZoom()));
    window.SetZoom(4.0);
    EXPECT_EQ(indicator->GetLabel()->text(), QStringLiteral("400%"));
    EXPECT_EQ(indicator->GetSlider()->value(), 875);

    // A grid without scene, like any other view, has no zoom.
    auto* grid = new test::TestGraphicalView(GraphicalView::GridFeature, &window);
    // Leaving a view with zoom must put the indicator back to its neutral 100%, slider 500, and
    // not keep the 400% shown before.
    window.SetCurrentView(grid);
    EXPECT_FALSE(indicator->isEnabled());
    EXPECT_EQ(indicator->GetLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(indicator->GetSlider()->value(), 500);
    window.SetCurrentView(nullptr);
}

TEST_F(MainWindowStartupTest, IcuLooksForItsDataWithTheProgramsAndKeepsItsBuiltInData)
{
    Start(true);
    EXPECT_EQ(QString::fromUtf8(u_getDataDirectory()), GetDataPath(QStringLiteral(".")));
    // Character names come from ICU's data, so this lookup fails if setting the directory cuts ICU
    // off from what is built in.
    EXPECT_EQ(utils::GetCharacterName(0x00C5), "LATIN CAPITAL LETTER A WITH RING ABOVE");
}

}  // namespace
}  // namespace mw::gui
