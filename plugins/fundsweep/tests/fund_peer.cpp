#include "fund_peer.h"

#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"

struct FundPeer::Impl {
    sim::FrontEndServer fe;
    sim::FundLedger ledger{fe};
};

FundPeer::FundPeer() : impl_(std::make_unique<Impl>()) {}
FundPeer::~FundPeer() = default;

std::string FundPeer::url() const {
    return impl_->fe.url();
}

int FundPeer::count(const std::string& t) const {
    return int(impl_->fe.requestCount(t));
}
