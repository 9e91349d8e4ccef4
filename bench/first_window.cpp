// first_window PROGRAM [ARG...]: starts the program on $DISPLAY and prints
// the milliseconds from its start to the mapping of its first top-level
// window, then ends it. Watching the root window's MapNotify events times
// the map itself, with no polling between.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: first_window PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "first_window: cannot open the display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    double mapped = -1;
    while (mapped < 0 && Now() - start < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                mapped = Now();
                break;
            }
        }
        if (mapped >= 0 || waitpid(child, nullptr, WNOHANG) == child)
            break;
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        timeval slice{0, 100000};
        select(fd + 1, &ready, nullptr, nullptr, &slice);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (mapped < 0) {
        fprintf(stderr, "first_window: %s mapped no window\n", argv[1]);
        return 1;
    }
    printf("%.2f\n", mapped - start);
    return 0;
}
