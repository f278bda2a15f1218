// A bankgate stand-in for the customer-code road: QRSaleEx records what it
// was given and answers the reply the test set.
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::mutex mutex;
std::string reply, request, orderNo;
int calls = 0;
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void FakeSetReply(const char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    reply = text;
    request.clear();
    orderNo.clear();
    calls = 0;
}

EXPORT int FakeCalls(char* requestOut, char* orderNoOut) {
    std::lock_guard<std::mutex> lock(mutex);
    std::strcpy(requestOut, request.c_str());
    std::strcpy(orderNoOut, orderNo.c_str());
    return calls;
}

EXPORT int QRSaleEx(const char* input, char* output, const char* order, const char*, const void*) {
    std::lock_guard<std::mutex> lock(mutex);
    ++calls;
    request = input ? input : "";
    orderNo = order ? order : "";
    std::strcpy(output, reply.c_str());
    return 0;
}
