// A bankgate stand-in for the customer-code road: QRSaleEx records what it
// was given and answers the reply the test set.
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {
std::mutex mutex;
std::string reply, request, orderNo;
int calls = 0;
int holdMs = 0;  // how long a sale stays out once counted
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FakeSetReply(const char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    reply = text;
    request.clear();
    orderNo.clear();
    calls = 0;
    holdMs = 0;
}

EXPORT void FakeSetHold(int ms) {
    std::lock_guard<std::mutex> lock(mutex);
    holdMs = ms;
}

EXPORT int FakeCalls(char* requestOut, char* orderNoOut) {
    std::lock_guard<std::mutex> lock(mutex);
    std::strcpy(requestOut, request.c_str());
    std::strcpy(orderNoOut, orderNo.c_str());
    return calls;
}

EXPORT int QRSaleEx(const char* input, char* output, const char* order, const char*, const void*) {
    std::unique_lock<std::mutex> lock(mutex);
    ++calls;
    request = input ? input : "";
    orderNo = order ? order : "";
    const int hold = holdMs;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    lock.lock();
    std::strcpy(output, reply.c_str());
    return 0;
}
