#pragma once

#include <QWidget>

namespace mw::dock {

class DropArea;
class Frame;

/// A hidden marker that keeps the splitter slot of a frame that left it; named after the frame.
class Placeholder : public QWidget {
    Q_OBJECT
public:
    explicit Placeholder(const QString& name);
    ~Placeholder() override;

    DropArea* GetDropArea() const;
    /// Puts `frame` into this slot and deletes the placeholder.
    void ReplaceWith(Frame& frame);
};

}  // namespace mw::dock
