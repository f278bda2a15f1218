#include "sim/stub_checkoutslip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/plugin_abi.h"
#include "platform/module.h"
#include "testkit/temp_dir.h"

namespace {

using sim::StubCheckoutSlip;

TEST(StubCheckoutSlip, RecordsTheParametersInOrderAndCopiesTheRecordsWhileShowing) {
    testkit::TempDir dir("stubslip");
    StubCheckoutSlip stub(dir.path());
    stub.ScriptResult(1, 6);
    platform::Module form;
    ASSERT_EQ(form.Load(stub.library()), platform::ModuleError::Ok) << form.lastError();
    auto set = form.FindAs<PfnPaySetParam>("SetParam");
    auto setdll = form.FindAs<PfnSetParamdll>("SetParamdll");
    auto show = form.FindAs<PfnShowPayForm>("ShowPayForm");
    auto result = form.FindAs<PfnGetPayResult>("GetPayResult");
    ASSERT_TRUE(set && setdll && show && result);

    OrderGoodsRecord goods[2]{};
    std::strcpy(goods[0].GoodsName, "商品");
    std::strcpy(goods[0].Price, "000000001250");
    std::strcpy(goods[1].Num, "1");
    OrderInfoBlock block{};
    std::strcpy(block.orderType, "N");
    std::strcpy(block.goodsKinds, "2");
    std::strcpy(block.totalPrice, "000000002510");
    block.goods = reinterpret_cast<std::uintptr_t>(goods);
    set("FACT", "0.00", nullptr);
    set("SQL", "{\"mid\":\"1\"}", nullptr);
    set("ORDERINFO", nullptr, &block);
    int anything = 0;
    setdll("DLL", &anything);
    setdll("EVENT", nullptr);
    std::strcpy(goods[1].Remark, "later");  // read at ShowPayForm, not at SetParam
    show(0, nullptr, nullptr);
    int payWay = -1;
    EXPECT_TRUE(result(&payWay));
    EXPECT_EQ(payWay, 6);

    const auto calls = stub.Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].args, "FACT=0.00");
    EXPECT_EQ(calls[2].args, "ORDERINFO=/N//2/000000002510//");
    EXPECT_EQ(calls[3].args, "DLL=set");
    EXPECT_EQ(calls[4].args, "EVENT=null");
    EXPECT_EQ(calls[5].exportName, "ShowPayForm");
    EXPECT_EQ(calls[5].args,
              "block=/N//2/000000002510//\n"
              "goods=/商品/000000001250/////\n"
              "goods=///1////later\n"
              "SQL={\"mid\":\"1\"}");
    EXPECT_EQ(calls[6].exportName, "GetPayResult");
}

TEST(StubCheckoutSlip, UnscriptedIsUnpaidAndTheBrokenFormsFailAsTheyShould) {
    testkit::TempDir dir("stubslip");
    {
        StubCheckoutSlip stub(dir.path());
        platform::Module form;
        ASSERT_EQ(form.Load(stub.library()), platform::ModuleError::Ok);
        int payWay = -1;
        EXPECT_FALSE(form.FindAs<PfnGetPayResult>("GetPayResult")(&payWay));
        EXPECT_EQ(payWay, -1);
    }
    {
        StubCheckoutSlip stub(dir.path() / "noresult", StubCheckoutSlip::Form::WithoutGetPayResult);
        platform::Module form;
        ASSERT_EQ(form.Load(stub.library()), platform::ModuleError::Ok);
        EXPECT_NE(form.Find("ShowPayForm"), nullptr);
        EXPECT_EQ(form.Find("GetPayResult"), nullptr);
    }
    {
        StubCheckoutSlip stub(dir.path() / "text", StubCheckoutSlip::Form::NotALibrary);
        platform::Module form;
        EXPECT_EQ(form.Load(stub.library()), platform::ModuleError::LoadFailed);
    }
}

}  // namespace
