#pragma once
// The main loop over Qt's event loop: posted work and timers run on the thread of the QObject
// context (the application's main thread).

#include "Platform/MainLoop.h"

#include <QObject>
#include <map>
#include <memory>

class QTimer;

namespace pierwick::host {

class QtMainLoop final : public platform::MainLoop {
public:
    QtMainLoop();
    ~QtMainLoop() override;

    void post(std::function<void()> work) override;
    platform::TimerId after(double seconds, std::function<void()> work) override;
    platform::TimerId repeating(double interval, std::function<void()> work) override;
    void cancel(platform::TimerId id) override;
    double nowWall() const override;
    double nowMonotonic() const override;

private:
    platform::TimerId schedule(double seconds, bool repeats, std::function<void()> work);

    std::unique_ptr<QObject> context_;
    std::map<platform::TimerId, QTimer*> timers_;
    platform::TimerId nextId_ = 1;
};

} // namespace pierwick::host
