#pragma once

namespace mw::presentation {

/// Registers every persistent class of the presentation model with the object factory,
/// after the domain's classes. Safe to call again.
void RegisterClasses();

// One registration function per topic folder, each registering only its own classes.
void RegisterViewClasses();
void RegisterFilterClasses();
void RegisterGraphicsClasses();
void RegisterChartClasses();
void RegisterReportClasses();

}  // namespace mw::presentation
