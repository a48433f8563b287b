#include "importexport/Hooks.h"

#include <string>
#include <unordered_set>

#include <QString>

#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "importexport/msproject/MsProjectReader.h"
#include "importexport/msproject/MsProjectWriter.h"
#include "serialization/StateManager.h"

namespace mw::importexport {

void InstallDocumentHooks()
{
    gui::Document::SetMsProjectImporter([](const QString& fileName, serialization::StateManager& stateManager) {
        auto* project = new domain::Project(stateManager);
        project->NotifyCreated();
        MsProjectReader reader({fileName.toUtf8().toStdString()}, *project);
        reader.Import();
    });
    gui::Document::SetMsProjectExporter([](const domain::Project& project, const QString& fileName) {
        ExportMsProjectXml(project, fileName);
    });
}

}  // namespace mw::importexport
