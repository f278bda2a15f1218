#pragma once

#include <json/value.h>

#include <atomic>
#include <cstddef>
#include <string>

// Heads and small texts for the messages that callers build themselves.

// A new "AppHead" object: TransType, SerialNo (HHMMSS), DataTime, HardVer and
// SoftVer (m_strHardVer and m_strHeadSoftVer of the host record).
Json::Value FillAppHead(const std::string& transType);

// The serial counter of request 7025: starts at 1, from 999999 back to 0.
extern std::atomic<int> g_nSerialNo;
// Takes the counter's value and advances it in one step.
int TakeSerialNo(std::atomic<int>& counter);

// The whole body of request 7025 (AppHead with g_nSerialNo, UserData MerchNo and
// UserName); advances g_nSerialNo.
void Build7025Request(std::string& text);

// Local date and time texts; each returns 0.
int FormatDateDashed(char* buffer);           // yyyy-mm-dd, 12 bytes
int FormatTimeColon(char* buffer);            // hh:mm:ss, 12 bytes
int FormatDateTimeDigits(char* buffer);       // yyyymmddhhmmss and a zero, 15 bytes
int FormatDateTimeDigitsFixed(char* buffer);  // the same 14 digits without a zero

// The last `count` decimal digits of the number, zero-padded, into buffer[0..count-1].
void WriteDecimalDigits(unsigned number, char* buffer, int count);

// The number in decimal as one debugger line.
void IntToText(int value);

// 1 when the first four characters, read as a decimal number n, give n != 0 and
// totalLength == n + 4; otherwise -1.
int CheckLengthPrefix(const char* text, int totalLength);

// Pairs of hexadecimal digits into bytes (at most capacity and length / 2); returns
// the bytes written, 0 for absent pointers, a length below 2 or no capacity.
int HexToBytes(const char* hex, int length, unsigned char* bytes, int capacity);

// Opens a web page: mode 1 the base followed by the tail with every "&" turned into
// "~", mode 2 the tail alone, other modes nothing. Callers percent-encode the values
// they put into the tail (PercentEncode). Only http and https addresses are
// handed to the desktop's opener, never to a shell.
void OpenUrlInDefaultBrowser(const std::string& base, const std::string& tail, int mode);

// Appends one diagnostic row (date yymmdd, time hhmmssmmm, type, action, remark) to
// the buginfo table of <m_strAppDir>client.db; failures stay with the store. The row
// is queued: a writer thread stores the rows in order, many to a transaction, and
// stores what is left when the process ends.
void LogBugInfo(const std::string& type, const std::string& action, const std::string& remark);
// Returns once every row logged before the call is in client.db (for readers that
// look at the rows at once).
void FlushBugInfo();
// While one lives, queued diagnostic rows wait (in order, at most two seconds)
// so that the holder's own commits on client.db run without them; a flush or
// the process's end stores them at once.
class BugInfoHold {
public:
    BugInfoHold();
    ~BugInfoHold();
    BugInfoHold(const BugInfoHold&) = delete;
    BugInfoHold& operator=(const BugInfoHold&) = delete;
};
