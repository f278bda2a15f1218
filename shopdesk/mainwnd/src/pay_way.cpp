#include "mainwnd/pay_way.h"

#include "base/daily_log.h"
#include "base/host_context.h"
#include "clientdb/client_db.h"

void ClientDbPayCount::SetPayExists(const std::string& key, const std::string& flag) {
    clientdb::CClientDb db;
    if (db.Open(appDir_ + "client.db")) db.SetPayExists(key, flag);
}

std::string ClientDbPayCount::GetPayExistsFlags() {
    clientdb::CClientDb db;
    std::string out;
    if (db.Open(appDir_ + "client.db")) db.GetPayExistsFlags(out);
    return out;
}

void BuildPayWayList(bool serverReturned, PayWayList& list, std::array<std::uint8_t, 8>& flags,
                     std::uint8_t* contextFlags, PayCountStore& store) {
    auto setFlag = [&](std::size_t i, std::uint8_t v) {
        flags[i] = v;
        if (contextFlags) contextFlags[i] = v;
    };
    if (serverReturned) {
        WriteLog("把前置返回的存在的支付方式写入数据库中开始");
        std::array<const char*, 8> texts;
        texts.fill("0");
        for (std::size_t i = 0; i < 8; ++i) setFlag(i, 0);
        for (const auto& code : list)
            for (const auto& way : kPayWays)
                if (code == way.code) {
                    texts[std::size_t(way.index)] = "1";
                    setFlag(std::size_t(way.index), 1);
                }
        for (const auto& way : kPayWays) store.SetPayExists(way.key, texts[std::size_t(way.index)]);
        WriteLog("把前置返回的存在的支付方式写入数据库中结束");
        return;
    }
    WriteLog("前置没有返回的存在的支付方式,从数据库中读取");
    std::string chars = store.GetPayExistsFlags();
    if (chars.empty()) chars = "0";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i >= chars.size() || chars[i] == '0') {
            setFlag(i, 0);
            continue;
        }
        setFlag(i, 1);
        list.push_back(kPayWays[i].code);
    }
}
