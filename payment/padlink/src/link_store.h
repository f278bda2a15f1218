#pragma once

#include <filesystem>
#include <string>

namespace padlink {

// Writes one name/value pair (GBK in, UTF-8 in the store) into Ter_information
// of brisko.sqlite; failures are not reported.
void WriteLinkParam(const char* name, const char* value);
void RememberActivePort(int port);
// A row of Ter_information as GBK text; empty when missing.
std::string ReadLinkParam(const char* name);

// The folder of brisko.sqlite: the payment core's store folder
// (txncore::StoreFolderFor of this module's folder); tests set their own.
std::filesystem::path StoreDirectory();
void SetStoreDirectory(const std::filesystem::path& dir);

}  // namespace padlink
