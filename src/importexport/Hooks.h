#pragma once

namespace mw::importexport {

/// Registers the importers of this library with the document, so that opening a file of
/// another program's format goes through them. Called once by the program's start and by
/// the test mains, after the application object exists.
void InstallDocumentHooks();

}  // namespace mw::importexport
