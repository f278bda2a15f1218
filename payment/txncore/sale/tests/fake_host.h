#pragma once

// A host for the card-road steps: posts to the simulated front end with
// libcurl, keeps the store rows in memory, records texts, and stands a
// scripted PIN pad behind the terminal link's entry points.

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sale/host.h"

namespace saletest {

struct FakePad {
    std::deque<int> trackResults;  // consumed per swipe attempt; empty: 1
    std::deque<int> pinResults;
    std::deque<int> inputResults;
    std::string track2 = "376222021234567890123=25121010000012300";
    std::string track1, track3;
    unsigned char pin[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    int saveKeyResult = 1;
    int printResult = 1;
    std::string typed = "123456";
    std::vector<std::string> calls;
    std::vector<std::string> printed;
    std::string savedKey;  // hex of the last key block loaded
    std::string macInput;
};

FakePad& Pad();
void ResetPad();

class FakeHost : public txncore::sale::SaleHost {
public:
    FakeHost();
    const txncore::sale::PadApi& pad() override { return api_; }
    int post(int timeoutSeconds, const std::string& url, const std::string& body,
             std::string& reply) override;
    std::string sealEnvelope(const std::string& json) override;
    int openEnvelope(const std::string& text, std::string& json) override;
    std::string nextSerialNo() override;
    std::string hardVersion() override { return "HW1"; }
    std::string softVersion() override { return "SW1"; }
    void log(const std::string& text, const char* title) override;
    void progress(const std::string& text) override;
    void showCardNumber(const std::string& masked) override;
    std::string readParam(const char* name) override;
    void writeParam(const char* name, const std::string& value) override;
    void addIcResult(const std::string&, const std::string&, const std::string&) override {}
    std::string findCardType(const std::string&) override { return {}; }
    void sleepMs(std::uint32_t ms) override;
    std::uint32_t pauseMs(std::uint32_t ms) override { return ms / 50 + 1; }
    std::uint32_t tickCount() override { return 123456789; }
    platform::CalendarTime localNow() override { return now; }
    platform::CalendarTime utcNow() override { return utc; }
    void setFlowState(int s) override;
    void resetPayError(txncore::SaleContext& ctx) override;
    void publishError(const txncore::TxnOrderRecord&, const txncore::SaleContext& ctx) override;
    void preflight() override {}
    void parseSysParams(const std::u16string& text, txncore::TxnOrderRecord& order) override;
    int connectTerminal(txncore::TxnOrderRecord&, txncore::TermIdentityEx& id,
                        txncore::SaleContext&) override;
    void exitComPort() override { ++portCloses; }
    void resetTermTxnResult(txncore::TermTxnResult&) override { flowState = 0; }
    void publishReplyError(const txncore::TxnOrderRecord&, const txncore::TermTxnResult& r) override {
        if (flowState != 0) publishedText = r.message;
    }

    std::vector<std::string> logs() const;
    std::vector<std::string> shown() const;
    bool shownContains(const std::string& t) const;
    bool logged(const std::string& t) const;

    platform::CalendarTime now{2026, 12, 3, 21, 10, 20, 30, 0};
    platform::CalendarTime utc{2026, 12, 3, 21, 2, 20, 30, 0};
    std::map<std::string, std::string> params;
    int connectResult = 1;
    unsigned char feature2 = 0x03;
    int flowState = 99;
    int portCloses = 0;
    std::string publishedText, publishedCode;
    std::vector<std::string> cardShown;
    std::vector<std::uint32_t> sleeps;

private:
    txncore::sale::PadApi api_;
    mutable std::mutex mu_;
    std::vector<std::string> logs_, shown_;
    int serial_ = 0;
};

}  // namespace saletest
