#pragma once

class QPainter;
class QPaintDevice;

namespace mw::gui {

/// A widget that can draw its whole visible content onto any painter, so that printing and
/// image export reproduce what is on screen.
class Renderable {
public:
    virtual ~Renderable() = default;

    /// Draws as the paint event would, in the painter's current coordinates (widget pixels).
    virtual void Render(QPainter& painter) = 0;
    /// Opens a painter on the device and draws with it.
    virtual void Render(QPaintDevice* device) = 0;
};

}  // namespace mw::gui
