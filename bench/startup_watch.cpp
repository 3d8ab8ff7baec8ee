// Starts a program and reports when its first top-level window shows
// something: the first drawing (XDamage) into a mapped window that carries
// the program's process id. Optionally watches it for a while longer, as the
// window system does: sends the window a _NET_WM_PING every 10 ms and times
// each answer (Qt answers on its GUI thread, so a busy GUI thread answers
// late), then reports the memory of the program and every process under it.
//
//   startup_watch [--watch-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]
//
// Prints "visible_ms=<ms>"; with --watch-ms, "longest_answer_ms=<ms>" (a
// ping still unanswered at the end counts the time it has waited),
// "pings=<sent> answered=<answered>", a line "process=<pid> <name>
// rss_kib=<KiB> unique_kib=<KiB>" for each process, and their sums
// "rss_kib=<KiB>" (resident) and "unique_kib=<KiB>" (private pages).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns -1 when the property is absent, has another type or format, or the window is already
// gone; that never equals a child's process id. Xlib hands over items of format 32 as unsigned
// long, even where that is 64 bits wide, hence the cast. The buffer belongs to Xlib and goes back
// through XFree.
long windowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

// Xlib's default handler ends the process on a protocol error. With this one a request on a
// vanished window merely fails, and windowPid() then answers -1.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;  // windows come and go while we watch them
}

// Maps each process id to its parent's id, as read from /proc at this moment; empty when /proc
// cannot be opened. A process that ends during the scan yields an empty line and is left out.
std::map<int, int> parentsOfAllProcesses() {
    std::map<int, int> parents;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The process name stands in parentheses and may itself hold spaces or ")", so the last
        // ")" is the one that ends it. From "812 (a) b) S 640 1" the text after it is "S 640 1",
        // which gives parent 640.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        parents[pid] = parent;
    }
    if (proc) {
        closedir(proc);
    }
    return parents;
}

// The figures stay 0 and the name empty when the process has ended, or its files cannot be read,
// by the time they are opened.
struct ProcessMemory {
    int pid = 0;
    std::string name;
    long rssKib = 0;
    long uniqueKib = 0;
};

// Resident and unique (Private_Clean + Private_Dirty) memory of `root` and
// all its descendants.
std::vector<ProcessMemory> memoryOfTree(int root) {
    const std::map<int, int> parents = parentsOfAllProcesses();
    std::set<int> tree{root};
    // One pass is not enough, because the map runs in order of process id and a child can have a
    // lower id than its parent. With root 500, 600 under 500 and 300 under 600, the first pass
    // adds 600, the second 300, and the third adds nothing and ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (tree.count(parent) && tree.insert(pid).second) {
                grew = true;
            }
        }
    }
    std::vector<ProcessMemory> processes;
    for (int pid : tree) {
        ProcessMemory process;
        process.pid = pid;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::getline(comm, process.name);
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            std::istringstream fields(line);
            std::string key;
            long kib = 0;
            // Lines without a number in second place, such as the address range at the top, are
            // skipped.
            if (!(fields >> key >> kib)) {
                continue;
            }
            if (key == "Rss:") {
                process.rssKib += kib;
            } else if (key == "Private_Clean:" || key == "Private_Dirty:") {
                process.uniqueKib += kib;
            }
        }
        processes.push_back(process);
    }
    return processes;
}

// Pings `window` every 10 ms for `watchMs` and returns the longest time an
// answer took; ids of our own keep the window manager's pings apart.
double longestAnswerMs(Display* display, Window window, long watchMs, int& sent, int& answered,
                       double& longestAtMs) {
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(display);
    // The id doubles as the key into `waiting`: the first ping carries 0x40000000, the third
    // 0x40000002. The answer brings the same id back, which ties it to its sending time.
    constexpr long kFirstId = 0x40000000;
    constexpr auto kEvery = std::chrono::milliseconds(10);
    std::map<long, Clock::time_point> waiting;
    double longest = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(watchMs);
    auto nextPing = start;
    const int fd = ConnectionNumber(display);
    while (Clock::now() < end) {
        if (Clock::now() >= nextPing) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = kFirstId + sent;
            event.xclient.data.l[2] = static_cast<long>(window);
            XSendEvent(display, window, False, NoEventMask, &event);
            // XSendEvent only fills Xlib's buffer; flushing before the time is noted keeps
            // buffering out of the measured answer.
            XFlush(display);
            waiting[kFirstId + sent] = Clock::now();
            ++sent;
            // Counts on from the planned time, not from now, so a delay does not thin out the
            // pings. If the ping due at 10 ms goes out at 35 ms, those due at 20 and 30 ms follow
            // in the next passes without a pause.
            nextPing += kEvery;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Drawing and window events selected earlier still arrive on this connection; they are
            // taken off the queue and dropped here.
            if (event.type != ClientMessage || event.xclient.window != root ||
                event.xclient.message_type != protocols ||
                static_cast<Atom>(event.xclient.data.l[0]) != ping) {
                continue;
            }
            const auto asked = waiting.find(event.xclient.data.l[1]);
            if (asked != waiting.end()) {
                const double took =
                    std::chrono::duration<double, std::milli>(Clock::now() - asked->second).count();
                if (took > longest) {
                    longest = took;
                    // The moment the slowest answered ping was sent, counted from the start of the
                    // watch, not the moment its answer came.
                    longestAtMs =
                        std::chrono::duration<double, std::milli>(asked->second - start).count();
                }
                // What remains in the map is exactly the unanswered pings, which the loop at the
                // end counts. A repeated answer finds no entry and is ignored.
                waiting.erase(asked);
                ++answered;
            }
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(nextPing, end) - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        // A negative timeout would make poll() wait without end, so a ping already overdue is
        // clamped to 0. Input on the connection ends the wait early, so answers are timed as they
        // arrive.
        poll(&ready, 1, std::max<int>(0, static_cast<int>(wait.count())));
    }
    for (const auto& [id, asked] : waiting) {
        longest = std::max(longest, std::chrono::duration<double, std::milli>(end - asked).count());
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    // A negative value leaves out both the pings and the memory report; 0 sends no pings but still
    // reports the memory.
    long watchMs = -1;
    long timeoutMs = 30000;
    int first = 1;
    // Stops at "--", with the program right behind it. For "--watch-ms 500 -- app x" the loop ends
    // with first = 3, so argv[4] is the program and its arguments follow.
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--watch-ms") && first + 1 < argc) {
            watchMs = std::atol(argv[++first]);
        } else if (!std::strcmp(argv[first], "--timeout-ms") && first + 1 < argc) {
            timeoutMs = std::atol(argv[++first]);
        }
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--watch-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }

    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_watch: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(display);
    // New windows, and the answers to pings, which Qt sends to the root
    // window for its structure's listeners.
    XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
    // Waits until the X server has taken the selection on the root window; otherwise the program
    // could create its window before anyone listens.
    XSync(display, False);

    // Taken before fork(), so starting the process counts towards the visible time, while
    // connecting to the display does not.
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);  // the program and its browser processes end together
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[first + 1], argv + first + 1);
        std::perror("startup_watch: exec");
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent. The parent sees the child end and reports that no window appeared.
        _exit(127);
    }

    std::set<Window> mapped;
    double visibleMs = -1;
    Window visible = None;
    const int fd = ConnectionNumber(display);
    while (visibleMs < 0) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // waitpid() returning the child means the program ended before it showed anything, so
        // there is no point in waiting for the timeout.
        if (waited > timeoutMs || waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "startup_watch: no window appeared\n");
            kill(-child, SIGKILL);
            return 1;
        }
        // poll() sees only the socket, not events Xlib has already queued, so the queue is asked
        // first. The wait is capped at 50 ms so that the timeout and the child's end are still
        // noticed when no events come.
        if (!XPending(display)) {
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Only direct children of the root are followed. They are watched from creation, before it
        // is known whose they are; the process id is checked at the drawing.
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            XDamageCreate(display, window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            // With XDamageReportNonEmpty a report comes only when the damaged area goes from empty
            // to non-empty. Emptying it here lets the next drawing report again; otherwise a
            // window that drew before it was mapped or had its process id set would stay silent.
            XDamageSubtract(display, damage->damage, None, None);
            if (mapped.count(damage->drawable) &&
                windowPid(display, damage->drawable, pidAtom) == child) {
                visibleMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                visible = damage->drawable;
            }
        }
    }
    std::printf("visible_ms=%.1f\n", visibleMs);

    if (watchMs >= 0) {
        int sent = 0;
        int answered = 0;
        double longestAtMs = 0;
        const double longest =
            longestAnswerMs(display, visible, watchMs, sent, answered, longestAtMs);
        std::printf("longest_answer_ms=%.1f\nlongest_answer_at_ms=%.1f\npings=%d answered=%d\n",
                    longest, longestAtMs, sent, answered);
        long rss = 0;
        long unique = 0;
        for (const ProcessMemory& process : memoryOfTree(child)) {
            std::printf("process=%d %s rss_kib=%ld unique_kib=%ld\n", process.pid,
                        process.name.c_str(), process.rssKib, process.uniqueKib);
            rss += process.rssKib;
            unique += process.uniqueKib;
        }
        std::printf("rss_kib=%ld\nunique_kib=%ld\n", rss, unique);
    }
    // Hands the results over before the shutdown, which can take 5 seconds.
    std::fflush(stdout);
    kill(-child, SIGTERM);
    // Gives the program up to 100 × 50 ms = 5 s to end after SIGTERM, reaping it when it does.
    // SIGKILL then ends whatever is left of its process group, and the last waitpid() fails at
    // once if the child was already reaped.
    for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) != child; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}
