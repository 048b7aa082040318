// The app's HTTP against a server whose head never ends (1 KB header lines, or one header value
// without end), with the update check's time-out and body limit, beside a reference: a plain answer
// whose body is as large as that limit; and a small answer the server holds back for a second. In
// turn (lines, value, reference, held, lines, …), each request in a process of its own (this program
// again, with `--one <kind>`); for each, the peak memory the request added to that process (VmHWM
// against the resident size just before it), what the server got to send, how long the request took
// and the CPU time of the thread it runs on (the main thread, which also waits for the answer). The
// goals: an endless head costs no more memory than the largest answer the request accepts, and ends in
// well under its time-out; waiting for a held answer costs next to no CPU.

#include "Platform/Host/QtHttp.h"
#include "Platform/Host/QtMainLoop.h"
#include "support/EndlessHeadServer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

using namespace pierwick;

namespace {

constexpr double kTimeout = 30;             // the update check's
constexpr std::size_t kLimit = 1024 * 1024; // the update feed's
constexpr int kRounds = 5;

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Seconds of CPU this thread has used.
double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Sample {
    double peakKb = 0, sentKb = 0, seconds = 0, cpuSeconds = 0;
    std::string error;
};

Sample fetch(host::QtHttp& http, const std::string& url, const std::function<std::size_t()>& sent) {
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = threadCpuSeconds();
    std::optional<platform::HttpResponse> got;
    platform::HttpRequest request;
    request.url = url;
    request.timeout = kTimeout;
    request.maxResponseBytes = kLimit;
    http.send(request, [&](platform::HttpResponse r) { got = std::move(r); });
    // Sleeps until events come (the overload with a time limit never waits: it polls, and would count
    // its spinning as the request's CPU).
    while (!got)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Sample s;
    s.cpuSeconds = threadCpuSeconds() - cpuBefore;
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.peakKb = double(statusKb("VmHWM:") - before);
    s.sentKb = double(sent()) / 1024;
    s.error = got->error.empty() ? "status " + std::to_string(got->status) : got->error;
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kKinds[] = {"endless header lines", "one endless header value", "reference: 1 MB answer",
                              "small answer held 1 s"};
constexpr int kKindCount = int(std::size(kKinds));

// Answers each request on `server` with `answer`, `holdMs` after its head arrived; `sent` counts what
// it wrote. Runs on this process's loop.
void serve(QTcpServer& server, const QByteArray& answer, int holdMs, std::size_t& sent) {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&server, &answer, holdMs, &sent] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&answer, holdMs, &sent, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                QTimer::singleShot(holdMs, socket, [&answer, &sent, socket] {
                    sent = std::size_t(answer.size());
                    socket->write(answer);
                    socket->disconnectFromHost();
                });
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// One request of kind `kind` (an index into kKinds), in this process; prints its sample.
int measureOne(int kind) {
    host::QtMainLoop loop;
    host::QtHttp http(loop);
    Sample s;
    if (kind < 2) {
        test::EndlessHeadServer server(kind == 0 ? test::EndlessHeadServer::Head::lines
                                                 : test::EndlessHeadServer::Head::oneValue);
        s = fetch(http, "http://127.0.0.1:" + std::to_string(server.port()) + "/feed",
                  [&] { return server.sent(); });
    } else {
        // The reference, a whole answer at the limit at once, or a small answer held for a second; from
        // this process's own loop.
        const std::size_t size = kind == 2 ? kLimit : 2;
        const QByteArray answer =
            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(qsizetype(size)) +
            "\r\nConnection: close\r\n\r\n" + QByteArray(qsizetype(size), 'x');
        std::size_t sent = 0;
        QTcpServer server;
        serve(server, answer, kind == 2 ? 0 : 1000, sent);
        s = fetch(http, "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/feed",
                  [&] { return sent; });
    }
    std::printf("%f %f %f %f %s\n", s.peakKb, s.sentKb, s.seconds, s.cpuSeconds, s.error.c_str());
    return 0;
}

// Runs one request of `kind` in a process of its own.
Sample measureApart(int kind) {
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --one " + std::to_string(kind);
    Sample s;
    FILE* child = ::popen(command.c_str(), "r");
    char outcome[256] = "";
    if (!child || std::fscanf(child, "%lf %lf %lf %lf %255[^\n]", &s.peakKb, &s.sentKb, &s.seconds,
                              &s.cpuSeconds, outcome) != 5)
        s.error = "the measuring process failed";
    else
        s.error = outcome;
    if (child) ::pclose(child);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--one") return measureOne(std::atoi(argv[2]));

    std::vector<Sample> samples[kKindCount];
    for (int round = 0; round < kRounds; ++round)
        for (int kind = 0; kind < kKindCount; ++kind)
            samples[kind].push_back(measureApart(kind));

    std::printf("HTTP against an endless head (time-out %.0f s, body limit %zu KB), median of %d:\n",
                kTimeout, kLimit / 1024, kRounds);
    std::printf("  %-26s %12s %12s %10s %10s  %s\n", "", "peak +KB", "sent KB", "seconds", "CPU s",
                "outcome");
    for (int kind = 0; kind < kKindCount; ++kind) {
        auto pick = [&](double Sample::*field) {
            std::vector<double> v;
            for (auto& s : samples[kind])
                v.push_back(s.*field);
            return median(v);
        };
        std::printf("  %-26s %12.0f %12.0f %10.3f %10.3f  %s\n", kKinds[kind], pick(&Sample::peakKb),
                    pick(&Sample::sentKb), pick(&Sample::seconds), pick(&Sample::cpuSeconds),
                    samples[kind].back().error.c_str());
    }
    std::printf(
        "goals: an endless head adds no more peak memory than the reference, and ends well within the "
        "time-out; the held answer's CPU time is near zero\n");
    return 0;
}
