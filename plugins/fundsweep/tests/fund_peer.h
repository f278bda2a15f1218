#pragma once

// The front end with the fund ledger behind a narrow face, for tests that
// also include the terminal simulator (both simulators name a type sim::Script).

#include <memory>
#include <string>

class FundPeer {
public:
    FundPeer();
    ~FundPeer();
    std::string url() const;
    int count(const std::string& transType) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
