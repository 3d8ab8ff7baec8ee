#pragma once

#include <QString>

#include <cstddef>
#include <string>

namespace ruleweave {

// A settings file holds a few dozen lines: one far larger is no settings file.
inline constexpr std::size_t kMostSettingsBytes = std::size_t{1} << 20;

// What reading a settings file found.
struct SettingsRead {
    enum class Outcome {
        Read,        // `bytes` holds the file, or nothing where there is none
        Unreadable,  // the file is there but cannot be read: `error` says why
        NotAFile,    // a FIFO, a device, a folder: never waited on or read
        TooLarge,    // a regular file of more than kMostSettingsBytes
    };
    Outcome outcome = Outcome::Read;
    int error = 0;
    std::string bytes;
    bool read() const { return outcome == Outcome::Read; }
};

// Reads the settings file `path` without waiting on it: opened without
// waiting for a writer, read only where it is a regular file of a sane
// size, and no further than the size it had when it was opened.
SettingsRead readSettingsFile(const QString& path);

// Why a settings file was not taken, for a message; empty where it was read.
QString settingsRefusal(const SettingsRead& read);

}  // namespace ruleweave
