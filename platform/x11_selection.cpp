/*
 * Reads the clipboard's text through a small window of its own, to which the selection's owner
 * hands the data as a property. readClipboardSelection() first asks which targets are offered,
 * rules out copied files, then converts to the first text target it finds in its list.
 * Transfer::convert() carries each of these requests: it sends it, waits for the answer, takes the
 * property and, for an INCR value, goes on piece by piece. All conversions share one window and
 * one property, so they must run one after another, and the deadline their waits keep to is set
 * once at the start.
 */
#include "x11_selection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ruleweave {

namespace {

using Clock = std::chrono::steady_clock;

// More than this is no clipboard text the loaders would take.
constexpr std::size_t kMostBytes = std::size_t{64} << 20;

// libxcb allocates replies and events with malloc, so they must go back through free().
struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

class Transfer {
public:
    Transfer(xcb_connection_t* connection, xcb_window_t window, Clock::time_point deadline)
        : m_connection(connection), m_window(window), m_deadline(deadline) {}

    xcb_atom_t atom(const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    // The selection converted to `target`: its bytes and their type, or
    // nothing where the owner refused, went away or took too long.
    struct Value {
        xcb_atom_t type = XCB_ATOM_NONE;
        std::string bytes;
    };
    std::optional<Value> convert(xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property,
                                 xcb_atom_t incr) {
        xcb_convert_selection(m_connection, m_window, selection, target, property,
                              XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        for (;;) {
            const Reply<xcb_generic_event_t> event = nextEvent();
            if (!event) {
                return std::nullopt;
            }
            // The top bit marks an event sent by another client, as this answer is: 31 arrives as
            // 159, and 159 & 0x7F is 31 again.
            if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
                continue;
            }
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor != m_window || notify->selection != selection ||
                notify->target != target) {
                continue;
            }
            // The owner answers with no property when it cannot convert to the target.
            if (notify->property == XCB_ATOM_NONE) {
                return std::nullopt;
            }
            break;
        }
        // For a value of type INCR this deletes the announcement, which tells the owner to put the
        // first piece.
        std::optional<Value> value = takeProperty(property);
        if (!value || value->type != incr) {
            return value;
        }
        // In pieces: each one put in the property once the last is taken.
        Value whole;
        for (;;) {
            if (!waitForNewValue(property)) {
                return std::nullopt;
            }
            const std::optional<Value> piece = takeProperty(property);
            if (!piece) {
                return std::nullopt;
            }
            // An empty piece is the end mark: ab, c and an empty one give abc.
            if (piece->bytes.empty()) {
                return whole;
            }
            whole.type = piece->type;
            whole.bytes += piece->bytes;
            if (whole.bytes.size() > kMostBytes) {
                return std::nullopt;
            }
        }
    }

private:
    // The next event before the deadline; nothing after it or on a broken connection.
    Reply<xcb_generic_event_t> nextEvent() {
        for (;;) {
            // xcb may already have read events into its own queue, where poll() on the descriptor
            // would not show them, so the queue is looked at first.
            if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                return Reply<xcb_generic_event_t>(event);
            }
            if (xcb_connection_has_error(m_connection) != 0) {
                return nullptr;
            }
            // Worked out anew each time round, so events that are passed over do not extend the
            // wait. Less than a millisecond counts as none, and one poll() lasts a second at most
            // before the connection is checked again.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (left.count() <= 0) {
                return nullptr;
            }
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        }
    }

    bool waitForNewValue(xcb_atom_t property) {
        for (;;) {
            const Reply<xcb_generic_event_t> event = nextEvent();
            if (!event) {
                return false;
            }
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
                continue;
            }
            // Taking the property raises an event too, with the state for a deletion; only a new
            // value means the next piece is there.
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == m_window && notify->atom == property &&
                notify->state == XCB_PROPERTY_NEW_VALUE) {
                return true;
            }
        }
    }

    // The property's whole value, deleted as it is taken (which asks an
    // owner sending pieces for the next).
    std::optional<Value> takeProperty(xcb_atom_t property) {
        // The length counts units of 4 bytes: 64 MiB / 4 + 1 = 16777217. A longer value leaves
        // bytes_after above zero and counts as a failure; the server deletes the property only
        // when it has returned the value to its end.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             static_cast<std::uint32_t>(kMostBytes / 4 + 1));
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr));
        if (!reply || reply->bytes_after != 0) {
            return std::nullopt;
        }
        Value value;
        value.type = reply->type;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        value.bytes.assign(bytes,
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        xcb_flush(m_connection);
        return value;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    Clock::time_point m_deadline;
};

std::vector<xcb_atom_t> atomsOf(const std::string& bytes) {
    // A target list is 32-bit atoms one after another: 12 bytes give 3, and a remainder of less
    // than 4 bytes is dropped.
    std::vector<xcb_atom_t> atoms(bytes.size() / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), bytes.data(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
}

bool offers(const std::vector<xcb_atom_t>& targets, xcb_atom_t atom) {
    return atom != XCB_ATOM_NONE &&
           std::find(targets.begin(), targets.end(), atom) != targets.end();
}

// A URL list of local files only, as a file manager copies files.
bool onlyLocalFiles(const std::string& uriList) {
    // Stays false for a list that is empty or holds only # comments, so such a list does not count
    // as copied files.
    bool any = false;
    std::size_t start = 0;
    while (start < uriList.size()) {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos) {
            end = uriList.size();
        }
        std::string line = uriList.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() != '#') {
            if (line.rfind("file:", 0) != 0) {
                return false;
            }
            any = true;
        }
        start = end + 1;
    }
    return any;
}

// ISO 8859-1, as STRING holds it, in UTF-8.
std::string latin1ToUtf8(const std::string& latin1) {
    std::string utf8;
    for (const char byte : latin1) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            utf8 += byte;
        } else {
            // 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. Two bytes are enough for every
            // code up to 0xFF.
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

SelectionText readClipboardSelection(const std::string& display, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    SelectionText result;
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber));
    // xcb_connect() gives an object even when it fails, and that one must be disconnected too; the
    // outcome is still NoDisplay here.
    if (xcb_connection_has_error(connection.get()) != 0) {
        return result;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // The roots come as a list to step through; a screen number beyond its end leaves rem at 0.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return result;
    }
    const xcb_window_t window = xcb_generate_id(connection.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Never mapped: it only receives the property. Without the property change mask
    // waitForNewValue() would hear of no piece.
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual,
                      XCB_CW_EVENT_MASK, &events);

    Transfer transfer(connection.get(), window, deadline);
    const xcb_atom_t clipboard = transfer.atom("CLIPBOARD");
    const xcb_atom_t targetsAtom = transfer.atom("TARGETS");
    const xcb_atom_t incr = transfer.atom("INCR");
    const xcb_atom_t property = transfer.atom("RULEWEAVE_CLIPBOARD");
    const xcb_atom_t utf8String = transfer.atom("UTF8_STRING");
    const xcb_atom_t utf8Plain = transfer.atom("text/plain;charset=utf-8");
    const xcb_atom_t plain = transfer.atom("text/plain");
    const xcb_atom_t gnomeFiles = transfer.atom("x-special/gnome-copied-files");
    const xcb_atom_t uriList = transfer.atom("text/uri-list");

    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection.get(), xcb_get_selection_owner(connection.get(), clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        result.outcome = SelectionText::Outcome::NoText;
        return result;
    }
    // Set ahead of the conversions so that an early return after a broken transfer reports it.
    result.outcome = SelectionText::Outcome::Failed;
    const auto offered = transfer.convert(clipboard, targetsAtom, property, incr);
    if (!offered) {
        return result;
    }
    const std::vector<xcb_atom_t> targets = atomsOf(offered->bytes);
    // The offer of this target is enough to tell a file manager's copy, so nothing is converted.
    if (offers(targets, gnomeFiles)) {
        result.outcome = SelectionText::Outcome::NoText;
        return result;
    }
    // A list with a web address in it goes on to the text targets, as does an empty one.
    if (offers(targets, uriList)) {
        const auto urls = transfer.convert(clipboard, uriList, property, incr);
        if (!urls) {
            return result;
        }
        if (onlyLocalFiles(urls->bytes)) {
            result.outcome = SelectionText::Outcome::NoText;
            return result;
        }
    }
    // Targets that name UTF-8 come first and Latin-1 last. The first one offered decides: if its
    // transfer fails, no other is tried.
    for (const xcb_atom_t target : {utf8String, utf8Plain, plain, xcb_atom_t{XCB_ATOM_STRING}}) {
        if (!offers(targets, target)) {
            continue;
        }
        const auto text = transfer.convert(clipboard, target, property, incr);
        if (!text) {
            return result;
        }
        result.outcome = SelectionText::Outcome::Text;
        result.bytes = target == XCB_ATOM_STRING ? latin1ToUtf8(text->bytes) : text->bytes;
        return result;
    }
    result.outcome = SelectionText::Outcome::NoText;
    return result;
}

}  // namespace ruleweave
