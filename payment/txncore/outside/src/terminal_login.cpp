#include "outside/terminal_login.h"

#include <cstring>

#include "hex_upper.h"
#include "sale/card_packet.h"
#include "txncore/des.h"
#include "txncore/md5.h"

namespace txncore::outside {

using sale::MemberOrEmpty;

namespace {

// Wipes a key when its scope ends.
struct Key16 {
    std::uint8_t b[16] = {};
    ~Key16() { explicit_bzero(b, sizeof b); }
};

bool InitialKey(SettingsRows& rows, std::uint8_t key[16]) {
    std::string hex = rows.read("InitialKey");
    if (hex.empty()) hex = kDefaultInitialKey;
    return FromHexUpper(hex, key, 16);
}

std::string Cut(const char* s, std::size_t n) {
    return std::string(s, strnlen(s, n));
}

// The exchange both flows share, up to the echo checks. `words` holds the
// flow's prefixes: "登陆" or "绑定".
struct Flow {
    sale::SaleHost& host;
    std::string& error;
    const char* word;
    const char* sendText;

    int fail(const char* what, int code) {
        error = std::string(word) + what;
        return code;
    }
    int exchange(Json::Value& req, const std::string& serial, Json::Value& reply) {
        const std::string url = host.frontEndUrl();
        if (url.empty()) return fail(",url获取失败", -2);
        host.log(std::string(sendText) + "发送开始", "信息");
        std::string text;
        const int posted = host.post(kLoginPostSeconds, url, sale::WriteJson(req), text);
        host.log(std::string(sendText) + "发送结束", "信息");
        if (posted != sale::kPostOk) return fail(",前置通讯错误", -2);
        const auto v = sale::ParseJson(text);
        if (!v || !v->isObject()) return fail(",前置返回数据格式错误", -3);
        reply = *v;
        if (MemberOrEmpty(reply["AppHead"], "SerialNo") != serial) return fail(",前置返回流水错误", -4);
        if (const auto code = sale::Member(reply, "RetCode"); code && *code != "00") {
            error = std::string(word) + ",前置返回错误：" + MemberOrEmpty(reply, "RetMessage");
            return -5;
        }
        const struct {
            const char* member;
            const char* text;
        } echoes[] = {{"CYInstNo", ",前置返回机构号错误"},
                      {"CYMerchNo", ",前置返回商户号错误"},
                      {"CYTermNo", ",前置返回终端号错误"},
                      {"UserName", ",前置返回用户名错误"}};
        for (const auto& e : echoes)
            if (MemberOrEmpty(reply, e.member) != req[e.member].asString()) return fail(e.text, -4);
        return 1;
    }
};

Json::Value Request(sale::SaleHost& host, const char* type, const std::string& serial, const LoginArgs& a) {
    Json::Value req(Json::objectValue);
    req["AppHead"] = sale::AppHead(host, type, serial);
    req["CYInstNo"] = Cut(a.institutionNo, 8);
    req["CYMerchNo"] = Cut(a.merchantNo, 15);
    req["CYTermNo"] = Cut(a.terminalNo, 8);
    req["UserName"] = a.userName;
    return req;
}

}  // namespace

int Md5Digest16(const std::uint8_t* data, int length, std::uint8_t out[16]) {
    if (!data || length <= 0 || !out) return -1;
    MD5_CTX md;
    md.MD5Update(data, static_cast<std::uint32_t>(length));
    md.MD5Final(out);
    return 16;
}

int EncryptWithProgramKey(SettingsRows& rows, const std::uint8_t* data, int length, std::uint8_t* out) {
    if (!data || !out || length <= 0) return -1;
    Key16 key;
    bool present = false;
    if (!ReadProgramKey(rows, key.b, present)) {
        if (present) return -1;  // a stored key that cannot be read is never replaced
        // Never bound: the initial key serves, and is kept as the program key.
        if (!InitialKey(rows, key.b) || !StoreProgramKey(rows, key.b)) return -1;
    }
    const int n = CDES().Crypt(0, 0, data, out, static_cast<std::uint32_t>(length), key.b, 16);
    return n > 0 ? n : -1;
}

std::string EncryptPassword(SettingsRows& rows, const std::string& password) {
    std::uint8_t digest[16], sealed[16];
    if (Md5Digest16(reinterpret_cast<const std::uint8_t*>(password.data()), static_cast<int>(password.size()),
                    digest) != 16)
        return {};
    const int n = EncryptWithProgramKey(rows, digest, 16, sealed);
    explicit_bzero(digest, sizeof digest);
    return n == 16 ? Hex(sealed, 16) : std::string();
}

int CheckWorkingKey(SettingsRows& rows, const std::string& workingKeyHex, const std::string& checkHex) {
    Key16 program, working;
    bool present = false;
    std::uint8_t sealed[16], check[8], zeros[8] = {}, made[8];
    if (!ReadProgramKey(rows, program.b, present)) return -1;
    if (!FromHexUpper(workingKeyHex, sealed, 16) || !FromHexUpper(checkHex, check, 8)) return -1;
    CDES().Crypt(1, 0, sealed, working.b, 16, program.b, 16);
    CDES().Crypt(0, 0, zeros, made, 8, working.b, 16);
    return std::memcmp(made, check, 8) == 0 ? 0 : -1;
}

int RunTerminalLogin(sale::SaleHost& host, SettingsRows& rows, const LoginArgs& a, std::string& error) {
    if (!a.institutionNo || !a.merchantNo || !a.terminalNo || !a.userName || !a.password) return -1;
    const std::string serial = host.nextSerialNo();
    Json::Value req = Request(host, "8011", serial, a);
    req["CYClientID"] = rows.volumeSerial() + rows.read("ClientID");
    req["Password"] = EncryptPassword(rows, a.password);
    Flow f{host, error, "登陆", "登陆数据请求"};
    Json::Value reply;
    if (const int r = f.exchange(req, serial, reply); r != 1) return r;
    if (MemberOrEmpty(reply, "CYClientID") != req["CYClientID"].asString())
        return f.fail(",前置返回客户端id错误", -4);
    const std::string wk = MemberOrEmpty(reply, "WorkingKey").substr(0, 32);
    const std::string check = MemberOrEmpty(reply, "WorkingKeyCheck").substr(0, 16);
    if (CheckWorkingKey(rows, wk, check) != 0) return f.fail(",前置返回工作密钥错误", -5);
    return 1;
}

int RunTerminalBinding(sale::SaleHost& host, SettingsRows& rows, const LoginArgs& a, std::string& error) {
    if (!a.institutionNo || !a.merchantNo || !a.terminalNo || !a.authCode || !a.userName || !a.password) return -1;
    const std::string serial = host.nextSerialNo();
    const std::string volume = rows.volumeSerial();
    Json::Value req = Request(host, "8000", serial, a);
    req["CYClientID"] = volume;
    std::uint8_t auth[16], sealed[16];
    std::memcpy(auth, a.authCode, 16);
    const bool authOk = EncryptWithProgramKey(rows, auth, 16, sealed) == 16;
    explicit_bzero(auth, sizeof auth);
    req["CYCleintAuthCode"] = authOk ? Hex(sealed, 16) : std::string();
    req["Password"] = EncryptPassword(rows, a.password);
    Flow f{host, error, "绑定", "数据绑定请求"};
    Json::Value reply;
    if (const int r = f.exchange(req, serial, reply); r != 1) return r;
    const std::string clientId = MemberOrEmpty(reply, "CYClientID");
    if (clientId.compare(0, 24, volume) != 0 || clientId.size() < 24) return f.fail(",前置返回客户端id错误", -4);

    // The master key arrives under the initial key; its check value must match
    // before anything of the binding is stored.
    Key16 initial, master;
    std::uint8_t tmk[16], check[8], zeros[8] = {}, made[8];
    const std::string tmkHex = MemberOrEmpty(reply, "TMK"), checkHex = MemberOrEmpty(reply, "TMKCheck");
    if (!InitialKey(rows, initial.b) || tmkHex.size() < 32 || checkHex.size() < 16 ||
        !FromHexUpper(tmkHex.substr(0, 32), tmk, 16) || !FromHexUpper(checkHex.substr(0, 16), check, 8))
        return f.fail(",程序主密钥出错", -5);
    CDES().Crypt(1, 0, tmk, master.b, 16, initial.b, 16);
    CDES().Crypt(0, 0, zeros, made, 8, master.b, 16);
    if (std::memcmp(made, check, 8) != 0) return f.fail(",程序主密钥出错", -5);
    if (!StoreProgramKey(rows, master.b)) return f.fail(",程序主密钥出错", -5);
    rows.write("ClientID", clientId.substr(24));
    return 1;
}

}  // namespace txncore::outside
