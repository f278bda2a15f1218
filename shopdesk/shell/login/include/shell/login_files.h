#pragma once

#include <string>

#include "base/program_keys.h"

// The files the sign-in reads and writes in the program directory (a path
// with a trailing separator). Texts are GBK.

// config/config.ini: "label:value" lines (ASCII ':' or full-width "：");
// the value is the rest of the line after the first colon.
struct LoginConfigIni {
    std::string merchNo;        // line 1, at most 15 characters
    std::string termNo;         // line 2, at most 8
    std::string clientId;       // line 3, at most 32
    std::string encWorkingKey;  // line 4, at most 32: the working key under the master key
};
LoginConfigIni ReadLoginConfigIni(const std::string& programDir);

// The value of one config.ini line after its first colon (empty without one).
std::string ConfigIniValue(const std::string& line);

// 1 when UpD.ini has no eighth line beginning with "1" (an update order is
// pending), else 0; a missing file gives 1.
int ReadUpdatePending(const std::string& programDir);

// The update order of a login answer, UpD.ini lines 1 to 7.
struct UpdateOrder {
    std::string verStatus, newSoftVer, newDataVer, installMd5, softMd5, dataMd5, downloadPath;
};
enum class UpdWrite { Written, Refused, Failed };
// Rewrites UpD.ini with its eight CR LF lines ("1:"..."7:" and "1"). A value
// holding CR or LF would shift the lines versionkeeper reads: Refused, and the
// file stays as it was.
UpdWrite WriteUpdIni(const std::string& programDir, const UpdateOrder& order);

// config.xml Info/VERIFYED as an integer; 0 when the file or key is missing.
int ReadVerified(const std::string& programDir);

// Settings of the sign-in: keys shared with the server and peers, and host
// names. Each is a config.xml Info key; a missing key gives the default. The
// master key and the service telephone are the shared program keys.
struct LoginSettings {
    std::string masterKey = kDefaultLoginMasterKey;       // LoginMasterKey()
    std::string savedPasswordKey = "71846268";            // "SavedPasswordKey"
    std::string serviceTelephone = kDefaultServicePhone;  // ServicePhone()
    std::string portalHost;                               // "PortalHost", e.g. "http://host/"
    std::string partnerHost;                              // "PartnerHost"
};
LoginSettings ReadLoginSettings(const std::string& programDir);

// The credentials of "记住用户名和密码" in config.xml.
struct SavedCredentials {
    bool fileExists = false;
    bool saved = false;          // SAVEPASSWORD is 1
    std::string userName;        // LOGINUSERNAME, at most 49 characters
    std::string storedPassword;  // LOGINPASSWORD as stored, at most 49 characters
};
SavedCredentials ReadSavedCredentials(const std::string& programDir);
// The saved password in the clear (what the decryption yields; empty when it fails).
std::string DecryptSavedPassword(const SavedCredentials& saved, const std::string& key);

// With `save` set writes LOGINUSERNAME, LOGINPASSWORD (XXTEA under the key, as
// hexadecimal) and SAVEPASSWORD "1", in this order; otherwise SAVEPASSWORD "0"
// only. config.xml holds the saved password: it is kept readable by its owner
// only. False when a value could not be written.
bool SaveLoginSettings(const std::string& programDir, bool save, const std::string& userName,
                       const std::string& password, const std::string& key);
