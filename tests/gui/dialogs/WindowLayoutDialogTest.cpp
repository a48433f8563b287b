/*
 * Runs WindowLayoutDialog against real files in the folder that GetWindowLayoutsDirectory()
 * returns, then compares the folder, the listed rows and the collected warnings. The fixture
 * deletes that folder before and after every test, so a test writes its files first and builds the
 * dialog afterwards, or calls Update() when files change later. An Answers object has to exist
 * before a click that opens a modal window, because it fills in and closes that window while the
 * click is still running.
 */
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/dialogs/WindowLayoutDialog.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

/// Answers the name question with `name` (cancels it when empty) and keeps the text of every
/// warning, which it closes.
class Answers {
public:
    // The callback captures `this`, so the object has to stay where it was built. `name` is
    // captured by value and can outlive the argument.
    explicit Answers(std::optional<QString> name)
        : m_answerer([this, name](QWidget& modal) {
              if (auto* input = qobject_cast<QInputDialog*>(&modal)) {
                  // Read before setTextValue() overwrites it, so `asked` holds the name the dialog
                  // offered.
                  asked = input->textValue();
                  askedTitle = input->windowTitle();
                  if (name.has_value()) {
                      input->setTextValue(*name);
                      input->accept();
                  } else {
                      // Only an empty optional cancels. An optional holding "" is accepted as
                      // typed, which is how the "cancelled" and "empty" rename cases differ.
                      input->reject();
                  }
                  return true;
              }
              if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
                  // Every message box is recorded, so a test that expects one warning also fails
                  // if a second box appears.
                  warnings.push_back(box->text());
                  box->accept();
                  return true;
              }
              return false;
          })
    {
    }

    QString asked;
    QString askedTitle;
    std::vector<QString> warnings;

private:
    // Declared last so that the strings and the vector its callback writes to are built before it
    // and destroyed after it.
    test::ModalAnswerer m_answerer;
};

class WindowLayoutDialogTest : public ::testing::Test {
protected:
    // Clears what an aborted run may have left. The folder is not created again here, so a test
    // that writes nothing starts without one.
    WindowLayoutDialogTest() { QDir(GetWindowLayoutsDirectory()).removeRecursively(); }
    ~WindowLayoutDialogTest() override { QDir(GetWindowLayoutsDirectory()).removeRecursively(); }

    // A failed ASSERT_TRUE leaves only this function, not the calling test. The file is flushed
    // and closed when `file` goes out of scope, so the data is on disk on return.
    static void Write(const QString& fileName, const QByteArray& data = "<DockState/>")
    {
        QDir().mkpath(GetWindowLayoutsDirectory());
        QFile file(GetWindowLayoutsDirectory() + '/' + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Hidden files are included so that a rename to ".hidden" would show up, and sorting by name
    // gives the comparisons a fixed order.
    static QStringList Files()
    {
        return QDir(GetWindowLayoutsDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static QStringList Rows(const WindowLayoutDialog& dialog)
    {
        QStringList rows;
        for (int row = 0; row < dialog.GetListWidget().count(); ++row) {
            rows << dialog.GetListWidget().item(row)->text();
        }
        return rows;
    }
    // Expects both buttons to agree, so the state of the rename button can stand for the two.
    static bool ButtonsEnabled(const WindowLayoutDialog& dialog)
    {
        EXPECT_EQ(dialog.GetRenameButton().isEnabled(), dialog.GetDeleteButton().isEnabled());
        return dialog.GetRenameButton().isEnabled();
    }
};

TEST_F(WindowLayoutDialogTest, AMissingOrEmptyFolderListsNothingWithTheButtonsDisabled)
{
    // The pass without a folder has to come first, since the second pass creates it and nothing
    // removes it in between.
    for (const bool makeFolder : {false, true}) {
        if (makeFolder) {
            QDir().mkpath(GetWindowLayoutsDirectory());
        }
        WindowLayoutDialog dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Manage Window Layouts");
        EXPECT_EQ(dialog.GetListWidget().count(), 0) << makeFolder;
        EXPECT_FALSE(ButtonsEnabled(dialog)) << makeFolder;
    }
}

TEST_F(WindowLayoutDialogTest, ListsTheLayoutFilesByNameUpToTheFirstDot)
{
    // Only the three names ending in ".xml" are expected. "Earthworks" comes before "bridge"
    // because capitals sort first.
    for (const char* name : {"roads.xml", "Earthworks.xml", "bridge.v2.xml", "notes.txt", "draft.xml.bak"}) {
        Write(QString::fromUtf8(name));
    }
    WindowLayoutDialog dialog(nullptr);
    EXPECT_EQ(Rows(dialog), QStringList({"Earthworks", "bridge", "roads"}));
    EXPECT_EQ(dialog.GetListWidget().currentRow(), 0);
    EXPECT_TRUE(ButtonsEnabled(dialog));
    // canonicalFilePath() is empty for a file that does not exist, so this needs the file written
    // above. It also resolves links in the path of the folder.
    const QString expected = QFileInfo(GetWindowLayoutsDirectory() + "/bridge.v2.xml").canonicalFilePath();
    EXPECT_EQ(dialog.GetListWidget().item(1)->data(Qt::UserRole).toString(), expected);

    // The name offered for renaming is the listed part.
    dialog.GetListWidget().setCurrentRow(1);
    Answers answers(std::nullopt);
    dialog.GetRenameButton().click();
    EXPECT_EQ(answers.askedTitle, "Rename Window Layout");
    EXPECT_EQ(answers.asked, "bridge");
}

TEST_F(WindowLayoutDialogTest, RenameChangesTheFileOnlyForAFreeSafeName)
{
    // `files` is the whole folder after the attempt, and a null `warning` means that no box may
    // appear.
    struct Case {
        const char* label;
        std::optional<QString> typed;
        QStringList files;
        const char* warning;
    };
    // "../escape" breaks all three name rules but expects the separator warning, so that check has
    // to win over the ones for ".." and a leading dot. "roads" is the layout's own name and must
    // not count as already existing.
    const std::vector<Case> cases{
        {"new name", QString("gravel"), {"asphalt.xml", "gravel.xml"}, nullptr},
        {"own name", QString("roads"), {"asphalt.xml", "roads.xml"}, nullptr},
        {"cancelled", std::nullopt, {"asphalt.xml", "roads.xml"}, nullptr},
        {"empty", QString(""), {"asphalt.xml", "roads.xml"}, nullptr},
        {"existing", QString("asphalt"),
         {"asphalt.xml", "roads.xml"},
         "A window layout named \"asphalt\" already exists."},
        {"parent folder", QString("../escape"),
         {"asphalt.xml", "roads.xml"},
         "A window layout name cannot contain \"/\" or \"\\\"."},
        {"dots", QString("a..b"), {"asphalt.xml", "roads.xml"}, "A window layout name cannot contain \"..\"."},
        {"hidden", QString(".hidden"), {"asphalt.xml", "roads.xml"}, "A window layout name cannot start with a dot."},
        {"absolute", QDir::tempPath() + "/abs",
         {"asphalt.xml", "roads.xml"},
         "A window layout name cannot contain \"/\" or \"\\\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs a fresh folder, since "new name" leaves gravel.xml in place of
        // roads.xml.
        QDir(GetWindowLayoutsDirectory()).removeRecursively();
        Write("asphalt.xml", "asphalt");
        Write("roads.xml", "roads");
        WindowLayoutDialog dialog(nullptr);
        // The rows are asphalt (0) and roads (1), so roads is the one renamed.
        dialog.GetListWidget().setCurrentRow(1);
        Answers answers(c.typed);
        dialog.GetRenameButton().click();
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(answers.warnings, c.warning != nullptr ? std::vector<QString>{c.warning} : std::vector<QString>{});
        // The existing target keeps its own contents.
        QFile asphalt(GetWindowLayoutsDirectory() + "/asphalt.xml");
        ASSERT_TRUE(asphalt.open(QIODevice::ReadOnly));
        EXPECT_EQ(asphalt.readAll(), "asphalt");
        EXPECT_EQ(Rows(dialog).size(), 2);
        // These two paths lie outside the folder, where Files() would not notice them.
        EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/abs.xml"));
        EXPECT_FALSE(QFileInfo::exists(GetWindowLayoutsDirectory() + "/../escape.xml"));
    }
}

TEST_F(WindowLayoutDialogTest, AFileGoneMeanwhileIsToldAndTheListShowsTheFolder)
{
    Write("roads.xml");
    Write("spoil.xml");
    WindowLayoutDialog dialog(nullptr);
    // Removed after the dialog has read the folder, so row 0 still shows a file that is gone.
    ASSERT_TRUE(QFile::remove(GetWindowLayoutsDirectory() + "/roads.xml"));
    {
        // "renamed" is valid and free, so only the missing file can make this fail. The block ends
        // this Answers before the next is made, which keeps the warnings separate for each click.
        Answers answers(QString("renamed"));
        dialog.GetRenameButton().click();
        ASSERT_EQ(answers.warnings.size(), 1U);
        EXPECT_TRUE(answers.warnings[0].startsWith("The window layout could not be renamed: ")) << answers.warnings[0].toStdString();
    }
    EXPECT_EQ(Files(), QStringList({"spoil.xml"}));
    EXPECT_EQ(Rows(dialog), QStringList({"spoil"}));

    Write("roads.xml");
    // The list does not have the rewritten file until Update() reads the folder again and puts
    // roads back at row 0.
    dialog.Update();
    dialog.GetListWidget().setCurrentRow(0);
    ASSERT_TRUE(QFile::remove(GetWindowLayoutsDirectory() + "/roads.xml"));
    {
        Answers answers(std::nullopt);
        dialog.GetDeleteButton().click();
        ASSERT_EQ(answers.warnings.size(), 1U);
        EXPECT_TRUE(answers.warnings[0].startsWith("The window layout could not be deleted: ")) << answers.warnings[0].toStdString();
    }
    EXPECT_EQ(Rows(dialog), QStringList({"spoil"}));
}

TEST_F(WindowLayoutDialogTest, ALinkLeadingOutOfTheFolderIsNeitherRenamedNorDeleted)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("elsewhere.xml");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(GetWindowLayoutsDirectory());
    ASSERT_TRUE(QFile::link(target, GetWindowLayoutsDirectory() + "/linked.xml"));
    WindowLayoutDialog dialog(nullptr);
    // The link is listed like any layout, so the refusal has to come from the button click.
    ASSERT_EQ(Rows(dialog), QStringList({"linked"}));
    for (QPushButton* button : {&dialog.GetRenameButton(), &dialog.GetDeleteButton()}) {
        Answers answers(QString("moved"));
        button->click();
        EXPECT_EQ(answers.warnings,
                  std::vector<QString>{"The window layout \"linked\" is not a file in the layouts folder."});
    }
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("elsewhere.xml")));
    // A rename that followed the link would leave moved.xml beside the target.
    EXPECT_FALSE(QFileInfo::exists(outside.filePath("moved.xml")));
    EXPECT_EQ(Files(), QStringList({"linked.xml"}));
}

TEST_F(WindowLayoutDialogTest, DeleteKeepsTheRowCurrentAndEmptiesTheSelectionAfterTheLast)
{
    for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"}) {
        Write(QString::fromUtf8(name));
    }
    WindowLayoutDialog dialog(nullptr);
    // Deleting c at row 2 moves d up from row 3 to row 2, where it becomes current. Deleting d
    // leaves rows 0 and 1, so nothing is current. No Answers is set up, as the deletion is
    // expected to go ahead without a question.
    dialog.GetListWidget().setCurrentRow(2);
    dialog.GetDeleteButton().click();
    EXPECT_EQ(Files(), QStringList({"a.xml", "b.xml", "d.xml"}));
    EXPECT_EQ(dialog.GetListWidget().currentRow(), 2);
    EXPECT_EQ(dialog.GetListWidget().currentItem()->text(), "d");
    EXPECT_TRUE(ButtonsEnabled(dialog));

    dialog.GetDeleteButton().click();
    EXPECT_EQ(Files(), QStringList({"a.xml", "b.xml"}));
    EXPECT_EQ(dialog.GetListWidget().currentItem(), nullptr);
    EXPECT_FALSE(ButtonsEnabled(dialog));
}

}  // namespace
}  // namespace mw::gui
