#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "bankgate/posting.h"
#include "base/json_text.h"

namespace {

// A loopback server whose answer is a JSON text sent in 1 KB chunks.
class ChunkedServer {
public:
    ChunkedServer() {
        server_.Post("/", [this](const httplib::Request& q, httplib::Response& r) {
            const std::size_t size = std::stoul(q.get_param_value("s"));
            auto body = std::make_shared<std::string>("{\"RetCode\":\"00\",\"Data\":\"" +
                                                      std::string(size - 26, 'x') + "\"}");
            r.set_chunked_content_provider("textml", [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                const std::size_t n = std::min<std::size_t>(1024, body->size() - offset);
                sink.write(body->data() + offset, n);
                return true;
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ChunkedServer() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

void BM_PostAndParse(benchmark::State& state) {
    static ChunkedServer server;
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string request = "{\"AppHead\":{\"TransType\":\"1003\"}}\n";
    for (auto _ : state) {
        std::string reply;
        char error[1024] = {};
        // The answer size travels in the query.
        (void)bankgate::PostJson("http://127.0.0.1:" + std::to_string(server.port()) + "/?s=" +
                                     std::to_string(size),
                                 request, reply, 30, error);
        Json::Value v;
        benchmark::DoNotOptimize(ParseJsonText(bankgate::AnswerOf(reply, request), v));
        if (bankgate::AnswerOf(reply, request).size() != size) state.SkipWithError("short answer");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PostAndParse)->Arg(10 * 1024)->Arg(100 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

