#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "domain/project/Project.h"
#include "msproject/MsProjectTestFile.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::importexport::test::reader {

/// A new project in an open transaction, as the document gives the reader, and the folder
/// for the files the test writes.
class MsProjectImportTest : public ::testing::Test {
protected:
    MsProjectImportTest();
    ~MsProjectImportTest() override;

    /// Drops the project and starts again with a new one, for a table of cases.
    void Renew();
    /// Writes the text to a file of the test's folder and returns its path.
    std::string WriteFile(const std::string& text, const std::string& name = "plan.xml") const;
    /// Writes the file and imports it into the project.
    void Import(const std::string& text);
    /// The same for a file with these children of "Project".
    void Import(const std::vector<XmlElement>& children) { Import(MakeFile(children)); }
    /// Imports the file and returns the text of the error it fails with, or "no exception".
    std::string ImportError(const std::string& text);
    std::string ImportError(const std::vector<XmlElement>& children) { return ImportError(MakeFile(children)); }

    domain::Project& GetProject() noexcept { return *m_project; }
    /// The calendars the import made (the project's null calendar left out).
    std::vector<domain::Calendar*> GetCalendars() const;
    /// The one task of that name; fails the test when there is not exactly one.
    domain::Task& GetTask(const std::string& name) const;
    /// The one calendar of that name, likewise.
    domain::Calendar& GetCalendar(const std::string& name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<serialization::StateManager> m_manager;
    std::unique_ptr<serialization::Transaction> m_transaction;
    domain::Project* m_project = nullptr;
};

}  // namespace mw::importexport::test::reader
