// Reads arbitrary bytes as a front-end text reply held by the client, with an
// envelope key stored so enciphered frames are opened; must never crash or over-read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "txncore/local_param_db.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    if (!db.IsOpen()) {
        const auto path = std::filesystem::temp_directory_path() / "host_reply_fuzz.sqlite";
        std::filesystem::remove(path);
        (void)db.Open(path.string());
        brisko::WriteTerParam(&db, brisko::kHostEnvelopeKeyParam, "0123456789ABCDEFFEDCBA9876543210");
    }
    brisko::TradeState t;
    t.store = &db;
    t.tcp = std::make_unique<brisko::CHostSocket>();
    t.tcp->feed(data, size);
    // The serial a plain reply would carry, so most inputs get past the match.
    if (size >= 32) std::memcpy(t.SavedSerial, data + 8, sizeof t.SavedSerial);
    for (int i = 0; i < 4 && brisko::DecryptHostReply(t) == 0 && t.tcp->received(); ++i) {
    }
    return 0;
}
