#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace mw::gui::test {

/// The text of the newest log file in the logs folder under `dataFolder`, empty when none.
inline QString ReadNewestLog(const QString& logFolder)
{
    const QStringList files = QDir(logFolder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    if (files.isEmpty()) {
        return {};
    }
    QFile file(QDir(logFolder).filePath(files.front()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace mw::gui::test
