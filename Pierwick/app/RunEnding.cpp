#include "RunEnding.h"

#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/UserDefaults.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/QtMainLoop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace pierwick {

namespace {

int g_signalPipe[2] = {-1, -1};
// Woken by the same signals: the thread that ends the run when the main thread can't.
int g_watchPipe[2] = {-1, -1};
host::QtMainLoop* g_loop = nullptr;
// Set by a quit signal. Qt's quit does nothing before the event loop runs, so one that came during
// the launch is acted on when it starts.
std::atomic<bool> g_quitAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The run under way, until it is ended (once, by whichever thread gets there first).
std::atomic<AppDelegate*> g_running{nullptr};
std::mutex g_ending;

void onQuitSignal(int) {
    const int saved = errno;
    g_quitAsked = true;
    // Whatever is queued (a burst of settings notices, say) is dropped: the quit comes first.
    if (g_loop) g_loop->halt();
    char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &byte, 1);
    n = ::write(g_watchPipe[1], &byte, 1);
    errno = saved;
}

// On the main thread: the delegate ends the run, once.
void endRun() {
    std::lock_guard lock(g_ending);
    if (auto* running = g_running.exchange(nullptr)) running->applicationWillTerminate();
}

// Waits for a quit signal, then gives the main thread its grace period; if the process is still
// there, ends the run here and exits. An ending under way on the main thread is waited for.
void watchQuits(std::string defaultsFolder) {
    host::HostDefaults store(std::move(defaultsFolder));
    char byte;
    while (::read(g_watchPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(std::chrono::seconds(RunEnding::kQuitGraceSeconds));
    std::lock_guard lock(g_ending);
    if (g_running.exchange(nullptr))
        store.setValue(UserDefaults::kAppDomain, LoginItem::kRunningKey, platform::Value(false));
    ::_exit(0);
}

// SIGTERM and SIGINT end the app as a quit from its menu does, ahead of any work still queued.
void quitOnSignals(QApplication& app, host::QtMainLoop& loop, std::string defaultsFolder) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
        ::pipe2(g_watchPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The watching thread blocks on its end; the handler's writes never do.
    ::fcntl(g_watchPipe[0], F_SETFL, 0);
    g_loop = &loop;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        QApplication::quit();
    });
    std::thread(watchQuits, std::move(defaultsFolder)).detach();
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// Qt's X11 platform ends the process (status 1) from inside its event loop when its connection to
// the display breaks, so no quit runs. A display that has gone ends the session, which is no crash:
// at that exit the run is ended as a quit ends it, and the crash-recovery helper starts no copy.
void endRunAtExitWhenTheDisplayHasGone() {
    if (!g_running || !qApp) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !xcb_connection_has_error(x11->connection())) return;
    endRun();
}

} // namespace

void RunEnding::install(QApplication& app, host::QtMainLoop& loop, std::string defaultsFolder) {
    quitOnSignals(app, loop, std::move(defaultsFolder));
    std::atexit(endRunAtExitWhenTheDisplayHasGone);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { endRun(); });
}

void RunEnding::begin(AppDelegate& delegate) {
    g_running = &delegate;
}

int RunEnding::run() {
    if (g_quitAsked) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const int status = QApplication::exec();
    // The run has ended, as it should.
    std::lock_guard lock(g_ending);
    g_running = nullptr;
    return status;
}

} // namespace pierwick
