#pragma once

// Conversions between the forms that terminal frames, ISO 8583 messages and the
// payment flows exchange. None allocates, keeps state or locks; all work on the
// caller's buffers. Capacities exclude the terminator unless said otherwise.

#include <cstdint>
#include <string>

namespace codec {

// The framework's wide string: UTF-16.
using WideString = std::u16string;

// GBK text to UTF-16. Leaves the buffer untouched for missing/empty text, a
// missing buffer or cap <= 0; a result that does not fit gives the empty text.
char16_t* GbkToWide(const char* gbk, char16_t* out, int cap);
// UTF-16 to GBK (unmappable characters become '?'); bytes written, terminator
// not counted. 0 and the buffer untouched for missing input; 0 and the empty
// text when the result does not fit.
int WideToGbk(const char16_t* wide, char* out, int cap);
int CStringToGbk(const WideString* text, char* out, int cap);

int HexTextToBytes(const char* text, int len, std::uint8_t* out, int cap);
std::int32_t HexTextToInt(const char* text, int len);
int DigitsToIntSkipSpaces(const char* text, int len);

void UIntToDigits(std::uint32_t value, char* out, int width);
// Negative values are not amounts: they give all '0'.
void IntToDigits(std::int32_t value, char* out, int width);
void Int64ToDigits(std::int64_t value, char* out, int width);

int BytesToHexLower(const std::uint8_t* bytes, int count, char* out, int cap);
bool CompareWideWithText(const WideString* wide, const char* text, int len);
bool EqualBytes(const void* a, const void* b, int len);
void AmountToBcd6(std::uint32_t amount, std::uint8_t* out);

int HexDigitValue(char c);
std::uint8_t HexPairToByte(const char* pair);

char* TrimSpaces(char* text);                   // blank, \t \n \v \f \r
char* TrimBlanks(char* text);                   // blank and NUL only
char* TrimFillBytes(char* text, int fieldLen);  // 0xFF and NUL
bool AllCharsEqual(const char* text, char c, int count);
void BcdToDigits(const std::uint8_t* bytes, int count, char* out);
void UnescapeNewlines(char* dst, int dstSize, const char* src, int srcLen);

// Blank-only trims of the table-driven codec (texts of at most 2047 characters).
char* TrimRight(char* text);
char* TrimLeft(char* text);
char* TrimBlanksBoth(char* text);

inline void TraceText(const char*) {}
inline void TraceValue(long) {}
inline void TraceBytes(const void*, int) {}

}  // namespace codec
