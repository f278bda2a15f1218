#pragma once

// The exports of bankgate.so, as callers bind them by name. Plain C, GBK texts,
// caller-owned buffers.

struct HostContext;

#define BANKGATE_API extern "C" __attribute__((visibility("default")))

// Fixed-field bank sale ("00") and sign-in ("05"); the outcome is appended to
// `output` (at least 256 bytes).
BANKGATE_API int bankall(const char* input, char* output);
// WeChat and Alipay QR payments and queries; the five "%04d" fields are appended
// to `output` (at least 1251 bytes).
BANKGATE_API int QRSale(const char* input, char* output);
BANKGATE_API int QRSaleEx(const char* input, char* output, const char* orderNo, const char* orderReply,
                          const HostContext* context);
