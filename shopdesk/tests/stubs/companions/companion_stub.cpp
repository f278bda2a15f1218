// A stand-in for the small companion programs (termfleet, versionkeeper,
// Setup, Automatic): copied under their names, it appends its arguments and
// show state to <name>.calls beside itself, then waits <name>.delay
// milliseconds when that file exists, or with <name>.hold until <name>.go
// appears (at most 10 s), and ends with 0.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const std::filesystem::path self = std::filesystem::absolute(argv[0]);
    const std::string base = (self.parent_path() / self.filename()).string();
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "\t" : "") + std::string(argv[i]);
    const char* show = std::getenv("SUITE_SHOW_STATE");
    std::ofstream(base + ".calls", std::ios::app) << line << "|show=" << (show ? show : "") << '\n' << std::flush;
    int delay = 0;
    if (std::ifstream in(base + ".delay"); in) in >> delay;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (std::filesystem::exists(base + ".hold"))
        for (int i = 0; i < 1000 && !std::filesystem::exists(base + ".go"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ofstream(base + ".calls", std::ios::app) << "end\n";
    return 0;
}
