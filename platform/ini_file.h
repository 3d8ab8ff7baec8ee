#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ruleweave {

// A settings file that cannot be written. The message names the file and
// says why.
class IniFileError : public std::runtime_error {
public:
    IniFileError(const QString& path, const QString& reason);
};

// A settings file in the Windows profile format, in code page 932:
// "[Section]" lines, each followed by "Key=Value" lines.
//
// Sections and keys are found without regard to case; a missing file,
// section or key gives the default. The file is read once, at the first
// read. Writes change the object's copy, and save() writes them to the file
// at once: under a lock that other programs saving the same file take too,
// it reads the file as it is then, makes the same writes in it (creating the
// file, the section or the key where missing, leaving the lines not written
// as they are) and replaces it. So the keys one program saves are never
// mixed with another's, and nothing another program wrote meanwhile is lost.
class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& fileName() const { return m_path; }

    // Why the file is neither read (it gives the defaults) nor written: it is
    // no regular file (a FIFO, a device) or too large for a settings file.
    // Empty for any other file, one that cannot be read included.
    QString refusal() const;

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

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // "1" for true, "0" for false.
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes the keys written so far to the file. Throws IniFileError where
    // it cannot, and also where the file exists but cannot be read: it is
    // then left as it is, since writing it would lose what it holds.
    void save();

    static constexpr int kMaxStringBytes = 2047;
    // How long save() waits for another program's save to end; a lock held
    // longer is a program that hangs, and the keys are then not written.
    static constexpr std::chrono::milliseconds kLockWait{3000};

private:
    struct Contents;
    const Contents& contents() const;

    struct Write {
        QString section;
        QString key;
        QString value;
    };

    QString m_path;
    mutable std::unique_ptr<Contents> m_contents;  // read at the first read
    std::vector<Write> m_writes;                   // in order, for save()
};

}  // namespace ruleweave
