#pragma once

#include <string>

// config/config.ini under the program directory is a file of "label:value" lines that
// binding writes (merchant, terminal, identifier, T1, T2, merchant name); readers take
// lines by position and the value after the last colon. Texts are GBK.

// Reads the first three lines (cut to 15, 8 and 32 characters) into the process-wide
// texts, creates the log folder and publishes CYINSTID (line 2), CYMERCHID (line 1),
// SOFTVER and HARDVER (empty) and USERID (of g_pubdata). A missing file gives empty
// values.
void ReadConfigIni();

// Copies public data values into the process-wide texts (the plug-ins' start).
void ReadLoginConfig();

// Value of the first line of the file that begins with `label`: the rest of the line
// after the label and one more character; empty when none or no file.
std::string ReadLabelValue(const std::string& path, const std::string& label);
