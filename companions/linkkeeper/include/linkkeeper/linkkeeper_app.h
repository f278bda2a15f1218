#pragma once

#include <string>
#include <vector>

#include "linkkeeper/linkkeeper_dlg.h"

class CLinkkeeperApp {
public:
    // The arguments after the program's name. Returns the exit code.
    int Run(const std::vector<std::string>& args);

    // The command line as the original got it: the arguments joined by blanks.
    static std::string CommandLine(const std::vector<std::string>& args);

private:
    CLinkkeeperDlg dlg_;
};
