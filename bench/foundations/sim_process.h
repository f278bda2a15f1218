#pragma once

// Benchmark helpers: the process's memory figures and the front-end simulator
// serving a goods catalogue from a process of its own.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "sim/frontend_server.h"
#include "sim/goods_catalogue.h"

// The resident set's peak in kB (VmHWM); writing 5 to clear_refs starts it afresh.
inline long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
inline long CurrentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The simulator in a process of its own, so that what it records of every
// request is not counted as the client's memory. Forked before any thread runs
// in the child's copy of this process.
class SimProcess {
public:
    // With `bodiesPath`, the simulator appends every request body it gets to that
    // file, each after a line with its length.
    explicit SimProcess(long goods, const std::string& bodiesPath = std::string()) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            sim::FrontEndOptions options;
            std::mutex bodiesLock;
            std::ofstream bodies;
            if (!bodiesPath.empty()) {
                bodies.open(bodiesPath, std::ios::binary);
                options.onRequest = [&](const sim::RecordedRequest& r) {
                    std::lock_guard<std::mutex> hold(bodiesLock);
                    bodies << r.body.size() << '\n' << r.body << std::flush;
                };
            }
            sim::FrontEndServer fe(options);
            sim::serveGoodsCatalogue(fe, goods);
            const int port = fe.port();
            if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
            close(fds[1]);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                fe.clearRequests();
            }
        }
        close(fds[1]);
        if (read(fds[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        close(fds[0]);
    }
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cgi-bin/entrans"; }
    bool ok() const { return port_ > 0; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
