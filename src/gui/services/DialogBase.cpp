/*
 * Gives the dialog templates their settings name, transaction and placement on screen. When a
 * dialog is first shown without usable saved geometry it is centred, and KeepOnScreen then
 * corrects whatever position resulted.
 */
#include "gui/services/DialogBase.h"

#include <QMainWindow>
#include <QStyle>

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/WidgetUtils.h"
#include "serialization/StateManager.h"

namespace mw::gui {

QString detail::GetShortClassName(const std::type_info& type)
{
    const QString name = QString::fromStdString(boost::core::demangle(type.name()));
    // Without a colon lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

std::unique_ptr<Transaction> detail::MakeDialogTransaction()
{
    // The same check as StartTransaction's, so that both fail alike without a project.
    ASSERT(GetProject());
    return std::make_unique<Transaction>(GetProject()->GetManager().GetTransactionManager(), TransactionFlags::None);
}

void detail::CentreOverMainWindow(QWidget& dialog)
{
    QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    if (owner == nullptr) {
        MainWindowServices* services = GetMainWindowServices();
        owner = services != nullptr ? services->GetWindow() : nullptr;
    }
    if (owner == nullptr || !owner->isVisible()) {
        return;
    }
    const QRect frame = dialog.frameGeometry();
    dialog.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame.size(), owner->frameGeometry()).topLeft());
}

void detail::KeepOnScreen(QWidget& dialog)
{
    const QRect frame = dialog.frameGeometry();
    const QRect placed = MoveOntoScreen(frame);
    if (placed == frame) {
        return;
    }
    // resize() excludes the window frame while move() includes it, so the frame's share is
    // subtracted: with a frame of 820x640 around 800x600, a placed size of 700x600 gives 680x560.
    dialog.resize(placed.size() - (frame.size() - dialog.size()));
    dialog.move(placed.topLeft());
}

}  // namespace mw::gui
