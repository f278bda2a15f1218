// The concrete front-end requests that the request object carries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "base/server_request.h"

namespace {

std::mutex& accountsLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

MerchantAccounts& accounts() {
    static MerchantAccounts& a = *new MerchantAccounts;
    return a;
}

std::string merchantNumber(std::size_t width) {
    std::string buffer(width + 1, '\0');
    LookupNamedValue("CYMERCHID", buffer.data(), buffer.size());
    buffer.resize(std::strlen(buffer.c_str()));
    if (buffer.empty() && g_pubdata) buffer = g_pubdata->m_strMerchNo.substr(0, width);
    return buffer;
}

// Decimal value of a text; 0 when it is empty or does not start with a number.
int decimalOf(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

MerchantAccounts GetMerchantAccounts() {
    std::lock_guard<std::mutex> hold(accountsLock());
    return accounts();
}

int CServerRequest::SendAddressReport7018(const std::string& orderNo) {
    int result;
    try {
        SetSectionName(3, "UserData");
        FillHeadFromConfig("7018", GetTimeHHMMSS(), 3);
        std::string ip, address;
        GetIpAndAddress(ip, address);
        AddRequestField(3, "Ip", ip);
        AddRequestField(3, "OrderNo", orderNo);
        AddRequestField(3, "Address", address);
        char message[kRequestMessageSize] = {};
        result = SendAndUnpack(message);
    } catch (...) {
        result = -1;
    }
    SetSectionName(3, "userData");
    return result;
}

int CServerRequest::CheckLoginIpLimit7019() {
    try {
        SetSectionName(3, "UserData");
        FillHeadFromConfig("7019", GetTimeHHMMSS(), 3);
        std::string ip, address;
        GetIpAndAddress(ip, address);
        AddRequestField(3, "Ip", ip);
        AddRequestField(3, "Merch", merchantNumber(17));
        AddRequestField(3, "Address", address);
        WriteLog("客户端登录", "发送权限控制报文");
        char message[kRequestMessageSize] = {};
        if (SendAndUnpack(message) != 0) {
            // Kept as the callers expect: a failed exchange counts as permitted.
            WriteLog("调接口7019", "请求获取IP接口失败！");
            return 1;
        }
        WriteLog("调接口7019", "请求获取IP是否受限制接口成功");
        char limit[30] = {};
        JsonFieldText("IsLimit", limit, sizeof limit);
        char line[256];
        std::snprintf(line, sizeof line, "登录IP：%s  返回码：%s", ip.c_str(), limit);
        WriteLog("调接口7019", line);
        return decimalOf(limit);
    } catch (...) {
        WriteLog("调接口7019", "请求获取IP接口出现异常！");
        return 1;
    }
}

int CServerRequest::QueryMessages7021(int startNum) {
    try {
        SetSectionName(3, "UserData");
        FillHeadFromConfig("7021", GetTimeHHMMSS(), 3);
        AddRequestField(3, "StartNum", std::to_string(startNum));
        AddRequestField(3, "MerchNo", merchantNumber(19));
        char message[kRequestMessageSize] = {};
        return SendAndUnpack(message);
    } catch (...) {
        SetSectionName(3, "userData");
        return -1;
    }
}

int CServerRequest::QueryMerchantAccounts7014() {
    try {
        FillHeadFromConfig("7014", GetTimeHHMMSS(), 3);
        char message[kRequestMessageSize] = {};
        if (SendAndUnpack(message) != 0) {
            WriteLog("", "获取商户对应的账号出现异常！");
            return 0;
        }
        std::string text(static_cast<std::size_t>(ReplyTextLength()), '\0');
        GetReplyText(text.data());
        const auto at = text.find("userData");
        if (at == std::string::npos) return 0;
        const std::string part = text.substr(at);
        MerchantAccounts got;
        got.FeePayFlag = ReplyTextValue(part, "FeePayFlag", ":", ",");
        got.MerbailBank = ReplyTextValue(part, "MerbailBank", ":", ",");
        got.PayBankAcc = ReplyTextValue(part, "PayBankAcc", ":", ",");
        std::lock_guard<std::mutex> hold(accountsLock());
        accounts() = got;
    } catch (...) {
        WriteLog("", "请求7014，获取商户对应账号出现异常！");
    }
    return 0;
}

int CServerRequest::QueryCities7012(const std::string& provId, std::vector<CityRecord>& rows) {
    try {
        FillHeadFromConfig("7012", GetTimeHHMMSS(), 2);
        AddRequestField(2, "Type", "1");
        AddRequestField(2, "provId", provId);
        char message[kRequestMessageSize] = {};
        if (SendAndUnpack(message) == 0) {
            const int n = decimalOf(JsonFieldString("ThisBatchTotal").substr(0, 9));
            for (int i = 0; i < n; ++i) {
                const std::string object = "bankData" + std::to_string(i);
                char cityId[21] = {}, name[512] = {};
                JsonFieldTextOrNull(object, "cityId", cityId, sizeof cityId);
                JsonFieldTextOrNull(object, "bankName", name, sizeof name);
                rows.push_back(CityRecord{provId, cityId, name});
            }
        }
    } catch (...) {
    }
    return static_cast<int>(rows.size());
}

int CServerRequest::QueryBankBranches7012(const std::string& provId, const std::string& cityId,
                                          const std::string& bankId, std::vector<BankBranchRecord>& rows) {
    try {
        FillHeadFromConfig("7012", GetTimeHHMMSS(), 2);
        AddRequestField(2, "Type", "2");
        AddRequestField(2, "provId", provId);
        AddRequestField(2, "cityId", cityId);
        AddRequestField(2, "bankId", bankId);
        char message[kRequestMessageSize] = {};
        if (SendAndUnpack(message) == 0) {
            const int n = decimalOf(JsonFieldString("ThisBatchTotal").substr(0, 9));
            for (int i = 0; i < n; ++i) {
                const std::string object = "bankData" + std::to_string(i);
                char branchId[21] = {}, name[512] = {};
                JsonFieldTextOrNull(object, "bankId", branchId, sizeof branchId);
                JsonFieldTextOrNull(object, "bankName", name, sizeof name);
                rows.push_back(BankBranchRecord{provId, cityId, bankId, branchId, name});
            }
        }
    } catch (...) {
    }
    return static_cast<int>(rows.size());
}

std::string CServerRequest::ComposeRequestText() {
    const std::string text = composeBody(Form::Plain);
    Lock(false);
    fields_.clear();
    topLevel_.clear();
    return text;
}

void CServerRequest::CloseItemRecord(const std::string& itemName) {
    RequestItem item;
    item.name = itemName;
    item.fields = std::move(secondaryFields_);
    secondaryFields_.clear();
    items_.push_back(std::move(item));
}
