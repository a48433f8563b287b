#pragma once

#include <string>

#include "ProjectsTestFixture.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "importexport/projects/TavrikProjectImporter.h"

namespace mw::importexport::test {

/// A source document and a target document, each with a committed project.
class ImporterTest : public ::testing::Test {
protected:
    domain::Location* SourceLocation(const std::string& name)
    {
        return m_source.InTransaction([&] { return MakeNamed<domain::Location>(m_source.Project(), name); });
    }
    domain::Material* SourceMaterial(const std::string& name)
    {
        return m_source.InTransaction([&] { return MakeNamed<domain::Material>(m_source.Project(), name); });
    }
    /// A task of the source with 10 units per station over [from, to).
    domain::Task* SourceTask(const std::string& name, domain::Location* location, domain::Material* material,
                             double from = 0, double to = 100, domain::Task* parent = nullptr)
    {
        return m_source.InTransaction([&] {
            domain::QuantityIntervalMap intervals;
            intervals += domain::Task::MakeMapValue(from, to, 10 * (to - from));
            auto* task = domain::AnnounceCreated(
                new domain::Task(parent != nullptr ? *parent : m_source.RootTask(), material, location, intervals));
            task->name.Set(name);
            return task;
        });
    }

    /// Runs the importer built by `configure` (after the default mapping) inside a target
    /// transaction; returns nothing, the target holds the result.
    template <class F>
    void ImportInto(F&& configure)
    {
        m_target.InTransaction([&] {
            TavrikProjectImporter importer(m_target.Project(), m_source.Project());
            configure(importer);
            importer.Import();
        });
    }
    void ImportInto()
    {
        ImportInto([](TavrikProjectImporter&) {});
    }

    TestDocument m_source;
    TestDocument m_target;
};

}  // namespace mw::importexport::test
