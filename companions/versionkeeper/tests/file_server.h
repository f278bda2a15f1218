#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

// A package server on 127.0.0.1 and a free port: serves the bodies it is given,
// 404 for the rest; "/cut/..." answers a longer Content-Length than it sends.
class FileServer {
public:
    FileServer() {
        server_.Get(R"(/cut/(.*))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/zip", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;  // drops the connection half-way
                sink.write(std::string(500, 'z').data(), 500);
                return true;
            });
        });
        server_.Get(R"(/chunked/(.*))", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 3000) {
                    sink.done();
                    return true;
                }
                sink.write(std::string(1000, 'c').data(), 1000);
                return true;
            });
        });
        server_.Get(R"(/fail/(.*))", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server error page", "text/html");
        });
        server_.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock_);
            requests_.push_back(req.matches[1]);
            auto it = files_.find(req.matches[1]);
            if (it == files_.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                return;
            }
            res.set_content(it->second, "application/zip");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FileServer() {
        server_.stop();
        thread_.join();
    }
    void put(const std::string& name, const std::string& body) {
        std::lock_guard<std::mutex> hold(lock_);
        files_[name] = body;
    }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/files/"; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::mutex lock_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
    int port_ = 0;
    std::thread thread_;
};
