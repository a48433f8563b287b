#pragma once

#include <memory>

#include <QString>

#include <gtest/gtest.h>

#include "gui/document/Transaction.h"

namespace mw::domain {
class Project;
}
namespace mw::serialization {
class HistoryManager;
}

namespace mw::gui {
class Document;
class MainWindow;
}

namespace mw::gui::test {

/// A main window with a new document, as the program has after "New"; the default locale
/// is en_US for the test and restored afterwards.
class GuiTest : public ::testing::Test {
protected:
    GuiTest();
    ~GuiTest() override;

    MainWindow& Window() noexcept { return *m_window; }
    gui::Document& Doc() const;
    domain::Project& Project() const;
    serialization::HistoryManager& History() const;

    /// Runs `action` in a plain GUI transaction and commits it under `message`.
    template <class F>
    void InTransaction(F&& action, const QString& message = QStringLiteral("test"))
    {
        Transaction transaction = MakeTransaction();
        action();
        transaction.Commit(message);
    }

private:
    Transaction MakeTransaction() const;

    std::unique_ptr<MainWindow> m_window;
};

}  // namespace mw::gui::test
