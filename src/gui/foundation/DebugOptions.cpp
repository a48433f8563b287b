/*
 * Holds two process-wide drawing switches as atomics, both off until set. Relaxed order orders no
 * other memory: a reader who sees a flag on may rely on nothing else written before it.
 */
#include "gui/foundation/DebugOptions.h"

#include <atomic>

namespace mw::gui {
namespace {

std::atomic<bool> g_showBoundingBoxes{false};
std::atomic<bool> g_showGraphicsDebugTooltip{false};

}  // namespace

bool IsShowBoundingBoxes()
{
    return g_showBoundingBoxes.load(std::memory_order_relaxed);
}

void SetShowBoundingBoxes(bool show)
{
    g_showBoundingBoxes.store(show, std::memory_order_relaxed);
}

bool IsShowGraphicsDebugTooltip()
{
    return g_showGraphicsDebugTooltip.load(std::memory_order_relaxed);
}

void SetShowGraphicsDebugTooltip(bool show)
{
    g_showGraphicsDebugTooltip.store(show, std::memory_order_relaxed);
}

}  // namespace mw::gui
