// The simulated front-end server for the demo: listens on 127.0.0.1 until
// SIGINT or SIGTERM and prints one line per request.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal_text.h"
#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"
#include "sim/fund_queries.h"
#include "sim/goods_catalogue.h"
#include "sim/order_book.h"
#include "sim/payee_book.h"
#include "sim/payout_orders.h"
#include "sim/procurement_book.h"
#include "sim/qr_ledger.h"
#include "stop_signals.h"

namespace {

void usage() {
    std::fprintf(stderr, "usage: frontend_sim [--port N] [--key HEX32] [--goods N] [--procurement N] [--orders N] [--payees N] [--payouts N] [--funds] [--wallet]\n"
                 "       [--fault TRANSTYPE:SCRIPT]...  SCRIPT: delay=MS,drop,garble,cut=BYTES,twice,status=N,times=N\n");
}

}  // namespace

int main(int argc, char** argv) {
    sim::FrontEndOptions options;
    options.port = 18080;
    long goods = -1;  // -1: the default catalogue
    long procurement = -1;  // -1: no procurement book
    long orders = -1;       // -1: no order book
    long payees = -1;       // -1: no payee and payer books
    long payouts = -1;      // -1: no payout orders
    bool funds = false;     // the fund-collection ledger
    bool wallet = false;    // the QR wallet host's ledger
    std::vector<std::pair<std::string, sim::FaultScript>> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "frontend_sim: bad port %s\n", argv[i]);
                return 2;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--fault" && i + 1 < argc) {
            const std::string f = argv[++i];
            const std::size_t colon = f.find(':');
            const auto script = colon == std::string::npos ? std::nullopt : sim::parseFaultScript(f.substr(colon + 1));
            if (!script || colon == 0) {
                std::fprintf(stderr, "frontend_sim: bad fault %s\n", f.c_str());
                return 2;
            }
            faults.emplace_back(f.substr(0, colon), *script);
        } else if (arg == "--funds") {
            funds = true;
        } else if (arg == "--wallet") {
            wallet = true;
        } else if (arg == "--key" && i + 1 < argc) {
            options.envelopeKeyHex = argv[++i];
        } else if ((arg == "--orders" || arg == "--procurement" || arg == "--goods" || arg == "--payees" ||
                    arg == "--payouts") && i + 1 < argc) {
            long& count = arg == "--orders"        ? orders
                          : arg == "--procurement" ? procurement
                          : arg == "--payees"      ? payees
                          : arg == "--payouts"     ? payouts
                                                   : goods;
            char* end = nullptr;
            count = std::strtol(argv[++i], &end, 10);
            if (!end || *end || count < 0) {
                std::fprintf(stderr, "frontend_sim: bad count for %s: %s\n", arg.c_str(), argv[i]);
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }

    const sigset_t stopSignals = sim::BlockStopSignals();

    std::mutex out;
    options.onRequest = [&out](const sim::RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(out);
        if (r.error.empty())
            std::printf("%s %s%s\n", r.path.c_str(), platform::GbkToTerminal(r.transType).c_str(),
                        r.enveloped ? " (1111)" : "");
        else
            std::printf("%s refused: %s\n", r.path.c_str(), platform::GbkToTerminal(r.error).c_str());
        std::fflush(stdout);
    };
    sim::QrLedger walletLedger;  // outlives the server's threads
    try {
        sim::FrontEndServer server(options);
        for (auto& [transType, f] : faults) server.script(transType, std::move(f.script), f.link);
        if (goods >= 0) sim::serveGoodsCatalogue(server, goods);
        if (orders >= 0) sim::serveOrderBook(server, {orders, 5, -1});
        if (payees >= 0) {
            sim::servePayeeBook(server, {payees, payees, false});
            sim::serveHeadBanks(server, {});
        }
        if (procurement >= 0) {
            sim::serveProcurementBook(server, {procurement, false});
            sim::serveProcurementHandling(server, {});
        }
        std::unique_ptr<sim::PayoutLedger> payoutLedger;
        if (payouts >= 0) payoutLedger = std::make_unique<sim::PayoutLedger>(server, sim::PayoutBook{payouts});
        std::unique_ptr<sim::FundLedger> ledger;
        std::unique_ptr<sim::FundQueries> fundLists;
        if (funds) {
            ledger = std::make_unique<sim::FundLedger>(server);
            fundLists = std::make_unique<sim::FundQueries>(server);
            fundLists->seed(40, sim::FundQueries::today());
        }
        if (wallet) walletLedger.Serve(server);
        {
            std::lock_guard<std::mutex> lock(out);
            std::printf("frontend_sim listening on %s\n", server.url().c_str());
            std::fflush(stdout);
        }
        int sig = 0;
        sigwait(&stopSignals, &sig);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frontend_sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
