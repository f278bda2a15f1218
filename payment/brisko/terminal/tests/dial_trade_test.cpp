// The dial-up terminal's trades over COM and over the stand-in USB library.
#include <filesystem>
#include <thread>

#include "hostlink/host_link.h"
#include "hostlink/resp_code.h"
#include "terminal/usb_link.h"
#include "terminal_fixture.h"

using namespace brisko;
using namespace brisko::test;

namespace {

struct DialTrades : TerminalFixture {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    std::vector<std::string> shown;
    void SetUp() override {
        TerminalFixture::SetUp();
        trade.Account = u"123456789012345";
        trade.Amount = 1234;
        link->OrderNo = "ORD12345";
        link->v_OrderNo = "V0001";
        link->DialMerchantName = "商户：测试店";
        std::memcpy(link->DialTradePermit, "PERMIT01", 8);
        link->SetStatusText = [this](const char* t) { shown.emplace_back(t); };
    }
    void overUsb() {
        dpos.setUsbFrames(true);
        usbEnv = std::make_unique<testkit::ScopedEnv>("SIM_CCOMLIB_DEVICE", dpos.devicePath());
        usbWait = std::make_unique<testkit::ScopedEnv>("SIM_CCOMLIB_WAIT_MS", "500");  // the beep has no answer
        std::filesystem::create_directories(dir.path() / "bin");
        std::filesystem::copy_file(FAKE_CCOMLIB, dir.path() / "bin" / kUsbLibraryName,
                                   std::filesystem::copy_options::overwrite_existing);
        link->usbLibraryFolder = dir.path() / "bin";
    }
    void answer(const char* status, const char* host = "00") {
        sim::TestDpos d;
        d.status = status;
        d.responseCode = host;
        dpos.setDpos(d);
    }
    std::string slot(int i) { return std::string(link->dial.slot(i)); }
    std::unique_ptr<testkit::ScopedEnv> usbEnv, usbWait;
};

std::string shortText(int code) {
    codec::WideString l, s;
    (void)getactionbyrespcode(code, l, s);
    char gbk[128] = {};
    (void)codec::WideToGbk(s.c_str(), gbk, sizeof gbk - 1);
    return gbk;
}

}  // namespace

TEST_F(DialTrades, TheComSaleFrameAndAnApprovedTrade) {
    openOn(dpos);
    ASSERT_EQ(link->sendtranscmd_com_dpos(), 0);
    const sim::Bytes f = dpos.frames().back().bytes;
    ASSERT_EQ(f.size(), 125u);
    EXPECT_TRUE(dpos.frames().back().valid);
    const std::string s(f.begin(), f.end());
    EXPECT_EQ(s.substr(0, 8), std::string("\x7B\x00", 2) + "120301");
    EXPECT_EQ(s.substr(8, 20), "000000000000ORD12345");
    EXPECT_EQ(s.substr(28, 12), "000000001234");
    EXPECT_EQ(s.substr(40, 20), "000000000000000V0001");
    EXPECT_EQ(s.substr(60, 36), std::string("测试店") + std::string(30, '\0'));
    EXPECT_EQ(s.substr(96, 15), "123456789012345");
    EXPECT_EQ(s.substr(111, 5), std::string(5, '\0'));
    EXPECT_EQ(s.substr(116, 8), "PERMIT01");
    EXPECT_EQ(f[124], XorCheckByte(f.data(), 124));
    EXPECT_EQ(slot(0), "123456789012345");
    EXPECT_EQ(slot(1), "87654321");
    EXPECT_EQ(slot(9), "000000000000ORD12345");
    EXPECT_EQ(slot(3).substr(0, 6) + slot(3).substr(6, 24), "000123" + std::string(24, '0'));
    EXPECT_EQ(shown, (std::vector<std::string>{"机具数据发送中", "机具数据接收中"}));
    EXPECT_EQ(logRows(), (Rows{{"拨号机具交易com口指令发送", "信息"}, {"拨号机具交易com口指令接收完成", "信息"}}));

    // A check byte of 0x5A: one permit byte moved so the XOR of bytes 0-123 comes out so.
    link->DialTradePermit[0] = static_cast<char>(link->DialTradePermit[0] ^ f[124] ^ 0x5A);
    ASSERT_EQ(link->sendtranscmd_com_dpos(), 0);
    EXPECT_EQ(dpos.frames().back().bytes[124], 0x5A);
}

TEST_F(DialTrades, ComSaleStatuses) {
    openOn(dpos);
    using E = DialEnd;
    const struct {
        const char* status;
        const char* host;
        int result;
        const char* shown;
        const char* row;
        DialEnd end;
    } cases[] = {
        {"01", "00", -1, "T42 银联连接超时", "拨号机具交易com口指令银联连接超时", E::NoBankLine},
        {"02", "00", -1, "T28 银联没有返回", "拨号机具交易com口指令银联没有返回", E::NoAnswer},
        {"04", "00", -1, "T06 用户取消刷卡", "拨号机具交易com口指令用户取消刷卡", E::Cancelled},
        {"05", "00", -1, "T09 用户取消输入密码", "拨号机具交易com口指令用户取消输入密码", E::Cancelled},
        {"06", "00", -1, "T40 撤销没有找到原订单号或订单号不可用", "拨号机具交易com口指令撤销没有找到原订单号或订单号不可用", E::TerminalRefused},
        {"07", "00", -1, "T41 重打印没有找到原订单号或订单号不可用", "拨号机具交易com口指令重打印没有找到原订单号或订单号不可用", E::TerminalRefused},
        {"98", "00", -1, "T15 数据校验错", "拨号机具交易com口指令数据校验错", E::TerminalRefused},
        {"00", "05", -1, nullptr, "拨号机具交易com口指令接收完成", E::HostRefused},
        {"33", "00", -1, nullptr, "拨号机具交易com口指令接收完成", E::Unreadable},
        {"00", "00", 0, nullptr, "拨号机具交易com口指令接收完成", E::Approved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        shown.clear();
        answer(c.status, c.host);
        EXPECT_EQ(link->sendtranscmd_com_dpos(), c.result);
        EXPECT_EQ(shown.back(), c.shown ? c.shown : "机具数据接收中");
        EXPECT_EQ(logRows().back().first, c.row);
        EXPECT_EQ(link->dialEnd, c.end);
        EXPECT_EQ(DialOutcomeUnknown(link->dialEnd), c.end == E::NoAnswer || c.end == E::Unreadable);
    }
    WriteTerParam(&db, "probe", "");
    std::memset(link->dial.bytes, 0, sizeof link->dial.bytes);
    answer("99", "51");
    EXPECT_EQ(link->sendtranscmd_com_dpos(), -2);
    EXPECT_EQ(shown.back(), "银联返回：" + shortText(0x51));
    EXPECT_EQ(slot(8), "51");  // the record is filled for the refusal's report
    EXPECT_EQ(link->dialEnd, DialEnd::HostRefused);

    const struct { const char* code; const char* shown; const char* row; DialEnd end; } codes[] = {
        {"0000", "T46 机具返回超时", "拨号机具交易com口指令机具返回超时", DialEnd::NoAnswer},
        {"1202", "T15 返回协议号不正确", "拨号机具交易com口指令返回协议号不正确", DialEnd::Unreadable}};
    for (const auto& c : codes) {
        sim::Script s;
        s.replyCode = c.code;
        dpos.script("1203", s);
        EXPECT_EQ(link->sendtranscmd_com_dpos(), -1);
        EXPECT_EQ(shown.back(), c.shown);
        EXPECT_EQ(logRows().back(), Row(c.row, "错误"));
        EXPECT_EQ(link->dialEnd, c.end);
    }
    // An approval cut short: its record never arrives whole, waited for a second.
    answer("00");
    sim::Script cut;
    cut.cutAfter = 100;
    dpos.script("1203", cut);
    SetReplyWaitScale(0.001);
    EXPECT_EQ(link->sendtranscmd_com_dpos(), -1);
    SetReplyWaitScale(1);
    EXPECT_TRUE(DialOutcomeUnknown(link->dialEnd));
    trade.Account = u"12345678901234";
    EXPECT_EQ(link->sendtranscmd_com_dpos(), -4);
    EXPECT_EQ(shown.back(), "T12 商户号长度异常");
    EXPECT_EQ(logRows().back(), Row("拨号机具交易com口类型商户号长度异常", "错误"));
    EXPECT_EQ(link->dialEnd, DialEnd::NotSent);
    link->sport.reset();
    EXPECT_EQ(link->DialVoidTradeCom(), -4);
    EXPECT_EQ(link->dialEnd, DialEnd::NotSent);
}

TEST_F(DialTrades, TheComVoidWritesNoRows) {
    openOn(dpos);
    ASSERT_EQ(link->DialVoidTradeCom(), 0);
    EXPECT_EQ(dpos.frames().back().bytes[7], '4');
    answer("06");
    EXPECT_EQ(link->DialVoidTradeCom(), -1);
    EXPECT_EQ(shown.back(), "T40 撤销没有找到原订单号或订单号不可用");
    EXPECT_TRUE(logRows().empty());
}

TEST_F(DialTrades, UsbSaleAndVoid) {
    overUsb();
    ASSERT_EQ(link->sendtranscmd_dpos(), 0);
    const sim::Bytes f = dpos.frames().back().bytes;
    ASSERT_EQ(f.size(), 60u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 8), std::string("\x3A\x00", 2) + "120301");
    EXPECT_EQ(slot(0), "123456789012345");
    EXPECT_EQ(logRows(), (Rows{{"拨号机具交易命令指令打开usb口", "信息"}}));

    answer("99", "51");
    EXPECT_EQ(link->sendtranscmd_dpos(), -2);
    EXPECT_EQ(shown.back(), "T47 银联返回错误");
    EXPECT_EQ(logRows().back(), Row("拨号机具交易命令银联返回错误", "错误"));

    sim::Script late;
    late.replyCode = "0000";
    dpos.script("1203", late);
    EXPECT_EQ(link->sendtranscmd_dpos(), -1);
    EXPECT_EQ(shown.back(), "T46 机具返回超时");
    EXPECT_EQ(logRows().back(), Row("拨号机具交易命令指令超时", "错误"));
    EXPECT_EQ(link->dialEnd, DialEnd::NoAnswer);
    dpos.script("1203", late);
    EXPECT_EQ(link->DialVoidTradeUsb(), -1);
    EXPECT_EQ(shown.back(), "T46机具返回超时");
    EXPECT_EQ(link->dialEnd, DialEnd::NoAnswer);
    answer("04");
    EXPECT_EQ(link->DialVoidTradeUsb(), -1);
    EXPECT_EQ(link->dialEnd, DialEnd::Cancelled);

    // Nothing leaves without the library or its device.
    for (const char* library : {FAKE_CCOMLIB_NOOPEN, static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(library ? library : "none");
        link->dialEnd = DialEnd::Unreadable;
        link->usbLibraryFolder = dir.path() / (library ? "noopen" : "none");
        if (library) {
            std::filesystem::create_directories(link->usbLibraryFolder);
            std::filesystem::copy_file(library, link->usbLibraryFolder / kUsbLibraryName,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_EQ(link->sendtranscmd_dpos(), -1);
        EXPECT_EQ(link->dialEnd, DialEnd::NotSent);
    }
    EXPECT_EQ(logRows().back(), Row("拨号机具交易命令指令", "错误"));
}

TEST_F(DialTrades, BalanceAndReprintEndTheTrade) {
    openOn(dpos);
    ASSERT_EQ(link->DialBalanceQueryCom(), 0);
    EXPECT_EQ(trade.m_exit.load(), 1);
    EXPECT_EQ(shown.front(), "余额查询，请按机具提示操作");
    const sim::Bytes f = dpos.frames().back().bytes;
    EXPECT_EQ(std::string(f.begin() + 6, f.end() - 1), "02" + std::string(116, '0'));
    answer("00", "05");
    trade.m_exit = 0;
    EXPECT_EQ(link->DialBalanceQueryCom(), -1);
    EXPECT_EQ(shown.back(), "T15 其他错误");
    EXPECT_EQ(trade.m_exit.load(), 1);
    answer("99");
    EXPECT_EQ(link->DialBalanceQueryCom(), -1);
    EXPECT_EQ(shown.back(), "T47 银联返回错误");

    answer("00");
    ASSERT_EQ(link->DialReprintCom(), 0);
    EXPECT_EQ(link->TradeSucceeded, 1);
    EXPECT_EQ(shown.back(), "正在执行交易重打印");
}

TEST_F(DialTrades, UsbBalanceAndReprint) {
    overUsb();
    ASSERT_EQ(link->DialBalanceQueryUsb(), 0);
    EXPECT_EQ(trade.m_exit.load(), 1);
    const auto frames = dpos.frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].bytes, (sim::Bytes{5, 0, '1', '0', '1', '7', 2}));  // the beep first
    EXPECT_EQ(std::string(frames.back().bytes.begin(), frames.back().bytes.begin() + 8),
              std::string("\x26\x00", 2) + "120302");
    // The USB reprint needs two blanks where the COM one needs "00".
    EXPECT_EQ(link->DialReprintUsb(), -1);
    EXPECT_EQ(link->TradeSucceeded, 0);
    answer("00", "  ");
    EXPECT_EQ(link->DialReprintUsb(), 0);
    const sim::Bytes r = dpos.frames().back().bytes;
    EXPECT_EQ(r[0], 0x3B);
    EXPECT_EQ(std::string(r.begin() + 28, r.begin() + 40), std::string(12, '0'));
    EXPECT_EQ(std::string(r.begin() + 40, r.end()), std::string(20, '\0'));
}

TEST_F(DialTrades, TheTradesStopEndsAUsbExchangeAtOnce) {
    overUsb();
    testkit::ScopedEnv longWait("SIM_CCOMLIB_WAIT_MS", "60000");
    dpos.setDeaf(true);
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        trade.Stop();
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(link->sendtranscmd_dpos(), -1);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}
