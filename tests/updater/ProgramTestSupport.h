#pragma once

#include <functional>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace mw::updater::test {

/// Settings, data and temporary folders of the tests' updater program under `root`, with the
/// trusted key `keyFile`.
QProcessEnvironment MakeProgramEnvironment(const QString& root, const QString& keyFile);

/// Runs `program` with `arguments` to its end; `descriptor`, when not -1, is handed to it as
/// descriptor 3. Returns the exit code, or -1 when it did not end normally.
int RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               int descriptor = -1);

}  // namespace mw::updater::test
