#pragma once

// Appends one line to today's log file, <m_strAppDir>log/PClog<yyyymmdd>.log:
// "<yyyy-mm-dd hh:mm:ss> <user> <tag>  <text>\n" (an absent text reads "(null)").
// Never reports a failure: without the log folder, the lock within 10 s or the file,
// the line is dropped. Lines of one module never interleave; each goes out in one
// write in append mode. Callers never pass secrets (passwords, PINs, keys, card data).
void WriteLog(const char* tag, const char* text = nullptr);

// Longest line written, line feed included; longer lines are cut.
inline constexpr int kLogLineMax = 82919;
