#pragma once

#include <memory>
#include <string>

#include "clientdb/client_db.h"
#include "platform/named_mutex.h"

// The main program's application object: its whole run is InitInstance.
class CBriskoApp {
public:
    CBriskoApp();
    ~CBriskoApp();

    // Start-up, sign-in, the main window and the exit; always false.
    bool InitInstance();

    int IsBound() const { return m_nBound; }
    // Removes what an update or the former program name left in the program directory.
    void DeleteUpdateLeftovers();
    // The program's own version, major.minor.build, into `field`.
    void ReadFileVersion(std::string& field);
    // config.xml Info/VERIFYED = "1": the login page stops asking for the code.
    void MarkVerified();

    // The application name: the program file's base name.
    static constexpr const char* kAppName = "shopdesk";
    // The profile key under which plug-ins keep their hot-key sections.
    static constexpr const char* kProfileKey = "Briskolerr";

private:
    bool RunSecondInstance();
    void LoadPaymentCore();

    CClientDb m_db;
    int m_nBound = 0;
    std::unique_ptr<platform::NamedMutex> m_instance;
};

// config.xml Info/Automaticlog as found at start-up (1: started with Windows);
// read by the main window.
extern int g_nAutoStart;

// The one application object of the process.
CBriskoApp& TheApp();
