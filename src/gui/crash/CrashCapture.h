#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

namespace mw::gui {

/// The release, environment and platform of the crash events of this build.
QJsonObject MakeCrashEventDefaults();

/// Crash capture for the whole run: its construction stores the crashes of earlier runs as
/// reports and starts capture, its destruction ends capture. It stays at one place in
/// memory while it lives.
class CrashCapture {
public:
    CrashCapture(const CrashCapture&) = delete;
    CrashCapture& operator=(const CrashCapture&) = delete;
    ~CrashCapture();

    bool IsStarted() const { return m_started; }
    const QString& GetCrashFolder() const { return m_crashFolder; }

private:
    friend CrashCapture InitializeCrashCapture(const QString& crashFolder, const QJsonObject& defaults);
    friend void CloseCrashCapture(CrashCapture& capture) noexcept;
    CrashCapture(const QString& crashFolder, const QJsonObject& defaults);

    QString m_crashFolder;
    bool m_started = false;
};

/// Starts capture for the crash folder (none when it is empty) with the event defaults.
CrashCapture InitializeCrashCapture(const QString& crashFolder, const QJsonObject& defaults);
/// Ends capture when it was started; never throws.
void CloseCrashCapture(CrashCapture& capture) noexcept;
/// Stores the crash of one envelope left by an earlier run; logs when that fails.
void HandleCrashEnvelope(QByteArrayView envelope, const QString* crashFolder);
/// Stores the crash of a serialised envelope as a report; false when it is refused.
bool ImportCrash(const QString& crashFolder, QByteArrayView envelope);

}  // namespace mw::gui
