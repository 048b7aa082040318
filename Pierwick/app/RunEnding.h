#pragma once
// How a run of the app ends on this OS, besides the menus' Quit. SIGTERM and SIGINT quit as Quit
// does, ahead of any work still queued, from before this copy claims its run: one that comes while it
// launches ends the run the moment the event loop starts. Should the main thread not get the quit
// done within kQuitGraceSeconds (stuck in a round trip to an X server that has stopped answering,
// say), the run is ended from another thread, as a quit ends it (`crashRecovery.running` false,
// written through a settings store of that thread's own), and the process exits with status 0. And
// when Qt ends the process itself because its display has gone, the run is ended on the way out.

#include "Pierwick/app/AppDelegate.h"

#include <string>

class QApplication;

namespace pierwick {

namespace host {
class QtMainLoop;
}

class RunEnding {
  public:
    static constexpr int kQuitGraceSeconds = 3;

    // Once, on the main thread, once `app` exists and before this copy claims the run: from now on
    // the signals quit. `defaultsFolder` holds the app's settings for the thread that may have to end
    // the run instead of the main thread.
    static void install(QApplication& app, host::QtMainLoop& loop, std::string defaultsFolder);
    // This copy has claimed the run, and has not yet marked it unclean: `delegate` ends it.
    static void begin(AppDelegate& delegate);
    // Runs the event loop until the app quits, and ends the run; the exit status.
    static int run();
};

} // namespace pierwick
