/*
 * Opens the startup dialog, works its controls as a user would, and reads back the choice, the
 * dialog's result and the recent file. Each dialog gets its list of recent paths and a null parent
 * in the constructor, and the tests reach its widgets by type through Qt's child search. Where a
 * starting value could pass for the expected one, the test first sets a different value, so that
 * the click itself has to bring about the outcome.
 */
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/shell/StartupDialog.h"

namespace mw::gui {
namespace {

// Compares the whole text, so a changed caption gives null, which the caller has to check before
// clicking.
QCommandLinkButton* FindButton(const StartupDialog& dialog, const QString& text)
{
    for (auto* button : dialog.findChildren<QCommandLinkButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(StartupDialogTest, ButtonsMakeTheirChoices)
{
    const struct {
        const char* text;
        StartupDialog::Choice choice;
    } cases[] = {{"Create project from template", StartupDialog::CreateFromTemplate},
                 {"Open existing project", StartupDialog::OpenExisting},
                 {"Create blank project", StartupDialog::CreateBlank}};
    for (const auto& c : cases) {
        StartupDialog dialog({}, nullptr);
        // A fresh dialog already has CreateBlank as its choice, so the third case would hold
        // without a click. Starting from OpenRecent and Rejected makes the click change both
        // values.
        dialog.Choose(StartupDialog::OpenRecent);
        dialog.setResult(QDialog::Rejected);
        QCommandLinkButton* button = FindButton(dialog, QString::fromUtf8(c.text));
        ASSERT_NE(button, nullptr) << c.text;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.GetChoice(), c.choice) << c.text;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.text;
        EXPECT_EQ(dialog.GetRecentFile(), QString());
    }
    StartupDialog dialog({}, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Welcome to Marlowen"));
    EXPECT_EQ(dialog.GetChoice(), StartupDialog::CreateBlank);
    EXPECT_EQ(dialog.findChild<QListWidget*>()->count(), 0);
}

TEST(StartupDialogTest, RecentProjectsListTheirNamesAndOpenOnOneClick)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("site.mwp"));
    QFile file(existing);
    // The file must exist on disk, because Qt's canonicalFilePath returns an empty string for a
    // missing file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString gone = folder.filePath(QStringLiteral("gone.mwp"));
    // The list holds the path as it was given; the tool tip is the file's canonical path, or
    // the path as given for a file that is gone.
    const QString indirect = folder.filePath(QStringLiteral("sub/../site.mwp"));
    // Where the file system resolves a path part by part, "sub/.." leads back to the folder only
    // if "sub" exists.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
    StartupDialog dialog({gone, indirect}, nullptr);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("gone.mwp"));
    EXPECT_EQ(list->item(0)->toolTip(), QDir::toNativeSeparators(gone));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("site.mwp"));
    EXPECT_EQ(list->item(1)->toolTip(), QFileInfo(existing).canonicalFilePath());

    // An item view takes its mouse events on the viewport, and visualItemRect is in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChoice(), StartupDialog::OpenRecent);
    EXPECT_EQ(dialog.GetRecentFile(), QFileInfo(existing).canonicalFilePath());
}

TEST(StartupDialogTest, CheckBoxAndCancel)
{
    StartupDialog dialog({}, nullptr);
    EXPECT_FALSE(dialog.GetDontShowAgain());
    auto* check = dialog.findChild<QCheckBox*>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("Don't show this dialog on startup"));
    check->click();
    EXPECT_TRUE(dialog.GetDontShowAgain());
    // A QDialog's result starts as Rejected, so without Accepted here the check after Cancel would
    // hold even if the button did nothing.
    dialog.setResult(QDialog::Accepted);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace mw::gui
