#pragma once

class QPainter;
class QPaintDevice;

namespace mw::gui {

/// A widget that draws its whole visible content onto any painter, for printing and image
/// export, in widget pixels.
class Renderable {
public:
    virtual ~Renderable() = default;

    /// Draws as the paint event would, in the painter's current coordinates.
    virtual void Render(QPainter& painter) = 0;
    /// Opens a painter on the device and draws with it.
    virtual void Render(QPaintDevice* device) = 0;
};

}  // namespace mw::gui
