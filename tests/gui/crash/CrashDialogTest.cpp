/*
 * Drives the crash dialog with clicks and key presses against a real report store and an HTTPS
 * endpoint on the loopback, whose URL selects the answer. A typical test stores a report, opens
 * the dialog with the review lock held, acts on it, and then checks the dialog, the report's
 * folder and the requests received. The store is the one that GetCrashReportFolder names, not a
 * temporary folder, so the fixture empties it before and after each test, and two runs must not
 * share a home at the same time.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "crash/CrashEndpoint.h"
#include "gui/crash/CrashDialog.h"
#include "gui/crash/CrashStore.h"

namespace mw::gui {
namespace {

/// The crash store of the test run's home, emptied around each test.
class CrashDialogTest : public ::testing::Test {
protected:
    // Clears what an aborted run may have left, which would otherwise be listed along with the new
    // report.
    CrashDialogTest() { QDir(m_folder).removeRecursively(); }
    ~CrashDialogTest() override
    {
        // Dialogs opened by ShowPendingCrashReport aren't owned by the test, and a failed
        // assertion can leave one open. They go before the folder is removed, while the endpoint
        // member still exists.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CrashDialog*>(widget) != nullptr) {
                delete widget;
            }
        }
        QDir(m_folder).removeRecursively();
    }

    /// Stores a report and returns it as the store lists it.
    CrashReport AddReport()
    {
        // Dated now, so that the listing below doesn't drop it for its age.
        const QJsonObject event{{"event_id", "0123456789abcdef0123456789abcdef"},
                                {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
        EXPECT_TRUE(CreateCrashReport(m_folder, event, [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("MDMP") == 4;
        }));
        const std::vector<CrashReport> reports = GetCrashReports(m_folder, QDateTime::currentDateTimeUtc());
        // A blank report stands in when nothing was stored, because front() on an empty vector is
        // undefined.
        return reports.empty() ? CrashReport{} : reports.front();
    }

    std::unique_ptr<CrashDialog> MakeDialog(const CrashReport& report, int status)
    {
        // The dialog takes over a lock that is already held, so it has to be acquired before the
        // move. A second dialog made while the first still holds the lock would fail the check.
        auto lock = LockCrashReview(m_folder);
        EXPECT_TRUE(lock->tryLock(0));
        auto dialog = std::make_unique<CrashDialog>(report, m_endpoint.UrlFor(status), std::move(lock));
        dialog->show();
        // The tests check visibility and send keys, so the window has to be on screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    static QPushButton* Button(const QDialog& dialog, const QString& text)
    {
        // The text must match exactly, so a button labelled with a mnemonic such as "&Send" would
        // not be found. A null result is of use too: the tests tell by it whether "Later" has come
        // back.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }

    static QString Status(const QDialog& dialog)
    {
        QString status;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // Labels are recognized by how their text begins, so a new status wording needs a new
            // beginning here. Hidden labels don't count, the last match wins, and the result is
            // empty when no status is shown.
            if (label->isVisible() && (label->text().startsWith("Could") || label->text().startsWith("Crash report") ||
                                       label->text().startsWith("Sending"))) {
                status = label->text();
            }
        }
        return status;
    }

    static std::vector<CrashDialog*> OpenDialogs()
    {
        std::vector<CrashDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A closed dialog may still wait for its deletion, so only visible ones count as open.
            if (auto* dialog = qobject_cast<CrashDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
                dialogs.push_back(dialog);
            }
        }
        return dialogs;
    }

    // Initialized before the constructor's body runs, which already needs it.
    const QString m_folder = GetCrashReportFolder();
    test::CrashEndpoint m_endpoint;
};

TEST_F(CrashDialogTest, EnterMeansLaterAndKeepsTheReport)
{
    const CrashReport report = AddReport();
    const std::unique_ptr<CrashDialog> dialog = MakeDialog(report, 200);
    EXPECT_EQ(dialog->windowTitle(), "Crash Report");
    // Return presses the default button, which must not be the one that sends: the report stays
    // and the endpoint sees no request.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo::exists(report.folder));
    EXPECT_TRUE(m_endpoint.GetRequests().empty());
}

TEST_F(CrashDialogTest, SendingTwiceUploadsOnceAndRemovesTheReport)
{
    const CrashReport report = AddReport();
    const std::unique_ptr<CrashDialog> dialog = MakeDialog(report, 200);
    QPushButton* send = Button(*dialog, "Send");
    ASSERT_NE(send, nullptr);
    send->click();
    // Read right after the click, before any events are processed, so the dialog has to switch to
    // its sending state within the click itself.
    EXPECT_EQ(Status(*dialog), QString::fromUtf8("Sending crash report\u2026"));
    EXPECT_NE(Button(*dialog, "Cancel"), nullptr);
    // A second request to send while the first is under way; the count at the end shows that it
    // started no further upload.
    dialog->accept();
    // The upload needs a running event loop, which this wait provides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 20000));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(report.folder));
    EXPECT_EQ(m_endpoint.GetRequests().size(), 1U);
}

TEST_F(CrashDialogTest, AFailedSendCanBeTriedAgain)
{
    // In the second round the dump is gone before sending, so the failure comes from reading the
    // report and not from the endpoint's answer. The user must see the same result for both.
    for (const bool dumpDeleted : {false, true}) {
        const CrashReport report = AddReport();
        if (dumpDeleted) {
            ASSERT_TRUE(QFile::remove(GetCrashDumpPath(report.folder)));
        }
        const std::unique_ptr<CrashDialog> dialog = MakeDialog(report, 500);
        Button(*dialog, "Send")->click();
        // The return of "Later" marks the end of the attempt; the other checks would be too early
        // before it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(*dialog, "Later") != nullptr; }, 20000)) << dumpDeleted;
        EXPECT_EQ(Status(*dialog), "Could not send. The report is still saved on this computer.") << dumpDeleted;
        EXPECT_TRUE(Button(*dialog, "Send")->isEnabled());
        EXPECT_TRUE(Button(*dialog, "Discard")->isEnabled());
        EXPECT_FALSE(dialog->findChild<QProgressBar*>()->isVisible());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(QFileInfo::exists(report.folder));
        dialog->reject();
        // Each round stores its own report. The dialog is destroyed at the end of the round, which
        // must free the lock for the next MakeDialog.
        ASSERT_TRUE(RemoveCrashReport(report.folder));
    }
    // Only the round with its dump in place reached the endpoint.
    EXPECT_EQ(m_endpoint.GetRequests().size(), 1U);
}

TEST_F(CrashDialogTest, CancelAbortsTheUploadAndKeepsTheReport)
{
    const CrashReport report = AddReport();
    // This status is answered after ten seconds, which leaves time to cancel.
    const std::unique_ptr<CrashDialog> dialog = MakeDialog(report, 999);
    Button(*dialog, "Send")->click();
    // Waits for the request to arrive, so that the cancel hits a running upload and not one that
    // has yet to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_endpoint.GetRequests().empty(); }, 20000));
    Button(*dialog, "Cancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Gives a late completion of the aborted request time to be delivered; it must not be shown as
    // a failed send.
    QTest::qWait(200);
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().startsWith("Could")) << label->text().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(report.folder));
}

TEST_F(CrashDialogTest, DiscardRemovesTheReport)
{
    const CrashReport report = AddReport();
    const std::unique_ptr<CrashDialog> dialog = MakeDialog(report, 200);
    Button(*dialog, "Discard")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(report.folder));
    EXPECT_TRUE(m_endpoint.GetRequests().empty());
}

TEST_F(CrashDialogTest, PendingReportIsOfferedOnlyWithAnEndpointAndTheLockFree)
{
    QWidget parent;
    // Nothing pending: no dialog, and the lock is free again.
    ASSERT_TRUE(QDir().mkpath(m_folder));
    ShowPendingCrashReport(&parent, m_endpoint.UrlFor(200));
    EXPECT_TRUE(OpenDialogs().empty());
    // The temporary lock is released at the end of the statement, so the check doesn't block the
    // calls that follow.
    EXPECT_TRUE(LockCrashReview(m_folder)->tryLock(0));

    const CrashReport report = AddReport();
    ShowPendingCrashReport(&parent, QUrl());
    ShowPendingCrashReport(&parent);  // this build has no endpoint
    EXPECT_TRUE(OpenDialogs().empty());
    {
        // Plays the part of another running instance. The lock is freed at the end of the scope,
        // and only then may the dialog appear.
        const std::unique_ptr<QLockFile> other = LockCrashReview(m_folder);
        ASSERT_TRUE(other->tryLock(0));
        ShowPendingCrashReport(&parent, m_endpoint.UrlFor(200));
        EXPECT_TRUE(OpenDialogs().empty());
    }
    ShowPendingCrashReport(&parent, m_endpoint.UrlFor(200));
    const std::vector<CrashDialog*> dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1U);
    EXPECT_FALSE(dialogs[0]->isModal());
    // The open dialog holds the lock, so no one else can review the same report meanwhile.
    EXPECT_FALSE(LockCrashReview(m_folder)->tryLock(0));
    // Nobody here owns this dialog, and it is expected to delete itself once closed. QPointer
    // turns null at that moment, which the wait below looks for.
    QPointer<CrashDialog> dialog = dialogs[0];
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    // Free again only because the deleted dialog released it.
    EXPECT_TRUE(LockCrashReview(m_folder)->tryLock(0));
    EXPECT_TRUE(QFileInfo::exists(report.folder));
}

}  // namespace
}  // namespace mw::gui
