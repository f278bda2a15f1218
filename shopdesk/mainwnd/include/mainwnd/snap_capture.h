#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "mainwnd/bankpay_dlg.h"
#include "mainwnd/snap_rules.h"
#include "platform/ocr/ocr.h"
#include "platform/process.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

// The screen-read payment of the main window: the capture hot key and its
// settings, snapreader, the capture and OCR of the marked regions, and the
// payment dialog they open. One OCR engine lives as long as this object.
class CSnapCapture {
public:
    // What a test replaces: the screen, the question and the program start.
    struct Seams {
        std::function<platform::ui::Size()> screenSize;
        std::function<bool(const platform::ui::Rect&, const std::filesystem::path&)> capture;
        std::function<int(const std::string& question)> ask;  // IDYES / IDNO
        std::function<bool(const std::filesystem::path& program, const std::string& handle)> startProgram;
    };
    static Seams DefaultSeams();

    CSnapCapture(platform::ui::Window& main, BankpayEnv env, Seams seams = DefaultSeams());
    ~CSnapCapture();

    void ReadSnapSettings();
    // The key of the settings under id 1231; false when the system refused it.
    bool RegisterHotKey();
    platform::ui::LResult OnSnapSettings(unsigned key, unsigned modifiers);
    void StartSnapReader();
    void OnHotKey(int id);
    void ReadScreenTexts(std::string& amount, std::string& serial);
    bool CaptureRegion(const std::string& file, const SnapRect& r);
    void RecognizeText(const std::string& file, std::string& buffer, std::size_t capacity);

    const SnapSettings& settings() const { return m_settings; }
    CPsBankpayDlg* dialog() const { return m_dialog.get(); }
    platform::ocr::OcrEngine& engine() { return m_engine; }
    bool questionOpen() const { return m_bQuestionOpen; }

private:
    std::string DataPath() const;

    platform::ui::Window& m_main;
    BankpayEnv m_env;
    Seams m_seams;
    SnapSettings m_settings;
    platform::ocr::OcrEngine m_engine;
    std::unique_ptr<CPsBankpayDlg> m_dialog;
    platform::Process m_snapReader;
    bool m_bQuestionOpen = false;
};
