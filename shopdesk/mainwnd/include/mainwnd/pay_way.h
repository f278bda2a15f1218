#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/plugin_abi.h"

// The PayCount rows of client.db as the pay-way set-up uses them.
class PayCountStore {
public:
    virtual ~PayCountStore() = default;
    virtual void SetPayExists(const std::string& key, const std::string& flag) = 0;
    // The PayExists characters of all rows in table order.
    virtual std::string GetPayExistsFlags() = 0;
};

// client.db of the program directory.
class ClientDbPayCount : public PayCountStore {
public:
    explicit ClientDbPayCount(std::string appDir) : appDir_(std::move(appDir)) {}
    void SetPayExists(const std::string& key, const std::string& flag) override;
    std::string GetPayExistsFlags() override;

private:
    std::string appDir_;
};

// Turns the list into the eight presence bytes (kPayWays order) and stores them
// when the server returned the list; otherwise rebuilds the list from the store.
// Codes outside the table stay in the list.
void BuildPayWayList(bool serverReturned, PayWayList& list, std::array<std::uint8_t, 8>& flags,
                     std::uint8_t* contextFlags, PayCountStore& store);
