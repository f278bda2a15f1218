#pragma once

#include <functional>
#include <string>

// One line to the debugger output: CR LF, the text (secret values masked, see
// RedactSecrets), CR LF. The output is off unless
// SUITE_DEBUG_OUTPUT is set ("stderr" or a file path) or a sink is installed, since
// traces may carry merchant data.
void DebugOutLine(const std::string& text);
void DebugOutLineStd(const std::string& text);

// Installs a receiver of the framed lines (tests, a developer console); empty restores
// the default.
void SetDebugOutputSink(std::function<void(const std::string& framed)> sink);

// A copy of a JSON or key=value text with the values of secret members (passwords,
// PINs, keys, tracks, card numbers) replaced by "***", for traces.
std::string RedactSecrets(const std::string& text);

// Whether lines go anywhere; lets callers skip building costly trace texts.
bool DebugOutputEnabled();
