/*
 * Serves a fixed map of pages over loopback HTTP from the Qt event loop. Each accepted socket
 * collects its request until the headers are complete, gets one response and is then disconnected.
 * The paths asked for are recorded on the way, and their number decides when the server stops
 * listening.
 */
#include "tests/support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace ruleweave::test {

namespace {

// Enough for a browser's request line and headers.
constexpr qint64 kMaxRequestBytes = 64 * 1024;

// The no-store header keeps a browser from answering a repeated visit out of its cache, which
// would leave that visit unrecorded.
QByteArray response(const QByteArray& status, const QByteArray& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store"
           "\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(QMap<QString, QByteArray> pages)
    : m_pages(std::move(pages)) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

bool LoopbackHttpServer::listen() {
    // Port 0 lets the system choose a free port, so url() is meaningful only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

quint16 LoopbackHttpServer::unusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe's destructor closes the port again on return.
    return probe.serverPort();
}

void LoopbackHttpServer::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { answer(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket) {
    // Peeking leaves the bytes in the socket, so the next readyRead sees the request from its
    // beginning.
    const QByteArray request = socket->peek(kMaxRequestBytes);
    if (!request.contains("\r\n\r\n") && request.size() < kMaxRequestBytes) {
        return;  // the rest of the headers is still on its way
    }
    socket->readAll();
    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // A request line without a second word gives an empty path. A query string stays part of the
    // path, so it has to match the page's key too.
    const QString path = QString::fromLatin1(requestLine.value(1));
    m_requested.append(path);
    if (m_requested.size() >= kMaxRequests) {
        // Closing stops new connections only; the request that reached the limit is still answered
        // below.
        m_server.close();
    }
    const auto page = m_pages.constFind(path);
    socket->write(page != m_pages.cend() ? response("200 OK", *page)
                                         : response("404 Not Found", "<title>missing</title>"));
    // Qt sends what is still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
}

}  // namespace ruleweave::test
