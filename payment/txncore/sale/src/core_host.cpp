#include "core_host.h"

#include <type_traits>

#include "padlink/records.h"

#include "txncore/frontend.h"
#include "txncore/local_param_db.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

static_assert(sizeof(TermIdentityDpos) == sizeof(txncore::sale::DialupIdentity) &&
                  offsetof(TermIdentityDpos, status) == offsetof(txncore::sale::DialupIdentity, status),
              "the dial-up identity crosses the library boundary");

namespace txncore::sale {

namespace {

class Host final : public SaleHost {
public:
    const PadApi& pad() override {
        static thread_local PadApi api;
        const PadlinkEntries& e = Padlink();
        api.sendbeep = e.sendbeep;
        api.sendtowellcome = e.sendtowellcome;
        api.sendgettrack = e.sendgettrack;
        api.sendgettrack_IC = e.sendgettrack_IC;
        api.sendgettrack_Enc = e.sendgettrack_Enc;
        api.sendgetICdata = e.sendgetICdata;
        api.sendgettrack_IC_finish = e.sendgettrack_IC_finish;
        api.sendgetpin = e.sendgetpin;
        api.sendgetpin_Enc = e.sendgetpin_Enc;
        api.sendgetmac = e.sendgetmac;
        api.sendsavetpktak = e.sendsavetpktak;
        api.sendsavetpktak_Enc = e.sendsavetpktak_Enc;
        api.sendprint = e.sendprint;
        api.sendeprint = e.sendeprint;
        api.sendprint_Enc = e.sendprint_Enc;
        api.sendtip = e.sendtip;
        api.sendtip_Enc = e.sendtip_Enc;
        api.SendGetOtherInfo = e.SendGetOtherInfo;
        api.SendGetOtherInfo_Enc = e.SendGetOtherInfo_Enc;
        api.sendCreatePack_Enc = e.sendCreatePack_Enc;
        api.GetTerInf_dpos = reinterpret_cast<int (*)(void*)>(e.GetTerInf_dpos);
        api.findcomport_dpos = e.findcomport_dpos;
        api.findport = e.findport;
        api.initcomport = e.initcomport;
        api.initcomport_dpos = e.initcomport_dpos;
        api.endcomport = e.endcomport;
        api.exitcomport_dpos = e.exitcomport_dpos;
        api.sendtranscmd_com_dpos = e.sendtranscmd_com_dpos;
        return api;
    }
    int post(int timeoutSeconds, const std::string& url, const std::string& body,
             std::string& reply) override {
        return PostToFrontEnd(timeoutSeconds, url.c_str(), body.c_str(), reply);
    }
    std::string sealEnvelope(const std::string& json) override {
        std::string out;
        return EncryptEnvelope(json, out) == 1 ? out : std::string();
    }
    int openEnvelope(const std::string& text, std::string& json) override {
        return DecryptEnvelope(text, json);
    }
    std::string nextSerialNo() override { return NextSerialNo(); }
    std::string hardVersion() override { return HardVer(); }
    std::string softVersion() override { return SoftVer(); }
    void log(const std::string& text, const char* title) override { LogToStore(text.c_str(), title); }
    void progress(const std::string& text) override { ShowProgressMsg(text.c_str()); }
    void showCardNumber(const std::string& masked) override { ShowCardNumber(masked.c_str()); }
    std::string readParam(const char* name) override { return ReadTerParam(name); }
    void writeParam(const char* name, const std::string& value) override {
        WriteTerParam(name, value.c_str());
    }
    void addIcResult(const std::string& orderNo, const std::string& result,
                     const std::string& text) override {
        CLocalParamDb db(StoreForm::PaymentCore);
        if (db.Open((StoreDirectory() / kTerminalStoreFile).string()) != 0) return;
        db.AddIcResult(orderNo.c_str(), result.c_str(), text.c_str());
        db.Close();
    }
    std::string findCardType(const std::string& cardNo) override {
        CLocalParamDb db(StoreForm::PaymentCore);
        const auto path = StoreDirectory() / kCardBinFile;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) || db.Open(path.string()) != 0) return {};
        char out[64] = {};
        const int r = db.FindCardType(cardNo.substr(0, 10).c_str(), out, sizeof out - 1);
        db.Close();
        return r == 0 ? std::string(out) : std::string();
    }
    void sleepMs(std::uint32_t ms) override { platform::SleepMs(ms); }
    std::uint32_t tickCount() override { return platform::TickCount(); }
    platform::CalendarTime localNow() override { return platform::LocalTimeNow(); }
    platform::CalendarTime utcNow() override { return platform::UtcTimeNow(); }
    void setFlowState(int state) override { SetFlowState(state); }
    void resetPayError(SaleContext& ctx) override { ResetPayError(ctx); }
    void publishError(const TxnOrderRecord& order, const SaleContext& ctx) override {
        SetPayErrorFromRecord(&order, ctx);
    }
    void preflight() override { (void)PreflightCheck(); }
    void parseSysParams(const std::u16string& text, TxnOrderRecord& order) override {
        (void)ParseSysParams(text.c_str(), order);
    }
    int connectTerminal(TxnOrderRecord& order, TermIdentityEx& id, SaleContext& ctx) override {
        return ConnectTerminal(&order, &id, &ctx);
    }
    void exitComPort() override { CallExitComPort(); }
    std::string frontEndUrl() override { return GetFrontEndUrl(); }
    int rememberedComPort() override { return LastPreflight().comPort; }
    int payBackInfo(const SaleContext& ctx, char* block) override { return SetPayBckInfo(&ctx, block); }
    void resetTermTxnResult(TermTxnResult& r) override { ResetTermTxnResult(r); }
    void publishReplyError(const TxnOrderRecord& order, const TermTxnResult& r) override {
        SetPayErrorFromReply(&order, r);
    }
};

}  // namespace

SaleHost& CoreHost() {
    static Host host;  // no state: its end at unload leaves nothing behind
    return host;
}

}  // namespace txncore::sale
