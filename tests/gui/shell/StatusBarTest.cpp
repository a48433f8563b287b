#include <memory>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "GuiTestUtils.h"
#include "ModalAnswerer.h"
#include "QuietMainWindow.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/Transaction.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/View.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

/// The program's window with its dialog hooks, and a saved project of one task.
class StatusBarTest : public ::testing::Test {
protected:
    StatusBarTest()
    {
        Document document{QString()};
        {
            Transaction transaction(document.GetStateManager().GetTransactionManager(), TransactionFlags::None);
            auto* task = new domain::Task(*document.GetProject()->rootTask());
            task->NotifyCreated();
            task->name.Set("Cut");
            transaction.Commit(QStringLiteral("Plan"));
        }
        document.Save(m_path);
    }
    ~StatusBarTest() override
    {
        if (m_window) {
            test::CloseQuietMainWindow(m_window);
        }
    }

    void Start(const QString& file = QString())
    {
        StartOptions options;
        options.noDialog = true;
        options.noUpdate = true;
        options.noConfirm = true;
        options.file = file;
        m_window = std::make_unique<MainWindow>(options);
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
    }

    QString Message() const { return m_window->statusBar()->currentMessage(); }
    /// The texts of the status bar's two count buttons, warnings first.
    QStringList Counts() const
    {
        QStringList texts;
        for (const QToolButton* button : m_window->statusBar()->findChildren<QToolButton*>()) {
            bool number = false;
            button->text().toInt(&number);
            if (number) {
                texts.append(button->text());
            }
        }
        return texts;
    }

    QTemporaryDir m_folder;
    const QString m_path = m_folder.filePath(QStringLiteral("Plan.mwproj"));
    test::ScopedDialogHooks m_hooks;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(StatusBarTest, AFileOpenedFromTheCommandLineOrFileOpenLeavesNothingToUndo)
{
    Start(m_path);
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(m_window->GetDocument()->GetFileName(), m_path);
    EXPECT_EQ(Message(), QString());

    m_window->MaybeSave(nullptr);
    test::AnswerNextFileDialog([this](QFileDialog& dialog) { test::ChooseFile(dialog, m_path); });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Open"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(m_window->GetDocument(), nullptr);
    EXPECT_EQ(Message(), QString());
    // The first change is the step the status bar names.
    {
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        m_window->GetDocument()->GetProject()->SetName("Ring road");
        transaction.Commit(QStringLiteral("Rename project"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Message(), QStringLiteral("Rename project"));
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        m_window->resize(1000, 700);
        m_window->show();
        QCoreApplication::processEvents();
        m_window->statusBar()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("status.png")));
    }
}

TEST_F(StatusBarTest, ADialogsOpenStepIsNotShownAndCloseDropsTheAnalysisCounts)
{
    Start(m_path);
    ASSERT_NE(m_window->GetDocument(), nullptr);
    {
        // A quantity without a material is a finding of the analysis.
        Transaction transaction(m_window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        auto* task = new domain::Task(*m_window->GetDocument()->GetProject()->rootTask(), nullptr, nullptr, 0.0,
                                      100.0, 50.0);
        task->NotifyCreated();
        transaction.Commit(QStringLiteral("Add quantity"));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(Message(), QStringLiteral("Add quantity"));

    // The object dialog holds its transaction open while the window refreshes.
    domain::Task* task = m_window->GetDocument()->GetProject()->rootTask()->GetTasks().front();
    m_window->GetCurrentView()->SetSelection({task});
    QString shown = QStringLiteral("unread");
    test::ModalAnswerer answerer([this, task, &shown](QWidget& modal) {
        auto* dialog = dynamic_cast<ObjectDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        task->name.Set("Trench");
        // Work run from the dialog behind a progress dialog ends with a refresh of the window.
        { const ModelWorkGuard worker(dialog); }
        QCoreApplication::processEvents();
        shown = Message();
        dialog->reject();
        return true;
    });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Properties"))->setEnabled(true);
    ActionManager::GetInstance()->GetAction(QStringLiteral("Properties"))->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(shown, QStringLiteral("Add quantity"));

    ActionManager::GetInstance()->GetAction(QStringLiteral("Analyze"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(Counts().size(), 2);
    EXPECT_NE(Counts(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    ActionManager::GetInstance()->GetAction(QStringLiteral("Close"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window->GetDocument(), nullptr);
    EXPECT_EQ(Counts(), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(Message(), QString());
}

}  // namespace
}  // namespace mw::gui
