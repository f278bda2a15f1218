#include "standin_pictures.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/image.h"

namespace snapreader {

namespace ui = platform::ui;

namespace {

struct Picture {
    int id, width, height;
    ui::ColorRef fill, ink;
    const char* word;
    enum Mark { None, Tick, Cross } mark;
};

const Picture kPictures[] = {
    {128, 32, 32, ui::Rgb(43, 123, 214), ui::Rgb(255, 255, 255), "S", Picture::None},
    {129, 20, 20, ui::Rgb(255, 255, 255), ui::Rgb(220, 40, 40), "", Picture::Cross},
    {130, 20, 20, ui::Rgb(255, 255, 255), ui::Rgb(40, 160, 60), "", Picture::Tick},
    {131, 51, 20, ui::Rgb(255, 255, 255), ui::Rgb(40, 160, 60), "完成", Picture::Tick},
    {133, 21, 20, ui::Rgb(255, 228, 228), ui::Rgb(220, 40, 40), "", Picture::Cross},
    {134, 20, 20, ui::Rgb(228, 246, 230), ui::Rgb(20, 120, 40), "", Picture::Tick},
    {135, 51, 20, ui::Rgb(228, 246, 230), ui::Rgb(20, 120, 40), "完成", Picture::Tick},
    {136, 557, 235, ui::Rgb(236, 243, 251), ui::Rgb(30, 70, 130),
     "按下鼠标左键从金额左上角拖到右下角,松开后双击或点完成", Picture::None},
    {137, 85, 27, ui::Rgb(90, 166, 240), ui::Rgb(255, 255, 255), "", Picture::None},
    {138, 85, 27, ui::Rgb(170, 180, 190), ui::Rgb(255, 255, 255), "", Picture::None},
    {139, 85, 27, ui::Rgb(28, 90, 160), ui::Rgb(255, 255, 255), "", Picture::None},
    {140, 85, 27, ui::Rgb(60, 140, 224), ui::Rgb(255, 255, 255), "", Picture::None},
    {141, 557, 235, ui::Rgb(240, 248, 238), ui::Rgb(30, 100, 50),
     "框选流水号或订单号的位置;收银软件没有时点跳过", Picture::None},
};

ui::Image Draw(const Picture& p) {
    ui::MemoryDc dc(p.width, p.height);
    dc.FillSolidRect({0, 0, p.width, p.height}, p.fill);
    dc.Draw3dRect({0, 0, p.width, p.height}, p.ink, p.ink);
    const ui::Pen pen = dc.SelectObject(ui::Pen(ui::PS_SOLID, 2, p.ink));
    const int s = p.height;  // the mark sits in the left square
    if (p.mark == Picture::Tick) {
        dc.MoveTo(s / 4, s / 2);
        dc.LineTo(s * 2 / 5, s * 3 / 4);
        dc.LineTo(s * 3 / 4, s / 4);
    } else if (p.mark == Picture::Cross) {
        dc.MoveTo(s / 4, s / 4);
        dc.LineTo(s * 3 / 4, s * 3 / 4);
        dc.MoveTo(s * 3 / 4, s / 4);
        dc.LineTo(s / 4, s * 3 / 4);
    }
    dc.SelectObject(pen);
    if (*p.word) {
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(p.ink);
        const int left = p.mark == Picture::None ? 0 : s;
        dc.DrawText(p.word, ui::Rect{left, 0, p.width, p.height},
                    ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
    return dc.GetImage();
}

}  // namespace

std::filesystem::path StandInTable(const std::filesystem::path& programDir) {
    return programDir / "image" / "snapreader.tsv";
}

bool WriteStandInPictures(const std::filesystem::path& programDir) {
    const std::filesystem::path folder = programDir / "image" / "snapreader";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream table(StandInTable(programDir), std::ios::trunc);
    table << "# snapreader's stand-in pictures\n";
    bool ok = true;
    for (const Picture& p : kPictures) {
        const std::string name = std::to_string(p.id) + ".png";
        ok = Draw(p).SavePng(folder / name) && ok;
        table << (p.id == 128 ? "icon " : "bitmap ") << p.id << " image/snapreader/" << name << "\n";
    }
    return ok && bool(table);
}

}  // namespace snapreader
