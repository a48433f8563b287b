/*
 * Exercises the application object made in the test program's main: how it handles exceptions that
 * leave event handlers, its window records, the single-instance guard, the version, and the log's
 * levels, format and file. The exception tests send an event to an object that throws, then read a
 * log capture and the message boxes left open. The guard tests fork children whose exit status
 * tells whether the guard was free. They choose the guard's place through XDG_RUNTIME_DIR, which
 * must be set before the guard's path is asked for. Environment and log level belong to the whole
 * process, so the tests share them.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include "AppTestUtils.h"
#include "domain/core/Exception.h"
#include "gui/foundation/Exception.h"
#include "gui/shell/Application.h"
#include "gui/shell/Logging.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// Throws from its event handler.
class Thrower : public QObject {
public:
    explicit Thrower(std::function<void()> raise) : m_raise(std::move(raise)) {}

    bool event(QEvent* event) override
    {
        // Only the User event raises; others, such as the ones Qt sends when the object changes
        // thread, must pass through unharmed.
        if (event->type() == QEvent::User) {
            m_raise();
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_raise;
};

/// The message boxes the barrier opened, closed again.
QStringList TakeMessageBoxes()
{
    QStringList texts;
    // The list is a copy, so closing boxes does not disturb the loop. Hidden boxes are passed
    // over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            texts.append(box->text());
            box->close();
            box->deleteLater();
        }
    }
    // deleteLater only posts an event, and no event loop runs here to deliver it. Without this
    // call the closed boxes would still exist when the next case starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

struct BarrierCase {
    const char* name;
    std::function<void()> raise;
    /// The severity and the start of the barrier's record; none for a cancellation.
    utils::Severity severity;
    // Compared as a prefix, so an empty text matches any message and leaves only the severity to
    // be checked, as in the "internal check" case.
    std::string record;
    // The exact text of the box. When empty while a record is given, one box must still open but
    // its text is left open, as in the "domain" case; when both are empty, neither a record nor a
    // box may appear.
    QString shown;
};

TEST(ApplicationTest, ExceptionsEscapingEventHandlersAreLoggedAndShown)
{
    const BarrierCase cases[] = {
        {"cancel", [] { throw utils::UserCancelledException(); }, utils::Severity::Info, "", QString()},
        {"gui", [] { throw Exception(QStringLiteral("Cannot do that")); }, utils::Severity::Warning,
         "mw::gui::Exception: Cannot do that", QStringLiteral("Cannot do that")},
        {"domain", [] { MW_THROW(domain::Exception(domain::ExceptionCode::NEGATIVE)); }, utils::Severity::Warning,
         "mw::domain::Exception: ", QString()},
        {"internal check", [] { ASSERT(1 + 1 == 3); }, utils::Severity::Error, "", QStringLiteral("Internal error")},
        {"standard", [] { throw std::logic_error("plain"); }, utils::Severity::Error, "plain",
         QStringLiteral("Internal error")},
    };
    for (const BarrierCase& c : cases) {
        Thrower thrower(c.raise);
        // A fresh capture for each case, so a record of an earlier case cannot satisfy a later
        // one.
        utils::LogCapture log;
        QEvent event(QEvent::User);
        // The event is delivered synchronously, so record and box exist when the call returns. The
        // box must not block, since it is closed only afterwards. False means that the event
        // counts as not handled.
        EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event)) << c.name;
        // Copied before the boxes are closed, so whatever closing them logs stays out of the
        // comparison.
        const auto records = log.GetRecords();
        const QStringList boxes = TakeMessageBoxes();
        if (c.record.empty() && c.shown.isEmpty()) {
            EXPECT_TRUE(records.empty()) << c.name;
            EXPECT_TRUE(boxes.isEmpty()) << c.name;
            continue;
        }
        // One matching record is enough; others may stand beside it.
        const bool logged = std::any_of(records.begin(), records.end(), [&c](const utils::LogRecord& record) {
            return record.severity == c.severity && record.message.rfind(c.record, 0) == 0;
        });
        EXPECT_TRUE(logged) << c.name;
        ASSERT_EQ(boxes.size(), 1) << c.name;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(boxes.front(), c.shown) << c.name;
        }
    }
}

TEST(ApplicationTest, ExceptionsOnWorkerThreadsAreOnlyLogged)
{
    // A plain QThread runs an event loop, which the queued call below needs in order to be carried
    // out.
    QThread worker;
    worker.start();
    Thrower thrower([] { MW_THROW(domain::Exception(domain::ExceptionCode::NEGATIVE)); });
    thrower.moveToThread(&worker);
    utils::LogCapture log;
    // Qt wants an event sent from the thread its receiver lives in, so the sending itself moves to
    // the worker. The blocking connection holds this thread until the handler has thrown and the
    // barrier has dealt with it.
    QMetaObject::invokeMethod(
        &thrower,
        [&thrower] {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&thrower, &event);
        },
        Qt::BlockingQueuedConnection);
    // The thread must have ended before the assertions, which may leave the test early: destroying
    // a running QThread aborts the program, and the thrower is destroyed before the worker.
    worker.quit();
    worker.wait();
    ASSERT_FALSE(log.GetRecords().empty());
    EXPECT_EQ(log.GetRecords().back().message.rfind("mw::domain::Exception: ", 0), 0u);
    EXPECT_TRUE(TakeMessageBoxes().isEmpty());
}

TEST(ApplicationTest, DialogsAndMainWindowsAreLoggedWhenShownAndClosed)
{
    utils::LogCapture log;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Options"));
    dialog.show();
    dialog.close();
    QWidget plain;
    plain.setWindowTitle(QStringLiteral("Plain"));
    plain.show();
    plain.close();
    const QString text = QString::fromStdString(log.GetText());
    // The anchors span the whole text, so a record for the plain widget, which is neither a dialog
    // nor a main window, would break the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Show: \\d+: \"Options\"\nClose: \\d+: \"Options\"\n$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST(ApplicationTest, TheInstanceGuardAdmitsOneProcessAndSurvivesACrash)
{
    // The application object of this test program holds the guard of the run's first runtime
    // folder; these tests take the guards of folders of their own.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString path = Application::GetInstanceGuardPath();
    ASSERT_TRUE(path.startsWith(runtime.path())) << path.toStdString();
    {
        // The lock is released at the end of this block, which is what makes the next child's
        // result change from 1 to 0.
        QLockFile first(path);
        ASSERT_TRUE(Application::AcquireInstanceGuard(first));
        EXPECT_EQ(test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard), 1) << "another holder runs";
    }
    EXPECT_EQ(test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard), 0) << "the first holder has gone";

    // A holder that ends without cleaning up, as a crash does, leaves its lock file behind.
    ASSERT_EQ(test::RunInChild(nullptr,
                               [&path] {
                                   // Never deleted on purpose: the destructor of a QLockFile
                                   // unlocks and removes the file, whereas the child's _exit
                                   // leaves it in place.
                                   auto* crashed = new QLockFile(path);
                                   return Application::AcquireInstanceGuard(*crashed) ? 0 : 1;
                               }),
              0);
    // Proves that the next check really meets a leftover file; had the child tidied up, that check
    // would only repeat the free case.
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard), 0) << "after the crash";
}

TEST(ApplicationTest, TheInstanceGuardIsOnePerUser)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "running a process as another user needs root";
    }
    const passwd* other = test::GetOtherUser();
    ASSERT_NE(other, nullptr) << "no user nobody";
    const test::UserFolder othersFolder(other);
    ASSERT_TRUE(othersFolder.IsMade());
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Both share one temporary folder that everybody writes, as /tmp.
    const test::SharedTemporaryFolder shared;
    {
        QLockFile running(Application::GetInstanceGuardPath());
        ASSERT_TRUE(Application::AcquireInstanceGuard(running));
        EXPECT_EQ(test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard), 1) << "the same user is refused";
        // Run points the child's runtime folder at the other user's own folder, so its guard has
        // another path although both processes share TMPDIR.
        EXPECT_EQ(othersFolder.Run(other, &test::TakeAndReleaseInstanceGuard), 0) << "another user is admitted";
    }

    // The first user's instance crashes: it ends holding its guard.
    ASSERT_EQ(test::RunInChild(nullptr,
                               [] {
                                   auto* crashed = new QLockFile(Application::GetInstanceGuardPath());
                                   return Application::AcquireInstanceGuard(*crashed) ? 0 : 1;
                               }),
              0);
    EXPECT_EQ(othersFolder.Run(other, &test::TakeAndReleaseInstanceGuard), 0) << "another user after the first one's crash";
    EXPECT_EQ(test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard), 0) << "the crashed user again";
}

TEST(ApplicationTest, WhatAnotherAccountLeavesInTheSharedTemporaryFolderStopsNoStart)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "acting as two other accounts needs root";
    }
    // Has to live to the end of the test: it keeps TMPDIR on the prepared folder and removes the
    // segments when it goes.
    const test::PreparedTemporaryFolder prepared;
    ASSERT_TRUE(prepared.IsMade()) << "needs the accounts daemon and nobody";
    const passwd* user = prepared.User();
    const test::UserFolder& home = prepared.Home();
    // Without XDG_RUNTIME_DIR, as in a session that sets none, Qt would look in the temporary
    // folder, where the other account has made the user's runtime folder.
    const auto asTheUser = [&](const std::function<int()>& body) {
        // Run sets XDG_RUNTIME_DIR just before it calls the body, so the variable can only be
        // removed inside. HOME still names the user's folder, and the test process's own
        // environment stays as it was.
        return home.Run(user, [&body] {
            qunsetenv("XDG_RUNTIME_DIR");
            return body();
        });
    };
    // Zero asks for more than a start that is let through: a guard passed without a lock would
    // give 2.
    EXPECT_EQ(asTheUser(&test::TakeAndReleaseInstanceGuard), 0) << "the start is refused";
    // The guard still admits one instance only.
    EXPECT_EQ(asTheUser([] {
                  // The child holds the guard while a child of its own, with the same user and
                  // environment, tries to take it. The inner status is passed on, so 1 means
                  // refused; 2 stands for a first start that failed or a second one admitted
                  // without a lock.
                  QLockFile running(Application::GetInstanceGuardPath());
                  if (!Application::AcquireInstanceGuard(running)) {
                      return 2;
                  }
                  return test::RunInChild(nullptr, &test::TakeAndReleaseInstanceGuard);
              }),
              1) << "a second start is admitted";
}

/// What git says in the source folder, or nothing when git or the checkout is not there.
std::optional<QString> AskGit(const QStringList& arguments)
{
    QProcess git;
    git.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), QStringLiteral(MW_SOURCE_DIR)} + arguments);
    // A git that cannot be started, or runs longer than 30 s, also ends here. Success with no
    // output gives an empty string, not nullopt, so callers can test the optional alone.
    if (!git.waitForFinished(30000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
}

TEST(ApplicationTest, TheVersionIsTheReleaseAndTheRevisionOfThisBuild)
{
    // For "1.2.3+g0123456789ab", group 1 is "1.2.3" and group 3 is "0123456789ab"; for "1.2.3"
    // alone, group 3 captures nothing.
    const QRegularExpression form(QStringLiteral("^(\\d+\\.\\d+\\.\\d+)(\\+g([0-9a-f]{12}))?$"));
    const QRegularExpressionMatch version = form.match(QCoreApplication::applicationVersion());
    ASSERT_TRUE(version.hasMatch()) << QCoreApplication::applicationVersion().toStdString();
    EXPECT_EQ(version.captured(1), QStringLiteral(MW_RELEASE));
    // Built from a checkout, the version names a revision of it; from a tarball, none.
    if (AskGit({QStringLiteral("rev-parse"), QStringLiteral("--git-dir")})) {
        ASSERT_TRUE(version.hasCaptured(3));
        // cat-file -e prints nothing and answers through its exit code. The ^{commit} suffix makes
        // it fail for an object that does not lead to a commit.
        EXPECT_TRUE(AskGit({QStringLiteral("cat-file"), QStringLiteral("-e"), version.captured(3) + QStringLiteral("^{commit}")}))
            << version.captured(3).toStdString();
    }
}

TEST(LoggingTest, LevelNamesAreTakenExactly)
{
    // Put back at the end, since later tests count on the level set in main. The checks between
    // are EXPECTs, so a failure does not skip that step.
    const int before = utils::GetLogLevel();
    // Case matters, and neither a level's number nor a shortened name is taken. A rejected name
    // must leave the level untouched.
    for (const char* rejected : {"Info", "INFO", "2", "warn", ""}) {
        EXPECT_FALSE(SetLogLevelFromString(rejected)) << rejected;
        EXPECT_EQ(utils::GetLogLevel(), before);
    }
    const std::pair<const char*, int> accepted[] = {{"trace", 0}, {"debug", 1}, {"info", 2},
                                                    {"warning", 3}, {"error", 4}, {"fatal", 5}};
    for (const auto& [name, level] : accepted) {
        EXPECT_TRUE(SetLogLevelFromString(name));
        EXPECT_EQ(utils::GetLogLevel(), level);
    }
    SetLogLevel(before);
}

TEST(LoggingTest, QtMessagesJoinTheLogWithTheirPlace)
{
    utils::LogCapture log;
    QMessageLogContext none;
    MessageHandler(QtWarningMsg, none, QStringLiteral("no place"));
    QMessageLogContext place("widget.cpp", 42, "f", "default");
    MessageHandler(QtCriticalMsg, place, QStringLiteral("broken"));
    MessageHandler(QtDebugMsg, place, QStringLiteral("hidden at the info level"));
    const auto records = log.GetRecords();
    // Two records from three messages: the debug one falls below the info level (2) that main
    // sets.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].severity, utils::Severity::Warning);
    EXPECT_EQ(records[0].message, "(0): no place");
    EXPECT_EQ(records[1].severity, utils::Severity::Error);
    // File and line make up the place; the function "f" and the category "default" do not appear.
    EXPECT_EQ(records[1].message, "widget.cpp(42): broken");
}

TEST(LoggingTest, TheLogFileOfTheRunHoldsTheFirstRecordsInItsFormat)
{
    // Read back from the file right below, so the record must have reached the disk by then
    // without the log being closed.
    MW_LOG(utils::Severity::Warning) << "a marked record";
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/logs");
    const QString text = test::ReadNewestLog(folder);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four lines written at start-up and the marked record make five; other tests of the same run
    // may have added more.
    ASSERT_GE(lines.size(), 5);
    const QRegularExpression line(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}\\] \\[(\\w+)\\] (.*)$"));
    // The start-up lines come first and in a fixed order: program and version, OS, Qt, arguments.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(line.match(lines[i]).hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(line.match(lines[i]).captured(1), QStringLiteral("info"));
    }
    EXPECT_EQ(line.match(lines[0]).captured(2), QStringLiteral("Marlowen ") + QCoreApplication::applicationVersion());
    EXPECT_TRUE(line.match(lines[1]).captured(2).startsWith(QStringLiteral("OS: ")));
    EXPECT_EQ(line.match(lines[2]).captured(2), QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()));
    EXPECT_TRUE(line.match(lines[3]).captured(2).startsWith(QStringLiteral("Arguments: ")));
    // Searched for in the whole text, as its position depends on which tests ran before. The
    // bracket and the line break around it pin down the level and the complete message.
    EXPECT_TRUE(text.contains(QStringLiteral("] [warning] a marked record\n")));
}

}  // namespace
}  // namespace mw::gui
