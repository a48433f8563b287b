#include "gui/widgets/ProgressDialog.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/foundation/Exception.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

constexpr int kBarMaximum = 1000;

}  // namespace

ProgressDialog::ProgressDialog(const QString& text, QWidget* parent)
    : QDialog(parent), utils::ProgressObserver(DeferRegistration{})
{
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    layout->addWidget(label);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 0);
    m_progressBar->setMinimumWidth(300);
    layout->addWidget(m_progressBar);
    layout->addStretch();
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ProgressDialog::RequestCancel);

    // Reports may come from other threads at once, so only a finished dialog listens.
    Register();
}

ProgressDialog::~ProgressDialog()
{
    Unregister();
}

void ProgressDialog::Run(const Task& task)
{
    m_buttonBox->hide();
    RunTask([&task](std::atomic<bool>&) { task(); });
}

void ProgressDialog::RunTask(const CancellableTask& task)
{
    // The task may change the model: nothing else on this thread reads it until the join.
    const ModelWorkGuard guard(this);
    std::thread worker([this, &task] {
        try {
            task(m_cancelled);
        } catch (...) {
            m_exception = std::current_exception();
        }
        OnReport(1.0);
    });
    exec();
    worker.join();
    if (m_exception) {
        std::rethrow_exception(m_exception);
    }
}

int ProgressDialog::RunWithTimeout(const AsyncStart& start, std::chrono::milliseconds timeout)
{
    bool timedOut = false;
    QTimer::singleShot(timeout, Qt::CoarseTimer, this, [this, &timedOut] {
        timedOut = true;
        reject();
    });
    start(*this);
    const int result = exec();
    if (timedOut) {
        throw Exception(tr("Timed out"));
    }
    return result;
}

void ProgressDialog::RunHere(const PolledTask& task)
{
    struct Closer {
        ProgressDialog& dialog;
        ~Closer() { dialog.hide(); }
    } closer{*this};
    show();
    // Events are let through about 50 times a second: a task may poll far more often.
    QElapsedTimer sincePoll;
    sincePoll.start();
    bool first = true;
    const auto poll = [this, &sincePoll, &first] {
        if (first || sincePoll.elapsed() >= 20) {
            first = false;
            QCoreApplication::processEvents();
            sincePoll.restart();
        }
        if (m_cancelled) {
            throw utils::UserCancelledException();
        }
    };
    task(poll);
}

void ProgressDialog::OnReport(double fraction) noexcept
{
    if (std::isnan(fraction)) {
        return;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == 1.0) {
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    }
    if (!m_determinate.exchange(true)) {
        QMetaObject::invokeMethod(m_progressBar, "setMaximum", Qt::QueuedConnection, Q_ARG(int, kBarMaximum));
    }
    const int value = static_cast<int>(fraction * kBarMaximum);
    int previous = m_previousValue.load();
    // Several threads may report at once: only the one that moves the bar forward posts.
    do {
        if (value <= previous) {
            return;
        }
    } while (!m_previousValue.compare_exchange_weak(previous, value));
    // The bar takes the latest value when the call arrives, so posts that overtake each
    // other between reporting threads still never move it back.
    QMetaObject::invokeMethod(
        m_progressBar, [this] { m_progressBar->setValue(m_previousValue.load()); }, Qt::QueuedConnection);
}

void ProgressDialog::OnBusy(bool busy) noexcept
{
    QMetaObject::invokeMethod(
        m_progressBar,
        [this, busy] {
            if (busy) {
                m_progressBar->setRange(0, 0);
            } else if (m_determinate) {
                m_progressBar->setRange(0, kBarMaximum);
                m_progressBar->setValue(m_previousValue.load());
            }
        },
        Qt::QueuedConnection);
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape asks the operation to stop; only its end closes the dialog.
        RequestCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressDialog::RequestCancel()
{
    m_cancelled = true;
    m_buttonBox->setEnabled(false);
}

}  // namespace mw::gui
