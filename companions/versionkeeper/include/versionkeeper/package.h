#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/joining_thread.h"

// Results of DownloadFile; the numbers are the ones the worker and its log know.
enum class DownloadResult : int {
    Ok = 0,          // status 200 and the whole body is in the local file
    SendFailed = 1,  // the request could not be sent (bad or non-http(s) address)
    FileFailed = 2,  // the local file could not be created or written
    BadStatus = 3,   // the server answered with a status other than 200
    Transfer = 4,    // connection refused, broken or stalled; name not resolved
};

struct DownloadOptions {
    std::chrono::milliseconds connectTimeout{2000};
    int connectRetries = 1;
    // A transfer that moves no byte for this long has failed.
    std::chrono::seconds stallTimeout{60};
};

// Percent of the body received (0..100), reported only when it changes; not
// called while the length is unknown.
using ProgressFn = std::function<void(int percent)>;

// Fetches an http or https address into `localPath`. The body goes to a
// ".part" file beside it that is renamed only when complete, so a failed or
// cut transfer never leaves a file that looks like a package.
DownloadResult DownloadFile(const std::string& url, const std::string& localPath, const ProgressFn& progress,
                            const platform::StopFlag* stop = nullptr, const DownloadOptions& options = {});

// MD5 of the file as 32 lower-case hexadecimal digits; nothing when it cannot be read.
std::optional<std::string> MD5FileHex(const std::string& path);

// Whether the first 32 characters of `expected` are exactly `digest` (a shorter
// or empty expected digest never matches).
bool DigestMatches(const std::string& digest, const std::string& expected);

// Unpacks every item of a .zip archive below `targetFolder`: 0 on success; -1 for
// a missing argument, a folder that cannot be made, an archive that cannot be
// opened or has no items, an item whose name would leave the folder (absolute,
// drive, "..") or a link, or a file that cannot be written; else the archive
// library's code. Items land in a staging folder first and are moved into place
// only when all of them were unpacked.
int UnzipAllToFolder(const std::string& archive, const std::string& targetFolder);

// Deletes the file; 0 whatever happened.
int DeletePackage(const std::string& path);

// 1 when the folder exists afterwards; a relative path that does not exist
// cannot be made (0).
int EnsureFolderPath(const std::string& folder);
