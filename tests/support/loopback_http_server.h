#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace ruleweave::test {

// A small HTTP server on 127.0.0.1 for the browser tests: it serves a fixed
// set of pages, one request per connection, and stops answering after a
// bounded number of requests.
class LoopbackHttpServer {
public:
    // `pages` maps a path such as "/index.htm" to its HTML.
    explicit LoopbackHttpServer(QMap<QString, QByteArray> pages);

    // Listens on a free port of 127.0.0.1.
    [[nodiscard]] bool listen();
    QString url(const QString& path) const;
    // The paths asked for, in order.
    const QStringList& requestedPaths() const { return m_requested; }

    // A port of 127.0.0.1 that nothing listens on.
    static quint16 unusedPort();

private:
    void accept();
    void answer(QTcpSocket* socket);

    static constexpr int kMaxRequests = 100;

    QTcpServer m_server;
    QMap<QString, QByteArray> m_pages;
    QStringList m_requested;
};

}  // namespace ruleweave::test
