#pragma once

namespace mw::gui::test {

/// The first argument that makes the test binary a child process of the document tests.
inline constexpr const char* kDocumentHelperOption = "--document-helper";

/// The child's work: "save-loop <file>" saves the file over and over, printing "saved <n>";
/// "auto-save <file>" changes the project, prints "ready" once its auto-save is written and
/// waits to be killed. Returns the exit code.
int RunDocumentHelper(int argc, char** argv);

}  // namespace mw::gui::test
