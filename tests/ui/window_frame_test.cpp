// The window's outer bounds on a real X display, where the window manager
// reports the frame it draws: the frame reported last counts, also when it
// changed after the window last moved or was resized (a window manager does
// so when it maximises a window just made anew). The test runs an X server
// of its own and plays the window manager's part in reporting frames.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/window_placement.h"

extern char** environ;

namespace ruleweave::test {

namespace {

// An X server of the test's own, on the first free display, for as long as
// the object lives.
class XServer {
public:
    XServer() {
        int ends[2];
        if (::pipe(ends) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> words{"Xvfb", "-displayfd",  "3",         "-screen",
                                       "0",    "1280x900x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char digit = 0;
        while (m_pid > 0 && ::read(ends[0], &digit, 1) == 1 && digit != '\n') {
            number += digit;
        }
        ::close(ends[0]);
        if (!number.empty()) {
            m_display = ":" + number;
        }
    }
    ~XServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The window manager's part: it says it reports frames, reports them and
// places windows.
class WindowManager {
public:
    WindowManager()
        : m_display(XOpenDisplay(nullptr)),
          m_extents(m_display ? XInternAtom(m_display, "_NET_FRAME_EXTENTS", False) : None) {}
    ~WindowManager() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool connected() const { return m_display != nullptr; }

    void announce() {
        const Atom supported = XInternAtom(m_display, "_NET_SUPPORTED", False);
        XChangeProperty(m_display, DefaultRootWindow(m_display), supported, XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&m_extents), 1);
        XSync(m_display, False);
    }

    void reportFrame(WId window, const QMargins& frame) {
        // In the order left, right, top, bottom.
        const long values[] = {frame.left(), frame.right(), frame.top(), frame.bottom()};
        XChangeProperty(m_display, window, m_extents, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 4);
        XSync(m_display, False);
    }

    void place(WId window, const QRect& client) {
        XMoveResizeWindow(m_display, window, client.x(), client.y(),
                          static_cast<unsigned>(client.width()),
                          static_cast<unsigned>(client.height()));
        XSync(m_display, False);
    }

private:
    Display* m_display;
    Atom m_extents;
};

WindowManager* g_windowManager = nullptr;

}  // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    // A window manager maximising a window places it first and reports its
    // smaller frame after that, here once the program has seen the window
    // move. The bounds kept are those of the new frame, whether the window
    // still shows (Exit) or has been closed.
    void theFrameReportedLastCounts_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("shown") << false;
        QTest::newRow("closed") << true;
    }
    void theFrameReportedLastCounts() {
        QFETCH(bool, closed);
        const QMargins normalFrame(1, 20, 1, 5);
        const QRect normal(201, 170, 600, 400);
        const QMargins maximisedFrame(0, 19, 0, 0);
        const QRect maximised(0, 19, 1280, 881);
        QWidget window;
        window.setGeometry(normal);
        const WindowPlacement placement(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        g_windowManager->reportFrame(window.winId(), normalFrame);
        g_windowManager->place(window.winId(), normal.translated(10, 10));
        QTRY_COMPARE(window.geometry(), normal.translated(10, 10));
        QCOMPARE(placement.outerBounds(), normal.translated(10, 10).marginsAdded(normalFrame));

        g_windowManager->place(window.winId(), maximised);
        QTRY_COMPARE(window.geometry(), maximised);
        g_windowManager->reportFrame(window.winId(), maximisedFrame);
        QTRY_COMPARE(window.windowHandle()->frameMargins(), maximisedFrame);
        if (closed) {
            QVERIFY(window.close());
        }

        QCOMPARE(placement.outerBounds(), QRect(0, 0, 1280, 900));
    }
};

}  // namespace ruleweave::test

int main(int argc, char** argv) {
    using namespace ruleweave::test;
    const XServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "No X server of the test's own (Xvfb) could be started.\n");
        return 1;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    WindowManager windowManager;
    if (!windowManager.connected()) {
        std::fprintf(stderr, "Cannot connect to the test's X server %s.\n",
                     server.display().c_str());
        return 1;
    }
    windowManager.announce();
    g_windowManager = &windowManager;
    QApplication application(argc, argv);
    WindowFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_frame_test.moc"
