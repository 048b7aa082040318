#pragma once
// How a run of the app ends on this OS, besides the menus' Quit. SIGTERM and SIGINT quit as Quit
// does, ahead of any work still queued. Should the main thread not get the quit done within
// kQuitGraceSeconds (stuck in a round trip to an X server that has stopped answering, say), the run
// is ended from another thread, as a quit ends it (`crashRecovery.running` false, written through a
// settings store of that thread's own), and the process exits with status 0. And when Qt ends the
// process itself because its display has gone, the run is ended on the way out.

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

    // Once, on the main thread, once `app` exists and this copy is to run: `delegate` ends the run,
    // and `defaultsFolder` holds the app's settings for the thread that may have to end it instead.
    static void install(QApplication& app, host::QtMainLoop& loop, AppDelegate& delegate,
                        std::string defaultsFolder);
    // The event loop returned: the run has ended, as it should.
    static void finished();
};

} // namespace pierwick
