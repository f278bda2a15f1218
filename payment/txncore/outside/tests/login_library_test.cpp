// Terminal binding, login and the order-information download through
// txncore.so loaded by file name, against the front-end simulator.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "login_fe.h"
#include "outside_fe.h"
#include "platform/module.h"
#include "testkit/temp_dir.h"
#include "testkit/program_files.h"

namespace fs = std::filesystem;

namespace {

struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

using LoginFn = int (*)(const char*, const char*, const char*, const char*, const char*);
using LoginCharFn = const char* (*)(const char*, const char*, const char*, const char*, const char*);
using VerifyFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*);
using DownFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, char*);

constexpr const char* kInst = "00010001";
constexpr const char* kMerch = "898440153990001";
constexpr const char* kTerm = "12345678";
constexpr const char* kAuth = "AUTHCODE00000001";

class LoginLibrary : public ::testing::Test {
protected:
    testkit::TempDir dir;
    outsidetest::FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    fs::path prog = dir.path() / "prog";
    platform::Module lib;
    int (*release)() = nullptr;

    void SetUp() override {
        testkit::LayOutProgram(prog, {"txncore.so", "padlink.so"});
        exec("CREATE TABLE IF NOT EXISTS Env_info(Param_name TEXT,Param_type TEXT,Param_val TEXT);"
             "INSERT INTO Env_info VALUES('url','text','" + fe.url() + "');");
        ASSERT_EQ(lib.Load(prog / "txncore.so"), platform::ModuleError::Ok);
        auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
        release = lib.FindAs<int (*)()>("Release_brisko");
        PaySessionInit in{};
        std::strcpy(in.softVer, "SW1");
        std::strcpy(in.hardVer, "HW1");
        ASSERT_TRUE(init && init(&in) == 0);
    }
    void TearDown() override {
        if (release) release();
    }
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((prog / "Se.sqlite").string().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::string row(const char* name) {
        std::string value;
        sqlite3* db = nullptr;
        if (sqlite3_open((prog / "Se.sqlite").string().c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT Param_val FROM Env_info WHERE Param_name=?", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    }
    template <class Fn>
    Fn fn(const char* name) {
        return lib.FindAs<Fn>(name);
    }
    int verify() { return fn<VerifyFn>("TerminalVerify")(kInst, kMerch, kTerm, kAuth, "operator", "123456"); }
    int login() { return fn<LoginFn>("TerminalLogin")(kInst, kMerch, kTerm, "operator", "123456"); }
    std::string error() {
        char a[8] = {}, b[8] = {}, m[512] = {};
        fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        return m;
    }
};

TEST_F(LoginLibrary, BindingKeepsItsKeysOnlyAfterTheMasterKeyCheck) {
    fe.reply("8000",
             [](const Json::Value& m) {
                 Json::Value v = outsidetest::BindingReply(m);
                 v["TMKCheck"] = "0000000000000000";
                 return v;
             },
             1);
    EXPECT_EQ(verify(), -1);
    EXPECT_EQ(error(), "绑定,程序主密钥出错");
    EXPECT_EQ(row("ClientID"), "");

    fe.reply("8000", outsidetest::BindingReply);
    ASSERT_EQ(verify(), 0);
    EXPECT_EQ(row("ClientID"), outsidetest::ClientTail());
    const std::string stored = row("ProgramKey");
    EXPECT_EQ(stored.compare(0, 3, "P1:"), 0);
    EXPECT_EQ(stored.find(outsidetest::ProgramKeyHex()), std::string::npos);
    EXPECT_EQ(fs::status(prog / "Se.key").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Before the first binding the initial key serves as the program key.
    const auto sent = fe.of("8000").at(1).message;
    EXPECT_EQ(sent["CYClientID"].asString().size(), 24u);
    EXPECT_EQ(sent["CYCleintAuthCode"].asString(),
              outsidetest::TripleDesHex(outsidetest::InitialKeyHex(), "41555448434F44453030303030303031"));
    EXPECT_EQ(sent["Password"].asString(), outsidetest::SealedPassword("123456", outsidetest::InitialKeyHex()));
    EXPECT_FALSE(sent.isMember("TransData"));

    // The next login sends the serial with the server's tail, under the new key.
    fe.reply("8011", outsidetest::LoginReply);
    ASSERT_EQ(login(), 0);
    const auto in = fe.of("8011").at(0).message;
    EXPECT_EQ(in["CYClientID"].asString(), sent["CYClientID"].asString() + outsidetest::ClientTail());
    EXPECT_EQ(in["Password"].asString(), outsidetest::SealedPassword("123456", outsidetest::ProgramKeyHex()));
}

TEST_F(LoginLibrary, LoginChecksEchoesAndTheWholeCheckValue) {
    // A store written before the protection holds the key in plain hex.
    exec("INSERT INTO Env_info VALUES('ProgramKey','text','" + outsidetest::ProgramKeyHex() +
         "');INSERT INTO Env_info VALUES('ClientID','text','" + outsidetest::ClientTail() + "');");
    const struct {
        const char* what;
        std::function<void(Json::Value&)> edit;
        const char* error;
    } cases[] = {
        {"no RetCode", [](Json::Value& v) { v.removeMember("RetCode"); }, nullptr},
        {"serial alone", [](Json::Value& v) { v["CYClientID"] = v["CYClientID"].asString().substr(0, 24); },
         "登陆,前置返回客户端id错误"},
        {"check value right in its first 8 digits only",
         [](Json::Value& v) {
             std::string c = v["WorkingKeyCheck"].asString();
             c[15] = c[15] == '0' ? '1' : '0';
             v["WorkingKeyCheck"] = c;
         },
         "登陆,前置返回工作密钥错误"},
        {"user name", [](Json::Value& v) { v["UserName"] = "other"; }, "登陆,前置返回用户名错误"},
        {"refused", [](Json::Value& v) { v["RetCode"] = "05", v["RetMessage"] = "密码错误"; },
         "登陆,前置返回错误：密码错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fe.reply("8011",
                 [&c](const Json::Value& m) {
                     Json::Value v = outsidetest::LoginReply(m);
                     c.edit(v);
                     return v;
                 },
                 1);
        EXPECT_EQ(login(), c.error ? -1 : 0);
        if (c.error) {
            EXPECT_EQ(error(), c.error);
        }
    }
    // The plain row was read and is kept protected from then on.
    EXPECT_EQ(row("ProgramKey").compare(0, 3, "P1:"), 0);
    const std::size_t posted = fe.requests().size();
    EXPECT_STREQ(fn<LoginCharFn>("TerminalLogin_char")(kInst, kMerch, kTerm, nullptr, "123456"), "-1");
    EXPECT_EQ(fe.requests().size(), posted);
}

TEST_F(LoginLibrary, OrderInformationComesBackAsTheServerSentIt) {
    auto down = fn<DownFn>("PlusPos_DownOrder");
    const std::string url = fe.url();
    char out[4096];
    std::memset(out, 'x', sizeof out);
    ASSERT_EQ(down(url.c_str(), kInst, kMerch, kTerm, "B1", "Q42", out), 1);
    EXPECT_STREQ(out, "ORDER|Q42|");
    const auto sent = fe.of("4004").at(0).message;
    EXPECT_EQ(sent["AppHead"]["HardVer"].asString(), "");
    EXPECT_EQ(sent["TransDataReq"]["MsgType"].asString(), "0027");
    EXPECT_EQ(sent["TransDataReq"]["StreamCode"].asString().size(), 24u);
    EXPECT_EQ(sent["TransDataReq"]["Query"].asString(), "Q42");

    const struct {
        const char* what;
        std::function<Json::Value(const Json::Value&)> build;
        int result;
    } cases[] = {
        {"echo of the request type",
         [](const Json::Value& m) {
             Json::Value v = outsidetest::OrderInfoReply(m, "I");
             v["AppHead"]["TransType"] = "4004";
             return v;
         },
         -4},
        {"no OrderInfo",
         [](const Json::Value& m) {
             Json::Value v = outsidetest::OrderInfoReply(m, "I");
             v["TransDataReq"].removeMember("OrderInfo");
             return v;
         },
         -10},
        {"no RetCode",
         [](const Json::Value& m) {
             Json::Value v = outsidetest::OrderInfoReply(m, "NEW");
             v.removeMember("RetCode");
             return v;
         },
         1},
        {"over the documented maximum",
         [](const Json::Value& m) { return outsidetest::OrderInfoReply(m, std::string(4096, 'o')); }, -11},
        {"another terminal",
         [](const Json::Value& m) {
             Json::Value v = outsidetest::OrderInfoReply(m, "I");
             v["CYTermNo"] = "87654321";
             return v;
         },
         -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fe.reply("4004", c.build, 1);
        std::strcpy(out, "old");
        EXPECT_EQ(down(url.c_str(), kInst, kMerch, kTerm, "B1", "Q42", out), c.result);
        EXPECT_STREQ(out, c.result == 1 ? "NEW" : "old");
    }
}

}  // namespace
