/*
 * Keeps one current tracker per thread, null outside tracking scopes.
 */
#include "Observable.h"

namespace pierwick::observation {

std::shared_ptr<Tracker>& currentTracker() {
    thread_local std::shared_ptr<Tracker> current;
    return current;
}

} // namespace pierwick::observation
