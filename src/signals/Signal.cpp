#include "signals/Signal.h"

namespace mw::signals {

void SignalBase::AddToObserver(const Observer& observer, SignalBase* signal)
{
    observer.m_signals.insert(signal);
}

void SignalBase::RemoveFromObserver(const Observer& observer, SignalBase* signal)
{
    observer.m_signals.erase(signal);
}

Observer::~Observer()
{
    DisconnectAll();
}

void Observer::DisconnectAll()
{
    const auto signals = m_signals;
    for (SignalBase* signal : signals) {
        signal->Disconnect(*this);
    }
}

}  // namespace mw::signals
