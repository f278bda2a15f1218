// A payment library whose pass-through sale fails with an exception, for the
// pages' exception paths.
#include <cstring>
#include <stdexcept>

extern "C" __attribute__((visibility("default"))) int OfflineCreateOrder(char* buffer) {
    std::strcpy(buffer, "P201612270000009");
    return 0;
}

extern "C" __attribute__((visibility("default"))) int POSP_Sale(const char*, const char*, const char*, const char*,
                                                                 const char*, const char*, const char*, const char*,
                                                                 const char*, const char*, char*, int) {
    throw std::runtime_error("terminal link broke");
}

extern "C" __attribute__((visibility("default"))) int do_CardIn(int, int, const char*, const char*, const char*, char*) {
    throw std::runtime_error("card reader broke");
}
