#pragma once

#include <functional>

#include <QString>

class QFileDialog;

namespace mw::gui::test {

/// Runs `answer` on the next file dialog shown, from the event loop that dialog runs; a
/// test that shows none within five seconds fails.
void AnswerNextFileDialog(std::function<void(QFileDialog&)> answer);

/// Accepts `path` in the dialog as if typed into its name field. `QFileDialog::selectFile`
/// leaves the name field alone while it has the keyboard focus, which it has whenever the
/// dialog becomes the active window: then the dialog accepted whatever name stood there.
void ChooseFile(QFileDialog& dialog, const QString& path);

}  // namespace mw::gui::test
