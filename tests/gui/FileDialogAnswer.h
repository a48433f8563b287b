#pragma once

#include <functional>

#include <QString>

class QFileDialog;

namespace mw::gui::test {

/// Runs `answer` on the next file dialog shown during the running test, from the event loop
/// that dialog runs, however long the dialog takes to come.
void AnswerNextFileDialog(std::function<void(QFileDialog&)> answer);
/// Ends the answers whose dialog never came, at the end of their test; how many there were.
int DropPendingFileDialogAnswers();

/// Accepts `path` in the dialog as if typed into its name field. `QFileDialog::selectFile`
/// leaves the name field alone while it has the keyboard focus, which it has whenever the
/// dialog becomes the active window: then the dialog accepted whatever name stood there.
void ChooseFile(QFileDialog& dialog, const QString& path);

}  // namespace mw::gui::test
