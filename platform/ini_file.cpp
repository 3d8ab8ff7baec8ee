#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp932.h"
#include "core/file_descriptor.h"
#include "platform/file_replacing.h"
#include "platform/folder_lock.h"
#include "platform/settings_read.h"
#include "platform/system_errors.h"

namespace ruleweave {

namespace {

// A line of the file in code page 932 and the line end it had: "\r\n", "\n",
// or nothing for a last line without one. Lines are written back with their
// own line ends, so a file keeps the bytes of every line not written.
struct Line {
    std::string text;
    std::string end = "\r\n";
};
using Lines = std::vector<Line>;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

const QString kLockedTooLong = QStringLiteral(
    "ほかのプログラムが設定ファイルをロックしたままなので、設定を保存しませんでした。");

bool isBlank(char byte) {
    return byte == ' ' || byte == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Where `wanted` first occurs as a character of its own, not as the second
// byte of a double-byte character ("]" and "\" can be one).
std::size_t findCharacter(std::string_view text, char wanted) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == wanted) {
            return i;
        }
        if (isShiftJisLeadByte(text[i])) {
            ++i;
        }
    }
    return kNone;
}

QString decode(std::string_view cp932) {
    return QString::fromStdString(cp932ToUtf8(cp932));
}

std::string encode(const QString& text) {
    return utf8ToCp932(text.toStdString()).bytes;
}

bool sameName(std::string_view cp932, const QString& name) {
    return decode(trimBlanks(cp932)).compare(name, Qt::CaseInsensitive) == 0;
}

// "[Name]": the name; nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    return line.substr(0, findCharacter(line, ']'));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// "Key=Value": both parts; nothing for sections, comments and other lines.
std::optional<Entry> entryOf(std::string_view line) {
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = trimmed.find('=');  // '=' is never a second byte
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Entry{trimBlanks(trimmed.substr(0, equals)), trimBlanks(trimmed.substr(equals + 1))};
}

struct Place {
    std::size_t section = kNone;  // the section's header line
    std::size_t key = kNone;      // the key's line
    std::size_t end = kNone;      // after the section's last line that is not blank
};

// The first section of that name and the first line of the key within it.
Place find(const Lines& lines, const QString& section, const QString& key) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i].text)) {
            if (place.section != kNone) {
                break;
            }
            if (sameName(*name, section)) {
                place.section = i;
                place.end = i + 1;
            }
            continue;
        }
        if (place.section == kNone) {
            continue;
        }
        if (!trimBlanks(lines[i].text).empty()) {
            place.end = i + 1;
        }
        const auto entry = entryOf(lines[i].text);
        if (place.key == kNone && entry && sameName(entry->key, key)) {
            place.key = i;
        }
    }
    return place;
}

Lines linesOf(std::string_view rest) {
    Lines lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        Line line{std::string(rest.substr(0, end)), end == std::string_view::npos ? "" : "\n"};
        if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r\n";
        }
        lines.push_back(std::move(line));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return lines;
}

QByteArray bytesOf(const Lines& lines) {
    QByteArray bytes;
    for (const Line& line : lines) {
        bytes.append(line.text.data(), static_cast<qsizetype>(line.text.size()));
        bytes.append(line.end.data(), static_cast<qsizetype>(line.end.size()));
    }
    return bytes;
}

// Reads the file's lines into `lines`: none where there is no such file, or
// where the file is not taken (readSettingsFile).
SettingsRead readLines(const QString& path, Lines& lines) {
    lines.clear();
    SettingsRead read = readSettingsFile(path);
    if (read.read()) {
        lines = linesOf(read.bytes);
    }
    read.bytes.clear();
    return read;
}

// Gives `key` in `section` the value `value`: a key found keeps its spelling
// and its line end; new lines end in CR LF, and a last line without a line
// end gets one before a line goes in after it.
void setValue(Lines& lines, const QString& section, const QString& key, const QString& value) {
    const Place place = find(lines, section, key);
    const std::string newValue = encode(value);
    if (place.key != kNone) {
        Line& line = lines[place.key];
        line.text = std::string(entryOf(line.text)->key) + '=' + newValue;
        return;
    }
    const std::size_t at = place.section != kNone ? place.end : lines.size();
    if (at > 0 && lines[at - 1].end.empty()) {
        lines[at - 1].end = "\r\n";
    }
    Lines added;
    if (place.section == kNone) {
        added.push_back(Line{'[' + encode(section) + ']'});
    }
    added.push_back(Line{encode(key) + '=' + newValue});
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

std::optional<std::string> readValue(const Lines& lines, const QString& section,
                                     const QString& key) {
    const Place place = find(lines, section, key);
    if (place.key == kNone) {
        return std::nullopt;
    }
    std::string_view value = entryOf(lines[place.key].text)->value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(leadingCharacters(value, IniFile::kMaxStringBytes));
}

std::optional<std::uint32_t> digitValue(char digit, int base) {
    std::uint32_t value = 0;
    if (digit >= '0' && digit <= '9') {
        value = static_cast<std::uint32_t>(digit - '0');
    } else if (digit >= 'a' && digit <= 'f') {
        value = static_cast<std::uint32_t>(digit - 'a' + 10);
    } else if (digit >= 'A' && digit <= 'F') {
        value = static_cast<std::uint32_t>(digit - 'A' + 10);
    } else {
        return std::nullopt;
    }
    if (value >= static_cast<std::uint32_t>(base)) {
        return std::nullopt;
    }
    return value;
}

// Hexadecimal covers the 32 bits, so "$FFFFFFFF" is -1; decimal must fit an int.
std::optional<int> parseInteger(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    int base = 10;
    bool negative = false;
    if (text.substr(0, 1) == "$") {
        base = 16;
        text.remove_prefix(1);
    } else if (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X") {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t value = 0;
    for (const char digit : text) {
        const auto next = digitValue(digit, base);
        if (!next) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + *next;
        if (value > limit) {
            return std::nullopt;
        }
    }
    if (base == 16) {
        return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }
    const auto magnitude = static_cast<std::int64_t>(value);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

IniFileError::IniFileError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("%1 に書き込めません\n%2")
                             .arg(QDir::toNativeSeparators(path), reason)
                             .toStdString()) {}

struct IniFile::Contents {
    Lines lines;
    QString refusal;  // why the file was not read
};

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile::~IniFile() = default;

const IniFile::Contents& IniFile::contents() const {
    if (!m_contents) {
        // A file that cannot be read gives the defaults, as a missing one does.
        m_contents = std::make_unique<Contents>();
        const SettingsRead read = readLines(m_path, m_contents->lines);
        // A file that cannot be read gives the defaults too, but save() says why.
        if (read.outcome != SettingsRead::Outcome::Unreadable) {
            m_contents->refusal = settingsRefusal(read);
        }
        // Keys written before the first read read as written.
        for (const Write& write : m_writes) {
            setValue(m_contents->lines, write.section, write.key, write.value);
        }
    }
    return *m_contents;
}

QString IniFile::refusal() const {
    return contents().refusal;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const auto value = readValue(contents().lines, section, key);
    return value ? decode(*value) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const auto value = readValue(contents().lines, section, key);
    if (!value) {
        return defaultValue;
    }
    return parseInteger(*value).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    m_writes.push_back({section, key, value});
    if (m_contents) {
        setValue(m_contents->lines, section, key, value);
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() {
    if (m_writes.empty()) {
        return;
    }
    const FolderLock lock(QFileInfo(m_path).path(), kLockWait);
    if (!lock.held()) {
        throw IniFileError(m_path, kLockedTooLong);
    }
    auto saved = std::make_unique<Contents>();
    const SettingsRead read = readLines(m_path, saved->lines);
    if (!read.read()) {
        throw IniFileError(m_path, settingsRefusal(read));
    }
    for (const Write& write : m_writes) {
        setValue(saved->lines, write.section, write.key, write.value);
    }
    const FileReplaceResult written = replaceFileContents(m_path, bytesOf(saved->lines));
    if (!written.ok()) {
        throw IniFileError(m_path, written.reason);
    }
    m_writes.clear();
    m_contents = std::move(saved);
}

}  // namespace ruleweave
