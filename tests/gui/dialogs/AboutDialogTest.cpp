/*
 * Checks the about dialog's text, its links and the internal check behind a long press on the
 * logo, first on a bare dialog and then through the About command of the program window. The
 * fixture replaces the application version and the dialog's clock and puts both back afterwards.
 * For the command tests, answerers are set up before the action is triggered, because the dialog
 * is handled from inside its modal run. The link test also changes files in a data folder shared
 * between processes, so it holds a lock file and restores the folder on each way out.
 */
#include <memory>
#include <stdexcept>

#include <QAction>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDesktopServices>
#include <QTest>
#include <QGuiApplication>
#include <QLabel>
#include <QLockFile>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "QuietMainWindow.h"
#include "panels/PanelTableTest.h"
#include "gui/services/ActionManager.h"
#include "shell/ModalAnswerer.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/foundation/Global.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// The about dialog with a clock that the test moves.
class AboutDialogTest : public ::testing::Test {
protected:
    // The version is saved in the initializer, before the body overwrites it.
    AboutDialogTest() : m_version(QCoreApplication::applicationVersion())
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("8.1.0+gtest"));
        // The clock reads m_now at each call, so a test moves time simply by changing the field.
        AboutDialog::SetClock([this] { return m_now; });
    }
    ~AboutDialogTest() override
    {
        // The clock set in the constructor holds this fixture's address and is set through a
        // static call, so it has to be replaced before the fixture is gone.
        AboutDialog::SetClock({});
        QCoreApplication::setApplicationVersion(m_version);
    }

    // Hands a left button event straight to the widget, whatever lies under the pointer. A release
    // reports no buttons held, since that state describes the mouse after the event. sendEvent
    // returns once the event is handled, so its effects can be checked on the next line.
    static void Send(QWidget& widget, QEvent::Type type)
    {
        QMouseEvent event(type, QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    static QLabel& Label(const AboutDialog& dialog, const char* name)
    {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        EXPECT_NE(label, nullptr) << name;
        return *label;
    }

    // The time in milliseconds that the dialog's clock reports. It only grows within a test.
    qint64 m_now = 1000;

private:
    QString m_version;
};

TEST_F(AboutDialogTest, ShowsTheProgramTheQtVersionAndTheMaker)
{
    AboutDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "About");
    auto* text = dialog.findChild<QTextEdit*>(QStringLiteral("aboutText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // This build has neither a web address nor legal notices: their lines are left out.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("%1\nVersion: 8.1.0+gtest\nQt: %2\n\nTellvarin Oy Ab")
                                       .arg(QGuiApplication::applicationDisplayName(),
                                            QLibraryInfo::version().toString()));
    EXPECT_FALSE(Label(dialog, "logoLabel").pixmap().isNull());
}

TEST_F(AboutDialogTest, TheLinksOpenTheDataFolderTexts)
{
    AboutDialog dialog(nullptr);
    struct Case {
        const char* label;
        const char* file;
        const char* text;
    };
    for (const Case& c : {Case{"licenseLabel", "license.txt", "License"}, Case{"creditsLabel", "credits.txt", "Credits"}}) {
        SCOPED_TRACE(c.file);
        QLabel& label = Label(dialog, c.label);
        // Built from the same data path the dialog is expected to use; the file itself need not
        // exist for the label's text.
        const QString url = QUrl::fromLocalFile(GetDataPath(QString::fromLatin1(c.file))).toString();
        EXPECT_EQ(label.text(), QStringLiteral("<a href=\"%1\">%2</a>").arg(url, QLatin1String(c.text)));
        EXPECT_EQ(label.textFormat(), Qt::RichText);
        EXPECT_EQ(label.textInteractionFlags(), Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                                    Qt::LinksAccessibleByKeyboard);
    }
}

TEST_F(AboutDialogTest, AFolderNameWithQuotesOrMarkupStaysInsideTheAddress)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // Two escapes work together. URL encoding turns a quote into %22 and angle brackets into %3C
    // and %3E, so they cannot end the href or open a tag. An ampersand is legal in a URL and
    // passes through that step, so it needs the HTML escape &amp;. The apostrophe may stay because
    // the attribute stands in double quotes.
    const Case cases[] = {
        {"/opt/marlowen/data/license.txt", "<a href=\"file:///opt/marlowen/data/license.txt\">License</a>"},
        {"/opt/a\"b/data/license.txt", "<a href=\"file:///opt/a%22b/data/license.txt\">License</a>"},
        {"/opt/<b>x</b>/data/license.txt", "<a href=\"file:///opt/%3Cb%3Ex%3C/b%3E/data/license.txt\">License</a>"},
        {"/opt/a&b'c/data/credits.txt", "<a href=\"file:///opt/a&amp;b'c/data/credits.txt\">License</a>"},
    };
    for (const Case& c : cases) {
        // MakeLinkText takes the link's text separately from the path, which is why even the path
        // to credits.txt is expected with the text License.
        EXPECT_EQ(AboutDialog::MakeLinkText(QString::fromUtf8(c.path), QStringLiteral("License")),
                  QString::fromUtf8(c.expected))
            << c.path;
    }
}

TEST_F(AboutDialogTest, HoldingTheLogoTenSecondsFailsAnInternalCheck)
{
    AboutDialog dialog(nullptr);
    QLabel& logo = Label(dialog, "logoLabel");
    QLabel& maker = Label(dialog, "makerLabel");
    struct Case {
        qint64 held;
        bool fails;
    };
    // The limit itself already fails: 9999 ms passes and 10000 ms does not. The clock runs on from
    // case to case, so each press has to start a new measurement.
    for (const Case& c : {Case{0, false}, Case{9999, false}, Case{10000, true}, Case{60000, true}}) {
        SCOPED_TRACE(c.held);
        Send(logo, QEvent::MouseButtonPress);
        // The time is split around the press on the other label, and the second part is the
        // remainder, so odd values add up too: 9999 gives 4999 and 5000. Had the second press
        // restarted the time, 10000 would measure as 5000 and not fail.
        m_now += c.held / 2;
        // A press elsewhere does not start the time again.
        Send(maker, QEvent::MouseButtonPress);
        m_now += c.held - c.held / 2;
        // The failure is reported as an internal error, not thrown on through Qt's frames.
        utils::LogCapture log;
        EXPECT_NO_THROW(Send(logo, QEvent::MouseButtonRelease));
        // The log is searched for the text of the failed condition, so rewording that condition in
        // the dialog means changing this string as well.
        EXPECT_EQ(log.GetText().find("timer.elapsed() < 10000") != std::string::npos, c.fails) << log.GetText();
        EXPECT_EQ(test::TakeMessageBoxes(), c.fails ? QStringList{QStringLiteral("Internal error")} : QStringList());
    }
    // A release without a press measures nothing.
    m_now += 20000;
    utils::LogCapture log;
    // The last press was ended by its own release. The 20 seconds added since are over the limit,
    // so a release that still measured from that press would fail the check.
    EXPECT_NO_THROW(Send(logo, QEvent::MouseButtonRelease));
    EXPECT_EQ(log.GetText().find("timer.elapsed()"), std::string::npos);
    EXPECT_TRUE(test::TakeMessageBoxes().isEmpty());
}

TEST_F(AboutDialogTest, TheAboutCommandOfTheProgramWindowRunsTheDialog)
{
    std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
    QWidget* parent = nullptr;
    // The answerer must be in place before the command is triggered, as the dialog is closed from
    // within this callback. It returns true just for the about dialog. The parent is read here,
    // while the dialog still exists, and compared afterwards.
    test::ModalAnswerer answerer([&parent](QWidget& modal) {
        auto* dialog = qobject_cast<AboutDialog*>(&modal);
        if (dialog != nullptr) {
            parent = dialog->parentWidget();
            dialog->accept();
        }
        return dialog != nullptr;
    });
    QAction* about = ActionManager::GetInstance()->GetAction(QStringLiteral("About"));
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(parent, window.get());
    test::CloseQuietMainWindow(window);
}

/// Stands for the desktop's program for local files; without the slot named, the desktop
/// answers that nothing could open the file.
class FileOpener : public QObject {
    Q_OBJECT

public:
    // Qt keeps one handler per URL scheme for the whole process and calls the slot by its bare
    // name at the time a URL is opened. A name that matches no method is therefore accepted here
    // and fails later.
    explicit FileOpener(const char* slot) { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, slot); }
    ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Q_INVOKABLE lets the desktop services find the method by name.
    Q_INVOKABLE void Open(const QUrl& url) { urls.append(url); }

    QList<QUrl> urls;
};

TEST_F(AboutDialogTest, TheLinksOfTheProgramWindowsAboutOpenTheirTextsOrSayWhyNot)
{
    std::unique_ptr<MainWindow> window = test::MakeQuietMainWindow();
    enum class Outcome { Opened, NoProgram, Missing };
    struct Case {
        const char* label;
        const char* file;
        const char* title;
        Outcome outcome;
    };
    const Case cases[] = {
        {"licenseLabel", "license.txt", "License", Outcome::Opened},
        {"creditsLabel", "credits.txt", "Credits", Outcome::Opened},
        {"licenseLabel", "license.txt", "License", Outcome::NoProgram},
        {"creditsLabel", "credits.txt", "Credits", Outcome::NoProgram},
        {"licenseLabel", "license.txt", "License", Outcome::Missing},
    };
    // The texts stand in the data folder of the program, which the test program's lacks. Every
    // run of this test program shares that folder (the suite runs in several processes at once),
    // so the runs take turns while they add, move and remove the texts.
    QDir().mkpath(GetDataPath(QString()));
    // The folder is created first because the lock file lies inside it. The lock is declared
    // before putBack and so is destroyed after it: the folder is restored before another process
    // can enter.
    QLockFile turn(GetDataPath(QStringLiteral(".about-texts.lock")));
    ASSERT_TRUE(turn.lock());
    // The folder as it was found, however the test ends, before the next run takes its turn:
    // the texts added go, a text moved away comes back, and the window closes as it should.
    struct PutBack {
        // A reference to the test's own pointer, which is declared earlier and therefore still
        // alive when the destructor closes the window.
        std::unique_ptr<MainWindow>& window;
        QStringList made;
        QString moved;
        QString path;
        ~PutBack()
        {
            // The moved text goes back before the added ones are removed. If the test made that
            // text itself, the removal would otherwise miss it, and the later rename would leave
            // it in the folder.
            if (!moved.isEmpty()) {
                QFile::rename(moved, path);
            }
            for (const QString& text : made) {
                QFile::remove(text);
            }
            test::CloseQuietMainWindow(window);
        }
    } putBack{window, {}, {}, {}};
    // An alias into putBack, so each added text is known to the destructor even if an assertion
    // ends the test early.
    QStringList& made = putBack.made;
    for (const char* file : {"license.txt", "credits.txt"}) {
        const QString path = GetDataPath(QString::fromLatin1(file));
        // A text that was already there is used as it is and not recorded, so it is not deleted at
        // the end.
        if (!QFile::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile text(path);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("text\n");
            made.append(path);
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.outcome)));
        const QString path = GetDataPath(QString::fromLatin1(c.file));
        const QString moved = path + QStringLiteral(".away");
        if (c.outcome == Outcome::Missing) {
            // The move is recorded right after it succeeds, so that the assertions further down
            // can leave the test without losing the file.
            ASSERT_TRUE(QFile::rename(path, moved));
            putBack.moved = moved;
            putBack.path = path;
        }
        // "Missing" names no method of FileOpener, which makes opening fail. For the outcome
        // Missing the handler does work, so an empty list of URLs shows that the desktop was not
        // asked for an absent file.
        FileOpener opener(c.outcome == Outcome::NoProgram ? "Missing" : "Open");
        QString message;
        // The message box appears during the click inside the about dialog's answerer below, so
        // its own answerer has to be ready by then. It stores the box's text in message.
        test::ModalAnswerer box(test::ClickInMessageBox(QString::fromLatin1(c.title), QStringLiteral("OK"), message));
        test::ModalAnswerer about([&c](QWidget& modal) {
            auto* dialog = qobject_cast<AboutDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            auto* label = dialog->findChild<QLabel*>(QLatin1String(c.label));
            EXPECT_NE(label, nullptr);
            if (label != nullptr) {
                // On the link's first letters, as the user clicks it.
                QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(6, label->height() / 2));
            }
            // Closed after the click, so the dialog is still there while the link is handled and a
            // message box is answered.
            dialog->accept();
            return true;
        });
        QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("About"));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(about.answered, 1);
        if (c.outcome == Outcome::Opened) {
            EXPECT_EQ(opener.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
            EXPECT_EQ(box.answered, 0);
        } else {
            EXPECT_TRUE(opener.urls.isEmpty());
            EXPECT_EQ(box.answered, 1);
            EXPECT_EQ(message, c.outcome == Outcome::Missing
                                   ? QStringLiteral("The file %1 is missing.").arg(QDir::toNativeSeparators(path))
                                   : QStringLiteral("No program could open the text. Open this file in a text viewer:\n") +
                                         QDir::toNativeSeparators(path));
        }
        if (c.outcome == Outcome::Missing) {
            QFile::rename(moved, path);
            // Cleared once the text is back, so the destructor does not try the move again.
            putBack.moved.clear();
        }
    }
}

}  // namespace
}  // namespace mw::gui

#include "AboutDialogTest.moc"
