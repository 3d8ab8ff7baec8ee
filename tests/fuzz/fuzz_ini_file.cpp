// The settings-file reader on arbitrary bytes as the file: every read gives
// an answer within its limits, a write changes the key written and nothing
// another read can see, and the file saved reads the same.

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "platform/ini_file.h"
#include "tests/support/fuzz_check.h"

using namespace ruleweave;

namespace {

struct Key {
    QString section;
    QString key;
};

const std::vector<Key>& keys() {
    static const std::vector<Key> all = {
        {"Form", "Top"},           {"Form", "Left"},           {"Form", "Width"},
        {"Form", "Height"},        {"Form", "InitMax"},        {"Attribute", "FontName"},
        {"Attribute", "FontSize"}, {"Attribute", "FontStyle"}, {"Attribute", "DataForm"},
        {"Attribute", "LineType"}, {"Attribute", "Encoding"},  {"attribute", "linetype"},
    };
    return all;
}

// In memory where there is such a folder: every write of the file is synced.
const QString& scratchPath() {
    static const QString path =
        (QDir(QStringLiteral("/dev/shm")).exists() ? QDir(QStringLiteral("/dev/shm"))
                                                   : QDir::temp())
            .filePath(QStringLiteral("ruleweave-fuzz-%1.INI").arg(::getpid()));
    return path;
}

// Each key's text and number; the text within its limit.
std::vector<QString> readAll(const IniFile& ini) {
    std::vector<QString> values;
    for (const Key& key : keys()) {
        const QString text = ini.readString(key.section, key.key, QStringLiteral("<none>"));
        FUZZ_CHECK(utf8ToCp932(text.toStdString()).bytes.size() <=
                   static_cast<std::size_t>(IniFile::kMaxStringBytes));
        const int number = ini.readInteger(key.section, key.key, -12345);
        values.push_back(text + QLatin1Char('|') + QString::number(number));
    }
    return values;
}

bool isLineType(const Key& key) {
    return key.key.compare(QStringLiteral("LineType"), Qt::CaseInsensitive) == 0 &&
           key.section.compare(QStringLiteral("Attribute"), Qt::CaseInsensitive) == 0;
}

// The scratch file goes when the fuzzer ends.
struct ScratchRemover {
    ~ScratchRemover() { QFile::remove(scratchPath()); }
} g_scratchRemover;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(scratchPath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                   static_cast<qint64>(size));
    }
    IniFile ini(scratchPath());
    const std::vector<QString> before = readAll(ini);
    const int written = static_cast<int>(size * 7919) - 40000;
    ini.writeInteger(QStringLiteral("Attribute"), QStringLiteral("LineType"), written);
    FUZZ_CHECK(ini.readInteger(QStringLiteral("Attribute"), QStringLiteral("LineType"), 0) ==
               written);
    const std::vector<QString> after = readAll(ini);
    for (std::size_t i = 0; i < keys().size(); ++i) {
        if (!isLineType(keys()[i])) {
            FUZZ_CHECK(after[i] == before[i]);
        }
    }
    const QString face = QStringLiteral("ＭＳ ゴシック");
    ini.writeString(QStringLiteral("Attribute"), QStringLiteral("FontName"), face);
    FUZZ_CHECK(ini.readString(QStringLiteral("Attribute"), QStringLiteral("FontName"), {}) == face);
    // The file saved reads as the object did.
    const std::vector<QString> held = readAll(ini);
    ini.save();
    const IniFile saved(scratchPath());
    FUZZ_CHECK(readAll(saved) == held);
    return 0;
}
