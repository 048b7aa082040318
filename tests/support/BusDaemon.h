#pragma once
// A dbus-daemon of a test's own: the session bus of the app, the command line and the helper it
// starts.

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pierwick::test {

// On a Unix socket, with the session configuration or `config`, its messages appended to `log`. The
// test stops, resumes and kills it, and starts it again at the same address; it ends with the test.
class BusDaemon {
  public:
    BusDaemon(std::filesystem::path socket, std::filesystem::path log,
              std::optional<std::filesystem::path> config = std::nullopt)
        : socket_(std::move(socket)), log_(std::move(log)), config_(std::move(config)) {}
    ~BusDaemon() { kill(); }
    BusDaemon(const BusDaemon&) = delete;
    BusDaemon& operator=(const BusDaemon&) = delete;

    // Starts it and waits until it listens; false when it does not (the machine has none).
    bool start() {
        std::filesystem::remove(socket_);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the test, whatever ends it
            ::dup2(out[1], 1);
            const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(log, 2);
            const std::string configuration = config_ ? "--config-file=" + config_->string() : "--session";
            const std::string listen = "--address=" + address();
            ::execlp("dbus-daemon", "dbus-daemon", configuration.c_str(), "--nofork", "--print-address",
                     listen.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // The daemon prints its address once it listens.
        char buffer[512];
        pollfd p{out[0], POLLIN, 0};
        const bool listens = ::poll(&p, 1, 10000) == 1 && ::read(out[0], buffer, sizeof buffer) > 0;
        ::close(out[0]);
        if (!listens) kill();
        return listens;
    }
    void stop() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Without the daemon's own identity, so that one started again at the socket is the same bus.
    std::string address() const { return "unix:path=" + socket_.string(); }

  private:
    std::filesystem::path socket_, log_;
    std::optional<std::filesystem::path> config_;
    pid_t pid_ = -1;
};

} // namespace pierwick::test
