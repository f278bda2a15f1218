#include "orderdetail/reprint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/event.h"
#include "platform/module.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace {

using orderdetail::ReprintJob;
using orderdetail::ReprintOutcome;

template <std::size_t N>
void Set(char (&f)[N], const char* s) {
    std::strncpy(f, s, N - 1);
}

clientdb::OrderWithGoods TwoLineOrder() {
    clientdb::OrderWithGoods o;
    Set(o.OrderType, "1");
    Set(o.OrderSrc, "2");
    Set(o.GoodsKinds, "2");
    Set(o.amount, "12.34");
    Set(o.MarketPrice, "8");
    Set(o.TotalNum, "3");
    o.lines.resize(2);
    Set(o.lines[0].GoodsID, "G1");
    Set(o.lines[0].Subtotal, "4.5");
    Set(o.lines[1].GoodsID, "G2");
    Set(o.lines[1].PrePrice, "7.84");
    return o;
}

struct Core {
    testkit::TempDir dir{"odreprint"};
    sim::StubTxnCore stub{dir.path()};
    platform::Module module;
    Core() { EXPECT_EQ(module.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok) << module.lastError(); }
    // The core's exports, less the one named.
    std::function<void*(const char*)> Without(std::string missing = {}) {
        return [this, missing](const char* name) { return missing == name ? nullptr : module.Find(name); };
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& c : stub.Calls()) out.push_back(c.exportName);
        return out;
    }
};

ReprintJob Job(bool z1, bool keepAlive) {
    ReprintJob j;
    j.z1 = z1;
    j.keepAlive = keepAlive;
    j.userId = "u7";
    j.serial = "000123";
    j.url = "http://fe.test";
    j.orderNo = "A1001";
    j.merchId = "m9";
    j.hostUser = "op1";
    j.hostUrl = "http://host.test";
    j.hostMerch = "898000000000001";
    j.hostTerm = "10000001";
    return j;
}

TEST(Reprint, RecordCarriesEveryAmountAsFenText) {
    const orderdetail::ReprintRecord r = orderdetail::MakeReprintRecord("A1001", TwoLineOrder());
    EXPECT_STREQ(r.head.orderNo, "A1001");
    EXPECT_STREQ(r.head.totalPrice, "000000001234");
    EXPECT_STREQ(r.head.marketPrice, "000000000800");
    ASSERT_EQ(r.lines.size(), 2u);
    const std::uint64_t goods = r.head.goods;  // a packed member: read by value
    EXPECT_EQ(goods, std::uint64_t(reinterpret_cast<std::uintptr_t>(r.lines.data())));
    EXPECT_STREQ(r.lines[0].GoodsPrice, "000000000450");
    EXPECT_STREQ(r.lines[1].DisCountPrice, "000000000784");
    EXPECT_STREQ(r.lines[1].Price, "000000000000") << "an empty amount is 0";
}

TEST(Reprint, EachTerminalTakesItsRoadAndGivesTheTerminalBack) {
    Core core;
    core.stub.Script("RecordBlocks", 0);
    core.stub.Script("POSP_RePrint", 1);
    core.stub.Script("do_brisko_reprint", 1);
    const orderdetail::ReprintRecord record = orderdetail::MakeReprintRecord("A1001", TwoLineOrder());
    platform::Event terminal(platform::Event::Reset::Manual, true);

    ReprintJob z1 = Job(true, false);
    z1.record = &record;
    EXPECT_EQ(orderdetail::RunReprint(core.Without(), &terminal, z1, {}).kind, ReprintOutcome::Printed);
    ASSERT_EQ(core.stub.Calls("POSP_RePrint").size(), 1u);
    EXPECT_EQ(core.stub.Calls("POSP_RePrint")[0].args,
              "op1|http://host.test|00000000|898000000000001|10000001|B2&2|000000|A1001/000000001234"
              "|A1001/1/2/2/000000001234/000000000800/3");
    EXPECT_TRUE(terminal.IsSet());

    EXPECT_EQ(orderdetail::RunReprint(core.Without(), &terminal, Job(false, false), {}).kind,
              ReprintOutcome::Printed);
    ASSERT_EQ(core.stub.Calls("do_brisko_reprint").size(), 1u);
    EXPECT_EQ(core.stub.Calls("do_brisko_reprint")[0].args, "u7|000123|00000000|http://fe.test|A1001|m9");
    EXPECT_TRUE(terminal.IsSet());
    EXPECT_TRUE(core.stub.Calls("StopLitAliv").empty()) << "no keep-alive without QFTPAY";
}

TEST(Reprint, KeepAliveStopsBeforeAndStartsAfterAlsoOnFailure) {
    Core core;
    core.stub.Script("do_brisko_reprint", 0);
    core.stub.Script("GetPayError", 0, "E0001打印机缺纸");
    const ReprintOutcome out = orderdetail::RunReprint(core.Without(), nullptr, Job(false, true), {});
    EXPECT_EQ(out.kind, ReprintOutcome::Failed);
    EXPECT_EQ(out.text, "打印机缺纸");
    EXPECT_EQ(core.Names(),
              (std::vector<std::string>{"StopLitAliv", "do_brisko_reprint", "GetPayError", "StartLitAliv"}));
}

TEST(Reprint, AMissingExportIsNamedAndNothingRuns) {
    struct Case {
        bool z1, keepAlive;
        const char* missing;
        bool stops;  // the job refuses
    } cases[] = {
        {true, false, "POSP_RePrint", true},      {false, false, "do_brisko_reprint", true},
        {false, false, "GetPayError", true},      {false, true, "StartLitAliv", true},
        {false, false, "StopLitAliv", false},     {true, false, "do_brisko_reprint", false},
    };
    for (const Case& c : cases) {
        Core core;
        core.stub.Script("do_brisko_reprint", 1);
        core.stub.Script("POSP_RePrint", 1);
        platform::Event terminal(platform::Event::Reset::Manual, true);
        const ReprintOutcome out = orderdetail::RunReprint(core.Without(c.missing), &terminal, Job(c.z1, c.keepAlive), {});
        SCOPED_TRACE(c.missing);
        if (c.stops) {
            EXPECT_EQ(out.kind, ReprintOutcome::MissingExport);
            EXPECT_EQ(out.text, c.missing);
            EXPECT_TRUE(core.stub.Calls().empty());
        } else {
            EXPECT_EQ(out.kind, ReprintOutcome::Printed);
        }
        EXPECT_TRUE(terminal.IsSet());
    }
}

}  // namespace
