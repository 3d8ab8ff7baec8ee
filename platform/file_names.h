#pragma once

#include <QByteArray>
#include <QString>

namespace ruleweave {

// File names are bytes; most are UTF-8, but a name from a shared drive may
// be Shift_JIS. In a QString each byte that is no part of valid UTF-8 is
// kept as the lone surrogate U+DC00 + byte, so that every name read from the
// system comes back to the very same bytes.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The name as the caption and the messages show it: each byte kept as a
// surrogate written "\xHH".
QString shownFileName(const QString& name);

}  // namespace ruleweave
