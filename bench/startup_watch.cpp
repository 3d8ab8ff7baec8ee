// Starts a program and reports when its first top-level window shows
// something: the first drawing (XDamage) into a mapped window that carries
// the program's process id. Optionally waits longer and reports the unique
// memory of the program and every process under it.
//
//   startup_watch [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]
//
// Prints "visible_ms=<ms>" and, with --settle-ms, "unique_kib=<KiB>".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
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

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;  // windows come and go while we watch them
}

std::map<int, int> parentsOfAllProcesses() {
    std::map<int, int> parents;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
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

// Private_Clean + Private_Dirty of `root` and all its descendants.
long uniqueKib(int root) {
    const std::map<int, int> parents = parentsOfAllProcesses();
    std::set<int> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (tree.count(parent) && tree.insert(pid).second) {
                grew = true;
            }
        }
    }
    long total = 0;
    for (int pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            std::istringstream fields(line);
            std::string key;
            long kib = 0;
            if (fields >> key >> kib && (key == "Private_Clean:" || key == "Private_Dirty:")) {
                total += kib;
            }
        }
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    long settleMs = -1;
    long timeoutMs = 30000;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (!std::strcmp(argv[first], "--settle-ms") && first + 1 < argc) {
            settleMs = std::atol(argv[++first]);
        } else if (!std::strcmp(argv[first], "--timeout-ms") && first + 1 < argc) {
            timeoutMs = std::atol(argv[++first]);
        }
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]\n",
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
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);  // the program and its browser processes end together
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[first + 1], argv + first + 1);
        std::perror("startup_watch: exec");
        _exit(127);
    }

    std::set<Window> mapped;
    double visibleMs = -1;
    const int fd = ConnectionNumber(display);
    while (visibleMs < 0) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (waited > timeoutMs || waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "startup_watch: no window appeared\n");
            kill(-child, SIGKILL);
            return 1;
        }
        if (!XPending(display)) {
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            XDamageCreate(display, window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            XDamageSubtract(display, damage->damage, None, None);
            if (mapped.count(damage->drawable) &&
                windowPid(display, damage->drawable, pidAtom) == child) {
                visibleMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
    }
    std::printf("visible_ms=%.1f\n", visibleMs);

    if (settleMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        std::printf("unique_kib=%ld\n", uniqueKib(child));
    }
    std::fflush(stdout);
    kill(-child, SIGTERM);
    for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) != child; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}
