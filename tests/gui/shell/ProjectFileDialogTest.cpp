/*
 * Opens and saves projects through the window's "Open" and "SaveAs" actions and checks what the
 * file dialogs list, how they complete typed names, and what they ask or report. A test queues its
 * answer first and triggers the action second, because the answer runs while the dialog is up. The
 * answer hands its findings back through captured locals, which the test checks once the action is
 * done. The files live in a temporary folder that each test gets anew.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"
#include "QuietMainWindow.h"
#include "ModalAnswerer.h"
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
        // The files stay empty, since the listings go by name. No project filter matches e.txt, so
        // it must be missing from every listing.
        for (const char* name : {"a.mwproj", "b.kpq", "c.xml", "d.mw5", "e.txt"}) {
            QFile file(m_folder.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QApplication::setActiveWindow(m_window.get());
        QCoreApplication::processEvents();
    }
    ~ProjectFileDialogTest() override
    {
        // An answer that no dialog took, as when Trigger fails early, must not wait for the dialog
        // of a later test.
        test::DropPendingFileDialogAnswers();
        test::CloseQuietMainWindow(m_window);
    }

    // Runs a command by its action id. The assertion on an unknown id leaves only this function,
    // so the calling test still goes on to its own checks.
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
        // "listView" is the object name inside Qt's own dialog; a native dialog has no such child.
        // The marker text then shows up in the caller's comparison instead of a crash.
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (view == nullptr) {
            return {QStringLiteral("(no list)")};
        }
        // The file system model fills in the background, so the rows are read anew on each call.
        // The names come back sorted, and `expected` must be sorted too.
        const auto names = [view] {
            QStringList found;
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                found.append(view->model()->index(row, 0, root).data().toString());
            }
            found.sort();
            return found;
        };
        // Waiting runs the event loop, which lets the model deliver its rows. After 3000 ms
        // without a match the names actually found go back, so the caller's failure shows the
        // difference.
        if (!QTest::qWaitFor([&] { return names() == expected; }, 3000)) {
            return names();
        }
        return expected;
    }

    /// Picks the dialog's file type as the user does, with the arrow keys in its box.
    static void ChooseType(QFileDialog& dialog, int index)
    {
        // A combo box emits its activated signal for a user's choice but not for setCurrentIndex,
        // hence the keys. Home goes to entry 0 and each Down one further: index 2 takes Home,
        // Down, Down. An index past the last entry stops at the end and fails the check below.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        ASSERT_EQ(types->currentIndex(), index);
    }

    // Declared before the window, so the folder is there first and is removed only after the
    // window is gone.
    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_window = test::MakeQuietMainWindow();
};

TEST_F(ProjectFileDialogTest, EveryTypeOfFileOpenListsItsFiles)
{
    struct Row {
        QString filter;
        QStringList files;
    };
    // Rows stand in the order of the dialog's filters. Two of them share the pattern *.xml, so a
    // filter is chosen by position and not by pattern.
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
        // Bounded by both counts, so a filter too many does not read past `rows`. The size check
        // after the dialog then reports the mismatch, and stops the test before `listed` is
        // indexed.
        for (int i = 0; i < filters.size() && i < int(std::size(rows)); ++i) {
            ChooseType(dialog, i);
            listed.push_back(Listed(dialog, rows[i].files));
        }
        // Rejecting chooses no file, which is why the window must still have no document at the
        // end.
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
    // `type` is the position in the box of the save dialog. An ending that is no project extension
    // counts as part of the name: "plan.v2" becomes "plan.v2.mwproj" under type 0, while
    // "kept.kpq" stays, and "CAPS.MWPROJ" shows that case does not matter.
    const Row rows[] = {
        {"project", 0, "reopened", "reopened.mwproj"},
        {"plain XML", 1, "plain", "plain.xml"},
        {"own extension kept", 0, "kept.kpq", "kept.kpq"},
        {"own extension in capitals kept", 0, "CAPS.MWPROJ", "CAPS.MWPROJ"},
        {"a dot in the name", 0, "plan.v2", "plan.v2.mwproj"},
        {"another program's extension", 0, "other.xlsx", "other.xlsx.mwproj"},
        {"plain XML under another extension", 1, "plain.v2", "plain.v2.xml"},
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
        // For a name that is kept, both paths are the same file, which must exist.
        if (typed != written) {
            EXPECT_FALSE(QFile::exists(typed));
        }
        ASSERT_NE(m_window->GetDocument(), nullptr);
        EXPECT_EQ(m_window->GetDocument()->GetFileName(), written);
    }
}

TEST_F(ProjectFileDialogTest, TheReplaceQuestionNamesTheFileWithTheAddedExtension)
{
    const QString existing = m_folder.filePath(QStringLiteral("plan.v2.mwproj"));
    {
        // The scope closes the file, so its content is on disk before the dialog looks at it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    m_window->NewDocument();
    QString question;
    // The file dialog is modal as well; false leaves it to the answer queued below. The text is
    // taken before the click, since the box may be gone afterwards.
    test::ModalAnswerer answerer([&question](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        question = box->text();
        box->button(QMessageBox::No)->click();
        return true;
    });
    test::AnswerNextFileDialog([&](QFileDialog& dialog) {
        test::ChooseFile(dialog, m_folder.filePath(QStringLiteral("plan.v2")));
        // No keeps the dialog open for another name.
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });
    Trigger("SaveAs");
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_TRUE(question.startsWith(QStringLiteral("plan.v2.mwproj already exists."))) << question.toStdString();
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old content shows that No left the file alone; its mere existence would not.
    EXPECT_EQ(file.readAll(), QByteArray("before"));
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("plan.v2"))));
    EXPECT_TRUE(m_window->GetDocument()->GetFileName().isEmpty());
}

TEST_F(ProjectFileDialogTest, OpenTypesTheFilesItListsByTheirNamesWithoutReadingThem)
{
    // Names that tell no type, over contents that do: only a reader of the files sees them.
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {{"report", QByteArray("%PDF-1.4\n")}, {"drawing", QByteArray("\x89PNG\r\n\x1a\n", 8)}};
    for (const auto& file : files) {
        QFile out(m_folder.filePath(QString::fromLatin1(file.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.content);
    }
    std::vector<QString> types;
    test::AnswerNextFileDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(m_folder.path());
        // The project filters would not let these names without an extension through.
        dialog.setNameFilter(QStringLiteral("All files (*)"));
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (model != nullptr) {
            for (const auto& file : files) {
                // Column 2 of QFileSystemModel is the type. It is filled in later than the row
                // itself, hence the wait for a text that is not empty.
                const QModelIndex index = model->index(m_folder.filePath(QString::fromLatin1(file.name)), 2);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !index.data().toString().isEmpty(); }, 3000));
                types.push_back(index.data().toString());
            }
        }
        dialog.reject();
    });
    Trigger("Open");
    QMimeDatabase mimes;
    // Without a model in the dialog `types` stays empty, and the test fails here instead of
    // passing unchecked.
    ASSERT_EQ(types.size(), std::size(files));
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        // MatchExtension looks at the name alone. The second lookup below gets the full path and
        // may read the content, so the two differ for these files, and the dialog must agree with
        // the first.
        const QMimeType byName = mimes.mimeTypeForFile(QString::fromLatin1(files[i].name), QMimeDatabase::MatchExtension);
        EXPECT_EQ(types[i], byName.comment().isEmpty() ? byName.name() : byName.comment());
        EXPECT_NE(types[i], mimes.mimeTypeForFile(m_folder.filePath(QString::fromLatin1(files[i].name))).comment());
    }
}

TEST_F(ProjectFileDialogTest, SaveAsIntoAFolderThatTakesNoFilesSaysSoNamingTheFolder)
{
    m_window->NewDocument();
    // The kernel lets nobody create files in /proc, not even root, so the save fails whichever
    // user runs the test.
    test::AnswerNextFileDialog([](QFileDialog& dialog) { test::ChooseFile(dialog, QStringLiteral("/proc/plan.mwproj")); });
    Trigger("SaveAs");
    const std::vector<QString> texts = test::TakeMessageBoxTexts(*m_window);
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts.front(), QStringLiteral("The folder /proc cannot be written: no lock file can be made in it."));
    EXPECT_TRUE(m_window->GetDocument()->GetFileName().isEmpty());
}

}  // namespace
}  // namespace mw::gui
