#include "commonui/picture_ex.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "commonui/gif_blocks.h"
#include "platform/ui/resources.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"

namespace ui = platform::ui;

// The drawing surface and what the UI thread needs to draw on it; shared with
// the work the timing thread posts, which may run after the control is gone.
struct CPictureEx::Surface {
    ui::Image image;
    ui::ColorRef background = ui::Rgb(255, 255, 255);
    ui::Image saved;  // the area under a frame with disposal 3
    bool initialised = false;
    std::atomic<int> generation{0};
};

CPictureEx::CPictureEx() : surface_(std::make_shared<Surface>()) {}

CPictureEx::~CPictureEx() {
    UnLoad();
}

int CPictureEx::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        UnLoad();
        if (!path.empty()) ui::ReportMissingPicture(path);
        return 0;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Load(bytes.data(), bytes.size());
}

int CPictureEx::Load(ui::ResourceKind kind, int id) {
    auto path = ui::ResourcePath(kind, id);
    if (!path) {
        UnLoad();
        return 0;
    }
    return Load(path->string());
}

int CPictureEx::Load(const void* data, std::size_t size) {
    UnLoad();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    gifblocks::Walker walker(bytes, data ? size : 0);
    if (!walker.IsGif()) {
        if (!still_.LoadFromMemory(data, size)) return 0;
        return prepareSurface(still_.GetWidth(), still_.GetHeight()) ? 1 : 0;
    }
    isGif_ = true;
    if (auto bg = walker.BackgroundRgb())
        surface_->background = ui::Rgb((*bg >> 16) & 0xFF, (*bg >> 8) & 0xFF, *bg & 0xFF);
    width_ = walker.Width();
    height_ = walker.Height();
    int count = walker.CountFrames();
    if (count == 0) {
        UnLoad();
        return 0;
    }
    if (count == 1) {
        if (!still_.LoadFromMemory(data, size)) {
            UnLoad();
            return 0;
        }
    } else {
        for (auto& cut : walker.CutFrames()) {
            Frame f;
            // Frames that do not decode are left out of the animation.
            if (!f.picture.LoadFromMemory(cut.gif.data(), cut.gif.size())) continue;
            f.width = cut.width;
            f.height = cut.height;
            f.left = cut.left;
            f.top = cut.top;
            f.delay = cut.delay;
            f.disposal = cut.disposal;
            frames_.push_back(std::move(f));
        }
        if (frames_.empty()) {
            UnLoad();
            return 0;
        }
    }
    return prepareSurface(width_, height_) ? 1 : 0;
}

bool CPictureEx::prepareSurface(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    if (IsWindow()) {
        ui::Rect r = GetWindowRect();
        if (Window* p = GetParent()) p->ScreenToClient(r);
        MoveWindow(r.left, r.top, width, height, true);
    }
    surface_->image = ui::Image::Create(width, height, false);
    surface_->background = ui::GetSysColor(ui::COLOR_BTNFACE);
    ui::MemoryDc dc(surface_->image);
    dc.FillSolidRect({0, 0, width, height}, ui::GetSysColor(ui::COLOR_MENU));
    surface_->initialised = true;
    return true;
}

void CPictureEx::SetBkColor(ui::ColorRef color) {
    if (!surface_->initialised) return;
    surface_->background = color;
    ui::MemoryDc dc(surface_->image);
    dc.FillSolidRect({0, 0, width_, height_}, color);
}

ui::ColorRef CPictureEx::GetBkColor() const {
    return surface_->background;
}

int CPictureEx::Draw() {
    if (!surface_->initialised) return 0;
    if (IsAnimatedGIF()) {
        if (thread_.joinable()) return 0;  // already playing
        playing_ = true;
        exit_ = false;
        int gen = ++surface_->generation;
        try {
            thread_ = std::thread(&CPictureEx::run, this, gen);
        } catch (...) {
            playing_ = false;
        }
        return 0;
    }
    if (still_.IsNull()) return 0;
    {
        ui::MemoryDc dc(surface_->image);
        dc.DrawImage(still_, ui::Rect{0, 0, width_, height_});
    }
    Invalidate(false);
    return 1;
}

namespace {
// UI-thread drawing of a frame's steps on the surface.
void disposeFrame(ui::Image& surface, ui::Image& saved, ui::ColorRef bg, const CPictureEx::Frame& f) {
    ui::MemoryDc dc(surface);
    if (f.disposal == 2) dc.FillSolidRect({f.left, f.top, f.left + f.width, f.top + f.height}, bg);
    if (f.disposal == 3 && !saved.IsNull()) {
        dc.DrawImage(saved, f.left, f.top);
        saved.Destroy();
    }
}
}  // namespace

void CPictureEx::run(int generation) {
    auto surface = surface_;
    const ui::Hwnd hwnd = GetSafeHwnd();
    const std::vector<Frame>& frames = frames_;  // not changed while the thread runs (UnLoad stops it first)
    auto post = [surface, generation, hwnd](std::function<void(Surface&)> work) {
        ui::RunOnUiThread([surface, generation, hwnd, work = std::move(work)] {
            if (surface->generation != generation) return;  // from an animation since stopped
            work(*surface);
            if (ui::Window* w = ui::FromHandle(hwnd)) w->Invalidate(false);
        });
    };
    int i = current_;
    // The frame shown last when the animation stopped goes first.
    {
        Frame f = frames[std::size_t(i)];
        post([f](Surface& s) { disposeFrame(s.image, s.saved, s.background, f); });
    }
    while (!exit_) {
        const Frame& f = frames[std::size_t(i)];
        current_ = i;
        post([f](Surface& s) {
            ui::MemoryDc dc(s.image);
            if (f.disposal == 3) s.saved = s.image.Copy({f.left, f.top, f.left + f.width, f.top + f.height});
            dc.DrawImage(f.picture, ui::Rect{f.left, f.top, f.left + f.width, f.top + f.height});
        });
        {
            std::unique_lock<std::mutex> lock(waitMutex_);
            exitEvent_.wait_for(lock, std::chrono::milliseconds(FrameWaitMs(f.delay)),
                                [this] { return exit_.load(); });
        }
        if (exit_) break;
        post([f](Surface& s) { disposeFrame(s.image, s.saved, s.background, f); });
        if (++i >= int(frames.size())) {
            i = 0;
            post([](Surface& s) {
                ui::MemoryDc dc(s.image);
                dc.FillSolidRect({0, 0, s.image.GetWidth(), s.image.GetHeight()}, s.background);
            });
        }
    }
    playing_ = false;
}

void CPictureEx::Stop() {
    playing_ = false;
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        exit_ = true;
    }
    exitEvent_.notify_all();
    // Joined always: pictures and the surface are released only after it.
    if (thread_.joinable()) thread_.join();
    exit_ = false;
}

void CPictureEx::UnLoad() {
    Stop();
    ++surface_->generation;
    still_.Destroy();
    frames_.clear();
    surface_ = std::make_shared<Surface>();
    width_ = height_ = 0;
    isGif_ = false;
    current_ = 0;
    paintRect_ = {};
}

void CPictureEx::OnPaint() {
    ui::PaintDc dc(this);
    if (!surface_->initialised) return;
    ui::Rect src = paintRect_.Width() > 0 ? paintRect_ : ui::Rect{0, 0, width_, height_};
    dc.DrawImage(surface_->image, ui::Rect{0, 0, src.Width(), src.Height()}, src);
}

void CPictureEx::OnDestroy() {
    Stop();
}
