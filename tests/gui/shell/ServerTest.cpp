/*
 * Drives the window's local socket server from the client's side. A test builds the window with
 * Start, writes a request with Send and then looks at what follows: a modal question or error box,
 * a copy of the named file under the temporary folder, and message boxes left among the window's
 * children. Server and client share one thread, so each wait has to run the event loop. A
 * ModalAnswerer is set up before the request goes out, because the loop inside Send may already
 * open the dialog it has to answer.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Server.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

// Choose compares this with the dialog's label word for word. With another wording the dialog is
// declined and the waits for an answer run out.
const QString kQuestion = QStringLiteral("Which project do you want to use for the TAVRIK Office data import?");

/// The program's window, whose office-data server listens once the event loop ran.
class ServerTest : public ::testing::Test {
protected:
    ~ServerTest() override
    {
        // The server goes with the window. The contexts and preferences below are reached without
        // a window, so what a test left in them would carry over to the next test in the process.
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    // Called by the tests themselves, which lets one put a socket file in place beforehand and
    // another build a new window for each of its cases.
    void Start()
    {
        m_window = test::MakeQuietMainWindow();
        QCoreApplication::processEvents();
        m_server = m_window->findChild<Server*>();
        ASSERT_NE(m_server, nullptr);
    }
    /// A file in the test's folder `folder` (made when needed).
    QString MakeFile(const QString& folder, const QString& name, const QByteArray& content) const
    {
        QDir(m_folder.path()).mkpath(folder);
        const QString path = m_folder.filePath(folder + QLatin1Char('/') + name);
        // The local QFile closes on return, so the content is written out before a request names
        // the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    /// Sends `request` as the office software does; true when the server closed the
    /// connection without a word.
    static bool Send(const QByteArray& request)
    {
        QLocalSocket client;
        client.connectToServer(QStringLiteral("tavrikproject"));
        // This wait blocks the thread the server runs in. It can still succeed, because the system
        // queues a connection to a listening socket before the server accepts it.
        if (!client.waitForConnected(10000)) {
            ADD_FAILURE() << client.errorString().toStdString();
            return false;
        }
        client.write(request);
        client.flush();
        QDeadlineTimer deadline(10000);
        // Waiting through qWait runs the event loop, which the server needs to accept, read and
        // hang up. A blocking wait on the socket would hold it up until the deadline.
        while (client.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        // False stands for two outcomes: still connected after ten seconds, or closed after
        // sending some bytes.
        return client.state() == QLocalSocket::UnconnectedState && client.readAll().isEmpty();
    }
    /// The copies in the server's folders of this run.
    static QStringList Copies(const QString& name)
    {
        QStringList copies;
        const QDir temporary(QDir::tempPath());
        // QTemporaryDir names its folders by this same pattern, so m_folder is found here too. The
        // sources are not counted because MakeFile puts them one folder deeper, as in
        // "office/site.xml", while the search looks directly inside the folders found.
        for (const QString& folder : temporary.entryList({QCoreApplication::applicationName() + QStringLiteral("-*")},
                                                         QDir::Dirs)) {
            if (QFile::exists(temporary.filePath(folder + QLatin1Char('/') + name))) {
                copies.append(temporary.filePath(folder + QLatin1Char('/') + name));
            }
        }
        return copies;
    }
    /// The barrier's boxes, which open without blocking; they are closed.
    QStringList TakeMessages()
    {
        QStringList texts;
        // findChildren returns a list of its own, so deleting a box does not disturb the loop. A
        // deleted box leaves the window's children, and a later call reports just those opened
        // since.
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            texts.append(box->text());
            delete box;
        }
        return texts;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window;
    // Not owned: it is the window's child and is valid from Start until m_window is reset.
    Server* m_server = nullptr;
};

/// Chooses `choice` in the question and records the choices it offered.
ModalAnswerer::Answer Choose(const QString& choice, QStringList& offered)
{
    // `choice` is copied, but `offered` is held by reference and must outlive the answerer. False
    // means the modal window is not the question; it is then left untouched.
    return [choice, &offered](QWidget& modal) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        if (dialog == nullptr || dialog->findChild<QLabel*>() == nullptr ||
            dialog->findChild<QLabel*>()->text() != kQuestion) {
            return false;
        }
        offered.clear();
        for (QCommandLinkButton* button : dialog->findChildren<QCommandLinkButton*>()) {
            offered.append(button->text());
        }
        // An empty choice stands for Cancel; the offered texts have been recorded by then.
        if (choice.isEmpty()) {
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            return true;
        }
        for (QCommandLinkButton* button : dialog->findChildren<QCommandLinkButton*>()) {
            if (button->text() == choice) {
                button->click();
            }
        }
        return true;
    };
}

TEST_F(ServerTest, ARequestedFileIsCopiedAndImportedIntoTheChosenProject)
{
    struct Case {
        bool document;
        const char* choice;
        QStringList offered;
    };
    const QStringList three{QStringLiteral("Create a new project"),
                            QStringLiteral("Create a new project from template"), QStringLiteral("Open a project")};
    // The offered lists are compared with their order. Without a document there are three choices;
    // with one open, "Use current project" comes fourth.
    const Case cases[] = {
        {false, "Create a new project", three},
        {true, "Use current project", three + QStringList{QStringLiteral("Use current project")}},
    };
    const QString source = MakeFile(QStringLiteral("office"), QStringLiteral("site.xml"), "<Project/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Start();
        if (c.document) {
            m_window->NewDocument();
        }
        Document* before = m_window->GetDocument();
        QStringList offered;
        ModalAnswerer answerer(Choose(QString::fromUtf8(c.choice), offered));
        // The client's line end is no part of the path.
        EXPECT_TRUE(Send("ImportTavrikOfficeData " + source.toUtf8() + "\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }, 10000));
        // Gives the events that follow the answer time to run before copies and messages are
        // checked.
        QTest::qWait(20);
        EXPECT_EQ(offered, c.offered);
        const QStringList copies = Copies(QStringLiteral("site.xml"));
        ASSERT_EQ(copies.size(), 1);
        QFile copy(copies.front());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("<Project/>"));
        ASSERT_NE(m_window->GetDocument(), nullptr);
        // Without a document the import must leave a document other than `before`, so the
        // comparison gives false; with "Use current project" it must be the same one, which gives
        // true.
        EXPECT_EQ(m_window->GetDocument() == before, c.document);
        // The wizard has tried to read the copy into the chosen project.
        EXPECT_EQ(TakeMessages(), QStringList{QStringLiteral("Unknown file format")});
        // `copy` still has its file open here. Unix allows an open file to be removed, so the
        // folder can go all the same.
        m_window.reset();
        EXPECT_TRUE(Copies(QStringLiteral("site.xml")).isEmpty()) << "the copies go with the server";
    }
}

TEST_F(ServerTest, ACancelledQuestionImportsNothingAndALaterCopyOfTheSameNameReplacesTheFirst)
{
    Start();
    m_window->NewDocument();
    QStringList offered;
    ModalAnswerer answerer(Choose(QString(), offered));
    for (const char* folder : {"first", "second"}) {
        SCOPED_TRACE(folder);
        // The content is the folder's own name. After the second round the single site.xml must
        // read "second", which tells a replaced copy from one that was kept.
        const QString source = MakeFile(QString::fromUtf8(folder), QStringLiteral("site.xml"), folder);
        // One answerer serves both rounds, so the wait is for one more than the count so far: 0 to
        // 1, then 1 to 2.
        const int answered = answerer.answered;
        EXPECT_TRUE(Send("ImportTavrikOfficeData " + source.toUtf8()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == answered + 1; }, 10000));
        QTest::qWait(20);
        // An import that had begun would leave "Unknown file format" here, as in the test before.
        // The copy itself is made even though the question is cancelled.
        EXPECT_TRUE(TakeMessages().isEmpty());
        const QStringList copies = Copies(QStringLiteral("site.xml"));
        ASSERT_EQ(copies.size(), 1);
        QFile copy(copies.front());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray(folder));
    }
}

TEST_F(ServerTest, OnlyTheCommandInItsCaseIsTakenAndAFileThatCannotBeCopiedIsTold)
{
    struct Case {
        QByteArray request;
        QString shown;
    };
    Start();
    const QString source = MakeFile(QStringLiteral("office"), QStringLiteral("site.xml"), "<Project/>");
    // The first two requests name a file that exists, so it is the command that keeps it from
    // being copied. The last two have the right command and a path with no file to copy.
    const Case cases[] = {
        {"importtavrikofficedata " + source.toUtf8(), QString()},
        {"Import " + source.toUtf8(), QString()},
        {"ImportTavrikOfficeData " + m_folder.filePath(QStringLiteral("missing.xml")).toUtf8(),
         QStringLiteral("Unable to copy temporary TAXML file")},
        // A name that is the folder above the copies, not a file in it.
        {"ImportTavrikOfficeData " + m_folder.filePath(QStringLiteral("office/..")).toUtf8(),
         QStringLiteral("Unable to copy temporary TAXML file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        QStringList shown;
        // These error boxes are modal and have to be answered while the loop runs, unlike the ones
        // TakeMessages collects. Other modal windows are closed so that they do not hold up the
        // test.
        ModalAnswerer answerer([&](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                shown.append(box->text());
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
                box->button(QMessageBox::Ok)->click();
            } else {
                modal.close();
            }
            return true;
        });
        EXPECT_TRUE(Send(c.request));
        // A fixed wait, since two of the cases expect nothing to happen and so give no event to
        // wait for.
        QTest::qWait(50);
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        EXPECT_TRUE(Copies(QStringLiteral("site.xml")).isEmpty());
    }
}

TEST_F(ServerTest, TheQuestionWaitsUntilNoModalWindowIsOpen)
{
    Start();
    m_window->NewDocument();
    QDialog options(m_window.get());
    options.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, where exec() would keep the test here until the dialog closed.
    options.show();
    QStringList offered;
    const ModalAnswerer::Answer choose = Choose(QString(), offered);
    // `options` is declined without being touched, so it stays open until the test rejects it
    // below.
    ModalAnswerer answerer([&](QWidget& modal) { return &modal != &options && choose(modal); });
    // The server is expected to hang up before the question can be asked; otherwise Send would sit
    // out its deadline and return false.
    EXPECT_TRUE(Send("ImportTavrikOfficeData " +
                     MakeFile(QStringLiteral("office"), QStringLiteral("site.xml"), "x").toUtf8()));
    QTest::qWait(400);
    // The user's dialog keeps its input: nothing closed it, and the question waits.
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(answerer.answered, 0);
    options.reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }, 10000));
}

TEST_F(ServerTest, OnlyARegularFileOfAnImportedKindIsCopied)
{
    Start();
    const QString good = MakeFile(QStringLiteral("office"), QStringLiteral("site.xml"), "x");
    const QString pdf = MakeFile(QStringLiteral("office"), QStringLiteral("site.pdf"), "x");
    // Nobody writes to this pipe, so a plain open for reading would block. Its .xml name means
    // that the ending alone does not tell it from a good file.
    const QString fifo = m_folder.filePath(QStringLiteral("office/pipe.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_folder.filePath(QStringLiteral("office/folder.xml"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = m_folder.filePath(QStringLiteral("office/link.xml"));
    ASSERT_TRUE(QFile::link(good, link));
    struct Case {
        QString source;
        bool copied;
    };
    // The link is judged by the regular file it points to, but the copy is looked for under the
    // link's own name, link.xml.
    const Case cases[] = {{pdf, false}, {fifo, false}, {folder, false}, {link, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        QStringList shown;
        ModalAnswerer answerer([&](QWidget& modal) {
            if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                shown.append(box->text());
                box->button(QMessageBox::Ok)->click();
            } else {
                // For the link it is the project question that arrives here; closing it ends the
                // matter after the copy was made.
                modal.close();
            }
            return true;
        });
        EXPECT_TRUE(Send("ImportTavrikOfficeData " + c.source.toUtf8()));
        QTest::qWait(100);
        const QString name = QFileInfo(c.source).fileName();
        EXPECT_EQ(Copies(name).size(), c.copied ? 1 : 0);
        EXPECT_EQ(shown, c.copied ? QStringList() : QStringList{QStringLiteral("Unable to copy temporary TAXML file")});
    }
}

TEST_F(ServerTest, ASilentOrOverlongClientNeitherFreezesTheWindowNorCopiesAnything)
{
    Start();
    // Stays in scope to the end of the test, so the second request is sent without this client
    // having been closed first.
    QLocalSocket silent;
    silent.connectToServer(QStringLiteral("tavrikproject"));
    ASSERT_TRUE(silent.waitForConnected(10000));
    // The window goes on while the silent client waits for its time-out.
    bool ticked = false;
    QTimer::singleShot(50, [&ticked] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
    // Still being connected shows that the timer fired during the client's wait and not after the
    // server had given up on it.
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);

    const QString source = MakeFile(QStringLiteral("office"), QStringLiteral("site.xml"), "x");
    QStringList offered;
    ModalAnswerer answerer(Choose(QString(), offered));
    // Command and file would do by themselves; the 5000 spaces after them make the request
    // overlong.
    EXPECT_TRUE(Send("ImportTavrikOfficeData " + source.toUtf8() + QByteArray(5000, ' ')));
    QTest::qWait(200);
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_TRUE(Copies(QStringLiteral("site.xml")).isEmpty());
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ServerTest, ASocketFileThatACrashLeftBehindDoesNotKeepTheServerFromListening)
{
    // On Unix, Qt places a local server given by a plain name in the temporary folder, so this is
    // the file behind the name Send connects to.
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavrikproject"));
    // bind fails on a path that already exists, so a file from an earlier run has to go first.
    QFile::remove(QString::fromUtf8(path));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the closing zero, which the zeroed `address` supplies. A
    // temporary path that is too long stops the test here, before memcpy could write past
    // sun_path.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    // bind creates the socket file, and listen is not called, so nothing would accept a connection
    // through it.
    ASSERT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closed without removing its file, as a crashed program leaves it.
    close(descriptor);
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(path)));

    Start();
    QStringList offered;
    ModalAnswerer answerer(Choose(QString(), offered));
    EXPECT_TRUE(Send("ImportTavrikOfficeData " +
                     MakeFile(QStringLiteral("office"), QStringLiteral("site.xml"), "x").toUtf8()));
    // The question can come up only if the request got through, so it shows that the server
    // listens despite the old file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.answered == 1; }, 10000));
}

}  // namespace
}  // namespace mw::gui
