#include "platform/ui/dc.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QScreen>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "internal.h"

namespace platform::ui {

// ---- fonts, colours, metrics ----

LogFont DefaultLogFont() {
    LogFont lf;
    lf.lfHeight = 12;
    lf.SetFaceName("宋体");
    return lf;
}

namespace {

// Faces of the system's windows that have no font of that name here; the
// installed CJK face has the glyphs and close metrics.
const char* const kCjkFace = "WenQuanYi Zen Hei Sharp";

QString resolveFace(const QString& face) {
    static const QStringList systemFaces = {
        QString::fromUtf8("\xe5\xae\x8b\xe4\xbd\x93"),                          // 宋体
        QString::fromUtf8("\xe5\xbe\xae\xe8\xbd\xaf\xe9\x9b\x85\xe9\xbb\x91"),  // 微软雅黑
        QString::fromUtf8("\xe6\x96\xb0\xe5\xae\x8b\xe4\xbd\x93"),              // 新宋体
        QString::fromUtf8("\xe9\xbb\x91\xe4\xbd\x93"),                          // 黑体
        QStringLiteral("MS Shell Dlg"),
        QStringLiteral("MS Shell Dlg 2"),
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("Microsoft YaHei"),
        QStringLiteral("SimHei"),
        QStringLiteral("Tahoma"),
        QStringLiteral("MS Sans Serif"),
        QStringLiteral("System")};
    if (face.isEmpty() || systemFaces.contains(face, Qt::CaseInsensitive))
        return QString::fromLatin1(kCjkFace);
    if (QFontDatabase::hasFamily(face)) return face;
    return QString::fromLatin1(kCjkFace);
}

}  // namespace

std::string ResolvedFaceName(const std::string& face) {
    detail::EnsureApp();
    return detail::ToGbk(resolveFace(detail::FromGbk(face)));
}

namespace {

// Painting asks for the same few fonts, captions and text boxes on every
// paint. A QFont made afresh looks its face up in the font database and comes
// without the glyph engine Qt keeps per font, so the UI thread keeps what it
// made. Everything kept is a pure function of its key; it is dropped when
// the installed fonts change, and a full table starts again empty.
struct TextCache {
    struct FontEntry {
        LogFont lf;
        QFont font;
        QFontMetrics metrics;
    };
    std::vector<FontEntry> fonts;
    std::unordered_map<std::string, QString> texts;
    std::unordered_map<std::string, QRect> bounds;
    std::unordered_map<std::string, int> advances;
    // Per widget font: how far its face draws above the ascent it reports.
    std::vector<std::pair<QFont, int>> overhangs;
    // A text drawn once in its box, kept as the pixels it set: repaints of
    // the same text, font, colour and box size only copy them.
    struct Picture {
        QImage ink;    // empty where the text sets no pixel
        QPoint at;     // where ink sits in the box
        QRect filled;  // the opaque background, in the box
        int height = 0;
    };
    std::unordered_map<std::string, Picture> pictures;
    std::size_t pictureBytes = 0;

    static constexpr std::size_t kFonts = 32;
    static constexpr std::size_t kTexts = 1024;
    static constexpr std::size_t kBounds = 2048;
    static constexpr std::size_t kAdvances = 2048;
    static constexpr std::size_t kOverhangs = 32;
    static constexpr std::size_t kPictures = 2048;
    static constexpr std::size_t kPictureBytes = std::size_t(8) << 20;
    // Larger boxes (a page of wrapped text) are drawn each time.
    static constexpr int kPicturePixels = 256 * 1024;
};

QFont makeQFont(const LogFont& lf);

// Null off the UI thread: other threads make their fonts afresh.
TextCache* uiTextCache() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    // Kept for the life of the process, as the application itself is.
    static TextCache* cache = [app] {
        auto* c = new TextCache;
        if (qobject_cast<QGuiApplication*>(app))
            QObject::connect(static_cast<QGuiApplication*>(app), &QGuiApplication::fontDatabaseChanged, [c] {
                c->fonts.clear();
                c->bounds.clear();
                c->advances.clear();
                c->overhangs.clear();
                c->pictures.clear();
                c->pictureBytes = 0;
            });
        return c;
    }();
    return cache;
}

// Copies, so that a table started again under a caller leaves it whole.
std::optional<TextCache::FontEntry> cachedFont(const LogFont& lf) {
    TextCache* c = uiTextCache();
    if (!c) return std::nullopt;
    for (const auto& e : c->fonts)
        if (std::memcmp(&e.lf, &lf, sizeof lf) == 0) return e;
    if (c->fonts.size() >= TextCache::kFonts) c->fonts.clear();
    QFont f = makeQFont(lf);
    c->fonts.push_back({lf, f, QFontMetrics(f)});
    return c->fonts.back();
}

// The font and its metrics for drawing.
TextCache::FontEntry fontFor(const LogFont& lf) {
    if (auto e = cachedFont(lf)) return *std::move(e);
    QFont f = makeQFont(lf);
    return {lf, f, QFontMetrics(f)};
}

QString textOf(const std::string& gbk) {
    TextCache* c = uiTextCache();
    if (!c) return detail::FromGbk(gbk);
    auto it = c->texts.find(gbk);
    if (it != c->texts.end()) return it->second;
    if (c->texts.size() >= TextCache::kTexts) c->texts.clear();
    return c->texts.emplace(gbk, detail::FromGbk(gbk)).first->second;
}

// A key of a font, a few numbers and a text, for the tables above.
template <std::size_t N>
std::string keyOf(const LogFont& lf, const int (&numbers)[N], const QString& s) {
    std::string key;
    key.reserve(sizeof lf + sizeof numbers + std::size_t(s.size()) * 2);
    key.append(reinterpret_cast<const char*>(&lf), sizeof lf);
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(reinterpret_cast<const char*>(s.utf16()), std::size_t(s.size()) * 2);
    return key;
}

// fm.boundingRect(rect, flags, s), kept per font, box, flags and text.
QRect boundOf(const LogFont& lf, const QFontMetrics& fm, const QRect& rect, int flags, const QString& s) {
    TextCache* c = uiTextCache();
    if (!c) return fm.boundingRect(rect, flags, s);
    const int box[5] = {rect.x(), rect.y(), rect.width(), rect.height(), flags};
    std::string key = keyOf(lf, box, s);
    auto it = c->bounds.find(key);
    if (it != c->bounds.end()) return it->second;
    if (c->bounds.size() >= TextCache::kBounds) c->bounds.clear();
    return c->bounds.emplace(std::move(key), fm.boundingRect(rect, flags, s)).first->second;
}

// fm.horizontalAdvance(s), kept per font and text: labels measure their
// texts again at every paint.
int advanceOf(const LogFont& lf, const QFontMetrics& fm, const QString& s) {
    TextCache* c = uiTextCache();
    if (!c) return fm.horizontalAdvance(s);
    const int none[1] = {0};
    std::string key = keyOf(lf, none, s);
    auto it = c->advances.find(key);
    if (it != c->advances.end()) return it->second;
    if (c->advances.size() >= TextCache::kAdvances) c->advances.clear();
    return c->advances.emplace(std::move(key), fm.horizontalAdvance(s)).first->second;
}

QFont makeQFont(const LogFont& lf) {
    std::size_t n = 0;
    while (n < sizeof lf.lfFaceName && lf.lfFaceName[n]) ++n;
    QFont f(resolveFace(detail::FromGbk(std::string_view(lf.lfFaceName, n))));
    int h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    f.setPixelSize(h == 0 ? 12 : h);
    int w = lf.lfWeight == 0 ? 400 : std::clamp(int(lf.lfWeight), 100, 900);
    f.setWeight(QFont::Weight(w));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Dialog text on the system is drawn without smoothing at these sizes; it
    // also keeps rendered pictures the same from run to run.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

}  // namespace

namespace detail {

QFont ToQFont(const LogFont& lf) {
    if (auto e = cachedFont(lf)) return e->font;
    return makeQFont(lf);
}

int InkAboveAscent(const QFont& font) {
    auto measure = [&font] {
        const QFontMetrics fm(font);
        return std::max(
            0, -fm.boundingRect(QString::fromUtf8("\xe4\xb8\x8d\xe5\x9b\xbd")).top() - fm.ascent());  // 不国
    };
    TextCache* c = uiTextCache();
    if (!c) return measure();
    for (const auto& [f, over] : c->overhangs)
        if (f == font) return over;
    if (c->overhangs.size() >= TextCache::kOverhangs) c->overhangs.clear();
    const int over = measure();
    c->overhangs.emplace_back(font, over);
    return over;
}

}  // namespace detail

ColorRef GetSysColor(int index) {
    switch (index) {
        case COLOR_MENU:
            return Rgb(240, 240, 240);
        case COLOR_WINDOW:
            return Rgb(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return Rgb(0, 0, 0);
        case COLOR_HIGHLIGHT:
            return Rgb(51, 153, 255);
        case COLOR_HIGHLIGHTTEXT:
            return Rgb(255, 255, 255);
        case COLOR_BTNFACE:
            return Rgb(240, 240, 240);
        case COLOR_BTNSHADOW:
            return Rgb(160, 160, 160);
        case COLOR_GRAYTEXT:
            return Rgb(109, 109, 109);
        case COLOR_BTNTEXT:
            return Rgb(0, 0, 0);
        case COLOR_BTNHIGHLIGHT:
            return Rgb(255, 255, 255);
        case COLOR_3DDKSHADOW:
            return Rgb(105, 105, 105);
        case COLOR_3DLIGHT:
            return Rgb(227, 227, 227);
        default:
            return 0;
    }
}

int GetSystemMetrics(int index) {
    detail::EnsureApp();
    QScreen* s = QGuiApplication::primaryScreen();
    QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    switch (index) {
        case SM_CXSCREEN:
            return g.width();
        case SM_CYSCREEN:
            return g.height();
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 17;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CYBORDER:
            return 1;
        case SM_CXHTHUMB:
            return 17;
        default:
            return 0;
    }
}

// ---- Dc ----

struct Dc::Impl {
    std::function<QPainter*()> painter;  // null result: nothing to draw on
    std::function<QImage*()> image;      // the pixels behind a memory surface
    std::function<void()> finish;
    Pen pen;
    Brush brush;
    Font font{DefaultLogFont()};
    ColorRef textColor = 0;
    ColorRef bkColor = Rgb(255, 255, 255);
    int bkMode = OPAQUE;
    Point pos;
    std::optional<QRect> clip;
    // The window whose paint this surface draws, told of a fill that covers it.
    Window::Impl* paintOf = nullptr;

    QPainter* prep() {
        QPainter* p = painter ? painter() : nullptr;
        if (!p) return nullptr;
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (clip)
            p->setClipRect(*clip);
        else
            p->setClipping(false);
        return p;
    }
    QPen qpen() const {
        if (pen.style == PS_NULL) return QPen(Qt::NoPen);
        QPen p(detail::ToQColor(pen.color));
        int w = pen.width <= 0 ? 1 : pen.width;
        p.setWidth(w);
        // Dotted and dashed styles apply to one-pixel pens only, as on the system.
        if (w == 1 && pen.style == PS_DOT)
            p.setStyle(Qt::DotLine);
        else if (w == 1 && pen.style == PS_DASH)
            p.setStyle(Qt::DashLine);
        p.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap);
        p.setJoinStyle(w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        return p;
    }
    QBrush qbrush() const { return brush.null ? QBrush(Qt::NoBrush) : QBrush(detail::ToQColor(brush.color)); }
};

Dc::Dc(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dc::~Dc() {
    if (impl_ && impl_->finish) impl_->finish();
}

bool Dc::IsValid() const {
    return impl_->painter && impl_->painter() != nullptr;
}

Pen Dc::SelectObject(const Pen& pen) {
    return std::exchange(impl_->pen, pen);
}
Brush Dc::SelectObject(const Brush& brush) {
    return std::exchange(impl_->brush, brush);
}
Font Dc::SelectObject(const Font& font) {
    return std::exchange(impl_->font, font);
}
const Pen& Dc::GetCurrentPen() const {
    return impl_->pen;
}
const Brush& Dc::GetCurrentBrush() const {
    return impl_->brush;
}
const Font& Dc::GetCurrentFont() const {
    return impl_->font;
}
ColorRef Dc::SetTextColor(ColorRef c) {
    return std::exchange(impl_->textColor, c);
}
ColorRef Dc::GetTextColor() const {
    return impl_->textColor;
}
ColorRef Dc::SetBkColor(ColorRef c) {
    return std::exchange(impl_->bkColor, c);
}
int Dc::SetBkMode(int mode) {
    return std::exchange(impl_->bkMode, mode);
}
int Dc::GetBkMode() const {
    return impl_->bkMode;
}

Point Dc::MoveTo(int x, int y) {
    return std::exchange(impl_->pos, Point{x, y});
}

namespace {

// Whether a one-pixel solid line along a row or a column may be filled rather
// than stroked: on pixels (a printer's line stays a line), moved by whole
// pixels only, so that the rectangle covers exactly the pixels the stroke sets.
bool lineFillFits(const QPainter& p, const Pen& pen, Point from, Point to) {
    if ((from.x == to.x) == (from.y == to.y)) return false;
    if (pen.style == PS_NULL || pen.style == PS_DOT || pen.style == PS_DASH || pen.width > 1) return false;
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) return false;
    const QTransform t = p.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// The pixels the system's one-pixel line sets: from its start up to its end,
// which is left out, whichever way it is drawn.
QRect lineCells(Point from, Point to) {
    if (from.y == to.y) return QRect(std::min(from.x, to.x + 1), from.y, std::abs(to.x - from.x), 1);
    return QRect(from.x, std::min(from.y, to.y + 1), 1, std::abs(to.y - from.y));
}

}  // namespace

void Dc::LineTo(int x, int y) {
    Point from = impl_->pos;
    impl_->pos = {x, y};
    QPainter* p = impl_->prep();
    if (!p) return;
    // Grid and frame lines, drawn by the hundred in a list's paint: a fill
    // skips the pen's set-up and the stroker.
    if (lineFillFits(*p, impl_->pen, from, {x, y})) {
        p->fillRect(lineCells(from, {x, y}), detail::ToQColor(impl_->pen.color));
        return;
    }
    QPen pen = impl_->qpen();
    p->setPen(pen);
    if (from.x == x && from.y == y) {
        // A wide pen leaves a round dot; a one-pixel pen draws nothing.
        if (pen.width() > 1) {
            p->setPen(Qt::NoPen);
            p->setBrush(pen.color());
            double r = pen.width() / 2.0;
            p->drawEllipse(QPointF(x + 0.5, y + 0.5), r, r);
        }
        return;
    }
    // The painter's one-pixel stroke sets the same pixels whichever way a line
    // goes, keeping its lower end along the longer axis and leaving out the
    // higher one; the system keeps the start and leaves out the end. A line
    // drawn towards its lower end is stroked from its end to twice its length,
    // which keeps the same pixels, and cut to the rows or columns from just
    // past its end up to its start. Dotted and dashed lines are left as they
    // are: stroked from their start, their pattern starts there.
    const int dx = x - from.x, dy = y - from.y;
    const bool alongX = std::abs(dx) >= std::abs(dy);
    if (pen.width() == 1 && pen.style() == Qt::SolidLine && (alongX ? dx : dy) < 0) {
        const QRect band = alongX ? QRect(x + 1, std::min(from.y, y), -dx, std::abs(dy) + 1)
                                  : QRect(std::min(from.x, x), y + 1, std::abs(dx) + 1, -dy);
        p->save();
        p->setClipRect(band, Qt::IntersectClip);
        p->drawLine(x, y, 2 * from.x - x, 2 * from.y - y);
        p->restore();
        return;
    }
    p->drawLine(from.x, from.y, x, y);
}

void Dc::Rectangle(int l, int t, int r, int b) {
    QPainter* p = impl_->prep();
    if (!p || r <= l || b <= t) return;
    if (!impl_->brush.null) p->fillRect(QRect(l, t, r - l, b - t), detail::ToQColor(impl_->brush.color));
    QPen pen = impl_->qpen();
    if (pen.style() == Qt::NoPen) return;
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void Dc::RoundRect(int l, int t, int r, int b, int ew, int eh) {
    QPainter* p = impl_->prep();
    if (!p || r <= l || b <= t) return;
    p->setPen(impl_->qpen());
    p->setBrush(impl_->qbrush());
    p->drawRoundedRect(QRect(l, t, r - l - 1, b - t - 1), ew / 2.0, eh / 2.0);
}

void Dc::Ellipse(int l, int t, int r, int b) {
    QPainter* p = impl_->prep();
    if (!p || r <= l || b <= t) return;
    p->setPen(impl_->qpen());
    p->setBrush(impl_->qbrush());
    p->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void Dc::FillRect(const Rect& r, const Brush& brush) {
    QPainter* p = impl_->prep();
    if (!p || brush.null || r.IsEmpty()) return;
    const QRect q = detail::ToQRect(r);
    p->fillRect(q, detail::ToQColor(brush.color));
    // The painter is live only during the window's paint, so the window is too.
    if (impl_->paintOf && !impl_->clip && q.contains(impl_->paintOf->widget->rect()))
        impl_->paintOf->paintCovered = true;
}

void Dc::Draw3dRect(const Rect& r, ColorRef topLeft, ColorRef bottomRight) {
    if (r.IsEmpty()) return;
    FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void Dc::DrawEdge(const Rect& r, unsigned edge, unsigned flags) {
    if (flags & BF_FLAT) {
        Draw3dRect(r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    bool sunken = (edge & EDGE_SUNKEN) != 0;
    ColorRef dark = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Draw3dRect(r, sunken ? dark : light, sunken ? light : dark);
}

void Dc::SetPixel(int x, int y, ColorRef c) {
    QPainter* p = impl_->prep();
    if (!p) return;
    p->fillRect(QRect(x, y, 1, 1), detail::ToQColor(c));
}

ColorRef Dc::GetPixel(int x, int y) const {
    QImage* img = impl_->image ? impl_->image() : nullptr;
    if (!img || !img->rect().contains(x, y)) return 0xFFFFFFFF;
    return detail::FromQColor(img->pixelColor(x, y));
}

namespace {

// '&' marks a mnemonic and is not drawn; "&&" draws one '&'.
QString stripPrefix(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) out += QLatin1Char('&'), ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Where a box's text may be kept as pixels: drawn clipped to its box, on the
// UI thread, onto a surface moved by whole pixels only. Glyphs are placed
// from the same offsets in the box, and without smoothing each pixel is
// either the text colour or left alone, so copying the kept pixels gives the
// same picture as drawing the text there.
bool pictureFits(const QPainter& p, const QRect& area) {
    if (area.isEmpty() || area.width() * area.height() > TextCache::kPicturePixels) return false;
    // A printer's or a picture's text stays text.
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) return false;
    // Only 32-bit pixels take the kept ones as drawn: a 16-bit screen's
    // surface sets other pixels for text drawn there than for a copy.
    const QPaintDevice* target = p.paintEngine()->paintDevice();
    if (!target || target->devType() != QInternal::Image) return false;
    const QImage::Format f = static_cast<const QImage*>(target)->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) return false;
    if (p.opacity() != 1.0 || p.device()->devicePixelRatio() != 1.0) return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    // Rounding of a glyph's place is the same at every offset on one side of 0.
    return area.x() + t.dx() >= 0 && area.y() + t.dy() >= 0;
}

std::string pictureKey(const LogFont& lf, const QPainter& p, const QRect& area, unsigned format,
                       ColorRef colour, const std::string& text) {
    const int rest[6] = {int(format),  area.width(), area.height(), int(colour), int(p.layoutDirection()),
                         int(p.renderHints())};
    std::string key;
    key.reserve(sizeof lf + sizeof rest + text.size());
    key.append(reinterpret_cast<const char*>(&lf), sizeof lf);
    key.append(reinterpret_cast<const char*>(rest), sizeof rest);
    key.append(text);
    return key;
}

// The text drawn alone in a box of its own size; only the pixels it set are kept.
TextCache::Picture drawPicture(const QPainter& p, const QRect& area, int flags, const QString& s) {
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QPaintDevice* dev = p.device();
    img.setDotsPerMeterX(qRound(dev->logicalDpiX() / 0.0254));
    img.setDotsPerMeterY(qRound(dev->logicalDpiY() / 0.0254));
    {
        QPainter ip(&img);
        ip.setRenderHints(p.renderHints());
        ip.setLayoutDirection(p.layoutDirection());
        ip.setFont(p.font());
        ip.setPen(p.pen());
        ip.drawText(QRect(QPoint(0, 0), area.size()), flags, s);
    }
    // Each row's first and last inked pixels, read from both ends.
    const int width = img.width(), height = img.height();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int first = 0;
        while (first < width && qAlpha(row[first]) == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (qAlpha(row[last]) == 0) --last;
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y;
    }
    TextCache::Picture pic;
    if (right >= 0) {
        pic.at = QPoint(left, top);
        pic.ink = img.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    return pic;
}

void showPicture(QPainter& p, const TextCache::Picture& pic, const QRect& area, int bkMode, ColorRef bk) {
    if (bkMode == OPAQUE && !pic.filled.isEmpty())
        p.fillRect(pic.filled.translated(area.topLeft()), detail::ToQColor(bk));
    if (!pic.ink.isNull()) p.drawImage(area.topLeft() + pic.at, pic.ink);
}

}  // namespace

int Dc::DrawText(const std::string& text, Rect& r, unsigned format) {
    const LogFont& lf = impl_->font.lf;
    QRect area = detail::ToQRect(r);
    QPainter* p = (format & DT_CALCRECT) ? nullptr : impl_->prep();
    TextCache* cache = p && !(format & DT_NOCLIP) && !impl_->clip && pictureFits(*p, area) ? uiTextCache() : nullptr;
    std::string key;
    if (cache) {
        key = pictureKey(lf, *p, area, format, impl_->textColor, text);
        auto it = cache->pictures.find(key);
        if (it != cache->pictures.end()) {
            showPicture(*p, it->second, area, impl_->bkMode, impl_->bkColor);
            return it->second.height;
        }
    }
    const TextCache::FontEntry use = fontFor(lf);
    const QFontMetrics& fm = use.metrics;
    QString s = textOf(text);
    if (!(format & DT_NOPREFIX)) s = stripPrefix(s);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    bool single = (format & DT_SINGLELINE) != 0;
    // Vertical placement applies to single lines only, as on the system.
    if (single && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if (single && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (single)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT))
        s = fm.elidedText(s, Qt::ElideRight, area.width());
    QRect bound =
        boundOf(lf, fm, QRect(area.x(), area.y(), (format & DT_WORDBREAK) ? area.width() : 100000, 100000),
                flags & ~(Qt::AlignVCenter | Qt::AlignBottom | Qt::AlignHCenter | Qt::AlignRight), s);
    if (format & DT_CALCRECT) {
        r.right = r.left + bound.width();
        r.bottom = r.top + bound.height();
        return bound.height();
    }
    if (!p) return bound.height();
    p->setFont(use.font);
    p->setPen(detail::ToQColor(impl_->textColor));
    const QRect drawn = boundOf(lf, fm, area, flags, s);
    // Text starting left of or above its box is placed from a negative offset.
    if (cache && drawn.left() >= area.left() && drawn.top() >= area.top()) {
        TextCache::Picture pic = drawPicture(*p, area, flags, s);
        pic.filled = drawn.intersected(area).translated(-area.topLeft());
        pic.height = bound.height();
        const std::size_t bytes = std::size_t(pic.ink.sizeInBytes()) + key.size();
        if (cache->pictures.size() >= TextCache::kPictures || cache->pictureBytes + bytes > TextCache::kPictureBytes) {
            cache->pictures.clear();
            cache->pictureBytes = 0;
        }
        cache->pictureBytes += bytes;
        showPicture(*p, cache->pictures.emplace(std::move(key), std::move(pic)).first->second, area,
                    impl_->bkMode, impl_->bkColor);
        return bound.height();
    }
    if (!(format & DT_NOCLIP) && !impl_->clip) p->setClipRect(area);
    if (impl_->bkMode == OPAQUE) p->fillRect(drawn, detail::ToQColor(impl_->bkColor));
    p->drawText(area, flags, s);
    return bound.height();
}

void Dc::TextOut(int x, int y, const std::string& text) {
    QPainter* p = impl_->prep();
    if (!p) return;
    const TextCache::FontEntry use = fontFor(impl_->font.lf);
    const QFontMetrics& fm = use.metrics;
    QString s = textOf(text);
    p->setFont(use.font);
    if (impl_->bkMode == OPAQUE)
        p->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), detail::ToQColor(impl_->bkColor));
    p->setPen(detail::ToQColor(impl_->textColor));
    p->drawText(x, y + fm.ascent(), s);
}

Size Dc::GetTextExtent(const std::string& text) const {
    detail::EnsureApp();
    const TextCache::FontEntry use = fontFor(impl_->font.lf);
    const QString s = textOf(text);
    return Size{advanceOf(use.lf, use.metrics, s), use.metrics.height()};
}

namespace {
QPainter::CompositionMode modeOf(unsigned rop) {
    switch (rop) {
        case SRCAND:
            return QPainter::RasterOp_SourceAndDestination;
        case SRCPAINT:
            return QPainter::RasterOp_SourceOrDestination;
        case SRCINVERT:
            return QPainter::RasterOp_SourceXorDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}
}  // namespace

void Dc::BitBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, unsigned rop) {
    StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

void Dc::StretchBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh, unsigned rop) {
    QImage* img = src.impl_->image ? src.impl_->image() : nullptr;
    if (!img || w == 0 || h == 0) return;
    if (src.impl_->finish && src.impl_.get() != impl_.get()) {
        // The source's drawing must be complete before its pixels are read.
        if (QPainter* sp = src.impl_->painter ? src.impl_->painter() : nullptr) sp->end();
    }
    QPainter* p = impl_->prep();
    if (!p) return;
    p->setCompositionMode(modeOf(rop));
    p->drawImage(QRect(x, y, w, h), *img, QRect(sx, sy, sw, sh));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Dc::DrawImage(const Image& image, int x, int y) {
    if (image.IsNull()) return;
    DrawImage(image, Rect{x, y, x + image.GetWidth(), y + image.GetHeight()});
}

void Dc::DrawImage(const Image& image, const Rect& dest) {
    if (image.IsNull()) return;
    DrawImage(image, dest, Rect{0, 0, image.GetWidth(), image.GetHeight()});
}

void Dc::DrawImage(const Image& image, const Rect& dest, const Rect& source) {
    if (image.IsNull() || dest.IsEmpty()) return;
    QPainter* p = impl_->prep();
    if (!p) return;
    p->drawImage(detail::ToQRect(dest), detail::ImageOf(image), detail::ToQRect(source));
}

void Dc::IntersectClipRect(const Rect& r) {
    QRect q = detail::ToQRect(r);
    impl_->clip = impl_->clip ? impl_->clip->intersected(q) : q;
}

// ---- PaintDc, ClientDc, MemoryDc ----

PaintDc::PaintDc(Window* wnd) : Dc(std::make_unique<Impl>()) {
    Window::Impl* w = wnd ? wnd->impl() : nullptr;
    std::weak_ptr<int> alive = w ? w->alive : std::shared_ptr<int>();
    impl_->painter = [w, alive]() -> QPainter* { return alive.expired() ? nullptr : w->PaintPainter(); };
    impl_->paintOf = w;
}
PaintDc::~PaintDc() = default;

ClientDc::ClientDc(Window* wnd) : Dc(std::make_unique<Impl>()) {
    Window::Impl* w = wnd ? wnd->impl() : nullptr;
    if (!w || !w->widget) return;
    QSize size = w->widget->size();
    if (w->overlay.size() != size) {
        w->overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
        w->overlay.fill(Qt::transparent);
    }
    auto painter = std::make_shared<QPainter>();
    std::weak_ptr<int> alive = w->alive;
    impl_->painter = [w, alive, painter]() -> QPainter* {
        if (alive.expired() || w->overlay.isNull()) return nullptr;
        if (!painter->isActive()) painter->begin(&w->overlay);
        return painter.get();
    };
    impl_->finish = [w, alive, painter] {
        if (painter->isActive()) painter->end();
        if (!alive.expired() && w->widget) w->widget->update();
    };
}
ClientDc::~ClientDc() = default;

namespace {
void bindImage(Dc::Impl& impl, Image* target, std::shared_ptr<Image> own) {
    auto painter = std::make_shared<QPainter>();
    Image* img = target ? target : own.get();
    impl.painter = [img, own, painter]() -> QPainter* {
        QImage& q = detail::ImageOf(*img);
        if (q.isNull()) return nullptr;
        if (!painter->isActive()) painter->begin(&q);
        return painter.get();
    };
    impl.image = [img, own, painter]() -> QImage* {
        if (painter->isActive()) painter->end();
        return &detail::ImageOf(*img);
    };
    impl.finish = [painter] {
        if (painter->isActive()) painter->end();
    };
}
}  // namespace

MemoryDc::MemoryDc(int width, int height, bool withAlpha) : Dc(std::make_unique<Impl>()) {
    detail::EnsureApp();
    bindImage(*impl_, nullptr, std::make_shared<Image>(Image::Create(width, height, withAlpha)));
}

MemoryDc::MemoryDc(Image& target) : Dc(std::make_unique<Impl>()) {
    detail::EnsureApp();
    QImage& q = detail::ImageOf(target);
    if (!q.isNull() && q.format() != QImage::Format_ARGB32_Premultiplied &&
        q.format() != QImage::Format_RGB32)
        q = q.convertToFormat(q.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                  : QImage::Format_RGB32);
    bindImage(*impl_, &target, nullptr);
}

MemoryDc::~MemoryDc() = default;

std::uint32_t* MemoryDc::Bits32(std::size_t* bytesPerLine) {
    QImage* q = impl_->image ? impl_->image() : nullptr;
    if (!q || q->isNull()) return nullptr;
    if (q->format() != QImage::Format_RGB32 && q->format() != QImage::Format_ARGB32 &&
        q->format() != QImage::Format_ARGB32_Premultiplied)
        *q = q->convertToFormat(q->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (bytesPerLine) *bytesPerLine = std::size_t(q->bytesPerLine());
    return reinterpret_cast<std::uint32_t*>(q->bits());
}

Image MemoryDc::GetImage() const {
    QImage* q = impl_->image ? impl_->image() : nullptr;
    Image out;
    if (q) detail::ImageOf(out) = *q;
    return out;
}

namespace {
// A surface over a painter someone else owns (a printer's page).
class PainterDc : public Dc {
public:
    explicit PainterDc(QPainter* painter) : Dc(std::make_unique<Impl>()) {
        impl_->painter = [painter]() -> QPainter* { return painter->isActive() ? painter : nullptr; };
    }
};
}  // namespace

std::unique_ptr<Dc> detail::MakePainterDc(QPainter* painter) {
    return std::make_unique<PainterDc>(painter);
}

}  // namespace platform::ui
