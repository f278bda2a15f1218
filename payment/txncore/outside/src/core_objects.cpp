#include "core_objects.h"

#include <mutex>

#include "txncore/session.h"

namespace txncore::outside {

namespace {

class Objects final : public ObjectStore {
public:
    TxnObjects current() override {
        return {GlobalOrder(), GlobalIdentity(), GlobalContext()};
    }
    TxnObjects fresh() override {
        // The earlier set goes at once: a notification thread still running
        // holds only its own copy of the request and its shared block.
        if (AllocTxnObjects() != 0) {
            DeleteOtherValues();
            return {};
        }
        std::lock_guard<std::mutex> g(m_);
        block_ = std::make_shared<sale::NotifyBlock>();
        return current();
    }
    void release() override { DeleteOtherValues(); }
    std::shared_ptr<sale::NotifyBlock> notify() override {
        std::lock_guard<std::mutex> g(m_);
        if (!block_) block_ = std::make_shared<sale::NotifyBlock>();
        return block_;
    }

private:
    std::mutex m_;
    std::shared_ptr<sale::NotifyBlock> block_;
};

}  // namespace

ObjectStore& CoreObjects() {
    static auto* objects = new Objects;  // outlives notification threads that end after exit starts
    return *objects;
}

const char* TextResult(const std::string& text) {
    static char buffer[512];
    const std::size_t n = text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1;
    text.copy(buffer, n);
    buffer[n] = '\0';
    return buffer;
}

}  // namespace txncore::outside
