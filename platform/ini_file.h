#pragma once

#include <QString>

#include <stdexcept>

namespace ruleweave {

// A settings file that cannot be written. The message names the file.
class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString& path);
};

// A settings file in the Windows profile format, in code page 932:
// "[Section]" lines, each followed by "Key=Value" lines.
//
// Sections and keys are found without regard to case; a missing file,
// section or key gives the default. Every write reaches the file at once,
// creates the file, the section or the key where missing, and leaves the
// lines it does not write as they are. The object holds nothing but the path,
// so another program's changes between two calls are never lost.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString& fileName() const { return m_path; }

    // The text after "=", without blanks around it or a pair of enclosing
    // quotes, at most kMaxStringBytes bytes of code page 932.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Leading blanks skipped; hexadecimal after "0x", "0X" or "$", otherwise
    // decimal with an optional sign. A value that is not a whole number gives
    // the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer: any value but 0 is true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each throws IniFileError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // "1" for true, "0" for false.
    void writeBool(const QString& section, const QString& key, bool value);

    static constexpr int kMaxStringBytes = 2047;

private:
    QString m_path;
};

}  // namespace ruleweave
