/*
 * Checks the way from a widget to a help topic, from there to a web address, and on to the
 * browser. The topic is a property on the widget; the lookup climbs the parents up to the window,
 * then falls back to the main window's current view and at last to the index page. Host, version,
 * language and page make up the address. ShowHelp starts from the focused widget or the modal
 * dialog, and a recorder registered as URL handler catches what it would open. The fixture sets
 * the organization domain, from which the default host is formed.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "gui/foundation/Preferences.h"
#include "gui/services/Help.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"
#include "views/TestView.h"

namespace mw::gui {
namespace {

/// Takes the addresses that the desktop services would hand to the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt finds the handler by its name at run time, so the string must match the slot below and
    // the class needs its meta-object.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    // Qt keeps a pointer to the handler, so it is withdrawn before the recorder goes away.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> urls;

public Q_SLOTS:
    void Open(const QUrl& url) { urls.append(url); }
};

// Gives an empty string where no topic is found, so tests can compare ids without a null check.
QString TopicId(QWidget* widget)
{
    const HelpTopicRow* row = FindHelpTopic(widget);
    return row == nullptr ? QString() : QString::fromLatin1(row->id);
}

class HelpTest : public ::testing::Test {
protected:
    // The domain belongs to the whole application, so the old value is kept and put back by the
    // destructor.
    HelpTest() : m_domain(QCoreApplication::organizationDomain())
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    }
    ~HelpTest() override { QCoreApplication::setOrganizationDomain(m_domain); }

    QString m_domain;
};

TEST_F(HelpTest, TopicNumbersOutsideTheTableRemoveTheTag)
{
    QWidget widget;
    // Covers both ends of the table: 1 and 64 are found, while 0, 65 and -1 are not.
    const struct {
        int number;
        const char* id;
    } cases[] = {{1, "calendar-reference"}, {48, "ui-overview-properties-dialog"},  {0, nullptr},
                 {64, "views-views"},       {65, nullptr},                         {-1, nullptr},
                 {55, "views-gantt-view"},  {20, "getting-started-what-is-new-in-kestro-project-8-0"}};
    for (const auto& c : cases) {
        // A valid tag is set first, so a number outside the table has to remove it and not merely
        // fail to set one.
        SetHelpTopic(widget, HelpTopic::ViewsMaps);
        SetHelpTopic(widget, static_cast<HelpTopic>(c.number));
        EXPECT_EQ(TopicId(&widget), c.id == nullptr ? QString() : QString::fromLatin1(c.id)) << c.number;
        EXPECT_EQ(widget.property("mw/helpTopic").isValid(), c.id != nullptr) << c.number;
    }
    EXPECT_EQ(FindHelpTopic(nullptr), nullptr);
}

TEST_F(HelpTest, LookupClimbsToTheWindowButNotBeyond)
{
    QWidget main;
    SetHelpTopic(main, HelpTopic::ViewsGanttView);
    auto* panel = new QWidget(&main);
    auto* edit = new QLineEdit(panel);
    EXPECT_EQ(TopicId(edit), QStringLiteral("views-gantt-view"));
    // An id the table does not know is no topic; the search goes on with the parent.
    edit->setProperty("mw/helpTopic", QStringLiteral("Views-Gantt-View"));
    EXPECT_EQ(TopicId(edit), QStringLiteral("views-gantt-view"));
    // The nearest known tag wins: the panel now comes before the window.
    SetHelpTopic(*panel, HelpTopic::PanesHaulsPane);
    EXPECT_EQ(TopicId(edit), QStringLiteral("panes-hauls-pane"));

    // A dialog of the main window is a window of its own.
    auto* dialog = new QDialog(&main);
    auto* inner = new QLineEdit(dialog);
    // The dialog is a child of the tagged window, yet the climb stops at the dialog because it is
    // a window itself.
    EXPECT_EQ(FindHelpTopic(inner), nullptr);
    EXPECT_EQ(FindHelpTopic(dialog), nullptr);
    SetHelpTopic(*dialog, HelpTopic::UiOverviewPropertiesDialog);
    EXPECT_EQ(FindHelpTopic(inner)->topic, HelpTopic::UiOverviewPropertiesDialog);
    EXPECT_EQ(FindHelpTopic(inner)->GetPagePath(), QStringLiteral("topics/ui-overview-properties-dialog.html"));
}

TEST_F(HelpTest, AddressUsesTheVersionTheHelpLanguageAndThePage)
{
    QWidget widget;
    SetHelpTopic(widget, HelpTopic::ViewsGanttView);
    // Regional forms, another language, an empty code and malformed ones all lead to the English
    // pages; "fi_FI" gives "en", for example.
    const struct {
        const char* language;
        const char* helpLanguage;
    } cases[] = {{"en", "en"},    {"fi", "en"}, {"en-GB", "en"}, {"EN_us", "en"},
                 {"fi_FI", "en"}, {"", "en"},   {"eng", "en"},   {"-en", "en"}};
    for (const auto& c : cases) {
        const QUrl url = GetHelpUrl(&widget, QString::fromUtf8(c.language));
        EXPECT_EQ(url.toString(),
                  QStringLiteral("https://help.example.org/8.1/%1/topics/views-gantt-view.html").arg(c.helpLanguage))
            << c.language;
    }
    // Without a widget there is no topic, so the address ends at the index page, which lies
    // outside the topics folder.
    EXPECT_EQ(GetHelpUrl(nullptr, QStringLiteral("en")).toString(),
              QStringLiteral("https://help.example.org/8.1/en/index.html"));
}

TEST_F(HelpTest, HostIsASetting)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Help/host"), QStringLiteral("docs.internal.test"));
    const QUrl url = GetHelpUrl(nullptr, QStringLiteral("en"));
    // Removed before the first check, so that the last line sees the default host again, "help."
    // in front of the organization domain.
    settings.remove(QStringLiteral("Help"));
    EXPECT_EQ(url.toString(), QStringLiteral("https://docs.internal.test/8.1/en/index.html"));
    EXPECT_EQ(GetHelpHost(), QStringLiteral("help.example.org"));
}

/// A main-window stand-in with a line edit, shown and active.
struct FocusedWindow {
    FocusedWindow()
    {
        // A box that an earlier test of the run left open would count as the modal window.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            // A hidden dialog no longer counts as modal, so each pass uncovers the next one until
            // none is left.
            modal->hide();
        }
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }

    /// The window is active and the line edit has the focus.
    bool Focus()
    {
        // QApplication::focusWidget() reports a widget only in an active window, so activation is
        // awaited first. The result is returned as a bool because gtest's ASSERT macros work only
        // in functions that return void.
        if (!QTest::qWaitForWindowActive(&window)) {
            return false;
        }
        edit->setFocus();
        return QApplication::focusWidget() == edit;
    }

    QWidget window;
    QLineEdit* edit = nullptr;
};

TEST_F(HelpTest, UntaggedWidgetsOfTheMainWindowTakeTheCurrentViewsTopic)
{
    MainWindow window;
    auto* ribbonButton = new QToolButton(&window);
    // The view tags itself with its kind's topic.
    auto* view = new test::TestView(presentation::GanttViewSettings::GetStaticClassId(), &window);
    // A separate top-level window, to show that the current view's topic stays within its main
    // window.
    QWidget elsewhere;
    auto* floatingEdit = new QLineEdit(&elsewhere);

    // No view is current yet, so the untagged button leads to the index page.
    EXPECT_EQ(GetHelpUrl(ribbonButton, QStringLiteral("en")).path(), QStringLiteral("/8.1/en/index.html"));
    window.SetCurrentView(view);
    EXPECT_EQ(GetHelpUrl(ribbonButton, QStringLiteral("en")).path(),
              QStringLiteral("/8.1/en/topics/views-gantt-view.html"));
    // A tagged widget keeps its own topic; another window never takes the view's.
    SetHelpTopic(*ribbonButton, HelpTopic::UiOverviewWindowLayouts);
    EXPECT_EQ(GetHelpUrl(ribbonButton, QStringLiteral("en")).path(),
              QStringLiteral("/8.1/en/topics/ui-overview-window-layouts.html"));
    EXPECT_EQ(GetHelpUrl(floatingEdit, QStringLiteral("en")).path(), QStringLiteral("/8.1/en/index.html"));
    window.SetCurrentView(nullptr);
}

TEST_F(HelpTest, ShowHelpOpensTheTopicOfTheFocusedWidget)
{
    FocusedWindow main;
    ASSERT_TRUE(main.Focus());
    UrlRecorder recorder;

    // Nothing tagged: the start page.
    ShowHelp();
    // The tag goes on the window, not on the focused edit, so ShowHelp has to climb to find it.
    SetHelpTopic(main.window, HelpTopic::PanesQuantitiesPane);
    ShowHelp();
    // Stops the test if a call is missing, since the lines below index into the list.
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0].path(), QStringLiteral("/8.1/en/index.html"));
    EXPECT_EQ(recorder.urls[1].path(), QStringLiteral("/8.1/en/topics/panes-quantities-pane.html"));
}

TEST_F(HelpTest, ShowHelpInAModalDialogUsesTheDialog)
{
    FocusedWindow main;
    SetHelpTopic(main.window, HelpTopic::PanesQuantitiesPane);
    ASSERT_TRUE(main.Focus());
    UrlRecorder recorder;

    QDialog dialog(&main.window);
    SetHelpTopic(dialog, HelpTopic::UiOverviewPropertiesDialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    layout->addWidget(edit);
    auto* tagged = new QLineEdit(&dialog);
    SetHelpTopic(*tagged, HelpTopic::HowToUseCustomProperties);
    layout->addWidget(tagged);
    // Unlike exec(), open() returns at once, so the test can go on while the dialog is modal.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    // The focus left in the main window does not count while the dialog is modal.
    main.edit->setFocus();
    QApplication::setActiveWindow(&main.window);
    ShowHelp();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    ShowHelp();
    // The focused field's own tag comes before the dialog's, so only the third address differs.
    tagged->setFocus();
    ShowHelp();
    ASSERT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(recorder.urls[0].path(), QStringLiteral("/8.1/en/topics/ui-overview-properties-dialog.html"));
    EXPECT_EQ(recorder.urls[1].path(), QStringLiteral("/8.1/en/topics/ui-overview-properties-dialog.html"));
    EXPECT_EQ(recorder.urls[2].path(), QStringLiteral("/8.1/en/topics/how-to-use-custom-properties.html"));
    EXPECT_EQ(recorder.urls[2].host(), QStringLiteral("help.example.org"));
    dialog.reject();
}

TEST_F(HelpTest, FailureShowsTheAddress)
{
    // The offscreen platform has no browser, so opening fails without a handler.
    FocusedWindow main;
    SetHelpTopic(main.window, HelpTopic::ViewsReports);
    ASSERT_TRUE(main.Focus());
    QString title;
    QString text;
    QWidget* parent = nullptr;
    int buttons = 0;
    // Queued before ShowHelp because the message box blocks in its own event loop. The lambda runs
    // inside that loop, copies what the box shows, since the box is closed by the time the checks
    // run, and accepts it so that ShowHelp can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Leaves only the lambda; the checks after ShowHelp then still run, against the initial
        // values.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        buttons = box->buttons().size();
        box->accept();
    });
    ShowHelp();
    EXPECT_EQ(title, QStringLiteral("Help"));
    EXPECT_EQ(text, QStringLiteral("Could not open online help. Open this address in your browser:\n"
                                   "https://help.example.org/8.1/en/topics/views-reports.html"));
    // The box belongs to the widget that had the focus when help was asked for.
    EXPECT_EQ(parent, main.edit);
    EXPECT_EQ(buttons, 1);
}

}  // namespace
}  // namespace mw::gui

#include "HelpTest.moc"
