#include "importexport/Hooks.h"

#include "gui/document/Document.h"
#include "importexport/legacy/MarlowenInputArchive.h"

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
}

}  // namespace mw::importexport
