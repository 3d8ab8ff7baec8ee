/*
 * Converts file names between raw bytes and QString, and into a printable form. decodeFileName
 * takes stretches of valid UTF-8 as text and turns each byte outside them into one unit above
 * kEscapedByte. encodeFileName and shownFileName find those units through isEscapedByte, so all
 * three depend on the same constant and range.
 */
#include "file_names.h"

#include "core/utf8_sequence.h"

namespace ruleweave {

namespace {

constexpr char16_t kEscapedByte = 0xDC00;

bool isEscapedByte(QChar unit) {
    // The range starts at 0x80 because an ASCII byte is valid UTF-8 by itself and is never
    // escaped.
    return unit.unicode() >= kEscapedByte + 0x80 && unit.unicode() <= kEscapedByte + 0xFF;
}

}  // namespace

QString decodeFileName(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
    QString name;
    name.reserve(bytes.size());
    std::size_t i = 0;
    while (i < size) {
        const std::size_t run = asciiRunEnd(data, i, size);
        std::size_t valid = run;
        while (valid < size) {
            const std::size_t length = utf8At(data, valid, size).length;
            if (length == 0) {
                break;
            }
            valid = asciiRunEnd(data, valid + length, size);
        }
        name += QString::fromUtf8(bytes.constData() + i, static_cast<qsizetype>(valid - i));
        if (valid < size) {
            // Only one byte is escaped before decoding resumes: 41 83 42 becomes A, U+DC83, B.
            name += QChar(static_cast<char16_t>(kEscapedByte + data[valid]));
            ++valid;
        }
        i = valid;
    }
    return name;
}

QByteArray encodeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isEscapedByte(name[i])) {
            // Text waiting since the last escaped byte goes out first, to keep the order; between
            // two adjacent escaped bytes it is empty.
            bytes += QStringView(name).mid(from, i - from).toUtf8();
            bytes += static_cast<char>(name[i].unicode() - kEscapedByte);
            from = i + 1;
        }
    }
    bytes += QStringView(name).mid(from).toUtf8();
    return bytes;
}

QString shownFileName(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for (const QChar unit : name) {
        if (isEscapedByte(unit)) {
            const int byte = unit.unicode() - kEscapedByte;
            shown += QStringLiteral("\\x") +
                     QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            shown += unit;
        }
    }
    return shown;
}

}  // namespace ruleweave
