#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "domain/project/Project.h"
#include "excel/ExcelTestFiles.h"
#include "importexport/excel/ExcelQuantityImporter.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::importexport::test {

/// Workbooks written to a folder of the test, an importer over them, and a target project
/// in an open transaction, as the import wizard has it.
class ExcelImportTest : public ::testing::Test {
protected:
    using Importer = ExcelQuantityImporter;
    using ColumnType = Importer::ColumnType;
    using SheetId = Importer::SheetId;

    ExcelImportTest();
    ~ExcelImportTest() override;

    std::string Path(const std::string& name) const;
    /// Writes the workbook and returns its path.
    std::string Write(const std::vector<SheetSpec>& sheets, const std::string& name = "quantities.xlsx",
                      const std::string& title = "");
    /// A new importer over the files; the first sheet of the first file is `Sheet()`.
    Importer& Open(const std::unordered_set<std::string>& files);
    /// Writes one sheet and opens it alone.
    Importer& OpenSheet(const SheetSpec& sheet) { return Open(std::unordered_set<std::string>{Write({sheet})}); }
    SheetId Sheet(std::size_t index = 0) const { return {m_firstFile, index}; }
    /// Replaces the sheet's settings as the page does, then updates its status.
    void Configure(int materialRow, int unitRow, int nameRow, int firstAmountRow, int lastAmountRow,
                   const std::unordered_map<int, ColumnType>& types, std::size_t index = 0);

    /// The tasks with a material below the root task, ordered by stored name.
    std::vector<domain::Task*> GetQuantityTasks() const;
    /// The one task of that stored name; fails the test otherwise.
    domain::Task& GetTask(const std::string& name) const;
    /// "[from, to) density" of each element, joined by blanks.
    static std::string DescribeIntervals(const domain::Task& task);
    domain::Location* FindLocation(const std::string& name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<Importer> m_importer;
    std::string m_firstFile;
    std::unique_ptr<serialization::StateManager> m_manager;
    std::unique_ptr<serialization::Transaction> m_transaction;
    domain::Project* m_project = nullptr;
};

}  // namespace mw::importexport::test
