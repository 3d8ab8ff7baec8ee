// The clipboard on a real X display, owned by another program that answers
// as the test scripts it: at once, in pieces (INCR), in pieces too slow, not
// at all, with a refusal, or with files. The whole transfer has one bound.
// The test runs an X server of its own.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QtTest>

#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ansi_clipboard.h"
#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/window_fixture.h"
#include "tests/support/x_server.h"

namespace ruleweave::test {

namespace {

// How the other program answers a request for its text.
struct Answer {
    // TARGETS is answered alike for each kind but Files, which adds a URI list. Refuse and Mute
    // therefore still offer text and fail only once it is asked for, which is what tells a failed
    // transfer from a clipboard without text.
    enum class Kind { Whole, Pieces, Mute, Refuse, Files };
    Kind kind = Kind::Whole;
    std::string text;
    // Read only for Pieces, where it must be above 0: a piece of no bytes ends the transfer.
    std::size_t pieceSize = 0;
    // Slept before each piece, the empty last one included.
    std::chrono::milliseconds betweenPieces{0};
};

// Another program owning the clipboard, on a connection and thread of its own.
class ClipboardOwner {
public:
    explicit ClipboardOwner(Answer answer)
        : m_answer(std::move(answer)), m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // An input-only window that is never mapped: it exists to own the selection and to receive
        // the requests for it.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        m_uriList = atom("text/uri-list");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        // Started last, as serve() reads the window and the atoms set above without a lock.
        m_thread = std::thread([this] { serve(); });
    }
    ~ClipboardOwner() {
        // nextEvent() sees the flag within about 20 ms, though a pause between pieces is slept to
        // its end first. The join comes before the disconnect because the thread uses the
        // connection until it returns. Disconnecting destroys the window, which leaves the
        // clipboard without an owner.
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

private:
    // A round trip to the server, which creates the atom if it does not exist yet. The reply is
    // allocated by xcb and freed here.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    // The next event, which the caller must free, or null once the owner is being stopped. Events
    // already queued are taken before the wait on the socket, and the wait is cut at 20 ms so that
    // m_stop is looked at again.
    xcb_generic_event_t* nextEvent() {
        while (!m_stop) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                return event;
            }
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&readable, 1, 20);
        }
        return nullptr;
    }

    // `units` counts elements of `format` bits, not bytes: the INCR size is 1 unit of 32 bits,
    // text is one unit of 8 bits per byte. Nothing is flushed here; the caller does that, directly
    // or through notify().
    void put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, int format,
             const void* data, std::size_t units) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, type,
                            static_cast<std::uint8_t>(format), static_cast<std::uint32_t>(units),
                            data);
    }

    // Tells the requestor that its answer is ready in `property`, so the property must be written
    // before; XCB_ATOM_NONE means a refusal. The request's own time, selection and target are
    // handed back so that the requestor can match the answer to it.
    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    // Waits until the requestor has taken (deleted) the property.
    bool taken(xcb_window_t requestor, xcb_atom_t property) {
        while (xcb_generic_event_t* event = nextEvent()) {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // The mask drops the bit that marks events sent by another client. The type is tested
            // first, as the other fields mean something only in a property event.
            const bool deleted = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                 change->window == requestor && change->atom == property &&
                                 change->state == XCB_PROPERTY_DELETE;
            std::free(event);
            if (deleted) {
                return true;
            }
        }
        // Reached only when the owner is being stopped.
        return false;
    }

    void sendText(const xcb_selection_request_event_t& request) {
        const std::string& text = m_answer.text;
        if (m_answer.kind != Answer::Kind::Pieces) {
            put(request.requestor, request.property, m_utf8, 8, text.data(), text.size());
            notify(request, request.property);
            return;
        }
        // Selected before the INCR property is written, or its deletion could come before this
        // connection listens for it. Event masks are kept per client, so the requestor's own mask
        // stays as it is.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<std::uint32_t>(text.size());
        // The type INCR announces pieces; the value is the size of the text in bytes, not text
        // itself.
        put(request.requestor, request.property, m_incr, 32, &size, 1);
        notify(request, request.property);
        std::size_t sent = 0;
        for (;;) {
            // The first pass waits for the INCR property to be deleted, each later one for the
            // piece before.
            if (!taken(request.requestor, request.property)) {
                return;
            }
            std::this_thread::sleep_for(m_answer.betweenPieces);
            // With the 20 bytes of kText and pieces of 4, five pieces go out and then an empty
            // one. Cuts fall on bytes, not characters: the first piece holds 東 and one byte of 京,
            // so the receiver must join the pieces before decoding.
            const std::size_t piece = std::min(m_answer.pieceSize, text.size() - sent);
            put(request.requestor, request.property, m_utf8, 8, text.data() + sent, piece);
            xcb_flush(m_connection);
            // The empty property just written is how INCR marks the end, so the loop may stop only
            // after sending it.
            if (piece == 0) {
                return;
            }
            sent += piece;
        }
    }

    void serve() {
        while (xcb_generic_event_t* event = nextEvent()) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request.target == m_targets) {
                    std::vector<xcb_atom_t> offered{m_targets, m_utf8};
                    if (m_answer.kind == Answer::Kind::Files) {
                        offered.push_back(m_uriList);
                    }
                    put(request.requestor, request.property, XCB_ATOM_ATOM, 32, offered.data(),
                        offered.size());
                    notify(request, request.property);
                } else if (request.target == m_uriList) {
                    const std::string files = "file:///tmp/table.csv\r\n";
                    put(request.requestor, request.property, m_uriList, 8, files.data(),
                        files.size());
                    notify(request, request.property);
                } else if (m_answer.kind == Answer::Kind::Refuse) {
                    // Mute falls through both branches without any notify, so the asker has to
                    // wait out its own bound.
                    notify(request, XCB_ATOM_NONE);
                } else if (m_answer.kind != Answer::Kind::Mute) {
                    sendText(request);
                }
            }
            std::free(event);
        }
    }

    Answer m_answer;
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_incr = 0, m_uriList = 0;
    // Written by the destructor while the thread reads it, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const std::string kText = "東京,ｶﾅ\r\n1,2\r\n";

}  // namespace

class X11ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void theWholeTransferHasOneBound_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("betweenPieces");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("failed");
        using K = Answer::Kind;
        QTest::newRow("at once") << int(K::Whole) << 0 << 0 << true << false;
        // Six pauses of 50 ms, about 300 ms in all, against a bound of 1000 ms. The next row needs
        // eleven pauses of 400 ms, 4400 ms.
        QTest::newRow("pieces in time") << int(K::Pieces) << 4 << 50 << true << false;
        // Each piece well within the bound, all of them far past it.
        QTest::newRow("pieces too slow") << int(K::Pieces) << 2 << 400 << false << true;
        QTest::newRow("mute") << int(K::Mute) << 0 << 0 << false << true;
        QTest::newRow("refused") << int(K::Refuse) << 0 << 0 << false << true;
        // Text is offered beside the files and would be sent if asked for, so this row expects the
        // files to rule it out, and without counting that as a failure.
        QTest::newRow("files") << int(K::Files) << 0 << 0 << false << false;
    }
    void theWholeTransferHasOneBound() {
        QFETCH(int, kind);
        QFETCH(int, pieceSize);
        QFETCH(int, betweenPieces);
        QFETCH(bool, text);
        QFETCH(bool, failed);
        const ClipboardOwner owner(Answer{Answer::Kind(kind), kText, std::size_t(pieceSize),
                                          std::chrono::milliseconds(betweenPieces)});
        // The owner answers from its own thread, so this one may block in textBlock().
        AnsiClipboard clipboard(std::chrono::milliseconds(1000));
        QElapsedTimer asking;
        asking.start();

        const std::optional<std::string> block = clipboard.textBlock();

        const qint64 elapsed = asking.elapsed();
        QCOMPARE(block.has_value(), text);
        if (text) {
            QCOMPARE(QString::fromStdString(*block), QString::fromStdString(kText));
        }
        QCOMPARE(clipboard.transferFailed(), failed);
        // Leaves 500 ms over the bound for a slow machine, yet fails if the wait starts afresh
        // with each piece.
        QVERIFY2(elapsed < 1500, QByteArray::number(elapsed).constData());
    }

    void noOwnerIsNoText() {
        // Owned, then given up: the clipboard has no owner.
        { const ClipboardOwner owner(Answer{}); }
        AnsiClipboard clipboard(std::chrono::milliseconds(1000));
        QVERIFY(!clipboard.textBlock().has_value());
        QVERIFY(!clipboard.transferFailed());
    }

    // The window's own copy is no transfer: it comes as Qt holds it.
    void theProgramsOwnClipboardComesAtOnce() {
        QGuiApplication::clipboard()->setText(QStringLiteral("a,b"));
        // Ownership is confirmed by the X server, so events must run before it shows.
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
        AnsiClipboard clipboard(std::chrono::milliseconds(1000));
        QCOMPARE(clipboard.textBlock(), std::optional<std::string>("a,b"));
        QGuiApplication::clipboard()->clear();
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
    }

    // A spreadsheet's range whose heading holds a comma, owned by another
    // program, converts cell for cell on a first start.
    void aRangeWithACommaInItsHeadingConvertsOnAFirstStart() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        QVERIFY(window.AutoFormat1->isChecked());
        const ClipboardOwner owner(
            Answer{Answer::Kind::Whole, "品名\t単価(円, 税込)\t数量\r\nペン\t1,200\t3\r\n"});
        window.N13Click();
        QVERIFY(fixture.messages.isEmpty());
        // The heading's middle cell is 14 columns wide, kanji counting two each, and its comma
        // splits nothing; 1,200 is set right with nine spaces before it.
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("+----+--------------+----+\n"
                                                             "|品名|単価(円, 税込)|数量|\n"
                                                             "+----+--------------+----+\n"
                                                             "|ペン|         1,200|   3|\n"
                                                             "+----+--------------+----+\n"));
        QCOMPARE(window.StatusBar1->panelText(0), QStringLiteral("TAB"));
    }

    // Import says which it was: no text offered, or a transfer that failed.
    void importSaysWhyItHasNoText() {
        WindowFixture fixture;
        {
            // Each owner lives in a block of its own, so the first has given up the clipboard
            // before the second takes it. The messages are compared in that order, one for each
            // click.
            const ClipboardOwner owner(Answer{Answer::Kind::Refuse, kText});
            fixture.window->N13Click();
        }
        {
            const ClipboardOwner owner(Answer{Answer::Kind::Files, kText});
            fixture.window->N13Click();
        }
        QVERIFY(fixture.window->Memo1->toPlainText().isEmpty());
        QCOMPARE(fixture.messages,
                 (QStringList{QStringLiteral("クリップボードのデータを受け取れませんでした。"),
                              QStringLiteral("クリップボードにテキストデータがありません。")}));
    }
};

}  // namespace ruleweave::test

int main(int argc, char** argv) {
    using namespace ruleweave::test;
    // Declared before the application, so the server outlives Qt's connection to it. DISPLAY is
    // set before QApplication is made, and ClipboardOwner, connecting without a display name,
    // reads it too.
    const XServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "No X server of the test's own (Xvfb) could be started.\n");
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    X11ClipboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_clipboard_test.moc"
