#pragma once

#include <functional>

namespace mw::haulcalc {

/// Runs body(0) ... body(count - 1) on the OpenMP team, the indices handed out one at a
/// time. An exception does not leave a worker: once an index fails, the later ones are
/// skipped and the earlier ones still run, and after the join the error of the lowest
/// failed index is raised, the one a run on one thread would raise.
void ParallelFor(int count, const std::function<void(int)>& body);

}  // namespace mw::haulcalc
