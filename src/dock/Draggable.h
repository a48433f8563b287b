#pragma once

class QPoint;
class QWidget;

namespace mw::dock {

/// A widget that can start a drag of dock content: title bar, tab bar, floating window.
class Draggable {
public:
    virtual ~Draggable() = default;
    /// Both points in the draggable's own coordinates.
    virtual bool ExceedsDragThreshold(const QPoint& pressPos, const QPoint& pos) const = 0;
    /// The floating window that is to follow the cursor, made by floating the content.
    virtual QWidget* MakeFloatingWindow() = 0;
    /// The point that is to stay under the cursor, in the draggable's coordinates.
    virtual QPoint MapFromGlobal(const QPoint& globalPos) const = 0;
};

}  // namespace mw::dock
