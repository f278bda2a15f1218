/*
 * Paints interface pictures from a short description: an Entry gives the kind, size, colour
 * family, state and caption, and the result is a QImage. Draw starts from a transparent image,
 * resolves the family's colours, adjusts them for the state and hands over to one drawing function
 * per kind. Those share a few helpers for the face, the caption and the signs. The helpers leave
 * their own pen and brush set on the painter, so a drawing step must set what it needs and not
 * rely on the step before. Text measuring and drawing need a running QGuiApplication.
 */
#include "draw.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace pictures {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The colours of one picture after lookup: the face gradient, the ink for words and signs, and the
// rim line. A top colour with zero alpha means there is no face at all, and Panel and
// DrawBackground test for just that.
struct Family {
    QColor top, bottom, ink, rim;
};

// Colours by family name (0xAARRGGBB: top and bottom of the gradient, ink,
// rim); an unknown family is drawn blue.
Family FamilyOf(const std::string& name) {
    struct Row {
        const char* name;
        QRgb top, bottom, ink, rim;
    };
    static const Row kRows[] = {
        {"blue", 0xFF4A9AEA, 0xFF1F62B5, 0xFFFFFFFF, 0xFF174C8E},
        {"nav", 0xFF4A9AEA, 0xFF1F62B5, 0xFFFFFFFF, 0xFF174C8E},
        {"navdown", 0xFFFFA848, 0xFFE06A14, 0xFFFFFFFF, 0xFFB8520A},
        {"paleblue", 0xFFF6FAFF, 0xFFD8E6F6, 0xFF1F4E8C, 0xFFA8C2E0},
        {"orange", 0xFFFFAE4E, 0xFFE86C16, 0xFFFFFFFF, 0xFFBC560C},
        {"green", 0xFF4CC778, 0xFF228E4A, 0xFFFFFFFF, 0xFF1A703A},
        {"grey", 0xFFECEDF0, 0xFFC4C8CE, 0xFF80868E, 0xFFA8ACB2},
        {"slate", 0xFF97A0AB, 0xFF67717C, 0xFFFFFFFF, 0xFF525B66},  // a grey face that carries white words
        {"red", 0xFFF26A6A, 0xFFC83030, 0xFFFFFFFF, 0xFFA02020},
        {"white", 0xFFFFFFFF, 0xFFECF1F7, 0xFF2B5A94, 0xFFC4D2E4},
        {"gold", 0xFFFFE6A2, 0xFFF2B644, 0xFF6E4200, 0xFFC88C20},
        {"navy", 0xFF2F568E, 0xFF122646, 0xFFFFFFFF, 0xFF0C1A30},
        {"tab", 0xFFFFFFFF, 0xFFE6EFFB, 0xFF2B6CC4, 0xFFC0D0E6},
        {"tabsel", 0xFFFFFFFF, 0xFF9CC8EE, 0xFF174A80, 0xFF6A9ED0},
        {"tile", 0xFFFFFFFF, 0xFFF1F5FA, 0xFF334A66, 0xFFD0DAE6},
        {"bank", 0xFFFFFFFF, 0xFFF4F6F8, 0xFF333333, 0xFFD8DCE0},
        {"clear", 0x00000000, 0x00000000, 0xFFFFFFFF, 0x00000000},
        {"cleardark", 0x00000000, 0x00000000, 0xFF2B5A94, 0x00000000},
        {"link", 0x00000000, 0x00000000, 0xFF2A6FC9, 0x00000000},
        {"seal", 0x00000000, 0x00000000, 0xFFD02020, 0x00000000},
    };
    const Row* row = &kRows[0];
    for (const Row& r : kRows)
        if (name == r.name) row = &r;
    // fromRgba keeps the alpha byte. The plain QColor constructor from a QRgb would ignore it and
    // turn the transparent families into opaque black.
    const auto colour = [](QRgb argb) { return QColor::fromRgba(argb); };
    return {colour(row->top), colour(row->bottom), colour(row->ink), colour(row->rim)};
}

// Emblem colours of tiles and bank logos, picked by the file's name.
QColor Accent(const std::string& key) {
    static const QColor kAccents[] = {QColor(0x2F, 0x80, 0xD8), QColor(0xF0, 0x8A, 0x24),
                                      QColor(0x2E, 0xA8, 0x5C), QColor(0xD6, 0x45, 0x45),
                                      QColor(0x8A, 0x5C, 0xC8), QColor(0x16, 0x9E, 0xA8),
                                      QColor(0xE0, 0xA8, 0x10), QColor(0x4A, 0x62, 0xC8)};
    // A fixed hash, so a file name gets the same colour on every run. Unsigned arithmetic may wrap
    // without harm, and unsigned char keeps non-ASCII bytes from counting as negative. For "ab" it
    // gives 97 * 31 + 98 = 3105, and 3105 % 8 = 1 picks the second colour.
    unsigned h = 0;
    for (unsigned char c : key) h = h * 31 + c;
    return kAccents[h % (sizeof kAccents / sizeof kAccents[0])];
}

// Maps brightness into the range 100 to 227, so black becomes a mid grey and white a light one,
// with the contrast halved. The alpha is kept, which lets a transparent face stay transparent when
// disabled.
QColor Grey(const QColor& c) {
    const int v = qGray(c.rgb()) / 2 + 100;
    return QColor(v, v, v, c.alpha());
}

// Returns the family's colours changed for the state; a state not named here leaves them as they
// are. The tab case has to stand before the general "down" case, or a chosen tab would be darkened
// like a pressed button.
Family ForState(Family f, const std::string& family, const std::string& state) {
    if (state == "hover") {
        f.top = f.top.lighter(112);
        f.bottom = f.bottom.lighter(115);
    } else if (state == "down" && family == "tab") {
        // A chosen tab stays light; its mark is the line along its foot.
        f.rim = f.ink;
    } else if (state == "down") {
        f.top = f.top.darker(118);
        f.bottom = f.bottom.darker(112);
    } else if (state == "disabled") {
        f.top = Grey(f.top);
        f.bottom = Grey(f.bottom);
        f.rim = Grey(f.rim);
        // White ink stays nearly white because it sits on a greyed dark face; other inks become
        // mid grey.
        f.ink = f.ink == Qt::white ? QColor(0xF4, 0xF4, 0xF4) : QColor(0x90, 0x90, 0x90);
    }
    return f;
}

// The size is in pixels, not points, so pictures do not depend on the screen's resolution. The
// floor of 6 also catches tiny boxes, as Qt refuses a pixel size of zero or less.
QFont Face(int pixels, bool bold) {
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(std::max(6, pixels));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The caption in the box: the largest face up to `maxPixels` that fits, on
// two lines when one would be too small.
void Caption(QPainter& p, const QString& text, const QRectF& box, int maxPixels, const QColor& ink,
             bool bold = true) {
    if (text.isEmpty()) return;
    // The search starts at 80 percent of the box height or at the caller's limit, whichever is
    // smaller: a box 20 high with a limit of 22 starts at 16. It shrinks by one pixel until the
    // text fits and stops at 7 even if it still does not, so a long caption is drawn small instead
    // of being left out.
    int px = std::min(maxPixels, int(box.height() * 0.8));
    for (; px > 7; --px) {
        QFontMetrics m(Face(px, bold));
        if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height() + 2) break;
    }
    QString shown = text;
    if (px < 11 && text.size() > 3 && box.height() >= 24) {
        // The first line takes the odd character, so five characters split into three and two.
        // That is why measuring the first line alone is used for the width below.
        const int half = int((text.size() + 1) / 2);
        const QString two = text.left(half) + QLatin1Char('\n') + text.mid(half);
        // Each line may take up to 42 percent of the height, so a box 40 high starts the search at
        // 16.
        int px2 = std::min(maxPixels, int(box.height() * 0.42));
        for (; px2 > 7; --px2) {
            QFontMetrics m(Face(px2, bold));
            if (m.horizontalAdvance(text.left(half)) <= box.width() && 2 * m.height() <= box.height() + 2)
                break;
        }
        // The split is taken only if it wins a larger face than the single line had; otherwise the
        // caption stays on one line.
        if (px2 > px) {
            px = px2;
            shown = two;
        }
    }
    p.setFont(Face(px, bold));
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, shown);
}

QImage Blank(const Entry& e) {
    QImage img(e.width, e.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the uncovered parts would show
    // garbage.
    img.fill(Qt::transparent);
    return img;
}

// The gradient is fixed to the coordinates of r, not to the shape painted with it, so a shape
// slightly inset from r still gets matching colours.
QLinearGradient Vertical(const QRectF& r, const Family& f) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, f.top);
    g.setColorAt(1, f.bottom);
    return g;
}

// Draws the rounded face with its rim and gloss. With a transparent family it returns before
// touching the painter, so callers may call it without checking.
void Panel(QPainter& p, const QRectF& r, const Family& f, qreal radius) {
    if (f.top.alpha() == 0) return;
    p.setPen(f.rim.alpha() ? QPen(f.rim, 1) : Qt::NoPen);
    p.setBrush(Vertical(r, f));
    // The half pixel inset puts the one pixel rim on pixel centres; on whole coordinates
    // antialiasing would smear it over two rows.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // A soft gloss over the upper half.
    if (r.height() >= 12) {
        QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + r.height() / 2));
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -r.height() / 2), radius, radius);
    }
}

// The points are fractions of the box, so the tick scales with it: in a 16 by 16 box it runs from
// about (3.2, 8.3) down to (6.7, 12) and up to (12.8, 4.5). The stroke is an eighth of the width
// but at least 2, to stay visible in small icons.
void Tick(QPainter& p, const QRectF& r, const QColor& ink) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
    path.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.28);
    p.setPen(QPen(ink, std::max<qreal>(2, r.width() / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this, drawPath would also fill the open path with whatever brush was last set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Cross(QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(QPen(ink, std::max<qreal>(2, r.width() / 8), Qt::SolidLine, Qt::RoundCap));
    const QRectF c = r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
}

// A mark drawn in place of words: ticks, crosses and the window buttons' signs.
bool Mark(QPainter& p, const QString& caption, const QRectF& r, const QColor& ink) {
    // Signs are laid out in the largest centred square, so a wide button does not stretch them.
    // The function returns false without drawing if the caption is not one of the known signs, and
    // the callers then draw it as words.
    const qreal s = std::min(r.width(), r.height());
    const QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    if (caption == QStringLiteral("\u2714")) {
        Tick(p, sq, ink);
        return true;
    }
    if (caption == QStringLiteral("\u2716") || caption == QStringLiteral("\u00d7")) {
        Cross(p, sq.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1), ink);
        return true;
    }
    if (caption == QStringLiteral("\u2014")) {
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(sq.left() + s * 0.3, sq.center().y() + 1),
                   QPointF(sq.right() - s * 0.3, sq.center().y() + 1));
        return true;
    }
    return false;
}

// Picks one of four looks and returns after the first three: function tile, link, title bar sign,
// and the ordinary button face at the end. The tile test comes first because the "nav", "navdown"
// and "grey" families become tiles when they are large and roughly square. At 80 by 70 the sides
// differ by 10, under 80 / 4 = 20, so it is a tile; at 120 by 40 they differ by 80 and it is an
// ordinary button.
void DrawButton(QPainter& p, const Entry& e, const Family& f, const QString& caption) {
    const QRectF r(0, 0, e.width, e.height);
    const bool down = e.state == "down";
    if (e.family == "tile" ||
        ((e.family == "nav" || e.family == "navdown" || e.family == "grey") && e.width >= 50 &&
         std::abs(e.width - e.height) < e.width / 4 && !caption.isEmpty())) {
        // A function tile: a card with an emblem and the function's name below.
        Panel(p, r, f, std::min(e.width, e.height) / 10.0);
        const qreal d = std::min(e.width, e.height) * 0.46;
        const QRectF emblem((e.width - d) / 2, e.height * 0.1, d, d);
        // In the "tile" family the disc colour comes from the file name. The other families use
        // their ink for the disc and the face's bottom colour for the letter on it, so the two
        // stay apart.
        QColor accent = e.family == "tile" ? Accent(e.file) : f.ink;
        // The accent picked by file name has not passed through ForState, so it must be greyed
        // here.
        if (e.state == "disabled") accent = Grey(accent);
        QRadialGradient g(emblem.center() - QPointF(d / 5, d / 5), d * 0.7);
        g.setColorAt(0, accent.lighter(135));
        g.setColorAt(1, accent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(emblem);
        Caption(p, caption.left(1), emblem, int(d * 0.6), e.family == "tile" ? Qt::white : f.bottom, true);
        // The name gets the space under the emblem. In a 100 by 100 tile the disc ends at 56, and
        // this box runs from 60 to 98.
        const QRectF below(2, emblem.bottom() + e.height * 0.04, e.width - 4,
                           e.height - emblem.bottom() - e.height * 0.06);
        Caption(p, caption, below, std::max(9, e.height / 8), e.family == "tile" ? f.ink : f.ink,
                e.height >= 70);
        return;
    }
    if (e.family == "link") {
        QColor ink = e.state == "hover" ? f.ink.darker(130) : f.ink;
        p.setFont(Face(12, false));
        Caption(p, caption, r.adjusted(1, 0, -1, 0), 12, ink, false);
        if (e.state == "hover") {
            p.setPen(QPen(ink, 1));
            p.drawLine(QPointF(4, e.height - 3), QPointF(e.width - 4, e.height - 3));
        }
        return;
    }
    if (e.family == "clear" || e.family == "cleardark") {
        // A title bar sign: only its hover gets a face.
        if (e.state == "hover" || e.state == "down") {
            p.setPen(Qt::NoPen);
            // These families have a transparent face, and lightening or darkening it in ForState
            // leaves it transparent, so the highlight is painted here as a thin wash, stronger
            // when pressed.
            p.setBrush(e.family == "clear" ? QColor(255, 255, 255, e.state == "down" ? 90 : 55)
                                           : QColor(0x2B, 0x5A, 0x94, e.state == "down" ? 60 : 35));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
        }
        if (!Mark(p, caption, r.adjusted(3, 3, -3, -3), f.ink))
            Caption(p, caption, r.adjusted(2, 1, -2, -1), 14, f.ink);
        return;
    }
    Panel(p, r, f, std::min(6.0, std::min(e.width, e.height) / 4.0));
    // Shifting after the face is drawn moves only what follows, so the words appear pressed in
    // while the face keeps its place.
    if (down) p.translate(1, 1);
    if (e.family == "tab" && e.state == "down") {
        p.setPen(QPen(f.ink, 3));
        p.drawLine(QPointF(3, e.height - 2), QPointF(e.width - 3, e.height - 2));
    }
    const QRectF text = r.adjusted(4, 2, -4, -2);
    // The largest face is five ninths of the height, held between 10 and 22: a button 30 high
    // allows 16.
    if (!Mark(p, caption, text, f.ink))
        Caption(p, caption, text, std::min(22, std::max(10, e.height * 5 / 9)), f.ink);
}

void DrawBackground(QPainter& p, const Entry& e, const Family& f, const QString& caption) {
    const QRectF r(0, 0, e.width, e.height);
    if (f.top.alpha()) {
        p.fillRect(r, Vertical(r, f));
        // Soft light bands across, the suite's look.
        p.setPen(Qt::NoPen);
        // The centres step to the right and upwards. At 800 by 600 they lie at (120, 660), (400,
        // 510) and (680, 360) with a radius of 360. Past the radius the last, fully transparent
        // colour goes on, so painting the whole rectangle each time changes just the glow.
        for (int i = 0; i < 3; ++i) {
            QRadialGradient g(QPointF(e.width * (0.15 + 0.35 * i), e.height * (1.1 - 0.25 * i)),
                              std::max(e.width, e.height) * 0.45);
            g.setColorAt(0, QColor(255, 255, 255, 40));
            g.setColorAt(1, QColor(255, 255, 255, 0));
            p.setBrush(g);
            p.drawRect(r);
        }
        if (e.width > 8 && e.height > 8) {
            p.setPen(QPen(f.rim, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    if (!caption.isEmpty()) {
        // The caption keeps to the middle 40 percent of the height and 84 percent of the width. It
        // is drawn even when the family has no face.
        const QRectF box = r.adjusted(e.width * 0.08, e.height * 0.3, -e.width * 0.08, -e.height * 0.3);
        Caption(p, caption, box, std::max(12, e.height / 6), f.ink);
    }
}

// Has three layouts: a bank logo with a coloured disc and its name, an emblem alone when there is
// no caption, and a name with the emblem before it where there is room.
void DrawLogo(QPainter& p, const Entry& e, const Family& f, const QString& caption) {
    const QRectF r(0, 0, e.width, e.height);
    if (e.family == "bank") {
        Panel(p, r, f, 4);
        // At a height of 40 the disc is 24.8 wide and ends at 28.8, so the name starts at 30.8 and
        // stops 2 pixels short of the right edge.
        const qreal d = e.height * 0.62;
        const QRectF mark(4, (e.height - d) / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(Accent(e.file));
        p.drawEllipse(mark);
        Caption(p, caption.left(1), mark, int(d * 0.62), Qt::white);
        Caption(p, caption, QRectF(mark.right() + 2, 0, e.width - mark.right() - 4, e.height), 13, f.ink);
        return;
    }
    Panel(p, r, f, 5);
    if (caption.isEmpty()) {
        const qreal d = std::min(e.width, e.height) * 0.8;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0x8A, 0x24));
        p.drawEllipse(QRectF((e.width - d) / 2, (e.height - d) / 2, d, d));
        Caption(p, QStringLiteral("\u5c9a"), QRectF((e.width - d) / 2, (e.height - d) / 2, d, d),
                int(d * 0.6), Qt::white);
        return;
    }
    qreal left = 4;
    // A 120 by 30 logo passes and its name starts at 33, after the emblem; a 90 by 30 one is
    // exactly three times as wide as high, fails the test and starts its name at 4.
    if (e.height >= 28 && e.width > e.height * 3) {
        // The suite's emblem before the name.
        const qreal d = e.height * 0.7;
        const QRectF mark(6, (e.height - d) / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0x8A, 0x24));
        p.drawEllipse(mark);
        Caption(p, QStringLiteral("\u5c9a"), mark, int(d * 0.62), Qt::white);
        left = mark.right() + 6;
    }
    Caption(p, caption, QRectF(left, 2, e.width - left - 4, e.height - 4), std::max(10, e.height * 5 / 9),
            f.ink == Qt::white && f.top.alpha() == 0 ? Qt::white : f.ink);
}

void DrawIcon(QPainter& p, const Entry& e, const Family& f, const QString& caption) {
    const QRectF r(0.5, 0.5, e.width - 1, e.height - 1);
    // Some icons are chosen by file name without folder and extension, before the family or
    // caption is looked at, so renaming such a file changes its picture.
    const std::string stem = std::filesystem::path(e.file).stem().string();
    if (stem == "network" || stem == "networkno") {
        const QColor c = stem == "network" ? QColor(0x2E, 0xA8, 0x5C) : QColor(0x9A, 0x9A, 0x9A);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 4; ++i) {
            // Four bars rise from 30 to 90 percent of the height on a common foot. At 16 by 16
            // they start at x = 1, 5, 9 and 13 and are 2.5 wide.
            const qreal h = e.height * (0.3 + 0.2 * i);
            p.drawRect(QRectF(1 + i * e.width / 4.0, e.height - h, e.width / 4.0 - 1.5, h - 1));
        }
        if (stem == "networkno")
            Cross(p, QRectF(0, 0, e.width * 0.7, e.height * 0.7), QColor(0xD0, 0x30, 0x30));
        return;
    }
    if (stem == "pos" || stem == "posno") {
        const QColor c = stem == "pos" ? QColor(0x2E, 0xA8, 0x5C) : QColor(0x9A, 0x9A, 0x9A);
        p.setPen(QPen(c.darker(130), 1));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(e.width * 0.2, 0.5, e.width * 0.6, e.height - 1), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(e.width * 0.3, e.height * 0.15, e.width * 0.4, e.height * 0.25));
        if (stem == "posno") Cross(p, QRectF(0, 0, e.width * 0.7, e.height * 0.7), QColor(0xD0, 0x30, 0x30));
        return;
    }
    // This empty box and the ticked one below use the same rectangle, so the outline keeps its
    // place when one replaces the other. It must be handled before the general case, where an icon
    // without a caption gets a person's outline.
    if (e.width <= 16 && caption.isEmpty() && e.family == "white") {
        p.setPen(QPen(QColor(0x9A, 0xA8, 0xB8), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, e.width - 3, e.height - 3));
        return;
    }
    if (e.family == "green" && e.width <= 16 && caption == QStringLiteral("\u2714")) {
        p.setPen(QPen(QColor(0x1A, 0x70, 0x3A), 1));
        p.setBrush(QColor(0x2E, 0xA8, 0x5C));
        p.drawRect(QRectF(1.5, 1.5, e.width - 3, e.height - 3));
        Tick(p, QRectF(1, 1, e.width - 2, e.height - 2), Qt::white);
        return;
    }
    // The light centre sits a fifth of the size up and to the left, which makes the disc look
    // rounded.
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.75);
    g.setColorAt(0, f.top.lighter(120));
    g.setColorAt(1, f.bottom);
    p.setPen(QPen(f.rim, 1));
    p.setBrush(g);
    if (e.width > e.height * 1.2)
        p.drawRoundedRect(r, 3, 3);
    else
        p.drawEllipse(r);
    if (caption.isEmpty()) {
        // A person's outline for the user pictures.
        const qreal s = std::min(e.width, e.height);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QRectF(r.center().x() - s * 0.16, r.top() + s * 0.2, s * 0.32, s * 0.32));
        // Angles are in sixteenths of a degree, so this draws the upper half of the ellipse as
        // shoulders.
        p.drawChord(QRectF(r.center().x() - s * 0.3, r.top() + s * 0.56, s * 0.6, s * 0.6), 0, 180 * 16);
        return;
    }
    if (!Mark(p, caption, r.adjusted(2, 2, -2, -2), f.ink))
        Caption(p, caption.left(2), r.adjusted(2, 2, -2, -2), int(e.height * 0.62), f.ink);
}

void DrawCursor(QPainter& p, const Entry& e) {
    // A pointer with its tip at the hot spot (0, 0), as the layer takes it.
    QPainterPath arrow;
    // The outline is laid out on a 32 by 32 grid and scaled to the entry's size just before
    // drawing. The pen scales too, so a 64 pixel cursor gets an outline 2.4 wide.
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 21);
    arrow.lineTo(6, 16);
    arrow.lineTo(10, 25);
    arrow.lineTo(13, 24);
    arrow.lineTo(9, 15);
    arrow.lineTo(16, 15);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.scale(e.width / 32.0, e.height / 32.0);
    p.drawPath(arrow);
}

void DrawPicture(QPainter& p, const Entry& e, const Family& f, const QString& caption) {
    const QRectF r(0, 0, e.width, e.height);
    if (e.family == "seal") {
        const QRectF c = r.adjusted(4, 4, -4, -4);
        p.setPen(QPen(f.ink, std::max(3, e.width / 24)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c);
        p.setBrush(f.ink);
        p.setPen(Qt::NoPen);
        const qreal s = c.width() * 0.18;
        QPainterPath star;
        // Ten points, 36 degrees apart, alternate between the outer radius and 40 percent of it,
        // which makes a five-pointed star. The first angle is -90 degrees, and as y grows
        // downwards that point is at the top. The centre is raised by 8 percent of the height to
        // leave room for the caption.
        for (int i = 0; i < 10; ++i) {
            const qreal a = -kPi / 2 + i * kPi / 5, rad = i % 2 ? s * 0.4 : s;
            const QPointF pt(c.center().x() + rad * std::cos(a),
                             c.center().y() - c.height() * 0.08 + rad * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        Caption(p, caption,
                QRectF(c.left() + c.width() * 0.15, c.center().y() + c.height() * 0.12, c.width() * 0.7,
                       c.height() * 0.2),
                int(c.height() * 0.16), f.ink);
        return;
    }
    // Strips this thin get the bare gradient, as a rim and rounded corners would take up much of
    // them.
    if (e.width <= 8 || e.height <= 8) {
        p.fillRect(r, Vertical(r, f));
        return;
    }
    Panel(p, r, f, std::min(8.0, std::min(e.width, e.height) / 6.0));
    // The tick is caught before Mark so that it gets a pale disc behind it.
    if (caption == QStringLiteral("\u2714")) {
        QRectF c(e.width * 0.12, e.height * 0.12, e.width * 0.76, e.height * 0.76);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(c);
        Tick(p, c, f.ink);
        return;
    }
    if (!Mark(p, caption, r.adjusted(2, 2, -2, -2), f.ink))
        Caption(p, caption, r.adjusted(6, 4, -6, -4), std::max(10, std::min(30, e.height / 3)), f.ink);
}

// A printed form: cells "x,y,w,h,label" apart by ";", each framed on the
// lines it shares with its neighbours. A labelled cell is shaded and carries
// its label; an unlabelled one stays white for the value the window writes.
void DrawForm(QPainter& p, const Entry& e, const Family& f, const QString& cells) {
    // Cell edges lie on whole pixels, and with antialiasing on their one pixel lines would blur.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, e.width, e.height), Qt::white);
    for (const QString& cell : cells.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList v = cell.split(QLatin1Char(','));
        if (v.size() < 4) continue;
        const QRect r(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
        // Commas and semicolons separate the fields, so a label can hold neither; text after a
        // further comma is not drawn.
        const QString label = v.size() > 4 ? v[4] : QString();
        // The frame is drawn on x, y, x + w and y + h, so the cells 0,0,100,30 and 100,0,80,30
        // share the line at x = 100. The shading covers 1 to 99 across and stays off those lines.
        if (!label.isEmpty()) p.fillRect(r.adjusted(1, 1, 0, 0), f.top);
        p.setPen(QPen(f.rim, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        Caption(p, label, QRectF(r).adjusted(3, 2, -3, -2), 13, f.ink, false);
    }
}

// Draws one step of a busy ring on a white card. The entry's family colours the dots only, and its
// state is not used.
QImage Frame(const Entry& e, int index, int count) {
    QImage img = Blank(e);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const Family f = FamilyOf("white");
    Panel(p, QRectF(0, 0, e.width, e.height), f, 6);
    // Eight dots around a ring, the brightest one turning.
    const qreal d = e.height * 0.62, cx = e.caption.empty() ? e.width / 2.0 : 8 + d / 2, cy = e.height / 2.0;
    const Family accent = FamilyOf(e.family);
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * kPi / 4;
        // Counts how many steps ago a dot was the brightest. Adding count first keeps the
        // remainder from going negative. In frame 2, dot 2 has age 0 and alpha 255, dot 1 has age
        // 1 and alpha 227, and dot 3 has age 7 and alpha 59. A count above 10 would push the alpha
        // below zero.
        const int age = (index - i + count) % count;
        QColor c = accent.bottom;
        c.setAlpha(255 - age * 28);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal dot = d * 0.2;
        p.drawEllipse(QPointF(cx + d * 0.38 * std::cos(a), cy + d * 0.38 * std::sin(a)), dot / 2, dot / 2);
    }
    Caption(p, QString::fromStdString(e.caption),
            QRectF(cx + d / 2 + 6, 2, e.width - cx - d / 2 - 10, e.height - 4), 15, QColor(0x33, 0x4A, 0x66),
            false);
    return img;
}

}  // namespace

std::vector<QImage> DrawFrames(const Entry& e) {
    std::vector<QImage> frames;
    // One frame per dot of the ring, so the last frame leads back into the first without a jump.
    constexpr int kFrames = 8;
    for (int i = 0; i < kFrames; ++i) frames.push_back(Frame(e, i, kFrames));
    return frames;
}

QImage Draw(const Entry& e) {
    // A single picture of an animation is its first frame.
    if (e.kind == "animation") return DrawFrames(e).front();
    QImage img = Blank(e);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The state's colours are settled here once; the drawing functions look at the state again for
    // changes of shape, such as a shifted caption or an underline.
    const Family f = ForState(FamilyOf(e.family), e.family, e.state);
    const QString caption = QString::fromStdString(e.caption);
    if (e.kind == "button")
        DrawButton(p, e, f, caption);
    else if (e.kind == "background")
        DrawBackground(p, e, f, caption);
    else if (e.kind == "logo")
        DrawLogo(p, e, f, caption);
    else if (e.kind == "icon")
        DrawIcon(p, e, f, caption);
    else if (e.kind == "cursor")
        DrawCursor(p, e);
    else if (e.kind == "form")
        DrawForm(p, e, f, caption);
    else
        DrawPicture(p, e, f, caption);
    return img;
}

}  // namespace pictures
