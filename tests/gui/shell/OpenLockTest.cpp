#include <memory>

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

/// A project with a lock file beside it that this run did not write, opened through the
/// window's own open command.
class OpenLockTest : public ::testing::Test {
protected:
    OpenLockTest()
    {
        GetPreferences().autoSave = false;
        Document(QString()).Save(m_project);
    }
    ~OpenLockTest() override
    {
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }
    void WriteLock(const QByteArray& content, const QDateTime& written)
    {
        QFile file(m_lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    QByteArray ReadLock() const
    {
        QFile file(m_lock);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no lock file)");
    }
    /// Opens the project, answering a question about the lock with `button`; the question's
    /// text, empty when none was asked.
    QString OpenAndAnswer(const QString& button)
    {
        QString question;
        ModalAnswerer answerer(test::ClickInMessageBox(QStringLiteral("File in Use"), button, question));
        m_window->Open(m_project);
        // Error boxes of the barrier open without blocking.
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            m_errors.append(box->text());
            delete box;
        }
        return question;
    }

    QTemporaryDir m_folder;
    const QString m_project = m_folder.filePath(QStringLiteral("Road.mwproj"));
    const QString m_lock = m_folder.filePath(QStringLiteral(".~Road.mwproj#"));
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
    QStringList m_errors;
};

TEST_F(OpenLockTest, AnEmptyLockLeftByAPowerLossIsStale)
{
    // Its holder never wrote it: no program, host or process to ask.
    ASSERT_NO_FATAL_FAILURE(WriteLock(QByteArray(), QDateTime::currentDateTime().addSecs(-3600)));
    EXPECT_EQ(OpenAndAnswer(QStringLiteral("Cancel")), QString());
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_FALSE(m_window->GetDocument()->IsReadOnly());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
    // The lock is this program's now.
    QLockFile lock(m_lock);
    qint64 pid = 0;
    QString host;
    QString application;
    ASSERT_TRUE(lock.getLockInfo(&pid, &host, &application));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

TEST_F(OpenLockTest, ALockOfAnotherHostNamesItsHolderAndOffersReadOnly)
{
    const QByteArray foreign("4242\nmarlowen\nsurvey-laptop.example\n");
    const QDateTime written(QDate(2026, 3, 14), QTime(9, 26, 53));
    struct Case {
        const char* name;
        QByteArray content;
        const char* answer;
        bool opened;
        const char* host;
    };
    for (const Case& c : {Case{"accepted", foreign, "Open Read-Only", true, "survey-laptop.example"},
                          Case{"refused", foreign, "Cancel", false, "survey-laptop.example"},
                          // Only a young empty lock may still be on its way: it is held.
                          Case{"young empty", QByteArray(), "Open Read-Only", true, "(unknown)"}}) {
        SCOPED_TRACE(c.name);
        m_window->SetDocument(nullptr);
        const QDateTime time = c.content.isEmpty() ? QDateTime::currentDateTime() : written;
        ASSERT_NO_FATAL_FAILURE(WriteLock(c.content, time));
        const QString question = OpenAndAnswer(QString::fromUtf8(c.answer));
        EXPECT_TRUE(question.startsWith(QStringLiteral("File is in use by another user"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QString::fromUtf8(c.host))) << question.toStdString();
        EXPECT_TRUE(question.contains(QFileInfo(m_lock).owner())) << question.toStdString();
        EXPECT_TRUE(question.contains(ToString(QFileInfo(m_lock).lastModified(), QString())))
            << question.toStdString();
        EXPECT_EQ(m_window->GetDocument() != nullptr, c.opened);
        if (m_window->GetDocument() != nullptr) {
            EXPECT_TRUE(m_window->GetDocument()->IsReadOnly());
            EXPECT_EQ(m_window->GetDocument()->GetFileName(), m_project);
            EXPECT_TRUE(m_window->windowTitle().contains(QStringLiteral("[Read-Only]")));
        }
        // The holder's lock stays as it was, and a refusal is no error.
        EXPECT_EQ(ReadLock(), c.content);
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
    }
}

TEST_F(OpenLockTest, AFileOpenInAnotherWindowOfThisUserIsSaidToBeSo)
{
    // Another window of the same user on this computer holds the file.
    Document other(m_project);
    ASSERT_TRUE(QFile::exists(m_lock));
    const QString question = OpenAndAnswer(QStringLiteral("Cancel"));
    EXPECT_TRUE(question.startsWith(QStringLiteral("File is already open in another window of yours\n")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QFileInfo(m_lock).owner())) << question.toStdString();
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(OpenLockTest, AnotherFailureBesideALockIsShownWithoutTheOffer)
{
    // Started without locking, the window never asks for the lock: the file that fails to
    // open fails for a reason of its own, which reading it read-only does not help.
    ASSERT_NO_FATAL_FAILURE(
        WriteLock("4242\nmarlowen\nsurvey-laptop.example\n", QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53))));
    ASSERT_TRUE(QFile::remove(m_project));
    QString failure;
    try {
        Document document(m_project, true);
    } catch (const Exception& error) {
        failure = error.GetMessage();
    }
    ASSERT_FALSE(failure.isEmpty());
    StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    options.noLock = true;
    m_window.reset();
    m_window = std::make_unique<MainWindow>(options);
    m_window->SetDocument(nullptr);
    EXPECT_EQ(OpenAndAnswer(QStringLiteral("Open Read-Only")), QString());
    EXPECT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_EQ(m_errors, QStringList{failure});
    EXPECT_EQ(ReadLock(), QByteArray("4242\nmarlowen\nsurvey-laptop.example\n"));
}

}  // namespace
}  // namespace mw::gui
