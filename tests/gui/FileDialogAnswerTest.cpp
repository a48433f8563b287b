#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "FileDialogAnswer.h"

namespace mw::gui::test {
namespace {

// The whole test run's file dialogs become the active window at times; the answer must hold
// when the name field has the focus.
TEST(FileDialogAnswerTest, TheChosenFileIsTakenWhileTheNameFieldHasTheFocus)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("typed.txt"));
    QFileDialog dialog(nullptr, QStringLiteral("Save"), folder.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    bool focused = false;
    AnswerNextFileDialog([&](QFileDialog& shown) {
        shown.activateWindow();
        auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (QTest::qWaitForWindowActive(&shown) && name != nullptr) {
            name->setFocus();
            focused = name->hasFocus();
        }
        ChooseFile(shown, path);
        if (shown.isVisible()) {
            shown.reject();
        }
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(focused);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{path});
}

// An answer whose dialog never came in its own test must not answer the next test's.
TEST(FileDialogAnswerTest, AnAnswerLeftAtTheEndOfItsTestIsDropped)
{
    bool answered = false;
    AnswerNextFileDialog([&answered](QFileDialog& shown) {
        answered = true;
        shown.reject();
    });
    EXPECT_EQ(DropPendingFileDialogAnswers(), 1);
    EXPECT_EQ(DropPendingFileDialogAnswers(), 0);
    QFileDialog dialog(nullptr, QStringLiteral("Open"));
    dialog.show();
    QTest::qWait(100);
    dialog.hide();
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace mw::gui::test
