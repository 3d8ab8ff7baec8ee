#pragma once

// Settings files the program neither reads nor writes: a FIFO (an open
// would wait for a writer), a device (endless) and a file far too large.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <sys/stat.h>

namespace ruleweave::test {

// The reason given for a settings file that is not a regular file.
inline QString notAFileReason() {
    return QStringLiteral("通常のファイルではありません (FIFO やデバイスなど)。");
}

// Rows of "kind" (for makeRefusedSettingsFile) and the "reason" given for it.
inline void addRefusedSettingsFileRows() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "FIFO" << notAFileReason();
    QTest::newRow("link to /dev/zero") << "/dev/zero" << notAFileReason();
    QTest::newRow("huge") << "huge"
                          << QStringLiteral(
                                 "設定ファイルとしては大きすぎます (1048576 "
                                 "バイトを超えています)。");
}

// Makes `path` a settings file of `kind`: a FIFO, a link to /dev/zero, or
// `start` followed by zeros to `hugeSize` bytes. False where it cannot.
inline bool makeRefusedSettingsFile(const QString& kind, const QString& path,
                                    const QByteArray& start, qint64 hugeSize) {
    if (kind == QLatin1String("FIFO")) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    if (kind == QLatin1String("/dev/zero")) {
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    QFile huge(path);
    return huge.open(QIODevice::WriteOnly) && huge.write(start) == start.size() &&
           huge.resize(hugeSize);
}

}  // namespace ruleweave::test
