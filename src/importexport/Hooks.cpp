/*
 * Connects the document class with the importers and the exporter by handing it functions to call,
 * which turn Qt file names into UTF-8 where a reader needs them. Nothing is read or written at
 * installation; the work happens when the document calls a hook.
 */
#include "importexport/Hooks.h"

#include <string>
#include <unordered_set>

#include <QString>

#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/StateManager.h"

namespace mw::importexport {

namespace {

void ImportLegacyArchive(const QString& fileName, serialization::StateManager& stateManager,
                         const std::atomic_bool& cancel)
{
    MarlowenInputArchive archive(fileName.toUtf8().toStdString());
    archive.Import(stateManager, &cancel);
}

}  // namespace

void InstallDocumentHooks()
{
    gui::Document::SetLegacyImporter(&ImportLegacyArchive);
    gui::Document::SetMsProjectImporter(
        [](const QString& fileName, serialization::StateManager& stateManager, const std::atomic_bool& cancel) {
            // The reader fills an existing project, so one is created in the state manager and
            // announced first. The legacy archive needs no such step, as it is given the state
            // manager itself.
            auto* project = new domain::Project(stateManager);
            project->NotifyCreated();
            MsProjectReader reader({fileName.toUtf8().toStdString()}, *project, &cancel);
            reader.Import();
        });
    gui::Document::SetMsProjectExporter([](const domain::Project& project, const QString& fileName) {
        ExportMsProjectXml(project, fileName);
    });
}

}  // namespace mw::importexport
