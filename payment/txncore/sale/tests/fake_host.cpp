#include "fake_host.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "sale/card_packet.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_server.h"

namespace saletest {

namespace {

FakePad g_pad;

int Next(std::deque<int>& q) {
    if (q.empty()) return 1;
    const int r = q.front();
    q.pop_front();
    return r;
}

int Beep(int) {
    g_pad.calls.push_back("beep");
    return 1;
}
int Track(int, int, int, const unsigned char*, const char* control, char* t1, char* t2, char* t3,
          char* card) {
    g_pad.calls.push_back(std::string("track:") + control);
    const int r = Next(g_pad.trackResults);
    if (r == 1) {
        std::strcpy(t1, g_pad.track1.c_str());
        std::strcpy(t2, g_pad.track2.c_str());
        std::strcpy(t3, g_pad.track3.c_str());
        std::strcpy(card, "6222021234567890123");
    }
    return r;
}
int Pin(int, int, unsigned char* block) {
    g_pad.calls.push_back("pin");
    const int r = Next(g_pad.pinResults);
    if (r == 1) std::memcpy(block, g_pad.pin, 8);
    return r;
}
int Mac(const unsigned char* d, int n, unsigned char* mac) {
    g_pad.calls.push_back("mac");
    g_pad.macInput.assign(reinterpret_cast<const char*>(d), static_cast<std::size_t>(n));
    std::memset(mac, 0xAB, 8);
    return 1;
}
int Save(const unsigned char* k) {
    g_pad.calls.push_back("save24");
    g_pad.savedKey = txncore::sale::ToHex(std::string(reinterpret_cast<const char*>(k), 24));
    return g_pad.saveKeyResult;
}
int Save48(const unsigned char* k) {
    g_pad.calls.push_back("save48");
    g_pad.savedKey = txncore::sale::ToHex(std::string(reinterpret_cast<const char*>(k), 48));
    return g_pad.saveKeyResult;
}
int Print(const char* d, int n) {
    g_pad.calls.push_back("print");
    g_pad.printed.emplace_back(d, static_cast<std::size_t>(n));
    return g_pad.printResult;
}
int EPrint(int, int, const char* d, int n) {
    g_pad.calls.push_back("eprint");
    g_pad.printed.emplace_back(d, static_cast<std::size_t>(n));
    return g_pad.printResult;
}
int PrintEnc(const unsigned char*, int, int, const char* body, int n, const char*, int, const void*,
             char* code) {
    g_pad.calls.push_back("printEnc");
    g_pad.printed.emplace_back(body, static_cast<std::size_t>(n));
    if (g_pad.printResult == 99) std::memcpy(code, "051", 3);
    return g_pad.printResult;
}
int OpenDpos(int com) {
    g_pad.calls.push_back("open:" + std::to_string(com));
    return com == 7 ? 1 : 0;
}
int Tip(int, const char* l1, const char*, const char*, const char*) {
    g_pad.calls.push_back(std::string("tip:") + l1);
    return 1;
}
int Welcome() {
    return 1;
}
int Other(const char*, int, const unsigned char*, const char*, int, char* out) {
    g_pad.calls.push_back("input");
    const int r = Next(g_pad.inputResults);
    if (r == 1) std::strcpy(out, g_pad.typed.c_str());
    return r;
}

std::size_t Collect(char* p, std::size_t s, std::size_t n, void* target) {
    static_cast<std::string*>(target)->append(p, s * n);
    return s * n;
}

}  // namespace

FakePad& Pad() {
    return g_pad;
}

void ResetPad() {
    g_pad = FakePad{};
}

FakeHost::FakeHost() {
    api_.sendbeep = Beep;
    api_.sendtowellcome = Welcome;
    api_.sendgettrack = Track;
    api_.sendgetpin = Pin;
    api_.sendgetmac = Mac;
    api_.sendsavetpktak = Save;
    api_.sendsavetpktak_Enc = Save48;
    api_.sendprint = Print;
    api_.sendeprint = EPrint;
    api_.sendprint_Enc = PrintEnc;
    api_.initcomport_dpos = OpenDpos;
    api_.sendtip = Tip;
    api_.SendGetOtherInfo = Other;
}

int FakeHost::post(int timeoutSeconds, const std::string& url, const std::string& body, std::string& reply) {
    CURL* c = curl_easy_init();
    if (!c) return -20;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    const CURLcode r = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return r == CURLE_OK ? 1 : r == CURLE_COULDNT_CONNECT ? -1 : -5;
}

std::string FakeHost::sealEnvelope(const std::string& json) {
    return sim::cipher::sealEnvelope(json, sim::kEnvelopeTestKey).value_or("");
}

int FakeHost::openEnvelope(const std::string& text, std::string& json) {
    if (!sim::cipher::looksEnveloped(text)) return -3;
    auto o = sim::cipher::openEnvelope(text, sim::kEnvelopeTestKey);
    if (!o.ok) return -3;
    json = o.text;
    return 1;
}

std::string FakeHost::nextSerialNo() {
    std::lock_guard<std::mutex> l(mu_);
    return txncore::sale::Digits(static_cast<std::uint64_t>(++serial_), 6);
}

void FakeHost::log(const std::string& text, const char*) {
    std::lock_guard<std::mutex> l(mu_);
    logs_.push_back(text);
}

void FakeHost::progress(const std::string& text) {
    std::lock_guard<std::mutex> l(mu_);
    shown_.push_back(text);
}

void FakeHost::showCardNumber(const std::string& masked) {
    std::lock_guard<std::mutex> l(mu_);
    cardShown.push_back(masked);
}

std::string FakeHost::readParam(const char* name) {
    std::lock_guard<std::mutex> l(mu_);
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

void FakeHost::writeParam(const char* name, const std::string& value) {
    std::lock_guard<std::mutex> l(mu_);
    params[name] = value;
}

void FakeHost::sleepMs(std::uint32_t ms) {
    {
        std::lock_guard<std::mutex> l(mu_);
        sleeps.push_back(ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(ms)));
}

void FakeHost::setFlowState(int s) {
    flowState = s;
}

void FakeHost::resetPayError(txncore::SaleContext& ctx) {
    flowState = 0;
    std::memset(ctx.StepCode, 0, sizeof ctx.StepCode);
    publishedText.clear();
    publishedCode.clear();
}

void FakeHost::publishError(const txncore::TxnOrderRecord&, const txncore::SaleContext& ctx) {
    if (flowState == 0) return;
    publishedText = ctx.ErrorText;
    publishedCode = txncore::ReadFixed(ctx.StepCode);
}

// "merchant|order|amount|type|..." is all the steps need here.
void FakeHost::parseSysParams(const std::u16string& text, txncore::TxnOrderRecord& order) {
    std::vector<std::u16string> f;
    std::u16string cur;
    for (char16_t c : text) {
        if (c == u'|') {
            f.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    f.push_back(cur);
    if (f.size() > 0) order.merchantNo = f[0];
    if (f.size() > 1) order.orderNo = f[1];
    if (f.size() > 2) order.amount = std::stoll(std::string(f[2].begin(), f[2].end()));
    if (f.size() > 3)
        order.transType = static_cast<std::uint32_t>(std::stoul(std::string(f[3].begin(), f[3].end())));
    order.printTemplate = "卡号:%cardno%\\n金额:%amount%";
    order.printMode = 10000;
}

int FakeHost::connectTerminal(txncore::TxnOrderRecord&, txncore::TermIdentityEx& id, txncore::SaleContext&) {
    std::memcpy(id.terminalNo, "12345678", 8);
    std::memcpy(id.terminalType, "0003", 4);
    std::memcpy(id.softwareVersion, "0102", 4);
    id.ApFte[0] = 0;
    id.ApFte[1] = feature2;
    return connectResult;
}

std::vector<std::string> FakeHost::logs() const {
    std::lock_guard<std::mutex> l(mu_);
    return logs_;
}
std::vector<std::string> FakeHost::shown() const {
    std::lock_guard<std::mutex> l(mu_);
    return shown_;
}
bool FakeHost::shownContains(const std::string& t) const {
    for (const auto& s : shown())
        if (s == t) return true;
    return false;
}
bool FakeHost::logged(const std::string& t) const {
    for (const auto& s : logs())
        if (s.find(t) != std::string::npos) return true;
    return false;
}

}  // namespace saletest
