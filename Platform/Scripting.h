#pragma once
// Scripts sent to other applications (the music players): a script object is made from source
// text and executed; executing compiles it the first time. Calls block their thread until the
// target answers, so they run on a background queue.
//
// A reply is a property-list value: a list is an array, a text a string, a number an integer and
// raw bytes data.

#include "Value.h"

#include <memory>
#include <optional>
#include <string>

namespace pierwick::platform {

class Scripting {
  public:
    class Script {
      public:
        virtual ~Script() = default;
        // The reply, or nothing when the script failed (compiling, sending, a time-out, an error).
        virtual std::optional<Value> execute() = 0;
    };

    virtual ~Scripting() = default;
    // A script object for `source`; null when none could be made. Any thread.
    virtual std::shared_ptr<Script> makeScript(const std::string& source) = 0;
};

} // namespace pierwick::platform
