#pragma once

#include <QString>

#include "common/RoadProject.h"
#include "common/WorkCalendar.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"

namespace mw::bench {

/// The benchmarks' road project: 5,000 tasks in summaries of 50 on 300 stretches, with
/// 25,000 hauls between them.
struct RoadSize {
    int tasks = 5'000;
    int locations = 300;
    int hauls = 25'000;
    int tasksPerSummary = 50;
};

/// Builds the road into the open document's project on a work calendar; `extra` (called with
/// the project and the road) adds what a benchmark needs besides, in the same step, which
/// commits as "Build road".
template <class Extra>
RoadProject BuildDocumentRoad(Extra&& extra, const RoadSize& size = {})
{
    domain::Project& project = *gui::GetProject();
    gui::Transaction transaction = gui::StartTransaction(gui::TransactionFlags::None);
    RoadProject road;
    BuildRoadProject(project, road, size.tasks, size.locations, size.hauls, size.tasksPerSummary,
                     MakeWorkCalendar(project));
    extra(project, road);
    transaction.Commit(QStringLiteral("Build road"));
    return road;
}

}  // namespace mw::bench
