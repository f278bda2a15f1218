#include "order_opener.h"

#include <algorithm>
#include <cstring>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/fen_text.h"
#include "base/http_transport.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "commonui/waitfor_dlg.h"
#include "orderledger/order_download.h"
#include "orderledger/order_road.h"
#include "orderledger/order_views.h"
#include "platform/joining_thread.h"
#include "platform/module.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "xml/xml_config.h"

namespace ui = platform::ui;

namespace {

std::string ServiceTelephone(const HostContext* ctx) {
    char value[512] = {};
    CXmlConfig config;
    const std::string file = (ctx ? ctx->m_strAppDir : std::string()) + xml::kConfigXml;
    return ctx && config.GetValue(file.c_str(), xml::kInfoSection, "ServiceTel", value) && value[0] ? value
                                                                                                  : "400-000-0000";
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

bool LookUpVoucher(const std::string& webAddress, const std::string& orderNo) {
    LogBugInfo("es", "send", "");
    const std::string body = orders::VoucherLookupBody(orderNo);
    std::string reply;
    (void)HttpPostJson(webAddress + "ClientViewServlet?", body, reply, nullptr, 30);
    // The transport puts the request before the answer.
    const std::string answer = reply.size() > body.size() ? reply.substr(body.size()) : std::string();
    if (answer.empty()) {
        LogBugInfo("es", "rev", "tout");
        WriteLog("查找是否存在电子签购单", "查找失败");
        return false;
    }
    if (answer[0] == '1') {
        LogBugInfo("es", "rev", "suc|0");
        WriteLog("不存在电子签购单", "");
        return false;
    }
    LogBugInfo("es", "rev", "suc|1");
    return true;
}

bool OrderOpener::LookUp(const std::string& orderNo) {
    ++lookups_;
    if (lookupVoucher) return lookupVoucher(orderNo);
    const OpenerContext c = context_();
    const std::string web = c.ctx ? c.ctx->m_strStoredvalueUrl : std::string();
    // Up to 30 s: on a worker behind the wait window, not on the list's thread.
    bool found = false;
    CWaitfordlg wait(ui::FromHandle(c.listWindow));
    if (c.ctx) wait.SetGifPath(c.ctx->m_strAppDir + "image/loading.gif");
    platform::JoiningThread worker([&](const platform::StopFlag&) {
        found = LookUpVoucher(web, orderNo);
        wait.EndWait();
    });
    wait.DoModal();
    worker.Join();
    return found;
}

int OrderOpener::VoucherState(const OrderToOpen& order) {
    if (order.payWayText == "现金") return 0;
    if (order.orderNo != voucherOrder_) {
        voucherOrder_ = order.orderNo;
        voucherState_ = LookUp(order.orderNo) ? (order.typeText == "消费撤销" ? 2 : 1) : 0;
    }
    return voucherState_;
}

void OrderOpener::Open(const OrderToOpen& order) {
    const OpenerContext c = context_();
    current_ = order.orderNo;
    note_ = order.note;
    switch (orders::RoadOf(order.typeText, order.pay)) {
        case orders::Road::Payout:
            ui::SendMessage(c.hostWindow, WM_HOST_OPENMODULE, 4, ui::LParam(order.orderNo.c_str()));
            return;
        case orders::Road::FundCollection:
            ui::SendMessage(c.hostWindow, WM_HOST_OPENMODULE, 7, ui::LParam(order.orderNo.c_str()));
            return;
        case orders::Road::Viewer:
            break;
    }
    int kind = 0;
    if (order.pay) {
        if (!c.ctx || !orders::HasPayWay(*c.ctx)) {
            ui::MessageBox(c.listWindow, "您没有开通支付方式,请联系客服:" + ServiceTelephone(c.ctx), orders::kBoxCaption,
                           ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
    } else {
        kind = VoucherState(order);
    }
    if (!c.ctx) return;
    platform::Module viewer;
    const std::string path = c.ctx->m_strAppDir + "orderdetail.so";
    if (viewer.Load(path) != platform::ModuleError::Ok) {
        DebugOutLine("未加载模块失败：" + path);
        if (order.pay)
            ui::MessageBox(c.listWindow, "未能加载订单详情模块: " + path, orders::kBoxCaption, ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    auto setParam = viewer.FindAs<PfnSetParamList>("SetParamList");
    auto show = viewer.FindAs<PfnDetailShowForm>("ShowForm");
    auto setHwnd = viewer.FindAs<PfnSetHwnd>("SetHwnd");
    close_ = viewer.FindAs<void (*)(int)>("Close");
    auto setHandle = viewer.FindAs<PfnSetHandleArg>("SetHandle");
    auto setIsPay = viewer.FindAs<int (*)(int)>("SetIsPay");
    auto setHinstance = viewer.FindAs<PfnSetHandleArg>("SetHinstance");
    const struct {
        bool found;
        const char* trace;
    } traces[] = {{setParam != nullptr, "d_SetParamList未加载成功"}, {show != nullptr, "d_ShowForm未加载成功"},
                  {setHwnd != nullptr, "d_SetHwnd未加载成功"},       {close_ != nullptr, "d_CloswWindow未加载成功"},
                  {setHandle != nullptr, "d_SetHEvent未加载成功"},   {setIsPay != nullptr, "d_SetIsPay未加载成功"}};
    for (const auto& t : traces)
        if (!t.found) DebugOutLine(t.trace);
    if (setParam) {
        const bool wallet = c.ctx->m_bPayWay[5] != 0;
        const std::pair<const char*, std::string> params[] = {
            {"USERID", c.ctx->m_strUserId},    {"URL", c.ctx->m_strUrl},
            {"CYINSTID", c.ctx->m_strInstNo},  {"CYMERCHID", c.ctx->m_strMerchNo},
            {"ORDERNO", order.orderNo},        {"VIEWCHECK", order.pay ? "FALSE" : "TRUE"},
            {"FLAGS", order.pay ? "1" : "0"},  {"QFTPAY", wallet ? "true" : "false"},
            {"CHECKPOS", std::to_string(c.checkPos % 10)}};
        for (const auto& [name, value] : params) setParam(name, value.c_str());
    }
    if (setHandle) setHandle(c.terminalEvent);
    if (setHwnd) setHwnd(c.listWindow);
    if (setIsPay) setIsPay(kind);
    if (setHinstance) setHinstance(c.txnModule);
    if (show) show(c.listWindow, c.ctx, "0.00", 0, 0, 0, 0);
    close_ = nullptr;
}

void OrderOpener::Pay(const std::string& amounts, ui::Hwnd goodsPage) {
    const OpenerContext c = context_();
    if (!c.ctx) return;
    const orders::PayAmounts a = orders::SplitPayText(amounts);
    clientdb::OrderWithGoods order;
    {
        CClientDb db;
        int count = 0;
        if (db.Open(orders::StorePathOf(c.ctx->m_strAppDir))) db.GetOrderWithGoods(current_, order, count);
    }
    OrderInfoBlock block{};
    Put(block.orderNo, current_);
    Put(block.orderType, order.OrderType);
    Put(block.orderSrc, order.OrderSrc);
    Put(block.goodsKinds, order.GoodsKinds);
    Put(block.totalPrice, AmountToFen12(order.amount));
    Put(block.marketPrice, AmountToFen12(order.MarketPrice));
    Put(block.totalNum, order.TotalNum);
    WriteLog("order_info.OrderNo", current_.c_str());
    if (!note_.empty() && note_ != "(null)") {
        DebugOutLine(note_);
        WriteLog("m_strWebAppendNote", note_.c_str());
    } else {
        WriteLog("strApeedVaule", c.appendValue.c_str());
    }
    const std::string info = orders::OrderInfoText(current_, order, note_, c.appendValue, c.ctx->m_strUserId);
    note_.clear();
    DebugOutLine(info);
    const std::string request = orders::SavedOrderRequest(c.ctx->m_strMerchNo, current_, c.ctx->m_strUserId);

    platform::Module form;
    const std::string path = c.ctx->m_strAppDir + "checkoutslip.so";
    bool paid = false;
    if (form.Load(path) == platform::ModuleError::Ok) {
        auto setParam = form.FindAs<PfnPaySetParam>("SetParam");
        auto setParamdll = form.FindAs<PfnSetParamdll>("SetParamdll");
        auto showForm = form.FindAs<PfnShowPayForm>("ShowPayForm");
        auto result = form.FindAs<PfnGetPayResult>("GetPayResult");
        if (setParam) {
            const std::pair<const char*, std::string> params[] = {
                {"SAVEINDENT", "Y"},
                {"FACT", a.fact},
                {"SUBMONEY", a.subMoney},
                {"MONEY", a.money},
                {"JSON", request},
                {"ORDER", current_},
                {"ENTER", "3"},
                {"QFTEXISTS", c.ctx->m_bPayWay[5] ? "TRUE" : "FALSE"},
                {"CHECKPOS", c.checkPos == 1 ? "1" : "0"},
                {"LIMITIP", std::to_string(c.limitIp % 10)}};
            for (const auto& [name, value] : params) setParam(name, value.c_str(), nullptr);
            setParam("ORDERINFO", "", &block);
            setParam("POSPJSON", info.c_str(), nullptr);
        }
        if (setParamdll) {
            setParamdll("DLL", c.txnModule);
            setParamdll("EVENT", c.terminalEvent);
        }
        if (showForm) showForm(goodsPage, c.ctx, const_cast<PayWayList*>(c.payWays));
        int payWay = -1;
        paid = result && result(&payWay);
        if (!setParam || !showForm || !result)
            ui::MessageBox(c.listWindow, "付款模块缺少函数: " + path, orders::kBoxCaption, ui::MB_OK | ui::MB_ICONWARNING);
    } else {
        ui::MessageBox(c.listWindow, "未能加载付款模块: " + path, orders::kBoxCaption, ui::MB_OK | ui::MB_ICONWARNING);
    }
    if (paid) {
        if (close_) close_(1);
        std::string* t0 = c.ctx->m_strT0Info;
        if (c.ctx->m_bT0Enabled && t0[3] == "000") t0[1] = orders::T0AfterPayment(t0[1], a.money);
    } else if (close_) {
        close_(0);
    }
}
