#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "post.h"
#include "sim/frontend_cipher.h"
#include "sim/qr_wallet.h"
#include <json/json.h>

namespace {

// The demo program on a pipe: started with arguments, read line by line.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string path = std::string(SUITE_BIN_DIR) + "/frontend_sim";
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Program() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    std::string line() {
        char buf[512];
        if (!out_ || !fgets(buf, sizeof buf, out_)) return {};
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    int stop(int sig) {
        kill(pid_, sig);
        return wait();
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    FILE* out_ = nullptr;
};

}  // namespace

TEST(FrontEndSimProgram, ListensLogsAndStopsOnSignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Program p({"--port", "0"});
        const std::string first = p.line();
        const std::string prefix = "frontend_sim listening on ";
        ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
        const std::string url = first.substr(prefix.size());
        EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);

        const PostResult r = post(url, "{\"AppHead\":{\"TransType\":\"1009\"}}");
        EXPECT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(p.line(), "/cgi-bin/entrans 1009");
        EXPECT_EQ(p.stop(sig), 0);
    }
}

TEST(FrontEndSimProgram, RefusesBadArguments) {
    const std::vector<std::string> cases[] = {{"--port", "x"}, {"--port", "70000"}, {"--bogus"}, {"--port"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        Program p(args);
        EXPECT_EQ(p.wait(), 2);
    }
}

// With --wallet a WeChat order is charged once: paid, a second payment refused
// as a repeat, and the trade query tells it paid.
TEST(FrontEndSimProgram, WalletChargesAnOrderOnce) {
    Program p({"--port", "0", "--wallet"});
    const std::string first = p.line();
    const std::string url = first.substr(first.find("http://"));
    const auto ask = [&](const std::string& kind, const std::vector<std::string>& fields) {
        Json::Value m;
        m["AppHead"]["TransType"] = "wx001";
        m["TransDataReq"] = sim::cipher::toHex(sim::QrReplyPacket("1000", kind, fields, {}));
        const PostResult r = post(url, Json::FastWriter().write(m));
        EXPECT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(p.line(), "/cgi-bin/entrans wx001");
        Json::Value reply;
        EXPECT_TRUE(Json::Reader().parse(r.body, reply)) << r.body;
        const sim::QrRequest q = sim::OpenQrRequest(reply["TransDataRsp"].asString());
        EXPECT_TRUE(q.ok) << q.why << " " << r.body;
        return q.fields;
    };
    const std::vector<std::string> pay{"134567890123456789", "Q0001", "1250"};
    const struct {
        const char* kind;
        std::size_t at;
        const char* want;
    } steps[] = {{"000300", 7, "NOTPAY"}, {"000200", 0, "00"}, {"000200", 0, "05"}, {"000300", 7, "SUCCESS"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.kind);
        const auto f = ask(s.kind, std::string(s.kind) == "000200" ? pay : std::vector<std::string>{"", "", "Q0001"});
        ASSERT_GT(f.size(), s.at);
        EXPECT_EQ(f[s.at], s.want);
    }
    EXPECT_EQ(p.stop(SIGTERM), 0);
}
