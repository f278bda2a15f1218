#include <cstring>

#include "txncore/padlink_entries.h"
#include "txncore/records.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

namespace txncore {

namespace {

void StoreFeatureRows(const TermIdentityEx& id) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&id);
    WriteTerParam("BiFte_2_2", (raw[53] & 0x02) ? "Z1" : "Z0");
    WriteTerParam("ApFte_2_8", (raw[85] & 0x80) ? "Z1" : "Z0");
    WriteTerParam("CYTerminal", std::string(id.terminalNo, strnlen(id.terminalNo, 8)).c_str());
}

void Fail(SaleContext* c, const char* text) {
    if (c) c->ErrorText = text;
}

}  // namespace

int ConnectTerminal(const TxnOrderRecord*, TermIdentityEx* identity, SaleContext* context) {
    const PadlinkEntries& p = Padlink();
    ShowProgressMsg("初始化机具...");
    LogToStore("tellix链接机具", "信息");
    if (p.GetTerInf && p.exitcomport) {
        TermIdentity plain{};
        const int r = p.GetTerInf(&plain);
        if (r == 1 || r == 2) p.exitcomport();  // the search starts clean
    }
    if (!p.findcomport) {
        LogToStore("没有找到入口函数", "信息");
        ShowProgressMsg("没有找到入口函数");
        Fail(context, "没有找到入口函数");
        return -10;
    }
    LogToStore("查找串口指令开始", "信息");
    const int found = p.findcomport();
    LogToStore("查找串口指令结束", "信息");
    if (found != 1 && found != 2) {
        LogToStore("没有找到机具", "信息");
        ShowProgressMsg("没有找到机具");
        Fail(context, "T02 没有找到机具");
        return -1;
    }
    TermIdentityEx local{};
    TermIdentityEx* id = identity ? identity : &local;
    if (!p.GetTerInf_Ex || p.GetTerInf_Ex(id) != 1) {
        ShowProgressMsg("没有找到机具");
        Fail(context, "T02 没有找到机具");
        return -1;
    }
    StoreFeatureRows(*id);
    return 1;
}

int ConnectIcTerminal(TermIdentityEx* identity) {
    const PadlinkEntries& p = Padlink();
    TermIdentityEx local{};
    TermIdentityEx* id = identity ? identity : &local;
    ShowProgressMsg("初始化IC机具...");
    id->keyIndex = 0;
    if (p.exitcomport) p.exitcomport();
    if (!p.findcomport_posp) {
        ShowProgressMsg("没有找到入口函数");
        return -10;
    }
    bool older = false;
    const int r = p.findcomport_posp(id->keyIndex);
    if (r != 1 && r != 2) {
        if (!p.findcomport) {
            ShowProgressMsg("没有找到旧入口函数");
            return -11;
        }
        if (p.findcomport() != 1) {
            ShowProgressMsg("没有找到机具");
            return -1;
        }
        ShowProgressMsg("只支持旧机具");
        older = true;
    }
    const int info = p.GetTerInf_Ex ? p.GetTerInf_Ex(id) : -1;
    if (info != 1 && info != 2) {
        ShowProgressMsg("没有找到机具");
        return -1;
    }
    StoreFeatureRows(*id);
    return older ? 99 : 1;
}

int CheckPosBusiness(unsigned char* out, int length) {
    if (!out || length < 2) return -1;
    if (ReadTerParam("BiFte_2_2") == "Z0" && ReadTerParam("NewposOrOldpos").compare(0, 2, "99") == 0)
        return 99;
    TermIdentityEx id{};
    const int r = ConnectIcTerminal(&id);
    if (r == 1) {
        std::memcpy(out, id.BiFte, 2);
        WriteTerParam("NewposOrOldpos", "1");
        CallExitComPort();
        return 1;
    }
    CallExitComPort();
    WriteTerParamInt("NewposOrOldpos", r);
    return r;
}

}  // namespace txncore
