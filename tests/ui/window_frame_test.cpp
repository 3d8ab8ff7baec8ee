// The window's outer bounds on a real X display, where the window manager
// reports the frame it draws: the frame reported last counts, also when it
// changed after the window last moved or was resized (a window manager does
// so when it maximises a window just made anew); and the first window's frame
// lies within the screen's work area. The test runs an X server of its own,
// with a panel along its bottom edge, and plays the window manager's part in
// reporting frames and placing windows. Its tests run at the scale factors 1
// and 2, each in a process of its own, as Qt reads the factor once.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include "tests/support/run_again.h"
#include "tests/support/window_fixture.h"
#include "tests/support/x_server.h"
#include "ui/window_placement.h"

// Xlib's macros (Status, None, Bool ...) after every header they could break.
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

extern char** environ;

namespace ruleweave::test {

namespace {

// The screen in device pixels, and the work area the window manager leaves
// free above a panel 30 pixels high.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
const QRect kWorkArea(0, 0, kScreenWidth, kScreenHeight - 30);

// Set in the process that runs the tests: the scale factor it runs at.
constexpr const char* kScaleOfRun = "QT_SCALE_FACTOR";

// The window manager's part: it says it reports frames and keeps a work area,
// reports frames and places windows, all in device pixels.
class WindowManager {
public:
    WindowManager()
        : m_display(XOpenDisplay(nullptr)),
          m_extents(m_display ? XInternAtom(m_display, "_NET_FRAME_EXTENTS", False) : None),
          m_workArea(m_display ? XInternAtom(m_display, "_NET_WORKAREA", False) : None) {}
    ~WindowManager() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool connected() const { return m_display != nullptr; }

    void announce() {
        const Window root = DefaultRootWindow(m_display);
        const Atom supported[] = {m_extents, m_workArea};
        XChangeProperty(m_display, root, XInternAtom(m_display, "_NET_SUPPORTED", False), XA_ATOM,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(supported), 2);
        const long area[] = {kWorkArea.x(), kWorkArea.y(), kWorkArea.width(), kWorkArea.height()};
        XChangeProperty(m_display, root, m_workArea, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(area), 4);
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

    // Where the window is on the screen: not reparented, its position is the
    // one it asked for.
    QRect clientBounds(WId window) {
        Window root = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XSync(m_display, False);
        XGetGeometry(m_display, window, &root, &x, &y, &width, &height, &border, &depth);
        return {x, y, static_cast<int>(width), static_cast<int>(height)};
    }

    // Frames a window as a window manager does that keeps the frame's top
    // left corner where the window asked to be (north-west gravity).
    void frame(WId window, const QMargins& frame) {
        reportFrame(window, frame);
        place(window, clientBounds(window).translated(frame.left(), frame.top()));
    }

private:
    Display* m_display;
    Atom m_extents;
    Atom m_workArea;
};

int scale() {
    return qEnvironmentVariableIntValue(kScaleOfRun);
}

QRect inDevicePixels(const QRect& bounds) {
    return {bounds.topLeft() * scale(), bounds.size() * scale()};
}

QMargins inDevicePixels(const QMargins& frame) {
    return frame * scale();
}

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
        // In device-independent pixels.
        const QMargins normalFrame(1, 20, 1, 5);
        const QRect normal(101, 70, 300, 200);
        const QMargins maximisedFrame(0, 19, 0, 0);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect maximised = screen.marginsRemoved(maximisedFrame);
        QWidget window;
        window.setGeometry(normal);
        const WindowPlacement placement(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        g_windowManager->reportFrame(window.winId(), inDevicePixels(normalFrame));
        g_windowManager->place(window.winId(), inDevicePixels(normal.translated(10, 10)));
        QTRY_COMPARE(window.geometry(), normal.translated(10, 10));
        QCOMPARE(placement.outerBounds(), normal.translated(10, 10).marginsAdded(normalFrame));

        g_windowManager->place(window.winId(), inDevicePixels(maximised));
        QTRY_COMPARE(window.geometry(), maximised);
        g_windowManager->reportFrame(window.winId(), inDevicePixels(maximisedFrame));
        QTRY_COMPARE(window.windowHandle()->frameMargins(), maximisedFrame);
        if (closed) {
            QVERIFY(window.close());
        }

        QCOMPARE(placement.outerBounds(), screen);
    }

    // The main window's frame, title bar included, lies within the work area,
    // with no settings file and with one whose window is larger than the
    // screen and off its edge, moved and made smaller only as far as it must.
    // The frame is read from the X server, in device pixels.
    void theFirstWindowLiesWithinTheWorkArea_data() {
        QTest::addColumn<QByteArray>("settings");
        // The frame's bounds in device-independent pixels at the factors 1 and 2.
        QTest::addColumn<QRect>("atScale1");
        QTest::addColumn<QRect>("atScale2");
        QTest::newRow("no settings file")
            << QByteArray() << QRect(100, 100, 650, 450) << QRect(0, 0, 640, 435);
        QTest::newRow("larger than the screen, off its edge")
            << QByteArray("[Form]\r\nTop=700\r\nLeft=900\r\nWidth=2000\r\nHeight=300\r\n")
            << QRect(0, 570, 1280, 300) << QRect(0, 135, 640, 300);
    }
    void theFirstWindowLiesWithinTheWorkArea() {
        QFETCH(QByteArray, settings);
        QFETCH(QRect, atScale1);
        QFETCH(QRect, atScale2);
        const QRect expected = inDevicePixels(scale() == 1 ? atScale1 : atScale2);
        const QMargins frame = inDevicePixels(QMargins(1, 20, 1, 5));
        WindowFixture fixture(settings);
        TF_Main& window = *fixture.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        g_windowManager->frame(window.winId(), frame);

        QTRY_COMPARE(g_windowManager->clientBounds(window.winId()).marginsAdded(frame), expected);
        QVERIFY(kWorkArea.contains(expected));
    }
};

}  // namespace ruleweave::test

int main(int argc, char** argv) {
    using namespace ruleweave::test;
    if (!qEnvironmentVariableIsSet(kScaleOfRun)) {
        bool passed = true;
        for (const std::string factor : {"1", "2"}) {
            const bool passedHere = runAgain(
                argv, {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING"},
                {std::string(kScaleOfRun) + "=" + factor});
            std::printf("QT_SCALE_FACTOR=%s: %s\n", factor.c_str(),
                        passedHere ? "passed" : "FAILED");
            passed = passed && passedHere;
        }
        return passed ? 0 : 1;
    }
    const XServer server(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) +
                         "x24");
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
