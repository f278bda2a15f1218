#pragma once

// The exports of txncore.so that these files define, as hosts bind them by
// name. Plain C, GBK texts, caller-owned buffers.

#include <cstddef>
#include <cstdint>

#define TXNCORE_API extern "C" __attribute__((visibility("default")))

// The start record of init_brisko. Window handles are pointer-sized here; the
// names keep their 32 bytes each.
struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow;
    std::uint64_t cardNumberWindow;
    std::uint64_t messageWindow;
};
static_assert(offsetof(PaySessionInit, pinEchoWindow) == 64 && sizeof(PaySessionInit) == 88,
              "the start record crosses the library boundary");

// Start-up and release.
TXNCORE_API int init_brisko(const PaySessionInit* init);
TXNCORE_API int Release_brisko();
TXNCORE_API const char* init_brisko_char(const char* text);
TXNCORE_API const char* Release_brisko_char();
TXNCORE_API int test_curl();
TXNCORE_API int test_json();
TXNCORE_API int test_sqlite();

// Error state and caller windows.
TXNCORE_API int GetPayError(char* bankCode5, char* frontEndCode5, char* message512);
TXNCORE_API const char* GetPayError_char();
TXNCORE_API int do_EChangeHWN(std::uint64_t cardNumberWindow, std::uint64_t messageWindow,
                              std::uint64_t pinEchoWindow);

// Checks.
TXNCORE_API int do_Check(const char* kind, int* flag);
TXNCORE_API int checkPosBusiness(unsigned char* out, int length);
TXNCORE_API int checkPosFormTms();

// Keep-alive and customer display.
TXNCORE_API int StartLitAliv();
TXNCORE_API int StopLitAliv();
TXNCORE_API int do_CDSetMoney(int lamp, const char* amount);
