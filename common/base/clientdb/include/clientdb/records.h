#pragma once

// Records that the local store reads and writes. Texts are GBK bytes unless a
// member says otherwise; a new record has every text empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/records.h"

namespace clientdb {

// The reference rows are shared with the lookup lists of the foundations.
using ::BankBranchRecord;
using ::CityRecord;
using ::HeadBankRecord;
using ::ProvinceRecord;
using ::UrlInfoRecord;

struct PayeeRecord {
    std::string Type;
    std::string ID;
    std::string Name;
    std::string Account;
    std::string Phone;
    BankBranchRecord Bank;
};

struct PayoutOrderRecord {
    std::string orderid;
    std::string Receivename;
    std::string Receiveacc;
    std::string Receivebank;
    std::string Amount;
    std::string rate;
    std::string xiaoji;  // subtotal
    std::string receivebankid;
    std::string Mphone;
    std::string useage;
    std::string note;
    std::string Status;
    std::string smsrate;
};

struct ProcureOrderRecord {
    std::string orderno;
    std::string amount;
    std::string cgsname;
    std::string paystatus;
    std::string clearstatues;
    std::string orderstatues;
    std::string ordertime;
    std::string revman;
    std::string revcc;
    std::string recbankid;
    std::string revccbank;
    std::string remitter;
    std::string mobile;  // carried for the caller; no statement stores it
    std::string ordertype;
    std::string note;
    std::string username;
    std::string rate;
    std::string allmoney;
    std::string payman;
    std::string paycc;
    std::string paybankid;
    std::string paybank;
    std::string invoice;
    std::string usefull;
    std::string cgsaddr;
    std::string cgstel;
    std::string cgsmanage;
    std::string cgscymerch;
};

// A notice row. The widths are those of the fixed fields the notice views were
// laid out for: a longer stored value is read back cut to width - 1 bytes.
struct SystemInfoRecord {
    static constexpr std::size_t kIdWidth = 10, kTypeWidth = 10, kTitleWidth = 200, kMarkWidth = 200,
                                 kImgfilePathWidth = 200, kUrlWidth = 100, kAbstractWidth = 5120,
                                 kContentWidth = 51241;
    std::string ID;
    std::string Type;
    std::string Title;
    std::string Mark;
    std::string ImgfilePath;
    std::string Url;
    std::string Abstractcontent;
    std::string Content;
};

// The offline and counter orders of the cashier, written by InsertUsageOrder.
struct UsageOrder {
    std::string OrderNo;
    std::string term_seq;
    std::string mid;
    std::string termid;
    std::string TotalNum;
    std::string amount;
    std::string SaveCash;
    std::string AllDiscount;
    std::string order_date;
    std::string OrderSrc;
    std::string PayState;
    std::string CheckState;
    std::string Currency;
    std::string OrderType;
    std::string Useage;
};

// The order row of the offline bank-card order. Callers used to hand in the
// first part of an insert statement; they fill this record instead and
// InsertOrderLine adds OrderNo, PayWay "1", Currency "156" and OrderType.
struct OfflineOrderHead {
    std::string OutOrderNo;
    std::string term_seq;
    std::string mid;
    std::string termid;
    std::string TotalNum;
    std::string amount;
    std::string SaveCash;
    std::string AllDiscount;
    std::string order_date;
    std::string trans_date;
    std::string GoodsKinds;
    std::string OrderSrc;
    std::string PayState;
    std::string CheckState;
};

// The 40 texts of SaveFullOrder, in the order the callers pass them.
struct FullOrder {
    std::string OrderNo, mid, termid, cardno, GoodsKinds, TotalNum, MarketPrice, amount, order_date,
        trans_date, PayState, OrderSrc, PayWay, CheckState, Remarks, BuyerName, DetailAddr2, BuyContactWay,
        FixedPhone2, Email, Postcode2, RecvMan, RecvManContactWay, RecvManAddr, Telephone, E_mail, Postcode,
        Carriage, ServicePay, DeliverWay, InvoiceInfo, DeliverRemark, CYInstNo, OutOrderNo, Currency,
        OrderType, TransAdd, OrderCal, PCAttachNote, Flag;
};

// One cart line (ordergoodst) as InsertTempGoods writes it.
struct TempGoodsLine {
    std::string OrderNo;
    int ID = 0;
    std::string CYMerchNo, KindsNo, GoodsID, GoodsName, Discount, MarketPrice, MemberPrice, PrePrice,
        VipPrice, CostPrice, FreightFee, Subtotal, StoreNum, StoreWarn, BarCode, num;
};

// One goods line of a saved order as InsertOrderGoods writes it.
struct OrderGoodsInsert {
    std::string OrderNo;
    int ID = 0;
    std::string CYMerchNo, GoodsID, GoodsName, MarketPrice, MemberPrice, PrePrice, num, Subtotal, Remark;
};

// One catalogue row (goodsdata) in table order.
struct GoodsRecord {
    long ID = 0;
    std::string CYMerchNo, KindsNo, KindsName, GoodsID, GoodsName, Discount, MarketPrice, MemberPrice,
        PrePrice, VipPrice, CostPrice, FreightFee, Subtotal, StoreStauts, StoreNum, StoreWarn, ShelfFlag,
        BarCode, GoodsIntro, PhotoPath, PhotoName1, PhotoIntro1;
};

// One hit of the goods search: 17 texts.
struct GoodsSearchRow {
    std::array<std::string, 17> text;
};
using GoodsSearchPage = std::array<GoodsSearchRow, 10>;

struct BoothRow {
    std::string boothID;
    std::string boothbID;
    std::string boothName;
};

// One line of an order as the goods views read it (GetOrderLineAt).
struct OrderLineTexts {
    std::string ID, GoodsID, GoodsName, num, MarketPrice, MemberPrice, PrePrice, Discount, Subtotal;
};

// One row of the order list: 23 texts, see OrderListColumn.
struct OrderListRow {
    std::array<std::string, 23> text;
};
using OrderListPage = std::array<OrderListRow, 11>;

enum OrderListColumn : std::size_t {
    kListOrderNo,
    kListAmount,
    kListTypeText,
    kListTypeCode,
    kListPayStateText,
    kListSourceText,
    kListPayWayText,
    kListOrderDate,
    kListOutOrderNo,
    kListIndentState,
    kListBuyerName,
    kListBuyContactWay,
    kListEmail,
    kListBargainMan,
    kListRecvMan,
    kListRecvManContactWay,
    kListRecvManAddr,
    kListCarriage,
    kListServicePay,
    kListDeliverWayText,
    kListInvoiceInfo,
    kListAuditStateText,
    kListPCAttachNote
};

struct OrderSummary {
    std::string OrderNo, amount, OrderType, PayWay, order_date, trans_date, CheckState, PayState, BuyerName,
        BuyContactWay, E_mail, TransAdd, OrderCal;
};

struct OrderDelivery {
    std::string RecvMan, Telephone, RecvManAddr, ServicePay, Carriage, InvoiceInfo, DeliverWay, eighth,
        Remarks, tenth;
};

struct OrderLineRecord {
    std::string ID, GoodsID, GoodsName, num, MarketPrice, MemberPrice, PrePrice, Discount, Subtotal, TotalNum;
};

struct ReceiptTotals {
    std::string amount, TotalNum, SaveCash, AllDiscount;
};

// Fixed-width line of the payment form: every field zero-terminated, a longer
// value cut to the width minus one.
struct OrderGoodsLine {
    char GoodsID[32] = {};
    char GoodsName[128] = {};
    char MarketPrice[14] = {};
    char num[8] = {};
    char Subtotal[14] = {};
    char PrePrice[14] = {};
    char MemberPrice[14] = {};
    char Remark[128] = {};
};

struct OrderWithGoods {
    char owner[32] = {};  // the caller's own text, never touched here
    char OrderType[5] = {};
    char OrderSrc[5] = {};
    char GoodsKinds[10] = {};
    char amount[14] = {};
    char MarketPrice[14] = {};
    char TotalNum[12] = {};
    std::vector<OrderGoodsLine> lines;
};

}  // namespace clientdb
