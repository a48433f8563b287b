#pragma once

#include <QDialog>

namespace mw::gui {

/// Stand-in for "Manage Window Layouts" until it lands: renames and deletes nothing and
/// rejects at once.
class WindowLayoutDialog : public QDialog {
public:
    explicit WindowLayoutDialog(QWidget* parent) : QDialog(parent) {}
    int exec() override { return QDialog::Rejected; }
};

}  // namespace mw::gui
