/*
 * Builds legacy archives record by record in memory and imports them, so that tests can look at
 * the domain objects that come out. The free functions append records to a LegacyArchiveBuilder
 * and tie them together by id, so a record may name one that is added later. Import writes the
 * built file, reads it into a new state manager inside one transaction and returns the project
 * found there. Find then turns a legacy id into the object made from it, using the archive and
 * manager of the latest import, which replaces both.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "domain/project/Project.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "legacy/LegacyTestUtils.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::importexport::test {

/// 2024-05-01 00:00 UTC, and one day, in the archives' seconds.
constexpr std::int64_t k2024_05_01 = 1714521600;
constexpr std::int64_t kDay = 86400;

/// A list value of references to the records `ids`.
inline LegacyValue Refs(const std::vector<std::uint64_t>& ids)
{
    std::vector<LegacyValue> refs;
    for (const std::uint64_t id : ids) {
        refs.push_back(LegacyValue::Ref(id));
    }
    return LegacyValue::List(std::move(refs));
}

/// A Gantt column record of the legacy project.
struct LegacyColumn {
    int code;
    int position;
    int width;
    bool visible;
};

/// What the project record and the records it needs hold; ids from 1000 up are theirs.
struct LegacyProjectOptions {
    std::string name = "Ring road";
    std::int64_t start = 1609459200;   // 2021-01-01
    std::int64_t finish = 1640995200;  // 2022-01-01
    std::int64_t status = 1614556800;  // 2021-03-01
    int firstDayOfWeek = 1;
    // 0 is written as a nil reference. For another id the caller adds the calendar record itself,
    // since AddProject writes just the reference.
    std::uint64_t defaultCalendar = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> shapeOrder;
    // When false, the view record 1007 is left out, and the columns, rows, expanded ids and empty
    // rows given here go unused.
    bool ganttView = true;
    std::vector<LegacyColumn> columns;
    std::vector<std::uint64_t> ganttRows;
    std::vector<std::uint64_t> mapLayers;
    std::vector<std::uint64_t> ganttExpanded;
    std::vector<std::pair<std::uint64_t, int>> ganttEmptyRows;
    std::vector<std::uint64_t> textBoxes;
};

/// A record with the name and description that every converted object reads.
inline LegacyRecord& AddNamedRecord(LegacyArchiveBuilder& builder, std::uint64_t id, std::uint32_t classCode,
                                    const std::string& name, const std::string& description = "")
{
    return builder.AddRecord(id, classCode).Add(100, LegacyValue::String(name)).Add(
        101, LegacyValue::String(description));
}

/// The project record (id 1000, class 29) and the records it refers to.
inline void AddProject(LegacyArchiveBuilder& builder, const LegacyProjectOptions& options = {})
{
    using V = LegacyValue;
    AddNamedRecord(builder, 1001, 1, options.name);
    AddNamedRecord(builder, 1002, 1, "m3");
    builder.AddRecord(1003, 1).Add(213, V::Time(options.status));
    std::vector<std::pair<LegacyValue, LegacyValue>> order;
    for (const auto& [key, value] : options.shapeOrder) {
        order.emplace_back(V::Ref(key), V::Ref(value));
    }
    builder.AddRecord(1005, 1).Add(200, V::Map(std::move(order)));
    builder.AddRecord(1006, 1).Add(201, V::Ref(options.defaultCalendar));
    std::vector<std::pair<LegacyValue, LegacyValue>> views;
    if (options.ganttView) {
        views.emplace_back(V::Int32(0), V::Ref(1007));
        std::vector<LegacyValue> columns;
        // Column records take consecutive ids, so three columns become 1100, 1101 and 1102. Ids
        // chosen by a test must stay clear of these and of 1000 to 1008.
        std::uint64_t columnId = 1100;
        for (const LegacyColumn& column : options.columns) {
            builder.AddRecord(columnId, 1)
                .Add(200, V::Int32(column.code))
                .Add(201, V::Int32(column.position))
                .Add(202, V::Int32(column.width))
                .Add(203, V::Bool(column.visible));
            // The increment happens after the reference is made, so the reference carries the id
            // of the record just added.
            columns.push_back(V::Ref(columnId++));
        }
        std::vector<LegacyValue> rows;
        for (const std::uint64_t row : options.ganttRows) {
            rows.push_back(V::Ref(row));
        }
        std::vector<LegacyValue> expanded;
        for (const std::uint64_t id : options.ganttExpanded) {
            expanded.push_back(V::Ref(id));
        }
        std::vector<std::pair<LegacyValue, LegacyValue>> emptyRows;
        for (const auto& [id, count] : options.ganttEmptyRows) {
            emptyRows.emplace_back(V::Ref(id), V::Int32(count));
        }
        builder.AddRecord(1007, 1)
            .Add(200, V::List(std::move(expanded)))
            .Add(201, V::List(std::move(rows)))
            .Add(202, V::Map(std::move(emptyRows)))
            .Add(203, V::List(std::move(columns)));
    }
    // AddProject adds no record 1008, so view 3 is a reference without a target. Tests that import
    // this project still expect it to open.
    views.emplace_back(V::Int32(3), V::Ref(1008));
    std::vector<LegacyValue> textBoxes;
    for (const std::uint64_t id : options.textBoxes) {
        textBoxes.push_back(V::Ref(id));
    }
    builder.AddRecord(1004, 1).Add(209, V::List(std::move(textBoxes))).Add(221, V::Ref(1005)).Add(208, V::Map(std::move(views)));
    std::vector<LegacyValue> layers;
    for (const std::uint64_t layer : options.mapLayers) {
        layers.push_back(V::Ref(layer));
    }
    // The project's name is taken from record 1001 through field 241, not from this record's own
    // name: with the default options the imported project is called "Ring road", and "own name"
    // must not show up.
    AddNamedRecord(builder, 1000, 29, "own name", "The northern ring")
        .Add(241, V::Ref(1001))
        .Add(228, V::Time(options.start))
        .Add(229, V::Time(options.finish))
        .Add(271, V::String("EUR"))
        .Add(275, V::String("m"))
        .Add(300, V::Int32(options.firstDayOfWeek))
        .Add(301, V::Int32(4))
        .Add(201, V::String("City of Rauma"))
        .Add(202, V::String("Anna Planner"))
        .Add(220, V::Ref(1002))
        .Add(245, V::Ref(1003))
        .Add(273, V::List(std::move(layers)))
        .Add(262, V::Ref(1004))
        .Add(225, V::Ref(1006));
}

/// A font record, and a graphic style record over it.
inline void AddFont(LegacyArchiveBuilder& builder, std::uint64_t id, const std::string& family = "DejaVu Sans",
                    std::uint32_t color = 0x00FF00)
{
    using V = LegacyValue;
    // Field 202 is italic, the one flag that is false, which lets a test tell it from bold,
    // underline and strikeout.
    builder.AddRecord(id, 1)
        .Add(200, V::Int32(11))
        .Add(201, V::Bool(true))
        .Add(202, V::Bool(false))
        .Add(203, V::Bool(true))
        .Add(204, V::Bool(true))
        .Add(205, V::String(family))
        .Add(206, V::UInt32(color));
}

// Colours are packed with red in the lowest byte: 0x0000FF comes out as red, and 0xC08040 as red
// 64, green 128, blue 192. The font is just referred to by id, so the caller adds it with AddFont.
inline void AddStyle(LegacyArchiveBuilder& builder, std::uint64_t id, std::uint32_t color, std::uint64_t font)
{
    using V = LegacyValue;
    builder.AddRecord(id, 1).Add(200, V::UInt32(color)).Add(215, V::Int32(3)).Add(217, V::Ref(font));
}

/// Imports archives into state managers of its own, as the document's open does.
class LegacyImportTest : public LegacyFileTest {
protected:
    domain::Project& Import(const LegacyArchiveBuilder& builder, const std::atomic<bool>* cancel = nullptr)
    {
        return ImportFile(builder.MakeFile(), cancel);
    }
    // Starts over with a new manager and archive, so a project reference or an object pointer from
    // an earlier import in the same test must not be used afterwards.
    domain::Project& ImportFile(const std::string& file, const std::atomic<bool>* cancel = nullptr)
    {
        m_manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
        m_archive = std::make_unique<MarlowenInputArchive>(WriteFile(file));
        // If Import throws, the commit is skipped and the exception goes on to the test, which is
        // how ImportError gets its text.
        serialization::Transaction transaction(m_manager->GetTransactionManager());
        m_archive->Import(*m_manager, cancel);
        transaction.Commit("Open document");
        m_manager->GetObjectManager().CheckObjects();
        for (auto& [id, object] : m_manager->GetObjectManager().GetObjects()) {
            if (auto* project = dynamic_cast<domain::Project*>(object)) {
                return *project;
            }
        }
        throw std::runtime_error("no project");
    }
    std::string ImportError(const LegacyArchiveBuilder& builder)
    {
        // The result is an empty string when nothing is thrown, so a test can also state that a
        // variant imports without error.
        return ErrorOf([&] { Import(builder); });
    }

    /// The object that the legacy record of that id became, as a T (null when none).
    template <class T>
    T* Find(std::uint64_t legacyId) const
    {
        // An object of another type gives null too, because of the cast. Call this after Import,
        // as both members are null until then.
        return dynamic_cast<T*>(m_manager->GetObjectManager().GetObject(m_archive->MakeObjectId(legacyId)));
    }

    // Declared before the archive, so it is destroyed after it.
    std::unique_ptr<serialization::StateManager> m_manager;
    std::unique_ptr<MarlowenInputArchive> m_archive;
};

}  // namespace mw::importexport::test
