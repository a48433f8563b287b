#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/foundation/Preferences.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::ModalAnswerer;

struct Shown {
    QMessageBox::Icon icon;
    QString text;
};

/// The warnings and errors of `log`; the action manager's record of a command is no news.
std::string Problems(const utils::LogCapture& log)
{
    std::string text;
    for (const utils::LogRecord& record : log.GetRecords()) {
        if (record.severity >= utils::Severity::Warning) {
            text += record.message + '\n';
        }
    }
    return text;
}

/// The program's window with a folder holding one file to import.
class ImportTest : public ::testing::Test {
protected:
    ImportTest()
    {
        m_window = test::MakeQuietMainWindow();
        QFile file(m_file);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Project/>");
    }
    ~ImportTest() override
    {
        TakeMessages();
        m_window.reset();
        for (const char* name : {"Document", "Object", "View", "DocumentView"}) {
            ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
        }
        GetPreferences() = Preferences();
    }
    /// The barrier's boxes, which open without blocking; they are closed.
    std::vector<Shown> TakeMessages()
    {
        std::vector<Shown> shown;
        for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
            shown.push_back({box->icon(), box->text()});
            delete box;
        }
        return shown;
    }

    QTemporaryDir m_folder;
    const QString m_file = m_folder.filePath(QStringLiteral("site.xml"));
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(ImportTest, WithoutADocumentNeitherCommandShowsAnything)
{
    ASSERT_EQ(m_window->GetDocument(), nullptr);
    // Were a file dialog to open, it is cancelled and counted rather than left waiting.
    ModalAnswerer answerer([](QWidget& modal) {
        modal.close();
        return true;
    });
    utils::LogCapture log;
    m_window->Import();
    m_window->Import({m_file});
    QTest::qWait(50);
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Problems(log), std::string());
}

TEST_F(ImportTest, AFileTheWizardCannotReadEndsInTheBarrierAndTheDocumentStays)
{
    struct Case {
        QStringList files;
        std::vector<QString> shown;
        std::string logged;
    };
    const Case cases[] = {
        // No file is the user's cancellation: silent.
        {{}, {}, ""},
        {{m_file}, {QStringLiteral("Unknown file format")}, "mw::gui::Exception: Unknown file format"},
    };
    m_window->NewDocument();
    Document* document = m_window->GetDocument();
    ASSERT_NE(document, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(',')).toStdString());
        utils::LogCapture log;
        m_window->Import(c.files);
        std::vector<QString> texts;
        for (const Shown& shown : TakeMessages()) {
            EXPECT_EQ(shown.icon, QMessageBox::Warning);
            texts.push_back(shown.text);
        }
        EXPECT_EQ(texts, c.shown);
        if (c.logged.empty()) {
            EXPECT_EQ(Problems(log), std::string());
        } else {
            EXPECT_EQ(Problems(log), c.logged + '\n');
        }
        EXPECT_EQ(m_window->GetDocument(), document);
        EXPECT_FALSE(document->IsModified());
    }
}

/// The File menu's command, which asks for the files first. Its file dialog is answered by
/// a timer, so it runs with the other file dialog tests.
class ImportDialogTest : public ImportTest {};

TEST_F(ImportDialogTest, TheMenuCommandAsksForFilesAndACancelIsSilent)
{
    m_window->NewDocument();
    QAction* command = ActionManager::GetInstance()->GetAction(QStringLiteral("Import"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        dialog->reject();
        return true;
    });
    utils::LogCapture log;
    command->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(title, QStringLiteral("Import"));
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    ASSERT_EQ(filters.size(), 6);
    EXPECT_TRUE(filters.front().startsWith(QStringLiteral("All documents ("))) << filters.front().toStdString();
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.xlsx"))) << filters.front().toStdString();
    EXPECT_TRUE(filters.front().contains(QStringLiteral("*.mwproj"))) << filters.front().toStdString();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Problems(log), std::string());
}

TEST_F(ImportDialogTest, ChosenFilesReachTheWizard)
{
    m_window->NewDocument();
    ModalAnswerer answerer([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        test::ChooseFile(*dialog, m_file);
        return true;
    });
    m_window->Import();
    EXPECT_EQ(answerer.answered, 1);
    const std::vector<Shown> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1U);
    // The wizard tried to read the chosen file.
    EXPECT_EQ(shown.front().text, QStringLiteral("Unknown file format"));
}

}  // namespace
}  // namespace mw::gui
