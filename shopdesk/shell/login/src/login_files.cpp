#include "shell/login_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/daily_log.h"
#include "base/program_keys.h"
#include "crypto/xxtea.h"
#include "xml/xml_config.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFullWidthColon = "\xA3\xBA";  // "：" in GBK

std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string configXml(const std::string& dir) {
    return dir + xml::kConfigXml;
}

std::string infoValue(const std::string& path, const char* key, std::size_t capacity) {
    CXmlConfig config;
    std::string buffer(capacity, '\0');
    if (!config.GetValue(path.c_str(), xml::kInfoSection, key, buffer.data(), capacity)) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

void ownerOnly(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec))
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

}  // namespace

std::string ConfigIniValue(const std::string& line) {
    // GBK-aware: a lead byte and its trail byte are one character, so the
    // second byte of a double-byte character is never taken for a colon.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == ':') return line.substr(i + 1);
        if (c >= 0x81 && i + 1 < line.size()) {
            if (line.compare(i, 2, kFullWidthColon) == 0) return line.substr(i + 2);
            ++i;
        }
    }
    return {};
}

LoginConfigIni ReadLoginConfigIni(const std::string& programDir) {
    LoginConfigIni ini;
    std::ifstream in(programDir + "config/config.ini", std::ios::binary);
    std::string line;
    std::string* targets[] = {&ini.merchNo, &ini.termNo, &ini.clientId, &ini.encWorkingKey};
    const std::size_t limits[] = {15, 8, 32, 32};
    for (int i = 0; i < 4 && readLine(in, line); ++i) *targets[i] = cut(ConfigIniValue(line), limits[i]);
    return ini;
}

int ReadUpdatePending(const std::string& programDir) {
    std::ifstream in(programDir + "UpD.ini", std::ios::binary);
    std::string line;
    for (int i = 0; i < 8; ++i)
        if (!readLine(in, line)) return 1;
    return line.compare(0, 1, "1") == 0 ? 0 : 1;
}

UpdWrite WriteUpdIni(const std::string& programDir, const UpdateOrder& order) {
    const std::string* values[] = {&order.verStatus, &order.newSoftVer, &order.newDataVer,  &order.installMd5,
                                   &order.softMd5,   &order.dataMd5,    &order.downloadPath};
    std::string text;
    for (int i = 0; i < 7; ++i) {
        if (values[i]->find_first_of("\r\n") != std::string::npos) {
            WriteLog("更新指令", ("第" + std::to_string(i + 1) + "项含有换行,未写入UpD.ini").c_str());
            return UpdWrite::Refused;
        }
        text += std::to_string(i + 1) + ":" + *values[i] + "\r\n";
    }
    text += "1\r\n";
    std::ofstream out(programDir + "UpD.ini", std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), std::streamsize(text.size())).flush()) return UpdWrite::Failed;
    return UpdWrite::Written;
}

int ReadVerified(const std::string& programDir) {
    const std::string v = infoValue(configXml(programDir), "VERIFYED", 10);
    return v.empty() ? 0 : std::atoi(v.c_str());
}

LoginSettings ReadLoginSettings(const std::string& programDir) {
    LoginSettings s;
    s.masterKey = LoginMasterKey();
    s.serviceTelephone = ServicePhone();
    const std::string path = configXml(programDir);
    const struct {
        const char* key;
        std::string* value;
    } keys[] = {{"SavedPasswordKey", &s.savedPasswordKey},
                {"PortalHost", &s.portalHost},
                {"PartnerHost", &s.partnerHost}};
    for (const auto& k : keys) {
        std::string v = infoValue(path, k.key, 200);
        if (!v.empty()) *k.value = std::move(v);
    }
    return s;
}

SavedCredentials ReadSavedCredentials(const std::string& programDir) {
    SavedCredentials c;
    const std::string path = configXml(programDir);
    std::error_code ec;
    c.fileExists = fs::exists(path, ec);
    if (!c.fileExists) return c;
    c.saved = std::atoi(infoValue(path, "SAVEPASSWORD", 10).c_str()) == 1;
    if (!c.saved) return c;
    c.userName = infoValue(path, "LOGINUSERNAME", 50);
    c.storedPassword = infoValue(path, "LOGINPASSWORD", 50);
    return c;
}

std::string DecryptSavedPassword(const SavedCredentials& saved, const std::string& key) {
    if (saved.storedPassword.empty()) return {};
    auto clear = crypto::XxteaDecryptHex(saved.storedPassword.c_str(), key.c_str());
    return clear ? *clear : std::string();
}

bool SaveLoginSettings(const std::string& programDir, bool save, const std::string& userName,
                       const std::string& password, const std::string& key) {
    const std::string path = configXml(programDir);
    ownerOnly(path);
    CXmlConfig config;
    bool ok = true;
    // SetValue answers false also when the key already holds the value.
    auto set = [&](const char* k, const std::string& v) {
        if (!config.SetValue(path.c_str(), xml::kInfoSection, k, v.c_str()) && infoValue(path, k, 5120) != v)
            ok = false;
    };
    if (save) {
        const auto hex = crypto::XxteaEncryptHex(cut(password, 1023).c_str(), key.c_str());
        set("LOGINUSERNAME", userName);
        set("LOGINPASSWORD", hex ? *hex : std::string());
        set("SAVEPASSWORD", "1");
    } else {
        set("SAVEPASSWORD", "0");
    }
    ownerOnly(path);
    return ok;
}
