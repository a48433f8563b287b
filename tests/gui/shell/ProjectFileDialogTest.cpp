#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "QuietMainWindow.h"
#include "gui/document/Document.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {
namespace {

/// The program's window over a folder with a file of each kind that its dialogs offer.
class ProjectFileDialogTest : public ::testing::Test {
protected:
    ProjectFileDialogTest()
    {
        for (const char* name : {"a.mwproj", "b.kpq", "c.xml", "d.mw5", "e.txt"}) {
            QFile file(m_folder.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
    }
    ~ProjectFileDialogTest() override
    {
        test::DropPendingFileDialogAnswers();
        test::CloseQuietMainWindow(m_window);
    }

    static void Trigger(const char* id)
    {
        QAction* action = ActionManager::GetInstance()->GetAction(QString::fromLatin1(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }

    /// The file names the dialog lists, sorted, once the listing settles on `expected`
    /// (or after a while).
    static QStringList Listed(QFileDialog& dialog, const QStringList& expected)
    {
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (view == nullptr) {
            return {QStringLiteral("(no list)")};
        }
        const auto names = [view] {
            QStringList found;
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                found.append(view->model()->index(row, 0, root).data().toString());
            }
            found.sort();
            return found;
        };
        if (!QTest::qWaitFor([&] { return names() == expected; }, 3000)) {
            return names();
        }
        return expected;
    }

    /// Picks the dialog's file type as the user does, with the arrow keys in its box.
    static void ChooseType(QFileDialog& dialog, int index)
    {
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        ASSERT_EQ(types->currentIndex(), index);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

TEST_F(ProjectFileDialogTest, EveryTypeOfFileOpenListsItsFiles)
{
    struct Row {
        QString filter;
        QStringList files;
    };
    const Row rows[] = {
        {QStringLiteral("All projects (*.mwproj *.kpq *.wzj *.xml *.mw5)"),
         {QStringLiteral("a.mwproj"), QStringLiteral("b.kpq"), QStringLiteral("c.xml"), QStringLiteral("d.mw5")}},
        {QStringLiteral("Marlowen files (*.mwproj *.kpq *.wzj)"), {QStringLiteral("a.mwproj"), QStringLiteral("b.kpq")}},
        {QStringLiteral("Marlowen XML files (*.xml)"), {QStringLiteral("c.xml")}},
        {QStringLiteral("Marlowen files (*.mw5)"), {QStringLiteral("d.mw5")}},
        {QStringLiteral("Microsoft Project 2013 XML files (*.xml)"), {QStringLiteral("c.xml")}},
    };
    QStringList filters;
    std::vector<QStringList> listed;
    test::AnswerNextFileDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(m_folder.path());
        filters = dialog.nameFilters();
        for (int i = 0; i < filters.size() && i < int(std::size(rows)); ++i) {
            ChooseType(dialog, i);
            listed.push_back(Listed(dialog, rows[i].files));
        }
        dialog.reject();
    });
    Trigger("Open");
    ASSERT_EQ(filters.size(), int(std::size(rows)));
    for (int i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(filters[i], rows[i].filter);
        EXPECT_EQ(listed[i], rows[i].files) << rows[i].filter.toStdString();
    }
    EXPECT_EQ(m_window->GetDocument(), nullptr);
}

TEST_F(ProjectFileDialogTest, SaveAsGivesANameTypedWithoutExtensionTheChosenTypes)
{
    struct Row {
        const char* what;
        int type;
        const char* typed;
        const char* written;
    };
    const Row rows[] = {
        {"project", 0, "reopened", "reopened.mwproj"},
        {"plain XML", 1, "plain", "plain.xml"},
        {"own extension kept", 0, "kept.kpq", "kept.kpq"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_window->NewDocument();
        const QString typed = m_folder.filePath(QString::fromLatin1(row.typed));
        const QString written = m_folder.filePath(QString::fromLatin1(row.written));
        test::AnswerNextFileDialog([&](QFileDialog& dialog) {
            ChooseType(dialog, row.type);
            test::ChooseFile(dialog, typed);
        });
        Trigger("SaveAs");
        EXPECT_TRUE(QFile::exists(written));
        if (typed != written) {
            EXPECT_FALSE(QFile::exists(typed));
        }
        ASSERT_NE(m_window->GetDocument(), nullptr);
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), written);
    }
}

}  // namespace
}  // namespace mw::gui
