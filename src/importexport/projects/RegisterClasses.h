#pragma once

namespace mw::importexport {

/// Registers the persistent classes of the exchange formats with the object factory, after
/// those of the presentation model. Safe to call again; the program's start and every test
/// executable that opens projects call it before anything is created or opened.
void RegisterClasses();

}  // namespace mw::importexport
