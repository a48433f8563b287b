#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QWhatsThis>
#include <QWizard>

#include <boost/core/demangle.hpp>

#include "gui/foundation/Transaction.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/services/ActionManager.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace detail {
/// The text after the last ':' of a type name: "ObjectDialog" for mw::gui::ObjectDialog.
QString GetShortClassName(const std::type_info& type);
/// A plain transaction on the current project; fails "GetProject()" without one.
std::unique_ptr<Transaction> MakeDialogTransaction();
/// The dialog's place centred over the main window (its own parent's window when it has one).
void CentreOverMainWindow(QWidget& dialog);
/// Moves the dialog wholly onto the screen it overlaps most, or onto the nearest one.
void KeepOnScreen(QWidget& dialog);
}

/// The base of every dialog and wizard (T is QDialog or QWizard): title, size grip and
/// maximize button; its geometry kept under "<class>/geometry"; the help key and
/// what's-this mode open the application's help; the normal cursor while it lives, even
/// inside busy work; and a deferred Update().
template <class T>
class DialogBase : public T {
    static_assert(std::is_base_of_v<QDialog, T>);

public:
    explicit DialogBase(QWidget* parent) : DialogBase(QString(), parent) {}

    DialogBase(const QString& title, QWidget* parent)
        : T(parent), m_waitCursor(std::make_unique<WaitCursor>(true)), m_updateTimer(new QTimer(this))
    {
        this->setWindowTitle(title);
        this->setSizeGripEnabled(true);
        this->setWindowFlag(Qt::WindowMaximizeButtonHint);
        if constexpr (std::is_same_v<T, QWizard>) {
            this->setWizardStyle(QWizard::ModernStyle);
        }
        m_updateTimer->setSingleShot(true);
        QObject::connect(m_updateTimer, &QTimer::timeout, this, [this] { Update(); });
    }

    /// Refills the dialog's contents; empty here.
    virtual void Update() {}

    /// Update() once from the event loop, however often this is called before.
    void ScheduleUpdate() { m_updateTimer->start(0); }

    void setVisible(bool visible) override
    {
        // Kept while the window is still shown: once it is hidden, a window manager may report
        // another place for it (the screen's corner).
        if (!visible && this->isVisible()) {
            QSettings().setValue(GetGeometryKey(), this->saveGeometry());
        }
        T::setVisible(visible);
    }

protected:
    bool event(QEvent* event) override
    {
        const bool help = event->type() == QEvent::EnterWhatsThisMode ||
                          (event->type() == QEvent::KeyPress &&
                           static_cast<QKeyEvent*>(event)->matches(QKeySequence::HelpContents));
        if (!help) {
            const bool handled = T::event(event);
            // Content that grows after the dialog opened (a list of problems) grows it past the
            // screen's edge unless it is moved back.
            if (event->type() == QEvent::LayoutRequest && this->isVisible()) {
                detail::KeepOnScreen(*this);
            }
            return handled;
        }
        // Without a registered help action the key does nothing.
        if (QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("Help"))) {
            action->trigger();
        }
        QWhatsThis::leaveWhatsThisMode();
        return true;
    }

    void showEvent(QShowEvent* event) override
    {
        bool first = false;
        if (!m_shown) {
            m_shown = true;
            first = true;
            this->resize(0, 0);
            this->adjustSize();
        }
        if (!this->restoreGeometry(QSettings().value(GetGeometryKey()).toByteArray()) && first) {
            detail::CentreOverMainWindow(*this);
        }
        detail::KeepOnScreen(*this);
        T::showEvent(event);
    }

    /// Where the geometry is kept: "<class>/geometry".
    QString GetGeometryKey() const
    {
        return QStringLiteral("%1/geometry").arg(detail::GetShortClassName(typeid(*this)));
    }

private:
    std::unique_ptr<WaitCursor> m_waitCursor;
    QTimer* m_updateTimer;
    bool m_shown = false;
};

/// A dialog whose edits run in one GUI transaction for its whole life: accepted, it
/// commits under its window title; otherwise everything is rolled back when it goes.
/// Needs a current project, as StartTransaction does ("GetProject()").
template <class T>
class KernelDialogBase : public DialogBase<T> {
public:
    KernelDialogBase(const QString& title, QWidget* parent)
        : DialogBase<T>(title, parent), m_transaction(detail::MakeDialogTransaction())
    {
    }

    /// Accepted, or throws UserCancelledException; the transaction is committed only when
    /// accepted, so a kernel dialog is executed once.
    int exec() override
    {
        if (T::exec() == QDialog::Accepted) {
            m_transaction->Commit(GetStepText());
            return QDialog::Accepted;
        }
        MW_THROW(utils::UserCancelledException());
    }

    /// Commits what was changed so far under `message` and goes on in a fresh transaction.
    virtual void CommitAndRestart(const QString& message)
    {
        m_transaction->Commit(message);
        m_transaction = detail::MakeDialogTransaction();
    }

    /// Takes back everything changed since the dialog opened or last committed, and goes on
    /// in a fresh transaction: for a run that failed while the dialog stays open.
    void RollBackAndRestart()
    {
        m_transaction.reset();
        m_transaction = detail::MakeDialogTransaction();
    }

protected:
    /// What the history calls the dialog's step: its title.
    virtual QString GetStepText() const { return this->windowTitle(); }

private:
    std::unique_ptr<Transaction> m_transaction;
};

}  // namespace mw::gui
