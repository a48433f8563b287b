/*
 * Drives the options dialog through its widgets and compares the preferences before and after,
 * both on a dialog built directly and through the Options command of the program window. The
 * fixture saves the global preferences, opens a quiet main window and restores everything at the
 * end, so tests may write to GetPreferences() freely. Many tests run the same edits twice,
 * rejecting first and accepting second, so that the second round also starts from unchanged
 * values. Where the command is used, the dialog is operated from an answerer set up before the
 * trigger, because it runs modally.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/dialogs/OptionsDialog.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ActionSelectionWidget.h"
#include "gui/widgets/ColorToolButton.h"
#include "gui/widgets/DateTimeFormatWidget.h"
#include "gui/widgets/ListOrderWidget.h"
#include "gui/widgets/PropertySelectionWidget.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// The options dialog beside the program's window with its commands, over the preferences,
/// which every test leaves as it found them.
class OptionsDialogTest : public ::testing::Test {
protected:
    // m_saved is declared before m_window, so the preferences are copied before creating the
    // window can change them.
    OptionsDialogTest() : m_saved(GetPreferences()), m_window(test::MakeQuietMainWindow()) {}
    ~OptionsDialogTest() override
    {
        // The window goes first, so that anything its closing writes to the preferences is
        // overwritten by the saved copy.
        test::CloseQuietMainWindow(m_window);
        GetPreferences() = m_saved;
    }

    MainWindow& Window() { return *m_window; }

    // Finds a child by object name and type together; a widget of that name but another type
    // counts as missing.
    template <class T>
    static T& Find(const OptionsDialog& dialog, const char* name)
    {
        auto* widget = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    // Finds a box by its exact visible text, for boxes the tests do not address by object name. On
    // a miss the failure is recorded and the first box is returned, as the reference must refer to
    // something.
    static QCheckBox& FindCheckBox(const OptionsDialog& dialog, const QString& text)
    {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->text() == text) {
                return *box;
            }
        }
        ADD_FAILURE() << text.toStdString();
        return *dialog.findChild<QCheckBox*>();
    }
    // Clicks the real button instead of calling accept(), so the wiring of the button box is
    // tested too.
    static void ClickOk(OptionsDialog& dialog)
    {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    // The ids behind the selected entries in list order, not their displayed texts.
    static QStringList Ids(const ListBuilderWidget& chooser)
    {
        QStringList ids;
        for (const ListBuilderWidget::Item& item : chooser.GetSelectedItems()) {
            ids << item.data.toString();
        }
        return ids;
    }
    // The class box stores each class id as a QUuid in the item's data. A class it does not offer
    // gives -1.
    static int ClassIndex(const OptionsDialog& dialog, const serialization::ClassIdType& classId)
    {
        return dialog.GetClassBox().findData(ToQUuid(classId));
    }

private:
    Preferences m_saved;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(OptionsDialogTest, ShowsThePreferencesAndStoresTheEditsOnOkOnly)
{
    // Each value set here differs from the one entered in the dialog below, so an edit that is not
    // stored, or stored too early, shows up.
    Preferences& preferences = GetPreferences();
    preferences.showStartupDialog = false;
    preferences.actualsColor = QColor(10, 200, 30);
    preferences.autoSave = false;
    // Stored in seconds but shown in minutes: 1200 / 60 = 20.
    preferences.autoSaveTime = 1200;
    preferences.recentFileCount = 7;
    preferences.invertZoomModifier = true;
    preferences.autoUpdate = false;
    preferences.updateChannel = 1;
    preferences.dateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm");
    preferences.rendererCacheSize = 20;
    preferences.tileCacheSize = 300;
    // Stored in bytes but shown in megabytes: 100 << 20 is 104857600 bytes, shown as 100.
    preferences.diskCacheSize = 100 << 20;
    // A copy, since preferences refers to the live object that the dialog may change.
    const Preferences before = preferences;

    // Rejecting comes first: the second dialog must then show the original values again, which
    // also covers the fields not compared after reject().
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        OptionsDialog dialog(&Window());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("%1 Options").arg(QGuiApplication::applicationDisplayName()));
        EXPECT_EQ(dialog.GetPageStack().currentIndex(), 0);
        auto& startup = Find<QCheckBox>(dialog, "showStartupDialogCheckBox");
        auto& color = Find<ColorToolButton>(dialog, "actualsColorToolButton");
        auto& autoSave = Find<QCheckBox>(dialog, "autoSaveCheckBox");
        auto& autoSaveTime = Find<QSpinBox>(dialog, "autoSaveTimeSpinBox");
        auto& recent = Find<QSpinBox>(dialog, "recentFileCountSpinBox");
        QCheckBox& zoom = FindCheckBox(dialog, "Invert zoom modifier (Ctrl)");
        auto& update = Find<QCheckBox>(dialog, "autoUpdate");
        auto& channel = Find<QComboBox>(dialog, "updateChannel");
        auto& renderer = Find<QSpinBox>(dialog, "rendererCacheSizeSpinBox");
        auto& tiles = Find<QSpinBox>(dialog, "tileCacheSizeSpinBox");
        auto& disk = Find<QSpinBox>(dialog, "diskCacheSizeSpinBox");
        EXPECT_FALSE(startup.isChecked());
        EXPECT_EQ(color.GetColor(), QColor(10, 200, 30));
        EXPECT_FALSE(autoSave.isChecked());
        EXPECT_EQ(autoSaveTime.value(), 20);
        EXPECT_EQ(autoSaveTime.suffix(), " minutes");
        EXPECT_EQ(recent.value(), 7);
        EXPECT_TRUE(zoom.isChecked());
        EXPECT_FALSE(update.isChecked());
        EXPECT_EQ(channel.currentText(), "Beta");
        EXPECT_EQ(dialog.GetDateTimeFormatWidget().GetFormat(), "yyyy-MM-dd hh:mm");
        EXPECT_EQ(renderer.value(), 20);
        EXPECT_EQ(tiles.value(), 300);
        EXPECT_EQ(disk.value(), 100);
        EXPECT_EQ(disk.suffix(), " MB");

        startup.setChecked(true);
        color.SetColor(QColor(1, 2, 3));
        autoSave.setChecked(true);
        autoSaveTime.setValue(5);
        recent.setValue(3);
        zoom.setChecked(false);
        update.setChecked(true);
        channel.setCurrentIndex(0);
        dialog.GetDateTimeFormatWidget().SetFormat(QStringLiteral("dd.MM.yyyy"));
        renderer.setValue(1);
        tiles.setValue(1024);
        disk.setValue(1024);
        if (!accept) {
            dialog.reject();
            EXPECT_EQ(preferences.recentFileCount, before.recentFileCount);
            EXPECT_EQ(preferences.showStartupDialog, before.showStartupDialog);
            EXPECT_EQ(preferences.diskCacheSize, before.diskCacheSize);
            EXPECT_EQ(preferences.dateTimeFormat, before.dateTimeFormat);
            EXPECT_EQ(preferences.actualsColor, before.actualsColor);
            continue;
        }
        ClickOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(preferences.showStartupDialog);
    EXPECT_EQ(preferences.actualsColor, QColor(1, 2, 3));
    EXPECT_TRUE(preferences.autoSave);
    // The 5 minutes entered are stored as 5 * 60 = 300 seconds.
    EXPECT_EQ(preferences.autoSaveTime, 300);
    EXPECT_EQ(preferences.recentFileCount, 3);
    EXPECT_FALSE(preferences.invertZoomModifier);
    EXPECT_TRUE(preferences.autoUpdate);
    EXPECT_EQ(preferences.updateChannel, 0);
    EXPECT_EQ(preferences.dateTimeFormat, "dd.MM.yyyy");
    EXPECT_EQ(preferences.rendererCacheSize, 1);
    EXPECT_EQ(preferences.tileCacheSize, 1024);
    // 1024 megabytes are 1024 * 1048576 bytes, which still fits a 32-bit int.
    EXPECT_EQ(preferences.diskCacheSize, 1073741824);
}

TEST_F(OptionsDialogTest, StoredValuesOutsideTheRangesAreClampedOrCutToWholeUnits)
{
    // Each setting appears as the stored input, the value the dialog shows and the value stored by
    // OK. Channel and tile cache have the same unit in both places, so one field serves as shown
    // and stored value.
    struct Case {
        int autoSaveTime;
        int shownMinutes;
        int storedSeconds;
        int diskCacheSize;
        int shownMegabytes;
        int storedBytes;
        int updateChannel;
        int shownChannel;
        int tileCacheSize;
        int shownTiles;
    };
    // Units are cut first and clamped second. 90 s gives 1 whole minute and is stored as 60. 30 s
    // gives 0, which is raised to 1. 100000 s gives 1666, which is lowered to 120 and stored as
    // 7200. Likewise 50 MB plus 300000 bytes becomes 50 MB, and 1000 bytes becomes 1 MB. Channels
    // 7 and -1 both end at 3. 2047 << 20 is the largest whole number of megabytes a 32-bit int can
    // hold.
    const Case cases[] = {
        {600, 10, 600, 52428800, 50, 52428800, 3, 3, 256, 256},
        {90, 1, 60, 52428800 + 300000, 50, 52428800, 2, 2, 5000, 1024},
        {30, 1, 60, 1000, 1, 1048576, 7, 3, 0, 1},
        {100000, 120, 7200, 2047 << 20, 1024, 1073741824, -1, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoSaveTime);
        Preferences& preferences = GetPreferences();
        preferences.autoSaveTime = c.autoSaveTime;
        preferences.diskCacheSize = c.diskCacheSize;
        preferences.updateChannel = c.updateChannel;
        preferences.tileCacheSize = c.tileCacheSize;
        OptionsDialog dialog(nullptr);
        EXPECT_EQ(Find<QSpinBox>(dialog, "autoSaveTimeSpinBox").value(), c.shownMinutes);
        EXPECT_EQ(Find<QSpinBox>(dialog, "diskCacheSizeSpinBox").value(), c.shownMegabytes);
        EXPECT_EQ(dialog.GetUpdateChannelBox().currentIndex(), c.shownChannel);
        EXPECT_EQ(Find<QSpinBox>(dialog, "tileCacheSizeSpinBox").value(), c.shownTiles);
        // Nothing was edited, yet accepting writes back what the dialog shows, so a stored value
        // that was out of range or not a whole unit changes here.
        dialog.accept();
        EXPECT_EQ(preferences.autoSaveTime, c.storedSeconds);
        EXPECT_EQ(preferences.diskCacheSize, c.storedBytes);
        EXPECT_EQ(preferences.updateChannel, c.shownChannel);
        EXPECT_EQ(preferences.tileCacheSize, c.shownTiles);
    }
}

TEST_F(OptionsDialogTest, TheLanguagesAreSortedAndAChangeIsToldOnceBeforeClosing)
{
    GetPreferences().language = QStringLiteral("fi");
    struct Case {
        const char* chosen;
        int messages;
    };
    // The first case picks the language already stored and expects no message; the second makes a
    // real change and expects one.
    for (const Case& c : {Case{"fi", 0}, Case{"de", 1}}) {
        SCOPED_TRACE(c.chosen);
        OptionsDialog dialog(nullptr);
        QComboBox& box = dialog.GetLanguageBox();
        QStringList texts;
        for (int index = 0; index < box.count(); ++index) {
            texts << box.itemText(index);
        }
        // The order follows the English names, not the native ones in brackets: Finnish (suomi)
        // stands before German (Deutsch).
        EXPECT_EQ(texts, QStringList({"Dutch (Nederlands)", "English (English)", "Finnish (suomi)", "German (Deutsch)",
                                      "Italian (italiano)", "Norwegian (norsk)", "Spanish (español)",
                                      "Swedish (svenska)"}));
        // The items carry the language code as data, which is what the preferences store.
        EXPECT_EQ(box.currentData().toString(), GetPreferences().language);
        box.setCurrentIndex(box.findData(QString::fromLatin1(c.chosen)));
        QString text;
        bool visibleWhenAsked = false;
        test::ModalAnswerer answerer([&](QWidget& modal) {
            auto* message = qobject_cast<QMessageBox*>(&modal);
            if (message == nullptr) {
                return false;
            }
            text = message->text();
            // Read while the message is open, because by the time ClickOk returns the dialog is
            // hidden.
            visibleWhenAsked = dialog.isVisible();
            EXPECT_TRUE(message->windowTitle().isEmpty());
            message->accept();
            return true;
        });
        // Shown without a modal loop, so the test keeps control and can click OK itself. Without
        // show(), both visibility checks would say nothing.
        dialog.show();
        ClickOk(dialog);
        EXPECT_EQ(answerer.answered, c.messages);
        EXPECT_EQ(GetPreferences().language, QString::fromLatin1(c.chosen));
        if (c.messages > 0) {
            EXPECT_EQ(text, "Restart the application for the language change to take effect.");
            EXPECT_TRUE(visibleWhenAsked);
        }
        EXPECT_FALSE(dialog.isVisible());
        GetPreferences().language = QStringLiteral("fi");
    }
}

TEST_F(OptionsDialogTest, TheContextMenuListsAreKeptPerClassUntilOkAndResetToTheDefaults)
{
    const ContextMenuMap defaults = MakeDefaultContextMenuActions();
    ASSERT_FALSE(defaults.empty());
    // Two classes are needed: one that has default commands and one that has none, so that a reset
    // can be seen to give a filled list in one case and an empty one in the other.
    const serialization::ClassIdType withDefaults = defaults.begin()->first;
    serialization::ClassIdType without{};
    for (const auto& [classId, entry] : ClassIdTranslator::GetInstance()) {
        // The dataset class is passed over because the dialog does not offer it, as checked below.
        if (classId != DatasetClassId && defaults.count(classId) == 0) {
            without = classId;
            break;
        }
    }
    // Stays nil if the search found no such class; the rest of the test would then have nothing to
    // select.
    ASSERT_FALSE(without.is_nil());
    Preferences& preferences = GetPreferences();
    // One stored command makes the later reset to an empty list a visible change.
    preferences.contextMenuActions[without] = QStringList{QStringLiteral("Copy")};
    // Copied after the line above, so these hold the state that rejecting must preserve.
    const ContextMenuMap storedActions = preferences.contextMenuActions;
    const ContextMenuMap storedProperties = preferences.contextMenuProperties;

    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        OptionsDialog dialog(&Window());
        QComboBox& classes = dialog.GetClassBox();
        EXPECT_EQ(classes.findData(ToQUuid(DatasetClassId)), -1);
        // One entry for each translated class, less the dataset class.
        EXPECT_EQ(classes.count(), static_cast<int>(std::distance(ClassIdTranslator::GetInstance().begin(),
                                                                  ClassIdTranslator::GetInstance().end())) -
                                       1);
        ActionSelectionWidget& actions = dialog.GetActionChooser();
        classes.setCurrentIndex(ClassIndex(dialog, without));
        EXPECT_EQ(Ids(actions), QStringList({"Copy"}));

        // Adding the first available command edits this class's list alone.
        QListWidget& available = *actions.GetAvailableList();
        ASSERT_GT(available.count(), 0);
        available.item(0)->setSelected(true);
        actions.GetAddButton()->click();
        // The first available command is not fixed, so the result is read from the chooser and
        // only its size is checked: Copy plus the added one.
        const QStringList edited = Ids(actions);
        EXPECT_EQ(edited.size(), 2);
        // The dialog keeps its own map and updates it with each edit; the preferences follow at
        // OK.
        EXPECT_EQ(dialog.GetContextMenuActions().at(without), edited);

        classes.setCurrentIndex(ClassIndex(dialog, withDefaults));
        // The expected ids are passed through a fresh chooser, so whatever the widget does to a
        // list it is given applies to both sides of the comparison.
        EXPECT_EQ(Ids(actions), [&] {
            ActionSelectionWidget shown;
            shown.SetActions(storedActions.count(withDefaults) ? storedActions.at(withDefaults) : QStringList());
            return Ids(shown);
        }());
        // Going back to the first class must bring its unsaved edit back, not the stored list.
        classes.setCurrentIndex(ClassIndex(dialog, without));
        EXPECT_EQ(Ids(actions), edited);

        // Reset gives the class its defaults: none for this one.
        actions.GetResetButton()->click();
        EXPECT_TRUE(Ids(actions).isEmpty());
        // The entry stays in the map with an empty list; at() would throw if the reset had erased
        // it.
        EXPECT_TRUE(dialog.GetContextMenuActions().at(without).isEmpty());
        // The properties' reset shows the defaults of the class that has some.
        classes.setCurrentIndex(ClassIndex(dialog, withDefaults));
        dialog.GetPropertyChooser().GetResetButton()->click();
        const ContextMenuMap propertyDefaults = MakeDefaultContextMenuProperties();
        // The class was picked for its default commands and may have no default properties, in
        // which case an empty list is expected.
        const QStringList expectedProperties =
            propertyDefaults.count(withDefaults) ? propertyDefaults.at(withDefaults) : QStringList();
        EXPECT_EQ(dialog.GetContextMenuProperties().at(withDefaults), expectedProperties);
        if (!accept) {
            dialog.reject();
            EXPECT_EQ(preferences.contextMenuActions, storedActions);
            EXPECT_EQ(preferences.contextMenuProperties, storedProperties);
            continue;
        }
        ClickOk(dialog);
        // An empty list is stored under its class and not dropped, which keeps "no commands" apart
        // from "nothing stored". This round started from Copy again, since the first was rejected.
        ASSERT_EQ(preferences.contextMenuActions.count(without), 1U);
        EXPECT_TRUE(preferences.contextMenuActions.at(without).isEmpty());
        EXPECT_EQ(preferences.contextMenuProperties.at(withDefaults), expectedProperties);
    }
}

TEST_F(OptionsDialogTest, TheSettingsResetDiscardsEveryEditAndStillAccepts)
{
    Preferences& preferences = GetPreferences();
    // Three different numbers show which one wins: 42 is stored, 5 is typed in and 10 is the
    // default expected after the reset.
    preferences.recentFileCount = 42;
    // A key the preferences know nothing of; its disappearance shows that the whole settings store
    // is cleared.
    QSettings().setValue(QStringLiteral("OptionsDialogTest/marker"), 1);
    OptionsDialog dialog(&Window());
    Find<QSpinBox>(dialog, "recentFileCountSpinBox").setValue(5);
    dialog.GetActionChooser().GetResetButton()->click();
    // The button closes the dialog as accepted by itself. The pending 5 must not be written on
    // that way out.
    Find<QPushButton>(dialog, "resetSettingsButton").click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(preferences.recentFileCount, 10);
    EXPECT_EQ(preferences.contextMenuActions, MakeDefaultContextMenuActions());
    // A new QSettings object sees the change at once, because objects for the same store share
    // their data within a process.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("OptionsDialogTest/marker")));
}

TEST_F(OptionsDialogTest, TheFileTypeButtonRegistersAtOnceAndTellsAFailure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Both variables are pointed into the temporary folder below, so the registration does not
    // touch the user's own files.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    struct Case {
        const char* label;
        bool blocked;
        int messages;
    };
    for (const Case& c : {Case{"writable", false, 0}, Case{"data folder is a file", true, 1}}) {
        SCOPED_TRACE(c.label);
        const QString data = folder.filePath(QString::fromLatin1(c.label));
        // A plain file where the data folder should be stops folders from being created below it.
        // Unlike missing write permission, this also holds for a privileged user.
        if (c.blocked) {
            QFile file(data);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Set before the click, as the registration takes place then and not at OK.
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
        OptionsDialog dialog(nullptr);
        QString text;
        test::ModalAnswerer answerer(test::ClickInMessageBox("Reset file type associations", "OK", text));
        Find<QPushButton>(dialog, "resetFileTypesButton").click();
        EXPECT_EQ(answerer.answered, c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(text, "The file types could not be registered for this program.");
        } else {
            EXPECT_FALSE(QDir(data + "/applications").entryList(QDir::Files).isEmpty());
        }
        // The dialog was not shown, and a result of 0 means that the click did not accept it.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
    }
    // A variable that was unset comes back empty, which the XDG base directory rules treat alike.
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(OptionsDialogTest, TheOptionsCommandCutsTheRecentFilesAfterOk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.mwx", "b.mwx", "c.mwx"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Window().AddRecentFile(file.fileName());
    }
    ASSERT_EQ(Window().GetRecentFiles().size(), 3);
    struct Case {
        bool accept;
        int remaining;
    };
    // The same edit to 1 is made in both cases: after Cancel the three files remain, after OK one
    // is left.
    for (const Case& c : {Case{false, 3}, Case{true, 1}}) {
        test::ModalAnswerer answerer([&c](QWidget& modal) {
            auto* dialog = qobject_cast<OptionsDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            dialog->findChild<QSpinBox*>(QStringLiteral("recentFileCountSpinBox"))->setValue(1);
            c.accept ? dialog->accept() : dialog->reject();
            return true;
        });
        // The command is triggered instead of opening a bare dialog, because the list of recent
        // files belongs to the window.
        ActionManager::GetInstance()->GetAction(QStringLiteral("Options"))->trigger();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(Window().GetRecentFiles().size(), c.remaining) << c.accept;
    }
}

TEST_F(OptionsDialogTest, OkAfterAnotherPageKeepsTheStoredDateFormatAsItIs)
{
    // The C locale's short date, the default where the system names no language.
    GetPreferences().dateTimeFormat = QStringLiteral("d MMM yyyy");
    const int autoSaveTime = GetPreferences().autoSaveTime;
    QString separator;
    test::ModalAnswerer answerer([&separator](QWidget& modal) {
        auto* dialog = qobject_cast<OptionsDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        const DateTimeFormatWidget& dates = dialog->GetDateTimeFormatWidget();
        // Read inside the callback, while the dialog and its combo box still exist.
        separator = dates.GetDateSeparatorCombo().currentText();
        auto* minutes = dialog->findChild<QSpinBox*>(QStringLiteral("autoSaveTimeSpinBox"));
        // Picks 7, or 8 if 7 is already shown, so that the value really changes and the test can
        // tell that OK stored something.
        minutes->setValue(minutes->value() == 7 ? 8 : 7);
        ClickOk(*dialog);
        return true;
    });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Options"))->trigger();
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_NE(GetPreferences().autoSaveTime, autoSaveTime);
    // The blank between the parts is a separator of its own, shown by name. If the widget could
    // not represent it, OK would write back another format although the date settings were not
    // touched.
    EXPECT_EQ(separator, QStringLiteral("Space"));
    EXPECT_EQ(GetPreferences().dateTimeFormat, QStringLiteral("d MMM yyyy"));
    // Dates show with their blanks, not as "18Jan2027".
    const QDateTime day(QDate(2027, 1, 18), QTime(0, 0));
    // Both sides format through the locale, so the name of the month may differ from system to
    // system.
    EXPECT_EQ(ToString(day, GetPreferences().dateTimeFormat), QLocale().toString(day, QStringLiteral("d MMM yyyy")));
}

TEST_F(OptionsDialogTest, ANewAutoSaveIntervalTakesEffectAtOkOverAPendingBackup)
{
    GetPreferences().autoSave = true;
    GetPreferences().autoSaveTime = 600;
    Window().NewDocument();
    Document& document = *Window().GetDocument();
    // Looks at direct children alone, which leaves out timers deeper inside the document. The
    // backup timer is recognised as the single one there, so another timer owned directly by the
    // document would fail the size check below.
    const QList<QTimer*> timers = document.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(timers.size(), 1);
    QTimer& backup = *timers.front();
    int edits = 0;
    // Each call sets a new name, "Edit 1", "Edit 2" and so on, so it is a real change that can
    // start a backup.
    const auto edit = [&] {
        test::InDocumentTransaction(Window(), [&] { document.GetProject()->name.Set("Edit " + std::to_string(++edits)); });
    };
    struct Case {
        const char* what;
        int minutes;
        bool on;
        /// The bounds of the pending backup's remaining time after OK, in seconds (a coarse
        /// timer may fire up to 5 % late).
        int least;
        int most;
    };
    // Each case starts from a backup that waits 10 minutes for an edit made just now.
    const Case cases[] = {
        {"10 to 1 minute", 1, true, 50, 60},
        {"10 to 20 minutes", 20, true, 1190, 1200},
        {"switched off", 10, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has stored its own interval and switch, so both are set back before the
        // edit starts the timer.
        GetPreferences().autoSave = true;
        GetPreferences().autoSaveTime = 600;
        edit();
        ASSERT_TRUE(backup.isActive());
        // More than 590 of the 600 seconds must remain, which shows that the timer has just
        // started with the long interval.
        ASSERT_GT(backup.remainingTime(), 590 * 1000);
        test::ModalAnswerer answerer([&c](QWidget& modal) {
            auto* dialog = qobject_cast<OptionsDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            // Selects the old number and types over it, as a user would. Typing 20 passes through
            // 2 on the way, and just the number present at OK may count.
            auto& minutes = Find<QSpinBox>(*dialog, "autoSaveTimeSpinBox");
            QTest::keyClick(&minutes, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&minutes, QString::number(c.minutes));
            auto& on = Find<QCheckBox>(*dialog, "autoSaveCheckBox");
            // A click toggles the box, so it is made just where the state has to change.
            if (on.isChecked() != c.on) {
                QTest::mouseClick(&on, Qt::LeftButton);
            }
            ClickOk(*dialog);
            return true;
        });
        ActionManager::GetInstance()->GetAction(QStringLiteral("Options"))->trigger();
        ASSERT_EQ(answerer.answered, 1);
        ASSERT_EQ(GetPreferences().autoSaveTime, c.minutes * 60);
        ASSERT_EQ(GetPreferences().autoSave, c.on);
        // Used twice per case. With auto save off the timer must be idle, and the bounds of -1 are
        // not looked at.
        const auto expectPending = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(backup.isActive(), c.on);
            if (c.on) {
                EXPECT_GE(backup.remainingTime(), c.least * 1000);
                // The limit in milliseconds with the 5 % added: for 60 seconds it is 60 * 1050 =
                // 63000. A backup still waiting out its old 10 minutes would be far above that.
                EXPECT_LE(backup.remainingTime(), c.most * 1050);
            }
        };
        expectPending("at OK");
        // A further edit leaves the pending backup where it is.
        edit();
        // With auto save off, this edit must not start the timer either.
        expectPending("after an edit");
        // Idle again, as after its backup, for the next case.
        backup.stop();
    }
}

}  // namespace
}  // namespace mw::gui
