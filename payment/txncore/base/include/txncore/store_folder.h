#pragma once

// Where the payment stores (brisko.sqlite, Se.sqlite, cardbin.db3) and the
// terminal link library lie: one folder for every module of an installation,
// so that the payment core, padlink and termfleet read and write the same files
// wherever the host was started from.

#include <filesystem>

namespace txncore {

// The terminal link library the payment core loads from the store folder.
inline constexpr const char* kTerminalLinkFile = "padlink.so";

// The store folder of a module that lies in `moduleDir`: the folder two levels
// above it when its name ends in "bin" and the terminal link library lies
// there (an installation whose modules sit in such a folder); otherwise the
// module's own folder, so a program directory named bin (build/bin) keeps its
// stores beside its libraries and never writes above itself.
std::filesystem::path StoreFolderFor(const std::filesystem::path& moduleDir);

}  // namespace txncore
