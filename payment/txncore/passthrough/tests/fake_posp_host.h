#pragma once

// A pass-through host for the engine's tests and benchmark: the terminal's
// commands answer from a script at once, the front end is the simulator's
// 4001 reply built in this process (or any posting the test gives), the
// stores are a map, shown and logged texts are kept.

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "passthrough/host.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "sim/passthrough_replies.h"

namespace pospt {

class QuietHost final : public txncore::sale::SaleHost {
public:
    using Post = std::function<int(int, const std::string&, const std::string&, std::string&)>;
    Post poster;  // empty: the simulator's reply, built here
    std::map<std::string, std::string> params{{"ApFte_2_8", "Z1"}};
    std::vector<std::string> shown, logged;
    bool keepTexts = false;
    int posts = 0;

    const txncore::sale::PadApi& pad() override { return api_; }
    int post(int timeoutSeconds, const std::string& url, const std::string& body, std::string& reply) override {
        ++posts;
        if (poster) return poster(timeoutSeconds, url, body, reply);
        const auto m = sim::parseJson(body);
        if (!m) return -5;
        reply = sim::writeJson(sim::reply4001(*m));
        return 1;
    }
    std::string sealEnvelope(const std::string& json) override { return json; }
    int openEnvelope(const std::string& text, std::string& json) override { return json = text, 1; }
    std::string nextSerialNo() override { return std::to_string(100000 + (++serial_ % 900000)); }
    std::string hardVersion() override { return "HW1"; }
    std::string softVersion() override { return "SW1"; }
    void log(const std::string& t, const char*) override {
        if (keepTexts) logged.push_back(t);
    }
    void progress(const std::string& t) override {
        if (keepTexts) shown.push_back(t);
    }
    void showCardNumber(const std::string& t) override {
        if (keepTexts) shown.push_back("card:" + t);
    }
    std::string readParam(const char* name) override {
        const auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    }
    void writeParam(const char* name, const std::string& v) override { params[name] = v; }
    void addIcResult(const std::string&, const std::string&, const std::string&) override {}
    std::string findCardType(const std::string&) override { return {}; }
    void sleepMs(std::uint32_t) override {}
    std::uint32_t tickCount() override { return 123456; }
    platform::CalendarTime localNow() override { return {2026, 12, 0, 27, 10, 0, 0, 0}; }
    platform::CalendarTime utcNow() override { return localNow(); }
    void setFlowState(int) override {}
    void resetPayError(txncore::SaleContext&) override {}
    void publishError(const txncore::TxnOrderRecord&, const txncore::SaleContext&) override {}
    void preflight() override {}
    void parseSysParams(const std::u16string&, txncore::TxnOrderRecord&) override {}
    int connectTerminal(txncore::TxnOrderRecord&, txncore::TermIdentityEx&, txncore::SaleContext&) override {
        return 1;
    }
    void exitComPort() override {}
    void resetTermTxnResult(txncore::TermTxnResult&) override {}
    void publishReplyError(const txncore::TxnOrderRecord&, const txncore::TermTxnResult&) override {}

private:
    txncore::sale::PadApi api_;
    int serial_ = 0;
};

// The terminal's answer to one pass-through command.
struct Answer {
    int result = 0;  // the command's result (0 answered)
    std::uint8_t control = 3;
    std::string transType;  // empty: the request's
    std::string orderNo = "\x01";  // "\x01": the request's
    std::string auth;
    std::string upRes = "00";
    std::string code;  // "<Result" of a refusal
    std::string data;
};

class FakePospHost final : public txncore::posp::PospHost {
public:
    QuietHost quiet;
    std::deque<Answer> answers;  // empty: control 3, success
    std::deque<int> tracks;      // the card command's results; empty: 1
    std::string cardNo = "6222021234567890123";
    std::vector<txncore::PassThroughRequest> sent;
    std::vector<std::string> sentData;
    int trackCalls = 0;
    int payErrorState = 0;
    std::string payErrorCode, payErrorText;
    std::function<void()> onCommand;

    txncore::sale::SaleHost& base() override { return quiet; }
    int passThrough(const txncore::PassThroughRequest& req, txncore::PassThroughReply& rep) override {
        if (onCommand) onCommand();
        sent.push_back(req);
        sentData.emplace_back(req.message ? std::string(reinterpret_cast<const char*>(req.message),
                                                        static_cast<std::size_t>(req.messageLength))
                                          : std::string());
        Answer a;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        rep.result = a.code.empty() ? "00" : a.code;
        if (a.result != 0) return a.result;
        rep.transCode = a.transType.empty() ? req.transCode : a.transType;
        rep.orderNo = a.orderNo == "\x01" ? req.orderNo : a.orderNo;
        rep.authCode = a.auth;
        rep.cupMerchantNo = "898310048161234";
        rep.cupTerminalNo = "10000001";
        rep.cupResponse = a.upRes;
        rep.referenceNo = "REF000000001";
        rep.passControl = a.control;
        rep.message = a.data;
        rep.messageLength = static_cast<std::int32_t>(a.data.size());
        return 0;
    }
    int getTrack(const char*, const char*, const unsigned char*, const char*, char*, char*, char*,
                 char* card) override {
        ++trackCalls;
        int r = 1;
        if (!tracks.empty()) {
            r = tracks.front();
            tracks.pop_front();
        }
        if (r == 1) std::strcpy(card, cardNo.c_str());
        return r;
    }
    int print(const txncore::PassThroughRequest&, txncore::PassThroughReply&) override { return 1; }
    int beep(int) override { return 1; }
    int connectIcTerminal(txncore::TermIdentityEx& id) override {
        std::memcpy(id.terminalNo, "12345678", 8);
        return 1;
    }
    void exitComPort() override {}
    void preflight() override {}
    void setFlowState(int s) override { payErrorState = s; }
    void setPayError(int s, const std::string&, const std::string& code, const std::string& text) override {
        payErrorState = s;
        payErrorCode = code;
        payErrorText = text;
    }
};

// A record ready for a run: numbers of the test merchant and terminal.
inline txncore::PospTxnRecord Record(const char* transCode, const std::string& url = "http://127.0.0.1:1/") {
    txncore::PospTxnRecord r;
    r.institutionNo = "00000000";
    r.terminalNo = "12345678";
    r.merchantNo = "898440153990001";
    r.frontEndUrl = url;
    r.user = "cashier";
    r.businessCode = "B2&2";
    r.transCode = transCode;
    r.amount = "000000001234";
    r.currency = "156";
    r.orderNo = "Z00000061VN1N1N0";
    r.orderText = "{\"OrderNo\":\"Z00000061VN1N1N0\"}";
    return r;
}

}  // namespace pospt
