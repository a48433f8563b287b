#pragma once

namespace mw::importexport {

/// Registers the importers and the exporter of this library with the document, so that
/// opening a file of another program's format, and saving a project in one, go through them. Called once by the program's start and by
/// the test mains, after the application object exists.
void InstallDocumentHooks();

}  // namespace mw::importexport
