#include "prepaid/cache.h"

#include <cstring>
#include <mutex>
#include <new>

#include "sale/card_steps.h"

namespace txncore::prepaid {

namespace {

struct Slot {
    std::mutex mu;
    std::shared_ptr<PrepaidObjects> objects;
};

Slot& TheSlot() {
    static Slot* slot = new Slot;  // never destroyed: a late caller at exit still finds it
    return *slot;
}

}  // namespace

void PrepaidContext::WipeSecrets() {
    sale::WipeCardSecrets(sale);
    explicit_bzero(sale.cardNo, sizeof sale.cardNo);
    explicit_bzero(oldPin, sizeof oldPin);
    explicit_bzero(newPin, sizeof newPin);
    explicit_bzero(repeatPin, sizeof repeatPin);
}

int AllocStoredvalueObjects() {
    std::shared_ptr<PrepaidObjects> fresh(new (std::nothrow) PrepaidObjects);
    if (!fresh) return -1;
    Slot& s = TheSlot();
    std::lock_guard<std::mutex> g(s.mu);
    s.objects = std::move(fresh);
    return 0;
}

int DeleteStoredvalueVal() {
    Slot& s = TheSlot();
    std::shared_ptr<PrepaidObjects> gone;
    {
        std::lock_guard<std::mutex> g(s.mu);
        gone.swap(s.objects);
    }
    return 0;  // `gone` goes here, outside the lock (its secrets wiped)
}

std::shared_ptr<PrepaidObjects> CachedObjects() {
    Slot& s = TheSlot();
    std::lock_guard<std::mutex> g(s.mu);
    return s.objects;
}

}  // namespace txncore::prepaid
