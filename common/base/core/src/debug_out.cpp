#include "base/debug_out.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

using Sink = std::function<void(const std::string&)>;

std::mutex& sinkLock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::shared_ptr<Sink>& installedSink() {
    static std::shared_ptr<Sink>& sink = *new std::shared_ptr<Sink>;
    return sink;
}

// The environment is read once: the default output is decided at first use.
const char* envTarget() {
    static const char* target = std::getenv("SUITE_DEBUG_OUTPUT");
    return target && *target ? target : nullptr;
}

void writeDefault(const std::string& framed) {
    const char* target = envTarget();
    if (!target) return;
    static std::mutex& fileLock = *new std::mutex;
    std::lock_guard<std::mutex> hold(fileLock);
    if (std::string(target) == "stderr") {
        std::fwrite(framed.data(), 1, framed.size(), stderr);
        return;
    }
    if (FILE* f = std::fopen(target, "ab")) {
        std::fwrite(framed.data(), 1, framed.size(), f);
        std::fclose(f);
    }
}

bool isSecretName(const std::string& name) {
    std::string lower;
    lower.reserve(name.size());
    for (unsigned char c : name) lower.push_back(static_cast<char>(std::tolower(c)));
    static const char* const words[] = {"pass",   "pwd", "pin",      "track", "key",
                                        "cardno", "tmk", "authcode", "cvn"};
    for (const char* w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

// Reads a quoted JSON string starting at text[i] == '"'; returns the index past the
// closing quote (or text.size() when unterminated) and the raw contents.
std::size_t readQuoted(const std::string& text, std::size_t i, std::string& contents) {
    contents.clear();
    std::size_t j = i + 1;
    while (j < text.size() && text[j] != '"') {
        if (text[j] == '\\' && j + 1 < text.size()) {
            contents.push_back(text[j]);
            ++j;
        }
        contents.push_back(text[j]);
        ++j;
    }
    return j < text.size() ? j + 1 : j;
}

}  // namespace

bool DebugOutputEnabled() {
    {
        std::lock_guard<std::mutex> hold(sinkLock());
        if (installedSink()) return true;
    }
    return envTarget() != nullptr;
}

void DebugOutLine(const std::string& text) {
    std::shared_ptr<Sink> sink;
    {
        std::lock_guard<std::mutex> hold(sinkLock());
        sink = installedSink();
    }
    if (!sink && !envTarget()) return;
    // Masked here, once, whoever traces: request texts carry passwords and card data.
    const std::string framed = "\r\n" + RedactSecrets(text) + "\r\n";
    if (sink)
        (*sink)(framed);
    else
        writeDefault(framed);
}

void DebugOutLineStd(const std::string& text) {
    DebugOutLine(text);
}

void SetDebugOutputSink(std::function<void(const std::string& framed)> sink) {
    std::lock_guard<std::mutex> hold(sinkLock());
    if (sink)
        installedSink() = std::make_shared<Sink>(std::move(sink));
    else
        installedSink().reset();
}

std::string RedactSecrets(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    std::string name, value;
    while (i < text.size()) {
        if (text[i] != '"') {
            out.push_back(text[i++]);
            continue;
        }
        const std::size_t afterName = readQuoted(text, i, name);
        out.append(text, i, afterName - i);
        i = afterName;
        std::size_t j = i;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j >= text.size() || text[j] != ':' || !isSecretName(name)) continue;
        ++j;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j < text.size() && text[j] == '"') {
            const std::size_t afterValue = readQuoted(text, j, value);
            out.append(text, i, j - i);
            out.append(value.empty() ? "\"\"" : "\"***\"");
            i = afterValue;
        }
    }
    // The quote-free form (name:value) of the kept reply texts.
    if (out.find('"') == std::string::npos) {
        std::string plain;
        std::size_t k = 0;
        while (k < out.size()) {
            const std::size_t colon = out.find(':', k);
            if (colon == std::string::npos) {
                plain.append(out, k, std::string::npos);
                break;
            }
            std::size_t start = colon;
            while (start > k &&
                   (std::isalnum(static_cast<unsigned char>(out[start - 1])) || out[start - 1] == '_'))
                --start;
            plain.append(out, k, colon + 1 - k);
            std::size_t end = colon + 1;
            if (isSecretName(out.substr(start, colon - start))) {
                while (end < out.size() && out[end] != ',' && out[end] != '}') ++end;
                if (end > colon + 1) plain.append("***");
            }
            k = end;
        }
        return plain;
    }
    return out;
}
