#pragma once

namespace mw::domain {

/// Registers every persistent class of the domain with the object factory, after the
/// classes of the modules below. Safe to call again; the document set-up and every test
/// executable call it before anything is created or opened.
void RegisterClasses();

// One registration function per topic folder, each registering only its own classes.
void RegisterCoreClasses();
void RegisterProjectClasses();
void RegisterTaskClasses();
void RegisterLocationClasses();
void RegisterSchedulingClasses();

} // namespace mw::domain
