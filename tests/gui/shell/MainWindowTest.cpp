/*
 * Exercises a running main window through its actions, keys, menus and message boxes: documents,
 * recent files, drops, font sizes, failing commands, the ribbon and closing. Most tests share a
 * fixture whose window discards changes unasked. The window refreshes from the event loop after a
 * committed transaction, so tests process events between a change and its check. Failure messages
 * stay as child boxes of the window, which tests read and delete, while questions block and need
 * their answer arranged beforehand. The close tests build their own windows with other options.
 */
#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

#include <boost/exception/exception.hpp>
#include <boost/throw_exception.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/CancelAtFirstWorkerReport.h"
#include "QuietMainWindow.h"
#include "ModalAnswerer.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ProgressDialog.h"
#include "presentation/views/GanttViewSettings.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Progress.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// Records the font sizes the ribbon sends to the current view.
class FontSizeView : public test::TestView {
public:
    FontSizeView() : TestView(presentation::GanttViewSettings::GetStaticClassId()) {}
    void SetFontSize(int size) override { sizes.push_back(size); }
    // Each size received, in order and with repeats, so a test sees surplus calls too.
    std::vector<int> sizes;
};

/// The program's window, without a document, with a folder for project files.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        m_window = test::MakeQuietMainWindow();
        // The active contexts follow the focus: it must be this window's, not that of a
        // widget an earlier test left open.
        QApplication::setActiveWindow(m_window.get());
        m_window->setFocus();
        // Delivers the activation and focus events, so the contexts are settled when the test body
        // begins.
        QCoreApplication::processEvents();
    }
    ~MainWindowTest() override
    {
        // Looks through the window's children, so it must come before the reset. The contexts and
        // preferences outlive the window and are put back last.
        CloseMessageBoxes();
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    MainWindow& Window() { return *m_window; }
    // An unknown id fails the test here and counts as disabled. Without the first check a
    // misspelled id would pass wherever a command is expected to be disabled.
    static bool IsEnabled(const char* id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromUtf8(id));
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr && action->isEnabled();
    }
    // Makes one undoable step. The commit text is what the status bar shows afterwards, and the
    // window takes notice only when events are next processed.
    static void Modify(Document& document, const std::string& name)
    {
        Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
        document.GetProject()->SetName(name);
        transaction.Commit(QStringLiteral("Rename project"));
    }
    /// A saved project file in the test's folder.
    QString MakeProjectFile(const QString& name)
    {
        // The braces matter: with parentheses the next line would declare a function. The document
        // is destroyed on return, so the window later opens the file afresh.
        const QString path = m_folder.filePath(name);
        Document document{QString()};
        document.Save(path);
        return path;
    }
    // findChildren() returns a list of its own, so deleting while looping is fine. A deleted box
    // leaves its parent at once, and the next search starts from none.
    void CloseMessageBoxes()
    {
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            delete box;
        }
    }
    // Tells the box by its content: an editable or plain combo box that offers "72" and does not
    // choose font families. Throws if there is none, which fails the calling test.
    QComboBox& FontSizeBox()
    {
        for (QComboBox* box : m_window->findChildren<QComboBox*>()) {
            if (qobject_cast<QFontComboBox*>(box) == nullptr && box->findText(QStringLiteral("72")) >= 0) {
                return *box;
            }
        }
        throw std::runtime_error("no font size box");
    }

    // Declared before the window and so destroyed after it: the files outlast the window that may
    // have them open.
    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, CommandsFollowTheDocumentAndTheSelection)
{
    const char* documentCommands[] = {"Save",      "SaveAs",    "Close", "Import",  "Cut",
                                      "Copy",      "Delete",    "Bold",  "FontSize", "FontColor",
                                      "GanttView", "StatusDateSpan", "SelectMode", "Find", "Paste", "Undo"};
    for (const char* id : documentCommands) {
        EXPECT_FALSE(IsEnabled(id)) << id << " without a document";
    }
    for (const char* id : {"New", "Open", "Help", "Options", "Quit", "NewFromTemplate"}) {
        EXPECT_TRUE(IsEnabled(id)) << id;
    }
    // No events are processed from here to the checks, so opening and closing a document must
    // switch the commands at once.
    Window().NewDocument();
    ASSERT_NE(Window().GetDocument(), nullptr);
    for (const char* id : {"Save", "SaveAs", "Close", "GanttView", "StatusDateSpan"}) {
        EXPECT_TRUE(IsEnabled(id)) << id << " with a document";
    }
    // Nothing is selected and no view asked for Paste yet.
    for (const char* id : {"Paste", "Cut", "Copy", "Delete", "Duplicate", "Properties", "Rename", "Undo"}) {
        EXPECT_FALSE(IsEnabled(id)) << id;
    }
    // With a null pointer nobody wants the file back, and the document is closed without a
    // question.
    Window().MaybeSave(nullptr);
    EXPECT_EQ(Window().GetDocument(), nullptr);
    EXPECT_FALSE(IsEnabled("Save"));
}

TEST_F(MainWindowTest, NoKeyIsBoundTwice)
{
    // Maps each key, in its portable spelling, to whoever claimed it first.
    std::map<QString, QString> owners;
    const auto claim = [&owners](const QKeySequence& key, const QString& owner) {
        // emplace() leaves an existing entry alone, so entry->second is the earlier owner. The
        // same owner may claim a key again, another may not.
        const auto [entry, fresh] = owners.emplace(key.toString(QKeySequence::PortableText), owner);
        EXPECT_TRUE(fresh || entry->second == owner) << key.toString().toStdString() << " of "
                                                      << owner.toStdString() << " and "
                                                      << entry->second.toStdString();
    };
    for (const auto& entry : ActionManager::GetInstance()->GetActions()) {
        // Takes every shortcut of an action, not just the first one shown in its tool tip.
        for (const QKeySequence& key : entry.action->shortcuts()) {
            claim(key, entry.id);
        }
    }
    int windowKeys = 0;
    for (QShortcut* shortcut : Window().findChildren<QShortcut*>()) {
        // Each dock frame's Ctrl+W is live only while the focus is inside that frame.
        const bool frameKey = qobject_cast<dock::Frame*>(shortcut->parent()) != nullptr;
        // Window keys get a number each, "window key 1", "window key 2", so two of them on one key
        // clash. The frames share one name, so their repeated key passes.
        claim(shortcut->key(), frameKey ? QStringLiteral("the dock frames")
                                        : QStringLiteral("window key %1").arg(++windowKeys));
    }
    // Redo keeps Ctrl+Y on every platform where the Zoom mode took Ctrl+Shift+Z.
    EXPECT_EQ(owners[QStringLiteral("Ctrl+Y")], QStringLiteral("Redo"));
    // A key nobody claimed yields an empty owner from the map and so fails the comparison.
    EXPECT_EQ(owners[QStringLiteral("Ctrl+Shift+Z")], QStringLiteral("ZoomMode"));
    EXPECT_EQ(owners[QStringLiteral("Ctrl+Shift+S")], QStringLiteral("SplitMode"));
    EXPECT_EQ(owners[QStringLiteral("Ctrl+G")], QStringLiteral("GoTo"));
}

TEST_F(MainWindowTest, GoToShowsItsKeyInTheToolTipAndDuplicateOnlyItsText)
{
    EXPECT_EQ(ActionManager::GetInstance()->GetAction(QStringLiteral("GoTo"))->toolTip(),
              QStringLiteral("Go to (Ctrl+G)"));
    EXPECT_EQ(ActionManager::GetInstance()->GetAction(QStringLiteral("Duplicate"))->toolTip(),
              QStringLiteral("Duplicate"));
}

// The order of the result counts, since the first shortcut is an action's main one.
TEST_F(MainWindowTest, RedoTakesCtrlYWhateverKeysThePlatformGivesIt)
{
    const QKeySequence ctrlY(QStringLiteral("Ctrl+Y"));
    const QKeySequence ctrlShiftZ(QStringLiteral("Ctrl+Shift+Z"));
    const QKeySequence alt(QStringLiteral("Alt+Shift+Backspace"));
    struct Case {
        const char* platform;
        QList<QKeySequence> keys;
        QList<QKeySequence> expected;
    };
    const Case cases[] = {
        {"X11: the Zoom mode's key alone", {ctrlShiftZ}, {ctrlY}},
        {"Windows", {ctrlY, ctrlShiftZ}, {ctrlY}},
        {"another key the ribbon leaves", {ctrlShiftZ, alt, ctrlY}, {ctrlY, alt}},
        {"none", {}, {ctrlY}},
    };
    for (const Case& c : cases) {
        // For the third case, Ctrl+Shift+Z is dropped, Ctrl+Y moves from last to first and
        // Alt+Shift+Backspace keeps its place behind it. On Windows Ctrl+Y is already given and
        // must not appear twice; with no keys at all it is added.
        EXPECT_EQ(MainWindow::MakeRedoShortcuts(c.keys), c.expected) << c.platform;
    }
}

TEST_F(MainWindowTest, CtrlYRedoesAndRedoNamesItInItsToolTip)
{
    EXPECT_EQ(ActionManager::GetInstance()->GetAction(QStringLiteral("Redo"))->toolTip(),
              QStringLiteral("Redo (Ctrl+Y)"));
    Window().NewDocument();
    Modify(*Window().GetDocument(), "Changed");
    // Undo becomes enabled only on the refresh from the event loop, and a disabled action ignores
    // its key. The same holds for Redo after the undo below.
    QCoreApplication::processEvents();
    QTest::keyClick(&Window(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_NE(Window().GetDocument()->GetProject()->GetName(), "Changed");
    QTest::keyClick(&Window(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Window().GetDocument()->GetProject()->GetName(), "Changed");
}

TEST_F(MainWindowTest, TitleNamesTheDocument)
{
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Marlowen"));
    Window().NewDocument();
    // windowTitle() returns the text with its "[*]" placeholder, which Qt replaces on screen by a
    // modified mark or by nothing. The state itself is therefore checked through
    // isWindowModified().
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Untitled[*] - Marlowen"));
    const QString path = m_folder.filePath(QStringLiteral("Plan.mwproj"));
    Window().Save(path, QString());
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Plan.mwproj[*] - Marlowen"));
    EXPECT_FALSE(Window().isWindowModified());
    Modify(*Window().GetDocument(), "Changed");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window().isWindowModified());
}

TEST_F(MainWindowTest, OpenRecentOfAFileMovedAwayNamesItAndKeepsTheOpenProject)
{
    // `listed` tells whether the file is still among the recent ones after the answer; the
    // ampersand belongs to the button's text as its mnemonic.
    struct Case {
        const char* answer;
        bool listed;
    };
    for (const Case& c : {Case{"&No", true}, Case{"&Yes", false}}) {
        SCOPED_TRACE(c.answer);
        // The canonical path is taken before the rename, as a missing file has none.
        const QString gone = QFileInfo(MakeProjectFile(QStringLiteral("Gone.mwproj"))).canonicalFilePath();
        Window().Open(gone);
        const QString open = MakeProjectFile(QStringLiteral("Open.mwproj"));
        Window().Open(open);
        // The open project gets an unsaved change, and this window would discard it unasked. If
        // the command closed the project before looking for the file, the checks below would show
        // the loss.
        Modify(*Window().GetDocument(), "Changed");
        ASSERT_TRUE(QFile::rename(gone, m_folder.filePath(QStringLiteral("Elsewhere.mwproj"))));
        // The menus that the list replaced go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QAction* recent = nullptr;
        for (QMenu* menu : Window().findChildren<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                // The path is compared as well as the name, because the list comes from the
                // settings and may hold a file of the same name from another folder.
                if (action->text() == QStringLiteral("Gone.mwproj") && action->toolTip() == gone) {
                    recent = action;
                }
            }
        }
        ASSERT_NE(recent, nullptr);
        QString text;
        // Has to be in place before trigger(), which does not return until the question is
        // answered.
        test::ModalAnswerer answerer(test::ClickInMessageBox(QStringLiteral("Open recent"),
                                                             QString::fromLatin1(c.answer), text));
        recent->trigger();
        // An answer of Yes rebuilds the list; the old menu must be gone before the entries are
        // searched again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(text, QStringLiteral("The file %1 was not found. It may have been moved, renamed or deleted.\n\n"
                                       "Do you want to remove it from the recent files?")
                            .arg(QDir::toNativeSeparators(gone)));
        // Nothing was closed for it.
        ASSERT_NE(Window().GetDocument(), nullptr);
        EXPECT_EQ(Window().GetDocument()->GetFileName(), open);
        EXPECT_TRUE(Window().GetDocument()->IsModified());
        EXPECT_EQ(Window().GetRecentFiles().contains(gone), c.listed);
        bool shown = false;
        for (QMenu* menu : Window().findChildren<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                shown |= action->toolTip() == gone;
            }
        }
        EXPECT_EQ(shown, c.listed);
        // QFile::rename() does not replace an existing file, so the second round's rename would
        // fail if this one stayed.
        QFile::remove(m_folder.filePath(QStringLiteral("Elsewhere.mwproj")));
        // Lets go of Open.mwproj before the next round writes it again.
        Window().SetDocument(nullptr);
    }
}

TEST_F(MainWindowTest, ReadOnlyDocumentIsMarkedAndSavedUnderANewName)
{
    const QString path = MakeProjectFile(QStringLiteral("Plan.mwproj"));
    // The second argument opens the document read-only.
    Window().SetDocument(std::make_unique<Document>(path, true));
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Plan.mwproj[*] [Read-Only] - Marlowen"));
    const QString copy = m_folder.filePath(QStringLiteral("Copy.mwproj"));
    Window().Save(copy, QString());
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Copy.mwproj[*] - Marlowen"));
    // The new file is the window's own, so the mark goes together with the old name, and the
    // recent list gets the copy in front.
    EXPECT_FALSE(Window().GetDocument()->IsReadOnly());
    ASSERT_FALSE(Window().GetRecentFiles().isEmpty());
    EXPECT_EQ(Window().GetRecentFiles().front(), QFileInfo(copy).canonicalFilePath());
}

TEST_F(MainWindowTest, FailedSaveLeavesTheDocumentAsItWas)
{
    Window().NewDocument();
    Modify(*Window().GetDocument(), "Changed");
    QCoreApplication::processEvents();
    const QString title = Window().windowTitle();
    // The list an earlier window of the run left in the settings.
    const QStringList recent = Window().GetRecentFiles();
    for (const QString& target : {m_folder.filePath(QStringLiteral("old.txl")), m_folder.filePath(QStringLiteral("x.xml"))}) {
        const QString filter = target.endsWith(QLatin1String(".xml"))
                                   ? FormatManager::GetFilter(FormatManager::MsProjectXml)
                                   : QString();
        // A good save changes the file name, the modified flag, the title and the recent list. A
        // failed one may change none of the four.
        Window().Save(target, filter);
        // The failure leaves a message box on the window; it is removed so that the next target
        // starts without one.
        CloseMessageBoxes();
        EXPECT_TRUE(Window().GetDocument()->GetFileName().isEmpty()) << target.toStdString();
        EXPECT_TRUE(Window().GetDocument()->IsModified());
        EXPECT_EQ(Window().windowTitle(), title);
        EXPECT_EQ(Window().GetRecentFiles(), recent);
    }
}

TEST_F(MainWindowTest, SaveAsSuggestsAProjectFileWhereTheFormatAllowsIt)
{
    // `path` is the document's present file, empty for one never saved, and `saveAs` tells Save As
    // from a plain Save.
    struct Case {
        QString path;
        bool saveAs;
        QString suggestion;
    };
    const Case cases[] = {
        {QString(), false, QStringLiteral("/work/Site A.mwproj")},
        {QStringLiteral("/p/Plan.KPQ"), true, QStringLiteral("/p/Plan.mwproj")},
        {QStringLiteral("/p/Plan.wzj"), true, QStringLiteral("/p/Plan.mwproj")},
        {QStringLiteral("/p/Plan.v2.mwproj"), true, QStringLiteral("/p/Plan.v2.mwproj")},
        {QStringLiteral("/p/Plan.xml"), true, QStringLiteral("/p/Plan.xml")},
        {QStringLiteral("/p/Plan.KPQ"), false, QStringLiteral("/p/Plan.KPQ")},
    };
    for (const Case& c : cases) {
        // An empty path is built from the folder and the project name: "/work" and "Site A" give
        // "/work/Site A.mwproj". Save As turns Plan.KPQ into Plan.mwproj, while a plain Save keeps
        // it. Only the last suffix counts, so "Plan.v2" survives, and an .xml file keeps its
        // format in either case.
        EXPECT_EQ(MainWindow::MakeSaveSuggestion(c.path, c.saveAs, QStringLiteral("/work"), QStringLiteral("Site A")),
                  c.suggestion)
            << c.path.toStdString();
    }
}

TEST_F(MainWindowTest, RecentFilesKeepTheNewestCanonicalPaths)
{
    // With room for 3, adding A, B, C and D leaves D, C, B: the newest comes first and A drops
    // off.
    GetPreferences().recentFileCount = 3;
    QStringList canonical;
    for (const char* name : {"A.mwproj", "B.mwproj", "C.mwproj", "D.mwproj"}) {
        canonical.append(QFileInfo(MakeProjectFile(QString::fromUtf8(name))).canonicalFilePath());
        Window().AddRecentFile(canonical.back());
    }
    EXPECT_EQ(Window().GetRecentFiles(), (QStringList{canonical[3], canonical[2], canonical[1]}));
    // The same file by another form of its path is one entry.
    QDir(m_folder.path()).mkdir(QStringLiteral("sub"));
    // The folder "sub" has to exist for the path to resolve. B then moves from last to first
    // instead of being listed twice, and nothing drops off.
    Window().AddRecentFile(m_folder.filePath(QStringLiteral("sub/../B.mwproj")));
    EXPECT_EQ(Window().GetRecentFiles(), (QStringList{canonical[1], canonical[3], canonical[2]}));
    QAction* recent = nullptr;
    for (QMenu* menu : Window().findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Open recent")) {
                recent = action;
            }
        }
    }
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->menu(), nullptr);
    // Three entries and no more: the menu was rebuilt with the list and holds nothing but files.
    ASSERT_EQ(recent->menu()->actions().size(), 3);
    EXPECT_EQ(recent->menu()->actions().front()->text(), QStringLiteral("B.mwproj"));
    EXPECT_EQ(recent->menu()->actions().front()->toolTip(), canonical[1]);
}

TEST_F(MainWindowTest, ChangesRefreshOnceFromTheEventLoop)
{
    Window().NewDocument();
    Document& document = *Window().GetDocument();
    // The message from before the changes, as the status bar need not be empty.
    const QString before = Window().statusBar()->currentMessage();
    for (int i = 0; i < 20; ++i) {
        Modify(document, "Name " + std::to_string(i));
    }
    // Nothing is refreshed while the changes come in.
    EXPECT_FALSE(IsEnabled("Undo"));
    EXPECT_EQ(Window().statusBar()->currentMessage(), before);
    // One turn of the event loop catches up with all 20 commits and shows the text of the last.
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsEnabled("Undo"));
    EXPECT_EQ(Window().statusBar()->currentMessage(), QStringLiteral("Rename project"));
    // Three undos lead from "Name 19" by 18 and 17 to "Name 16". The negative count does nothing:
    // taken as a redo it would end at "Name 17".
    Window().UndoSteps(3);
    Window().UndoSteps(-1);
    QCoreApplication::processEvents();
    EXPECT_EQ(document.GetProject()->GetName(), "Name 16");
    EXPECT_TRUE(IsEnabled("Redo"));
    EXPECT_TRUE(IsEnabled("Repeat"));
}

TEST_F(MainWindowTest, MaybeSaveAsksWhenTheCallerWantsTheFileBack)
{
    Window().NewDocument();
    Modify(*Window().GetDocument(), "Changed");
    QString reopen = QStringLiteral("unset");
    bool asked = false;
    // Queued beforehand, because MaybeSave blocks in the question and the timer then fires inside
    // the box's own event loop. If no box came, `asked` stays false.
    QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text() == QStringLiteral("Do you want to save changes?");
            box->button(QMessageBox::Cancel)->click();
        }
    });
    EXPECT_FALSE(Window().MaybeSave(&reopen));
    EXPECT_TRUE(asked);
    EXPECT_NE(Window().GetDocument(), nullptr);
    // On Cancel the caller's string is left untouched, so it cannot be mistaken for a file to open
    // again.
    EXPECT_EQ(reopen, QStringLiteral("unset"));
    // Without a caller that wants the file back, the no-confirm option discards unasked.
    EXPECT_TRUE(Window().MaybeSave(nullptr));
    EXPECT_EQ(Window().GetDocument(), nullptr);
}

TEST_F(MainWindowTest, DroppingFilesOpensTheFirstOnly)
{
    const QString first = MakeProjectFile(QStringLiteral("First.mwproj"));
    const QString second = MakeProjectFile(QStringLiteral("Second.mwproj"));
    // The events hold only a pointer to this object, so it must outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    // Qt delivers a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The drop is sent by hand after the accepted entry, as Qt would do it. Both files are valid,
    // so opening the first is a choice and not a fallback.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Window(), &drop);
    ASSERT_NE(Window().GetDocument(), nullptr);
    EXPECT_EQ(QFileInfo(Window().GetDocument()->GetFileName()).fileName(), QStringLiteral("First.mwproj"));
    QMimeData text;
    // The path of the second file as plain text is no URL, so neither event may open it, and
    // First.mwproj stays.
    text.setText(second);
    QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Window(), &textEnter);
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Window(), &textDrop);
    EXPECT_EQ(QFileInfo(Window().GetDocument()->GetFileName()).fileName(), QStringLiteral("First.mwproj"));
}

TEST_F(MainWindowTest, FontSizeBoxSendsWholePositiveSizesOnly)
{
    Window().NewDocument();
    FontSizeView view;
    Window().SetCurrentView(&view);
    QComboBox& box = FontSizeBox();
    ASSERT_NE(box.lineEdit(), nullptr);
    // Of these only 13 is a whole positive number. It is also not among the offered sizes, so it
    // shows that free values are passed on.
    for (const char* typed : {"13", "0", "-4", "abc", ""}) {
        box.lineEdit()->setText(QString::fromUtf8(typed));
        // Emitted directly, it commits the text as the Enter key would.
        Q_EMIT box.lineEdit()->returnPressed();
    }
    EXPECT_EQ(view.sizes, std::vector<int>{13});
    // An editable QComboBox by default adds what is entered to its list; the count shows that this
    // one does not grow.
    EXPECT_EQ(box.count(), 16);
    // The view lives on this test's stack and the window in the fixture, so the window must let go
    // of it before the test returns.
    Window().SetCurrentView(nullptr);
}

TEST_F(MainWindowTest, FontSizeBoxShowsTheSelectionsSize)
{
    QAction* size = ActionManager::GetInstance()->GetAction(QStringLiteral("FontSize"));
    ASSERT_NE(size, nullptr);
    QComboBox& box = FontSizeBox();
    // setData() announces the change at once, so the box follows without a turn of the event loop.
    // 13 is no entry of the list, hence a text without an index.
    size->setData(13);
    EXPECT_EQ(box.currentText(), QStringLiteral("13"));
    EXPECT_EQ(box.currentIndex(), -1);
    // For 0 the box falls back to 11, which is an entry, so this time the index is valid.
    size->setData(0);
    EXPECT_EQ(box.currentText(), QStringLiteral("11"));
    EXPECT_EQ(box.itemText(box.currentIndex()), QStringLiteral("11"));
}

/// The same window on a real X server, whose clipboard the program can own.
class RealXMainWindowTest : public MainWindowTest {
protected:
    // Runs after the fixture's constructor, so the window already exists; the skip only leaves out
    // the test body.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X server";
        }
    }
};

TEST_F(RealXMainWindowTest, ClipboardLogTellsKindAndLengthOnly)
{
    // Both are scoped: the level and the capture end with the test.
    utils::ScopedLogLevel level(0);
    utils::LogCapture log;
    // "secret cell" has 11 characters, one byte each in UTF-8, which is the length expected in the
    // log.
    QGuiApplication::clipboard()->setText(QStringLiteral("secret cell"));
    QCoreApplication::processEvents();
    // If the program did not own the clipboard, the checks below would say nothing about this
    // text.
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_NE(log.GetText().find("Clipboard: text/plain"), std::string::npos) << log.GetText();
    EXPECT_NE(log.GetText().find("11 bytes"), std::string::npos) << log.GetText();
    // The copied text may be private, so no part of it may reach the log.
    EXPECT_EQ(log.GetText().find("secret"), std::string::npos) << log.GetText();
}

TEST_F(RealXMainWindowTest, EscapeClosesTheFindPaneOnlyWhileTheFocusIsInIt)
{
    Window().NewDocument();
    // A graphical view's Select mode, which Escape also starts, is enabled.
    ContextManager::Instance().AddContext(QStringLiteral("GraphicalView"));
    QAction* selectMode = ActionManager::GetInstance()->GetAction(QStringLiteral("SelectMode"));
    ASSERT_TRUE(selectMode->isEnabled());
    // Docked in the main window, where the Select mode's key is live too.
    dock::DockWidget& find = *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("findPane"));
    dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->AddTab(find);
    find.show();
    // One field inside the pane and one in the status bar, both in the same window, so that the
    // focus is the only difference between the two key presses.
    auto* field = new QLineEdit(find.GetWidget());
    field->show();
    auto* outside = new QLineEdit(Window().statusBar());
    Window().statusBar()->addWidget(outside);
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    // In a floating pane the main window's keys would not compete for Escape, and the test would
    // prove nothing.
    ASSERT_EQ(find.window(), &Window());

    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Escape);
    // Pressed outside, Escape goes to the Select mode and the pane stays open.
    EXPECT_FALSE(find.IsClosed());
    EXPECT_TRUE(selectMode->isChecked());

    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(find.IsClosed());
    // The check box that shows or hides the pane is found by its text. It must follow a pane
    // closed by the key, or its next click would seem to do nothing.
    const QList<QCheckBox*> boxes = Window().findChildren<QCheckBox*>();
    const auto box = std::find_if(boxes.begin(), boxes.end(),
                                  [](const QCheckBox* candidate) { return candidate->text() == "Find and Replace"; });
    ASSERT_NE(box, boxes.end());
    EXPECT_FALSE((*box)->isChecked());
}

TEST_F(MainWindowTest, CommandBarrierNamesTheCommandForUnexpectedErrors)
{
    // Derives from both bases without giving a text of its own, unlike the std::runtime_error
    // beside it.
    struct BoostError : boost::exception, std::exception {};
    const std::function<void()> failures[] = {
        [] { throw std::runtime_error("index out of range"); },
        [] { throw BoostError(); },
    };
    for (const auto& failure : failures) {
        utils::LogCapture log;
        EXPECT_FALSE(RunCommandBehindBarrier(QStringLiteral("Unable to open file"), failure));
        // The log gets the command with the details after the colon, while the box names the
        // command alone.
        EXPECT_NE(log.GetText().find("Unable to open file: "), std::string::npos) << log.GetText();
        std::vector<QString> shown;
        for (QMessageBox* box : Window().findChildren<QMessageBox*>()) {
            shown.push_back(box->text());
        }
        EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Unable to open file")});
        CloseMessageBoxes();
    }
    utils::LogCapture log;
    EXPECT_FALSE(RunCommandBehindBarrier(QStringLiteral("Unable to open file"),
                                         [] { throw Exception(QStringLiteral("Not a project.")); }));
    EXPECT_NE(log.GetText().find("mw::gui::Exception: Not a project."), std::string::npos) << log.GetText();
    CloseMessageBoxes();
    // A cancel also returns false but shows no box, so a caller cannot tell it from a failure by
    // the result. Only a command that ran through returns true.
    EXPECT_FALSE(RunCommandBehindBarrier(QStringLiteral("x"), [] { throw utils::UserCancelledException(); }));
    EXPECT_TRUE(Window().findChildren<QMessageBox*>().empty());
    EXPECT_TRUE(RunCommandBehindBarrier(QStringLiteral("x"), [] {}));
}

TEST_F(MainWindowTest, CommandBarrierWithTheReasonShowsTheExceptionsTextBelowTheCommand)
{
    struct BoostError : boost::exception, std::exception {};
    // `shown` is the whole text of the box: the command and, if there is one, the exception's text
    // on a second line.
    struct Case {
        std::function<void()> failure;
        QString shown;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("more than 530 elements"); },
         QStringLiteral("Unable to open file\nmore than 530 elements")},
        {[] { BOOST_THROW_EXCEPTION(std::runtime_error("read error")); }, QStringLiteral("Unable to open file\nread error")},
        // Without a text of its own there is nothing to add.
        {[] { throw BoostError(); }, QStringLiteral("Unable to open file")},
    };
    for (const Case& c : cases) {
        // BOOST_THROW_EXCEPTION wraps the error and attaches the place of the throw; only the
        // plain "read error" may reach the user.
        EXPECT_FALSE(
            RunCommandBehindBarrier(QStringLiteral("Unable to open file"), c.failure, CommandFailureText::WithReason));
        std::vector<QString> shown;
        for (QMessageBox* box : Window().findChildren<QMessageBox*>()) {
            shown.push_back(box->text());
        }
        EXPECT_EQ(shown, std::vector<QString>{c.shown});
        CloseMessageBoxes();
    }
}

using mw::test::CancelAtFirstWorkerReport;

// A cancelled opening must leave nothing behind, neither a document nor the lock file that would
// make the project look in use.
TEST_F(MainWindowTest, CancelStopsTheOpeningWithoutADocumentOrALock)
{
    const QString path = MakeProjectFile(QStringLiteral("cancelled.mwproj"));
    const QFileInfo info(path);
    // The lock lies beside the project; here it is ".~cancelled.mwproj#".
    const QString lock = info.dir().filePath(".~" + info.fileName() + "#");
    {
        // Cancels only within this block, so the second Open below runs through.
        CancelAtFirstWorkerReport cancel;
        Window().Open(path);
        // Exactly one progress dialog came up, and the cancel went through that one.
        EXPECT_EQ(cancel.m_dialogs, QStringList{QStringLiteral("Opening project...")});
    }
    EXPECT_EQ(Window().GetDocument(), nullptr);
    EXPECT_FALSE(QFile::exists(lock));
    // A cancel is the user's choice: nothing to tell.
    EXPECT_TRUE(Window().findChildren<QMessageBox*>().empty());
    // The program goes on as before: the same file opens, and locks.
    Window().Open(path);
    ASSERT_NE(Window().GetDocument(), nullptr);
    EXPECT_EQ(Window().GetDocument()->GetFileName(), path);
    EXPECT_TRUE(QFile::exists(lock));
}

TEST_F(MainWindowTest, ARefusedFileShowsWhyBelowTheCommand)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Archive>";
    // A plain file is its own document, of at most a byte in 8 per element: a container
    // of empty elements has more.
    const QByteArray elements = head +
                                "<mw__domain__Task classId=\"5b3a000f-0674-57e0-8456-d15af1877117\" "
                                "objectId=\"004ab8a2-26cf-44ab-87e7-8fcf7efd976d\" version=\"1\">"
                                "<children type=\"container\">" +
                                QByteArray("<a/>").repeated(1000) + "</children></mw__domain__Task></Archive>";
    // A stream that inflates past the least bound of a compressed document (8 MiB);
    // qCompress puts the length before the zlib stream.
    const QByteArray inflating =
        qCompress(head + QByteArray(9 << 20, ' ') + "</Archive>").mid(4);
    struct Case {
        const char* name;
        QByteArray content;
        QString reason;
    };
    // The first file has 200 bytes of opening tags, 1000 elements of 4 bytes and 40 bytes of
    // closing tags: 4240 bytes, and an eighth of that is 530, which the 1000 elements exceed. The
    // second inflates to a little over 9 MiB, above the 8 MiB bound. The third has an attribute
    // without a value.
    const Case cases[] = {
        {"elements.mwproj", elements,
         QStringLiteral("more than %1 elements").arg(elements.size() / 8)},
        {"inflating.mwproj", inflating, QStringLiteral("document larger than 8 MiB")},
        {"malformed.mwproj", head + "<a b=></Archive>", QStringLiteral("not well-formed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.filePath(QString::fromUtf8(c.name));
        {
            // The block closes the file, which writes out its buffer, before the window reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        Window().Open(path);
        EXPECT_EQ(Window().GetDocument(), nullptr);
        const QList<QMessageBox*> boxes = Window().findChildren<QMessageBox*>();
        ASSERT_EQ(boxes.size(), 1);
        // The first line is the command and the second the reason. The reason is searched for
        // within its line, so more text may stand around it.
        const QStringList lines = boxes.front()->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << boxes.front()->text().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Unable to open file"));
        EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
        // Each round expects exactly one box, so this one must not stay for the next.
        CloseMessageBoxes();
    }
}

}  // namespace
}  // namespace mw::gui

namespace mw::gui {
namespace {

/// The ribbon compacts its groups to the window's width instead of pushing them out of
/// sight; with MW_GUI_SCREENSHOTS set, the window is saved there as it is seen.
TEST_F(RealXMainWindowTest, RibbonFitsWideAndNarrowWindows)
{
    Window().NewDocument();
    Modify(*Window().GetDocument(), "Ring road");
    QCoreApplication::processEvents();
    auto* ribbon = Window().findChild<ribbon::Ribbon*>();
    ASSERT_NE(ribbon, nullptr);
    for (const int width : {1600, 800}) {
        // A maximized window would not take the size set next.
        Window().showNormal();
        Window().resize(width, 700);
        // The layout follows the resize through the event loop, so the ribbon's geometry is
        // measured only after this.
        QTest::qWait(200);
        EXPECT_LE(ribbon->geometry().right(), Window().width()) << width;
        for (ribbon::RibbonGroup* group : ribbon->findChildren<ribbon::RibbonGroup*>()) {
            // Groups on tabs that are not shown have no meaningful position and are left out.
            if (group->isVisible()) {
                // Takes the right edge of the group in the window's coordinates: a group 120 wide
                // that begins at 700 ends at 820 and would fail at width 800.
                EXPECT_LE(group->mapTo(&Window(), QPoint(group->width(), 0)).x(), Window().width())
                    << group->objectName().toStdString() << " at " << width;
            }
        }
        // Without the variable this is empty and no picture is taken, so the further tabs are not
        // visited either.
        const QString folder = qEnvironmentVariable("MW_GUI_SCREENSHOTS");
        if (!folder.isEmpty()) {
            Window().grab().save(QStringLiteral("%1/main-%2.png").arg(folder).arg(width));
            // Starts at 1, as tab 0 is the one restored below. The names carry the tab and the
            // width, such as "tab-1-800.png".
            for (int tab = 1; tab < ribbon->count(); ++tab) {
                ribbon->setCurrentIndex(tab);
                QTest::qWait(100);
                Window().grab(QRect(0, 0, width, 160))
                    .save(QStringLiteral("%1/tab-%2-%3.png").arg(folder).arg(tab).arg(width));
            }
            ribbon->setCurrentIndex(0);
            for (QMenu* menu : Window().findChildren<QMenu*>()) {
                // The file menu is known by its first entry. Its picture has no width in the name,
                // so the narrow round replaces that of the wide one.
                if (!menu->actions().isEmpty() && menu->actions().front()->text() == QStringLiteral("New")) {
                    menu->adjustSize();
                    menu->grab().save(QStringLiteral("%1/file-menu.png").arg(folder));
                }
            }
        }
    }
}

}  // namespace
}  // namespace mw::gui

namespace mw::gui {
namespace {

/// Answers the next save question with `button`; false in `asked` when none came.
void AnswerSaveQuestion(QMessageBox::StandardButton button, bool& asked)
{
    // To be called before the command that asks, as that blocks until the timer has answered. The
    // timer keeps a reference to `asked`, which must live until it fires. Without a box, nothing
    // is clicked.
    QTimer::singleShot(0, [button, &asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(button)->click();
        }
    });
}

TEST(MainWindowCloseTest, CancelKeepsTheWindowAndWritesNoSettings)
{
    QTemporaryDir folder;
    // Starts from empty settings, so a "geometry" key found later can only come from this window.
    QSettings().clear();
    StartOptions options;
    // noConfirm stays off here, unlike in the fixtures, because closing must ask.
    options.noDialog = true;
    options.noUpdate = true;
    MainWindow window(options);
    const QString path = folder.filePath(QStringLiteral("Plan.mwproj"));
    window.NewDocument();
    // Saved first, so that the path is among the recent files and the rename below is the only
    // unsaved change.
    window.Save(path, QString());
    {
        Transaction transaction(window.GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        window.GetDocument()->GetProject()->SetName("Changed");
        transaction.Commit(QStringLiteral("Rename project"));
    }

    bool asked = false;
    AnswerSaveQuestion(QMessageBox::Cancel, asked);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.GetDocument(), nullptr);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("geometry")));

    // Cleared, so that the second question has to be seen for itself.
    asked = false;
    AnswerSaveQuestion(QMessageBox::Discard, asked);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(asked);
    EXPECT_EQ(window.GetDocument(), nullptr);
    // Discard drops the change but not the file's place in the recent list.
    EXPECT_EQ(QSettings().value(QStringLiteral("recentFiles")).toStringList(),
              QStringList{QFileInfo(path).canonicalFilePath()});
    EXPECT_TRUE(QSettings().contains(QStringLiteral("geometry")));
    QSettings().clear();
    // There is no fixture here, so the test removes its settings and contexts itself.
    for (const char* name : {"Document", "Object"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
}

TEST(MainWindowCloseTest, TheRecentFilesOutliveAWindowThatNeverClosed)
{
    QTemporaryDir folder;
    QSettings().clear();
    StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    const QString path = folder.filePath(QStringLiteral("Plan.mwproj"));
    {
        // Held by a pointer so that the block's end destroys it without close(), the call that
        // writes the geometry. The recent file must therefore have been stored when it was saved.
        auto window = std::make_unique<MainWindow>(options);
        window->NewDocument();
        window->Save(path, QString());
        // Gone without a close, as in a crash.
        window->SetCurrentView(nullptr);
    }
    // Finishes the first window's pending deletions before a second one is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindow next(options);
    // The new window can know the path only from the settings.
    EXPECT_EQ(next.GetRecentFiles(), QStringList{QFileInfo(path).canonicalFilePath()});
    QSettings().clear();
    for (const char* name : {"Document", "Object"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
}

}  // namespace
}  // namespace mw::gui
