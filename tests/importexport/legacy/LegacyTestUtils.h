#pragma once

#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "legacy/LegacyArchiveBuilder.h"

namespace mw::importexport::test {

/// The text of what `action` throws, or "" when it returns.
inline std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

/// Writes archives into a folder of its own.
class LegacyFileTest : public ::testing::Test {
protected:
    std::string WriteFile(const std::string& bytes, const std::string& name = "project.mw5")
    {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    QTemporaryDir m_folder;
};

}  // namespace mw::importexport::test
