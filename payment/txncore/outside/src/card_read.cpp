#include "outside/card_read.h"

#include <cstring>
#include <memory>
#include <thread>

namespace txncore::outside {

bool ParseAmountText(const char* text, std::int64_t& fen) {
    if (!text) return false;
    std::size_t n = 0;
    std::int64_t v = 0;
    while (text[n] >= '0' && text[n] <= '9') {
        if (n == 12) return false;  // 13 digits lie above the range
        v = v * 10 + (text[n] - '0');
        ++n;
    }
    if (n == 0 || text[n] != '\0') return false;
    fen = v;
    return true;
}

std::string SnapshotAmountText(const char* text) {
    std::string s;
    if (!text) return s;
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = __atomic_load_n(text + i, __ATOMIC_RELAXED);
        if (c == '\0') break;
        s += c;
    }
    return s;
}

CardReader TerminalCardReader(sale::SaleHost& host) {
    return [&host](sale::CardReadJob& job, const std::atomic<int>&) { sale::CardReadWorker(host, job); };
}

namespace {

// A read and its thread; the thread is joined before the job goes.
struct RunningRead {
    sale::CardReadJob job;
    std::atomic<int> cancel{0};
    std::thread thread;
    ~RunningRead() {
        if (thread.joinable()) thread.join();
        explicit_bzero(job.track1, sizeof job.track1);
        explicit_bzero(job.track2, sizeof job.track2);
        explicit_bzero(job.track3, sizeof job.track3);
        explicit_bzero(job.cardNo, sizeof job.cardNo);
    }
};

std::unique_ptr<RunningRead> StartRead(const CardReader& reader, int mode, std::int64_t amount,
                                       const TermIdentityEx& id) {
    auto r = std::make_unique<RunningRead>();
    r->job.mode = mode;
    r->job.amount = amount;
    r->job.identity = &id;
    r->job.busy.store(true);
    RunningRead* raw = r.get();
    try {
        r->thread = std::thread([raw, &reader] {
            reader(raw->job, raw->cancel);
            raw->job.busy.store(false, std::memory_order_release);
        });
    } catch (...) {
        return nullptr;
    }
    return r;
}

void Stop(sale::SaleHost& host, std::unique_ptr<RunningRead>& read) {
    if (!read) return;
    read->cancel.store(255);
    while (read->job.busy.load(std::memory_order_acquire)) host.sleepMs(kAmountWatchMs);
    read.reset();
}

// Runs one attempt: reads until the amount stays put for a whole read, or an
// amount of zero or less cancels. The result of the read that counts.
int Attempt(sale::SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx,
            const char* amountText, const CardReader& reader, int mode, bool& threadFailed) {
    std::unique_ptr<RunningRead> read;
    std::string last;
    bool first = true;
    for (;;) {
        const std::string now = SnapshotAmountText(amountText);
        if (first || now.compare(0, 12, last, 0, 12) != 0) {
            first = false;
            last = now;
            Stop(host, read);
            std::int64_t fen = 0;
            if (!ParseAmountText(now.c_str(), fen) || fen <= 0) {
                if (host.pad().sendtowellcome) host.pad().sendtowellcome();
                return -6;
            }
            order.amount = fen;
            read = StartRead(reader, mode, fen, id);
            if (!read) return threadFailed = true, -1;
            host.sleepMs(100);
            continue;
        }
        if (!read->job.busy.load(std::memory_order_acquire)) break;
        host.sleepMs(kAmountWatchMs);
    }
    const int r = read->job.result.load();
    if (r == 1) {
        sale::CardReadJob& j = read->job;
        ctx.track1.assign(j.track1, strnlen(j.track1, sizeof j.track1));
        ctx.track2.assign(j.track2, strnlen(j.track2, sizeof j.track2));
        ctx.track3.assign(j.track3, strnlen(j.track3, sizeof j.track3));
    }
    return r;
}

}  // namespace

int ReadCardWatchingAmount(sale::SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           SaleContext& ctx, const char* amountText, const CardReader& reader) {
    const int mode = sale::CardReadMode(order.transType);
    host.progress("请刷卡--》客户端操作暂时锁定，如需取消刷卡，请按POS机的“取消”键。");
    int r = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (host.pad().sendbeep) host.pad().sendbeep(1);
        host.sleepMs(800);
        bool threadFailed = false;
        r = Attempt(host, order, id, ctx, amountText, reader, mode, threadFailed);
        if (threadFailed) return -1;
        if (r == 1) {
            const std::string no = sale::CardNoFromTrack2(ctx.track2);
            if (no.empty()) {
                sale::WipeCardSecrets(ctx);
                r = -5;
            } else {
                const std::string masked = sale::MaskFirst6Last4(no);
                CopyFixed(ctx.cardNo, no);
                CopyFixed(ctx.maskedCardNo, masked);
                ctx.ErrorText.clear();
                host.showCardNumber(masked);
                host.progress("请核对显示卡号是否与卡面显示是否一致（前6后4位）");
                return 1;
            }
        }
        switch (r) {
            case -7:
                host.progress("获取磁道失败，请重刷卡...");
                ctx.ErrorText = "T46 刷卡超时间";
                break;
            case -6:
                host.progress("用户取消刷卡");
                ctx.ErrorText = "T06 用户取消刷卡";
                return -1;
            case -5:
                host.progress("获取磁道失败，请重刷卡...");
                ctx.ErrorText = "T13 获取磁道失败";
                break;
            case -3:
                host.progress("获取磁道失败，请重刷卡...");
                ctx.ErrorText = "T07 刷卡失败  ";
                break;
            default:
                host.log("刷卡其他错误：" + std::to_string(r), "警告");
                break;
        }
    }
    return -1;
}

}  // namespace txncore::outside
