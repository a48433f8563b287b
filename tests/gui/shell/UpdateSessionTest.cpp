/*
 * Checks how the main window starts an updater process and talks with it over a local socket
 * session. The fixture puts a fake updater at the path the program starts, and both sides meet in
 * a temporary folder: a test leaves a request there, StartUpdater launches the fake, and the test
 * reads back what the fake recorded. Two tests speak on the session with their own sockets
 * instead, so that they control the moment of each step. A modal answerer has to exist before the
 * step that may open a dialog, since the dialog appears while the test is still inside that step
 * or a wait. The last part checks which peers of a socket count as the same user.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/UpdateSession.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

const QString kSaveQuestion = QStringLiteral("Do you want to save changes?");

// Runs the event loop in slices of 10 ms until the condition holds or 20 seconds have passed. The
// session's server lives in this same thread, so a plain sleep would keep it from making progress.
// The condition is evaluated once more for the result, so it must bear repeating and stay true
// once it is true.
bool WaitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    return condition();
}

/// Answers the save question with `button` and counts it; other modal widgets are left.
ModalAnswerer::Answer AnswerSaveQuestion(QMessageBox::StandardButton button)
{
    return [button](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr || box->text() != kSaveQuestion) {
            return false;
        }
        box->button(button)->click();
        return true;
    };
}

/// The program's window with the fake updater in the updater's place. The fake works in
/// the test's folder: it records its arguments there and, when the test left a request,
/// sends it on the session and records the reply.
class UpdateSessionTest : public ::testing::Test {
protected:
    // The child process inherits the folder variable, so it has to be set before a test starts the
    // updater. No window is made here: a test can first set preferences or take the updater away,
    // and then call Start.
    UpdateSessionTest()
    {
        qputenv("MW_FAKE_UPDATER_FOLDER", m_folder.path().toUtf8());
        QCoreApplication::setApplicationVersion(QStringLiteral("8.1.0+gtest"));
        QSettings().remove(QStringLiteral("lastUpdateCheck"));
        // QFile::copy refuses to overwrite, so a file left at that path would make the copy below
        // fail.
        QFile::remove(GetUpdaterPath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(MW_FAKE_UPDATER), GetUpdaterPath()));
    }
    // The window goes first, while the updater, the version and the preferences are still as the
    // test had them. The rest puts back what outlives a test: the settings, the environment, the
    // contexts of the singleton and the global preferences.
    ~UpdateSessionTest() override
    {
        m_window.reset();
        QFile::remove(GetUpdaterPath());
        QSettings().remove(QStringLiteral("lastUpdateCheck"));
        QCoreApplication::setApplicationVersion(QString());
        qunsetenv("MW_FAKE_UPDATER_FOLDER");
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }

    // Makes a fresh window and may be called several times in a test; the old window is destroyed
    // first, so two do not exist together. With noUpdate left at true the window starts no silent
    // check by itself, and a session found later comes from the test's own call.
    void Start(bool noUpdate = true)
    {
        m_window.reset();
        StartOptions options;
        options.noDialog = true;
        options.noUpdate = noUpdate;
        options.noConfirm = true;
        m_window = std::make_unique<MainWindow>(options);
    }
    // Found by object name among the window's descendants; null when there is none. An ended
    // session stays findable until its deferred deletion is done, so run Settle before checking
    // that it is gone.
    QLocalServer* Session() const { return m_window->findChild<QLocalServer*>(QStringLiteral("updateSession")); }
    /// Deferred deletions, such as that of an ended session, are done.
    static void Settle()
    {
        // processEvents leaves deferred deletions waiting, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString FilePath(const char* name) const { return m_folder.filePath(QString::fromUtf8(name)); }
    /// The content of the fake's file `name` once it is there.
    QByteArray WaitForFile(const char* name) const
    {
        const QString path = FilePath(name);
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(path); })) << name;
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Splits the recorded text into one argument per line and removes the file. Without the
    // removal the next call would find the old file at once and return the arguments of the
    // previous start.
    QStringList TakeArguments() const
    {
        const QStringList arguments = QString::fromUtf8(WaitForFile("arguments")).split(QLatin1Char('\n'));
        QFile::remove(FilePath("arguments"));
        return arguments;
    }
    // Call it before StartUpdater, since the fake looks for the request when it runs. Opening
    // truncates, so the request of an earlier round is replaced, and the file is flushed and
    // closed on return.
    void SetRequest(const QByteArray& request) const
    {
        QFile file(FilePath("request"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(request);
    }
    /// A document saved as `name` in the test's folder, then modified when `modified`.
    QString OpenProject(const QString& name, bool modified)
    {
        const QString path = m_folder.filePath(name);
        {
            Document document{QString()};
            document.Save(path);
        }
        m_window->Open(path);
        EXPECT_NE(m_window->GetDocument(), nullptr);
        if (modified) {
            Document& document = *m_window->GetDocument();
            // The committed rename makes the document count as modified, which is what brings up
            // the save question.
            Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            document.GetProject()->SetName("renamed");
            transaction.Commit(QStringLiteral("Rename project"));
        }
        return path;
    }
    static QDate LastCheck() { return QSettings().value(QStringLiteral("lastUpdateCheck")).toDate(); }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(UpdateSessionTest, TheUpdaterIsStartedWithItsArgumentsInOrder)
{
    Start();
    GetPreferences().updateChannel = 1;
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        // The first round records today's date, which would stop the silent check of the second.
        QSettings().remove(QStringLiteral("lastUpdateCheck"));
        m_window->StartUpdater(silent);
        QLocalServer* session = Session();
        ASSERT_NE(session, nullptr);
        EXPECT_TRUE(session->isListening());
        const QString name = session->serverName();
        // The prefix has 16 characters and a UUID without braces 36, which makes 52. mid(16) below
        // cuts out the UUID part; text that is no UUID would parse to a null one.
        EXPECT_EQ(name.size(), 52);
        EXPECT_TRUE(name.startsWith(QStringLiteral("marlowen-update-"))) << name.toStdString();
        EXPECT_FALSE(QUuid::fromString(name.mid(16)).isNull()) << name.toStdString();
        EXPECT_EQ(name, name.toLower());
        QStringList expected{QStringLiteral("--channel"),     QStringLiteral("beta"),
                             QStringLiteral("--version"),     QStringLiteral("8.1.0+gtest"),
                             QStringLiteral("--app-path"),    QCoreApplication::applicationFilePath(),
                             QStringLiteral("--ipc-session"), name,
                             QStringLiteral("--parent-pid"),  QString::number(QCoreApplication::applicationPid())};
        if (silent) {
            expected.append(QStringLiteral("--silent"));
        }
        EXPECT_EQ(TakeArguments(), expected);
        EXPECT_EQ(LastCheck(), QDate::currentDate());
        delete session;
    }
}

// Two separate brakes are tested: a live session, which stops a menu check too, and today's
// recorded date, which stops the silent check but not one from the menu.
TEST_F(UpdateSessionTest, ASilentCheckRunsOnceADayAndARunningSessionIsLeftAlone)
{
    Start();
    m_window->StartUpdater(false);
    QLocalServer* first = Session();
    ASSERT_NE(first, nullptr);
    TakeArguments();
    // A second check while the session lives neither asks nor starts anything.
    ModalAnswerer answerer([](QWidget& modal) {
        modal.close();
        return true;
    });
    m_window->StartUpdater(false);
    EXPECT_EQ(m_window->findChildren<QLocalServer*>(QStringLiteral("updateSession")).size(), 1);
    EXPECT_EQ(Session(), first);
    delete first;

    // The day's check was made from the menu.
    m_window->StartUpdater(true);
    EXPECT_EQ(Session(), nullptr);
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), QDate::currentDate().addDays(-1));
    m_window->StartUpdater(true);
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(TakeArguments().last(), QStringLiteral("--silent"));
    EXPECT_EQ(LastCheck(), QDate::currentDate());
    EXPECT_EQ(answerer.answered, 0);
}

// The start option and the preference are each tried alone with the other condition met; an open
// modal window merely delays the check until it is gone.
TEST_F(UpdateSessionTest, TheSilentCheckStartsAtTheFirstTickWithoutAModalWindow)
{
    struct Case {
        bool noUpdate;
        bool autoUpdate;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.noUpdate);
        GetPreferences().autoUpdate = c.autoUpdate;
        Start(c.noUpdate);
        QTest::qWait(1500);
        EXPECT_EQ(Session(), nullptr);
        EXPECT_FALSE(QFile::exists(FilePath("arguments")));
    }
    GetPreferences().autoUpdate = true;
    // The dialog has no parent, so it survives the change of windows inside Start and is already
    // modal when the new window's first tick comes.
    auto options = std::make_unique<QDialog>();
    options->setWindowModality(Qt::ApplicationModal);
    options->show();
    Start(false);
    QTest::qWait(1500);
    EXPECT_EQ(Session(), nullptr);
    options.reset();
    EXPECT_TRUE(WaitFor([this] { return Session() != nullptr; }));
    EXPECT_EQ(TakeArguments().last(), QStringLiteral("--silent"));
}

// Walks over the valid indexes 0 to 3 and one beyond each end. An index outside the list still
// uses up the day: the date is recorded although no session comes up.
TEST_F(UpdateSessionTest, TheChannelNamesItsIndexAndAnIndexOutsideTheListStopsAfterTheDate)
{
    struct Case {
        int channel;
        const char* name;
    };
    const Case cases[] = {{-1, nullptr}, {0, "alpha"}, {1, "beta"}, {2, "rc"}, {3, "stable"}, {4, nullptr}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        GetPreferences().updateChannel = c.channel;
        // Yesterday's date makes the silent check due in each round, and finding today's date
        // afterwards proves that this call wrote it.
        QSettings().setValue(QStringLiteral("lastUpdateCheck"), QDate::currentDate().addDays(-1));
        m_window->StartUpdater(true);
        EXPECT_EQ(LastCheck(), QDate::currentDate());
        if (c.name == nullptr) {
            EXPECT_EQ(Session(), nullptr);
            continue;
        }
        ASSERT_NE(Session(), nullptr);
        const QStringList arguments = TakeArguments();
        ASSERT_GE(arguments.size(), 2);
        EXPECT_EQ(arguments[1], QString::fromLatin1(c.name));
        delete Session();
    }
}

// Both kinds of check meet the same failure, but the silent one stays quiet. A failed start must
// also take its session down, or the next check would be ignored as a second one.
TEST_F(UpdateSessionTest, AMissingUpdaterIsToldOnlyToTheMenuCheckAndEndsTheSession)
{
    QFile::remove(GetUpdaterPath());
    Start();
    QStringList shown;
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        shown.append(box->text());
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_TRUE(box->windowTitle().isEmpty()) << box->windowTitle().toStdString();
        EXPECT_EQ(box->parentWidget(), m_window.get());
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    m_window->StartUpdater(true);
    Settle();
    EXPECT_EQ(Session(), nullptr);
    EXPECT_TRUE(shown.isEmpty());

    QAction* check = ActionManager::GetInstance()->GetAction(QStringLiteral("UpdateCheck"));
    ASSERT_NE(check, nullptr);
    check->trigger();
    Settle();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Cannot start the updater.")});
    EXPECT_EQ(Session(), nullptr);

    // Once the updater is there, the next check has its session.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MW_FAKE_UPDATER), GetUpdaterPath()));
    check->trigger();
    EXPECT_NE(Session(), nullptr);
    TakeArguments();
}

// Each case goes through the whole exchange: the fake sends the request, the program asks about
// unsaved changes if there are any, replies, and closes its window after an approval. A case with
// NoButton expects no question at all.
TEST_F(UpdateSessionTest, TheAnswerToPrepareFollowsTheUsersChoice)
{
    enum class Project { None, Saved, Modified };
    struct Case {
        const char* name;
        Project project;
        QByteArray request;
        QMessageBox::StandardButton answer;
        const char* status;
        bool reopen;
    };
    const Case cases[] = {
        {"no project", Project::None, "prepare\n", QMessageBox::NoButton, "approved", false},
        // Bytes after the request are never read; a quote in the path is escaped.
        {"saved", Project::Saved, "prepare\nand more", QMessageBox::NoButton, "approved", true},
        {"discarded", Project::Modified, "prepare\n", QMessageBox::Discard, "approved", true},
        {"cancelled", Project::Modified, "prepare\n", QMessageBox::Cancel, "canceled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // A done file from the previous round would end the wait below too early.
        QFile::remove(FilePath("done"));
        QString path;
        if (c.project != Project::None) {
            path = OpenProject(QStringLiteral("site \"1\".mwproj"), c.project == Project::Modified);
        }
        ModalAnswerer answerer(AnswerSaveQuestion(c.answer));
        SetRequest(c.request);
        m_window->StartUpdater(false);
        EXPECT_EQ(WaitForFile("done"), QByteArray("open"));
        // The reply is compact JSON with reopen before status and a line feed at the end. A file
        // name site "1".mwproj appears in it as site \"1\".mwproj, and the cancelled case gives an
        // empty reopen although a project is open.
        const QByteArray expected = QByteArray("{\"reopen\":\"") +
                                    (c.reopen ? path.toUtf8().replace("\"", "\\\"") : QByteArray()) +
                                    "\",\"status\":\"" + c.status + "\"}\n";
        EXPECT_EQ(WaitForFile("reply"), expected);
        EXPECT_EQ(answerer.answered, c.answer == QMessageBox::NoButton ? 0 : 1);
        const bool approved = std::strcmp(c.status, "approved") == 0;
        if (approved) {
            EXPECT_TRUE(WaitFor([&] { return !m_window->isVisible(); }));
        } else {
            // A window that stays open can be told from one about to close only after a pause.
            QTest::qWait(50);
            EXPECT_TRUE(m_window->isVisible());
        }
        EXPECT_EQ(m_window->GetDocument() != nullptr, !approved);
    }
}

// Just the exact line prepare is accepted. Refused here are a carriage return before the line
// feed, capitals, a longer word, 70 bytes without a line feed, and 60 bytes with one; the last
// makes 61, which is within the limit of 64, so it fails by its content and not by its length.
TEST_F(UpdateSessionTest, ABadRequestIsAbortedUnansweredAndEndsTheSession)
{
    // Over 64 bytes waiting is too long even without a line feed.
    const QByteArray requests[] = {"prepare\r\n", "PREPARE\n", "prepared\n", QByteArray(70, 'x'),
                                   QByteArray(60, 'x') + "\n"};
    Start();
    m_window->NewDocument();
    for (const QByteArray& request : requests) {
        SCOPED_TRACE(request.toStdString());
        QFile::remove(FilePath("done"));
        SetRequest(request);
        m_window->StartUpdater(false);
        EXPECT_EQ(WaitForFile("done"), QByteArray("closed"));
        EXPECT_EQ(WaitForFile("reply"), QByteArray());
        // The deletion of the ended session is deferred, so the condition itself delivers it on
        // each try. The next round needs the session gone, or its StartUpdater would start
        // nothing.
        EXPECT_TRUE(WaitFor([&] {
            Settle();
            return Session() == nullptr;
        }));
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_NE(m_window->GetDocument(), nullptr);
    }
}

// A modified project would otherwise bring up the save question; the open dialog makes the program
// answer canceled without it.
TEST_F(UpdateSessionTest, WithAModalWindowOpenTheAnswerIsCanceledAndNothingIsAsked)
{
    Start();
    const QString path = OpenProject(QStringLiteral("site.mwproj"), true);
    // If the question did come up, this would discard the changes, and both the count and the
    // modified flag would show it.
    ModalAnswerer answerer(AnswerSaveQuestion(QMessageBox::Discard));
    QDialog options(m_window.get());
    options.setWindowModality(Qt::ApplicationModal);
    options.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &options);
    SetRequest("prepare\n");
    m_window->StartUpdater(false);
    EXPECT_EQ(WaitForFile("reply"), QByteArray("{\"reopen\":\"\",\"status\":\"canceled\"}\n"));
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_TRUE(options.isVisible());
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(m_window->GetDocument()->IsModified());
    EXPECT_EQ(m_window->GetDocument()->GetFileName(), path);
}

// The fake updater only records its arguments here: the test's own sockets speak instead.
TEST_F(UpdateSessionTest, OneUpdaterHasTheSessionAndASecondClientFindsNoServer)
{
    Start();
    m_window->StartUpdater(false);
    TakeArguments();
    QLocalServer* session = Session();
    ASSERT_NE(session, nullptr);
    const QString name = session->serverName();
    QLocalSocket first;
    first.connectToServer(name);
    ASSERT_TRUE(first.waitForConnected(10000));
    // A client can count as connected while it is still queued in the system, before the server
    // has taken it in. The property tells when the session has done so, and from then on it no
    // longer listens.
    ASSERT_TRUE(WaitFor([session] { return session->property("connected").toBool(); }));
    EXPECT_FALSE(session->isListening());

    QLocalSocket second;
    second.connectToServer(name);
    EXPECT_FALSE(second.waitForConnected(1000));
    EXPECT_EQ(second.state(), QLocalSocket::UnconnectedState);

    // The failed attempt of the second client must not disturb the first, which still gets its
    // answer.
    first.write("prepare\n");
    first.flush();
    EXPECT_TRUE(WaitFor([&] { return first.canReadLine(); }));
    EXPECT_EQ(first.readLine(), QByteArray("{\"reopen\":\"\",\"status\":\"approved\"}\n"));
}

// The client drops the connection while the save question is open. The user's choice still applies
// to the document, but with nobody left to receive an approval the program must not close.
TEST_F(UpdateSessionTest, AnUpdaterThatGoesDuringTheQuestionGetsNothingAndTheWindowStays)
{
    Start();
    m_window->StartUpdater(false);
    TakeArguments();
    QLocalServer* session = Session();
    ASSERT_NE(session, nullptr);
    QLocalSocket client;
    client.connectToServer(session->serverName());
    ASSERT_TRUE(client.waitForConnected(10000));
    OpenProject(QStringLiteral("site.mwproj"), true);
    const QPointer<QLocalServer> guarded(session);
    // True when the session is destroyed or none of its sockets is connected any more. The sockets
    // are the server's ends of the connections, which are children of the server.
    const auto updaterGone = [&guarded] {
        if (guarded == nullptr) {
            return true;
        }
        const QList<QLocalSocket*> sockets = guarded->findChildren<QLocalSocket*>();
        return std::none_of(sockets.begin(), sockets.end(), [](const QLocalSocket* socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    };
    // The open box comes back to the handler after each false. The first pass aborts the client,
    // later ones wait for updaterGone, and the last one clicks Discard.
    bool aborted = false;
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr || box->text() != kSaveQuestion) {
            return false;
        }
        // The updater goes while the question is open; the answer comes once the program
        // has seen it go.
        if (!aborted) {
            aborted = true;
            client.abort();
            return false;
        }
        if (!updaterGone()) {
            return false;
        }
        box->button(QMessageBox::Discard)->click();
        return true;
    });
    client.write("prepare\n");
    client.flush();
    ASSERT_TRUE(WaitFor([&] { return answerer.answered == 1; }));
    QTest::qWait(50);
    EXPECT_TRUE(m_window->isVisible());
    // Discard was chosen: the project is closed, but the program goes on.
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_EQ(Session(), nullptr);
}

/// Peers of a server that anyone may reach: this process, and a forked child that runs as
/// another user. These tests start no updater.
class UpdateSessionPeerTest : public ::testing::Test {};

// Both kinds of peer can reach the server, yet just the one of the same user may pass. The checks
// on this process's own connection come first, so they run even where the rest is skipped for want
// of root.
TEST_F(UpdateSessionPeerTest, OnlyAPeerOfThisUserIsOurs)
{
    QLocalServer server;
    // Lets a process of another user connect, so that the refusal comes from the peer check and
    // not from the permissions of the socket file.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    // In the system's temporary folder: the test run's own is closed to other users.
    ASSERT_TRUE(server.listen(QStringLiteral("/tmp/marlowen-peer-test-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces)));

    QLocalSocket own;
    own.connectToServer(server.serverName());
    ASSERT_TRUE(own.waitForConnected(10000));
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QLocalSocket* ownPeer = server.nextPendingConnection();
    ASSERT_NE(ownPeer, nullptr);
    EXPECT_TRUE(IsPeerOfThisUser(ownPeer->socketDescriptor()));
    EXPECT_FALSE(IsPeerOfThisUser(-1));

    if (geteuid() != 0) {
        GTEST_SKIP() << "a process of another user needs root to start";
    }
    // Encoded before the fork, so that the child need not allocate memory.
    const QByteArray path = QFile::encodeName(server.fullServerName());
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof(sockaddr_un::sun_path));
    // Holds the child in place: its read returns once the last write end is closed, without a byte
    // being written. The child therefore closes its own copy of release[1] at once, or it would
    // keep itself waiting forever.
    int release[2];
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a threaded program.
        close(release[1]);
        // The group goes first, because after giving up root the process may no longer change it.
        // _exit skips the exit handlers and buffered output copied from the parent.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        if (descriptor < 0 || connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            _exit(3);
        }
        char byte = 0;
        // Holds the connection until the parent has looked at it.
        static_cast<void>(read(release[0], &byte, 1));
        _exit(0);
    }
    close(release[0]);
    // From here to waitpid there is no fatal assertion, as an early return would leave the child
    // unreaped. The results are kept in variables and checked once it has ended.
    const bool arrived = server.waitForNewConnection(10000);
    QLocalSocket* foreignPeer = arrived ? server.nextPendingConnection() : nullptr;
    const bool ours = foreignPeer != nullptr && IsPeerOfThisUser(foreignPeer->socketDescriptor());
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    // The child's status comes before the connection, so a failed setuid (2) or connect (3) is
    // reported as such and not as a missing peer.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_NE(foreignPeer, nullptr);
    EXPECT_FALSE(ours);
}

}  // namespace
}  // namespace mw::gui
