#include "widgets/chart_surface.h"

#include "widgets/fonts.h"
#include "widgets/units.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tessaly::chart {

int roundEven(double value)
{
    return int(std::nearbyint(value));   // the default rounding mode: to nearest, ties to even
}

namespace {

template <class E>
E &member(QMap<QString, QVector<E>> &arrays, const QString &array, int index)
{
    QVector<E> &items = arrays[array];
    const int at = std::max(index, 0);
    if (at >= items.size())
        items.resize(at + 1);
    return items[at];
}

template <class E>
const E *found(const QMap<QString, QVector<E>> &arrays, const QString &array, int index)
{
    const auto it = arrays.constFind(array);
    if (it == arrays.constEnd() || index < 0 || index >= it->size())
        return nullptr;
    return &(*it)[index];
}

template <class E>
void hideFrom(QMap<QString, QVector<E>> &arrays, const QString &array, int first)
{
    const auto it = arrays.find(array);
    if (it == arrays.end())
        return;
    for (int i = std::max(first, 0); i < it->size(); ++i)
        (*it)[i].visible = false;
}

constexpr double kScale = 1.0 / kTwipsPerPixel;

QRectF pixels(int left, int top, int width, int height)
{
    return {left * kScale, top * kScale, width * kScale, height * kScale};
}

// The height of the caption strip: the frame's border starts half way down it.
int captionHeight(const QFontMetrics &metrics)
{
    return metrics.height();
}

int captionFlags(const LabelElement &l)
{
    // A bar shows its caption only as far as the bar reaches.
    const int clip = l.opaque ? 0 : int(Qt::TextDontClip);
    const int wrap = l.wordWrap ? int(Qt::TextWordWrap) : 0;
    return int(l.alignment) | Qt::AlignTop | wrap | clip;
}

// What the lines laid out from `box`, one lineStep apart, cover: a rectangle
// a line, leaving out the font's empty room above and below its glyphs.
QList<QRectF> inksOf(const QFont &font, const QRectF &box, int flags, const QStringList &lines, qreal lineStep,
                     bool tight = false)
{
    const QFontMetricsF m(font);
    if (tight && lines.size() == 1) {
        // A mark (an arrow) covers its glyph only.
        const QRectF laid = m.boundingRect(box, flags, lines[0]);
        const QRectF glyph = m.tightBoundingRect(lines[0]);
        return {QRectF(laid.left() + glyph.left(), laid.top() + m.ascent() + glyph.top(), glyph.width(), glyph.height())};
    }
    const qreal em = m.horizontalAdvance(QChar(0x4E00));
    const qreal above = std::max(0.0, m.ascent() - 0.92 * em);
    const qreal below = std::max(0.0, m.descent() - 0.14 * em);
    QList<QRectF> inks;
    QRectF line = box;
    for (const QString &text : lines) {
        QRectF r = m.boundingRect(line, flags, text);
        if (r.height() > above + below)
            r.adjust(0, above, 0, -below);
        if (!text.isEmpty())
            inks.append(r);
        line.translate(0, lineStep);
    }
    return inks;
}

QRectF unionOf(const QList<QRectF> &rects)
{
    QRectF all;
    for (const QRectF &r : rects)
        all = all.isNull() ? r : all.united(r);
    return all;
}

QList<QRectF> moved(QList<QRectF> rects, const QPointF &by)
{
    for (QRectF &r : rects)
        r.translate(by);
    return rects;
}

// A line a caption keeps off, half its pen's width around it.
struct Stroke {
    QLineF line;
    qreal half = 0.5;
};

// A level or upright line a caption lay wholly on one side of: it stays there.
struct Side {
    QLineF line;
    bool level = true;
    bool before = true;   // above a level line, left of an upright one
};

// What a caption keeps clear of: rectangles (captions placed before it, bars,
// markers) and lines; and the lines it keeps its side of.
struct Obstacles {
    QList<QRectF> rects;
    QList<Stroke> strokes;
    QList<Side> sides;
};

// The range of y a line covers over x from `from` to `to` (of x over y, with
// `overY`); nullopt when it does not reach there.
std::optional<std::pair<qreal, qreal>> reach(const QLineF &l, qreal from, qreal to, bool overY = false)
{
    qreal a1 = overY ? l.y1() : l.x1(), a2 = overY ? l.y2() : l.x2();
    qreal b1 = overY ? l.x1() : l.y1(), b2 = overY ? l.x2() : l.y2();
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const qreal lo = std::max(a1, from), hi = std::min(a2, to);
    if (lo > hi)
        return std::nullopt;
    if (a1 == a2)
        return std::pair{std::min(b1, b2), std::max(b1, b2)};
    const auto at = [&](qreal a) { return b1 + (b2 - b1) * (a - a1) / (a2 - a1); };
    return std::pair{std::min(at(lo), at(hi)), std::max(at(lo), at(hi))};
}

bool meets(const QRectF &r, const Stroke &s, qreal apart)
{
    const QRectF around = r.adjusted(-apart - s.half, -apart - s.half, apart + s.half, apart + s.half);
    const auto span = reach(s.line, around.left(), around.right());
    return span && span->first < around.bottom() && span->second > around.top();
}

// Within a pixel of a line counts as on its side: the line's own width.
constexpr qreal kSideSlack = 1;

bool onItsSide(const QRectF &ink, const Side &s)
{
    const QLineF &l = s.line;
    if (s.level) {
        if (ink.right() <= std::min(l.x1(), l.x2()) || ink.left() >= std::max(l.x1(), l.x2()))
            return true;
        return s.before ? ink.bottom() <= l.y1() + kSideSlack : ink.top() >= l.y1() - kSideSlack;
    }
    if (ink.bottom() <= std::min(l.y1(), l.y2()) || ink.top() >= std::max(l.y1(), l.y2()))
        return true;
    return s.before ? ink.right() <= l.x1() + kSideSlack : ink.left() >= l.x1() - kSideSlack;
}

// The sides of the level and upright lines, longer than the caption, that its
// ink lies beside.
QList<Side> sidesOf(const QRectF &ink, const QList<Stroke> &strokes)
{
    QList<Side> sides;
    for (const Stroke &s : strokes) {
        const QLineF &l = s.line;
        const bool level = l.y1() == l.y2(), upright = l.x1() == l.x2();
        if (level == upright || std::abs(l.dx()) + std::abs(l.dy()) <= (level ? ink.width() : ink.height()))
            continue;
        Side side{l, level, true};
        const bool beside = level ? ink.right() > std::min(l.x1(), l.x2()) && ink.left() < std::max(l.x1(), l.x2())
                                  : ink.bottom() > std::min(l.y1(), l.y2()) && ink.top() < std::max(l.y1(), l.y2());
        if (!beside)
            continue;
        if (onItsSide(ink, side)) {
            sides.append(side);
            continue;
        }
        side.before = false;
        if (onItsSide(ink, side))
            sides.append(side);
    }
    return sides;
}

bool clear(const QList<QRectF> &inks, const Obstacles &o, const QRectF &inside)
{
    // Within a quarter pixel of the sides is inside; obstacles are kept
    // kCaptionGap away, give or take that quarter pixel.
    const qreal apart = kCaptionGap - 0.25;
    for (const QRectF &ink : inks) {
        const QRectF core = ink.adjusted(0.25, 0.25, -0.25, -0.25);
        if (!inside.contains(core))
            return false;
        const QRectF kept = ink.adjusted(-apart, -apart, apart, apart);
        for (const QRectF &r : o.rects)
            if (kept.intersects(r))
                return false;
        // Lines are kept off, not apart: a title may stand against its axis.
        for (const Stroke &s : o.strokes)
            if (meets(core, s, 0))
                return false;
        for (const Side &s : o.sides)
            if (!onItsSide(ink, s))
                return false;
    }
    return true;
}

// A caption standing on a bar (a value inside it, a title on the bar behind)
// lies within it, give or take a pixel of a glyph's side bearing.
bool standsOn(const QRectF &ink, const QRectF &bar)
{
    return bar.adjusted(-1, -1, 1, 1).contains(ink);
}

// The moves that take `ink` just past an obstacle: above, below, left, right.
void movesPast(const QRectF &ink, const QRectF &o, QList<qreal> &xs, QList<qreal> &ys)
{
    ys << o.bottom() - ink.top() + kCaptionGap << o.top() - ink.bottom() - kCaptionGap;
    xs << o.right() - ink.left() + kCaptionGap << o.left() - ink.right() - kCaptionGap;
}

void movesPast(const QRectF &ink, const Stroke &s, QList<qreal> &xs, QList<qreal> &ys)
{
    const qreal c = s.half + 0.25;
    if (const auto span = reach(s.line, ink.left() - c, ink.right() + c))
        ys << span->second - ink.top() + c << span->first - ink.bottom() - c;
    if (const auto span = reach(s.line, ink.top() - c, ink.bottom() + c, true))
        xs << span->second - ink.left() + c << span->first - ink.right() - c;
}

// The shortest move, along one axis or both ways past what the caption meets,
// at most `widths` of the caption's width aside, that takes it clear of the
// obstacles and keeps it inside and on its sides; nullopt when there is none.
std::optional<QPointF> clearing(const QList<QRectF> &inks, const Obstacles &all, const QRectF &inside, qreal widths)
{
    if (clear(inks, all, inside))
        return QPointF();
    const QRectF ink = unionOf(inks);
    const qreal gap = kCaptionGap;
    // A caption stays beside what it names: at most `widths` of its width
    // aside, so only what stands in that column matters.
    const qreal aside = widths * ink.width();
    const qreal reachX = aside + gap + 1;
    Obstacles o;
    o.sides = all.sides;
    for (const QRectF &r : all.rects)
        if (r.right() > ink.left() - reachX && r.left() < ink.right() + reachX)
            o.rects.append(r);
    for (const Stroke &s : all.strokes)
        if (reach(s.line, ink.left() - reachX - s.half, ink.right() + reachX + s.half))
            o.strokes.append(s);

    QList<QPointF> moves;
    QList<qreal> xs, ys;
    const auto along = [&] {
        for (const qreal x : xs)
            moves.append({x, 0});
        for (const qreal y : ys)
            moves.append({0, y});
        xs.clear();
        ys.clear();
    };
    for (const QRectF &r : o.rects)
        movesPast(ink, r, xs, ys);
    for (const Stroke &s : o.strokes)
        movesPast(ink, s, xs, ys);
    along();
    moves.append({inside.left() - ink.left(), 0});
    moves.append({inside.right() - ink.right(), 0});
    moves.append({0, inside.bottom() - ink.bottom()});
    // A caption in a corner (on top of one bar, beside a taller one) steps both
    // ways: up or down past the edges of what it meets where it stands, and
    // aside past what stands in its column.
    const QRectF near = ink.adjusted(-gap, -gap, gap, gap);
    QList<qreal> unused;
    for (const QRectF &r : o.rects)
        movesPast(ink, r, xs, near.intersects(r) ? ys : unused);
    for (const Stroke &s : o.strokes)
        movesPast(ink, s, xs, meets(ink, s, gap) ? ys : unused);
    xs << inside.left() - ink.left() << inside.right() - ink.right();
    ys << inside.bottom() - ink.bottom();
    for (const qreal x : xs)
        for (const qreal y : ys)
            moves.append({x, y});
    // Down or aside before up: a caption below an axis stays below it.
    const auto cost = [](const QPointF &m) { return std::abs(m.x()) + (m.y() < 0 ? -2 * m.y() : m.y()); };
    std::stable_sort(moves.begin(), moves.end(), [&](const QPointF &a, const QPointF &b) { return cost(a) < cost(b); });
    for (const QPointF &m : moves) {
        if (std::abs(m.x()) > aside)
            continue;
        if (clear(moved(inks, m), o, inside))
            return m;
    }
    return std::nullopt;
}

// Whether a label is seen against the frame: a label of the frame's own colour
// only hides what lies under it.
bool seen(const LabelElement &l)
{
    return l.opaque && l.back != kFrameBack;
}

} // namespace

QList<DrawnCaption> fitCaptions(const ChartFrame &frame, const QRectF &frameCaption)
{
    const QRectF inside(kCaptionMargin, kCaptionMargin, frame.width * kScale - 2 * kCaptionMargin,
                        frame.height * kScale - 2 * kCaptionMargin);
    int top = 0;
    for (const QVector<LabelElement> &items : frame.labels())
        for (const LabelElement &l : items)
            top = std::max(top, l.z);

    // The lines and curve markers that captions keep off where they can.
    QList<Stroke> strokes;
    for (const QVector<LineElement> &items : frame.lines())
        for (const LineElement &l : items)
            if (l.visible)
                strokes.append({QLineF(l.x1 * kScale, l.y1 * kScale, l.x2 * kScale, l.y2 * kScale),
                                std::max(l.width, 1) / 2.0});
    QList<QRectF> markers;
    for (const QVector<ShapeElement> &items : frame.shapes())
        for (const ShapeElement &s : items)
            if (s.visible && s.kind == ShapeElement::Kind::Circle)
                markers.append(pixels(s.left, s.top, s.width, s.height));

    QList<DrawnCaption> drawn;
    QList<QRectF> placed;
    // The title strip's foot is its font's descent, below the ink: a caption may
    // come up to it without the gap.
    if (!frameCaption.isEmpty())
        placed.append(frameCaption.adjusted(0, 0, 0, -kCaptionGap));
    // Opaque labels first, in drawing order: a caption stays in the part of its
    // label that the labels drawn over it leave open, shrunk to fit that part.
    // One its label is too low to hold even at the smallest size is lifted
    // above the label, and placed with the transparent captions.
    QList<const LabelElement *> opaque;
    for (int z = 0; z <= top; ++z)
        for (const QVector<LabelElement> &items : frame.labels())
            for (const LabelElement &l : items)
                if (l.visible && l.opaque && l.z == z)
                    opaque.append(&l);
    QList<DrawnCaption> lifted;
    for (qsizetype i = 0; i < opaque.size(); ++i) {
        const LabelElement &l = *opaque[i];
        if (l.caption.isEmpty())
            continue;
        DrawnCaption c{&l, {}, {l.caption}, pixels(l.left, l.top, l.width, l.height), {}, captionFlags(l), {}};
        for (qsizetype j = i + 1; j < opaque.size(); ++j) {
            const QRectF over = pixels(opaque[j]->left, opaque[j]->top, opaque[j]->width, opaque[j]->height);
            if (!over.intersects(c.box))
                continue;
            if (over.left() > c.box.left())
                c.box.setRight(std::min(c.box.right(), over.left()));
            else
                c.box.setLeft(std::max(c.box.left(), over.right()));
        }
        if (c.box.height() < 1 || c.box.width() < 1)
            continue;   // a bar of no height shows nothing
        bool holds = false;
        std::optional<qreal> widest;   // the largest size that fits the width
        for (qreal points = l.pointSize;; points -= 0.5) {
            c.font = cjkFont(l.face, std::max(points, kSmallestPoints), l.bold);
            c.ink = unionOf(inksOf(c.font, c.box, c.flags, c.lines, 0));
            const bool narrow = c.ink.width() <= c.box.width() + 0.5;
            if (narrow && !widest)
                widest = c.font.pointSizeF();
            // A bordered box keeps its lines off its border.
            holds = narrow && c.ink.bottom() <= c.box.bottom() + (l.border ? -2 : 0.5);
            if (holds || points <= kSmallestPoints)
                break;
        }
        if (!holds && widest) {
            c.font = cjkFont(l.face, *widest, l.bold);
            c.flags |= Qt::TextDontClip;
            c.lifted = true;
            lifted.append(c);
            continue;
        }
        // The caption's whole ink; what is seen of it lies within the box.
        const QRectF seenPart = c.ink & c.box & inside;
        if (seenPart.isEmpty())
            continue;
        c.inks = {c.ink};
        placed.append(seenPart);
        drawn.append(c);
    }

    // Transparent and lifted captions, the shortest first: arrows, axis
    // numbers and values stay where they mark something; longer texts make way
    // for them.
    QList<DrawnCaption> pending = lifted;
    for (int z = 0; z <= top; ++z)
        for (const QVector<LabelElement> &items : frame.labels())
            for (const LabelElement &l : items)
                if (l.visible && !l.opaque && l.z == z && !l.caption.isEmpty())
                    pending.append({&l, {}, l.lineHeight > 0 ? l.caption.split(QLatin1Char('\n')) : QStringList{l.caption},
                                    pixels(l.left, l.top, l.width, l.height), {}, captionFlags(l), {}});
    std::stable_sort(pending.begin(), pending.end(), [](const DrawnCaption &a, const DrawnCaption &b) {
        return a.label->caption.size() < b.label->caption.size();
    });
    for (DrawnCaption &c : pending) {
        const LabelElement &l = *c.label;
        const int z = l.z;
        const qreal step = l.lineHeight * kScale;
        if (c.lifted) {
            // Just above its label, at the largest size that fits its width.
            c.inks = inksOf(c.font, c.box, c.flags, c.lines, step);
            c.ink = unionOf(c.inks);
            const QPointF up(0, l.top * kScale - kCaptionGap - c.ink.bottom());
            c.box.translate(up);
            c.ink.translate(up);
            c.inks = moved(c.inks, up);
        } else {
            // A bordered box or a label of stepped lines holds its lines; other
            // captions may run below their labels where nothing else stands.
            const bool boxed = l.border || l.lineHeight > 0;
            // The largest size, from the label's own down to the smallest, at which it fits.
            for (qreal points = l.pointSize;; points -= 0.5) {
                c.font = cjkFont(l.face, std::max(points, kSmallestPoints), l.bold);
                c.inks = inksOf(c.font, c.box, c.flags, c.lines, step, l.axisMark);
                c.ink = unionOf(c.inks);
                const QFontMetricsF m(c.font);
                const bool fits = c.ink.width() <= c.box.width() + 0.5
                                  && (!boxed || c.ink.bottom() <= c.box.bottom() + (l.border ? -2 : 0.5))
                                  && (step == 0 || m.horizontalAdvance(QChar(0x4E00)) <= step);
                if (fits || points <= kSmallestPoints)
                    break;
            }
        }
        // What an opaque label of a higher layer mostly hides stays hidden; a
        // caption it would cut is moved clear of it. A label seen against the
        // frame (a bar, a tag, a marker) of any layer is kept apart from unless
        // the caption stands on it; markers, as lines, only where there is room.
        Obstacles hard;
        hard.rects = placed;
        // A caption on a bar keeps to its bar; lines and markers crossing it are the chart's.
        bool onBar = false;
        QList<QRectF> marks;
        bool hidden = false;
        for (const QVector<LabelElement> &covers : frame.labels())
            for (const LabelElement &cover : covers) {
                if (!cover.visible || !cover.opaque)
                    continue;
                const QRectF r = pixels(cover.left, cover.top, cover.width, cover.height);
                if (cover.z <= z) {
                    const bool on = standsOn(c.ink, r);
                    onBar = onBar || (on && cover.border);
                    if (!seen(cover) || l.axisMark || on)
                        continue;
                    // A bar of no height is still its top line.
                    const QRectF kept = r.adjusted(0, 0, 0, r.height() < 1 ? 1 : 0);
                    if (cover.border || !cover.caption.isEmpty())
                        hard.rects.append(kept);
                    else
                        marks.append(kept);
                    continue;
                }
                const QRectF under = r & c.ink;
                if (!c.lifted && under.width() * under.height() * 2 >= c.ink.width() * c.ink.height())
                    hidden = true;
                hard.rects.append(r);
            }
        // Beyond the frame's edge a caption is not seen at all.
        if (hidden || !c.ink.intersects(inside))
            continue;
        if (!l.axisMark)
            hard.sides = sidesOf(c.ink, strokes);
        Obstacles soft = hard;
        if (!l.axisMark && !onBar) {
            soft.rects.append(markers);
            soft.rects.append(marks);
            soft.strokes = strokes;
        }
        // Lines and markers are given up before a place further aside.
        const auto fit = [&](const QList<QRectF> &inks, qreal widths) {
            std::optional<QPointF> move = clearing(inks, soft, inside, widths);
            return move ? move : clearing(inks, hard, inside, widths);
        };
        // The caption as fitted; where there is no room for a line, a smaller
        // one, then the line elided: at most half its width aside. One that
        // cannot be elided then goes up to twice its width aside.
        std::optional<QPointF> move;
        const auto take = [&](const QFont &font, const QStringList &lines, qreal widths) {
            const QList<QRectF> inks = inksOf(font, c.box, c.flags, lines, step, l.axisMark);
            if (!(move = fit(inks, widths)))
                return false;
            c.font = font;
            c.lines = lines;
            c.inks = inks;
            c.ink = unionOf(inks);
            return true;
        };
        const QFont fitted = c.font;
        const QStringList whole = c.lines;
        const bool elidable = whole.size() == 1 && !l.wordWrap;
        // A line wider than its label does not move aside whole: it would take
        // its neighbours' room.
        const bool wide = c.ink.width() > c.box.width() + 0.5;
        for (const qreal widths : elidable ? QList<qreal>{0.5} : QList<qreal>{0.5, 2.0}) {
            if (take(fitted, whole, elidable && wide ? 0 : widths))
                break;
            bool found = false;
            for (qreal points = fitted.pointSizeF() - 0.5; !found && whole.size() == 1 && points >= kSmallestPoints;
                 points -= 0.5)
                found = take(cjkFont(l.face, points, l.bold), whole, widths);
            if (found)
                break;
            // Elided to its label, or shorter where the neighbours stand closer.
            for (const qreal share : {1.0, 0.75, 0.5, 0.3}) {
                const QString shorter = QFontMetricsF(fitted).elidedText(l.caption, Qt::ElideRight, share * c.box.width());
                if (!elidable || shorter.size() < 2 || (found = take(fitted, {shorter}, widths)))
                    break;
            }
            if (found)
                break;
        }
        // A line that has no room even elided is left out.
        if (!move && elidable)
            continue;
        if (move) {
            c.box.translate(*move);
            c.ink.translate(*move);
            c.inks = moved(c.inks, *move);
        }
        placed.append(c.inks);
        drawn.append(c);
    }
    return drawn;
}

LabelElement &ChartFrame::label(const QString &array, int index) { return member(m_labels, array, index); }
LineElement &ChartFrame::line(const QString &array, int index) { return member(m_lines, array, index); }
ShapeElement &ChartFrame::shape(const QString &array, int index) { return member(m_shapes, array, index); }

const LabelElement *ChartFrame::findLabel(const QString &array, int index) const
{
    return found(m_labels, array, index);
}
const LineElement *ChartFrame::findLine(const QString &array, int index) const
{
    return found(m_lines, array, index);
}
const ShapeElement *ChartFrame::findShape(const QString &array, int index) const
{
    return found(m_shapes, array, index);
}

void ChartFrame::hideLabelsFrom(const QString &array, int first) { hideFrom(m_labels, array, first); }
void ChartFrame::hideLinesFrom(const QString &array, int first) { hideFrom(m_lines, array, first); }
void ChartFrame::hideShapesFrom(const QString &array, int first) { hideFrom(m_shapes, array, first); }

const LabelElement *ChartFrame::labelAt(int x, int y) const
{
    // The last one drawn is on top: by layer, transparent labels after opaque ones.
    const LabelElement *hit = nullptr;
    for (const QVector<LabelElement> &items : m_labels)
        for (const LabelElement &l : items)
            if (l.visible && x >= l.left && x < l.left + l.width && y >= l.top && y < l.top + l.height
                && (!hit || std::pair(l.z, !l.opaque) >= std::pair(hit->z, !hit->opaque)))
                hit = &l;
    return hit;
}

QFont frameCaptionFont()
{
    return cjkFont(QStringLiteral("宋体"), 9);
}

ChartSurface::ChartSurface(const ChartFrame &frame, QWidget *parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(frame.caption);
    setMouseTracking(true);
    place();
}

void ChartSurface::place()
{
    setGeometry(twipsToPixels(m_frame.left), twipsToPixels(m_frame.top), twipsToPixels(m_frame.width),
                twipsToPixels(m_frame.height));
    update();
}

void ChartSurface::setBlank(bool blank)
{
    m_blank = blank;
    update();
}

QRectF ChartSurface::captionRect() const
{
    const QFontMetrics metrics(frameCaptionFont());
    return {8, 0, qreal(metrics.horizontalAdvance(m_frame.caption) + 6), qreal(captionHeight(metrics))};
}

QRectF ChartSurface::titleRect() const
{
    const QString caption = m_frame.caption;
    qsizetype spaces = 0;
    while (spaces < caption.size() && caption[spaces] == QLatin1Char(' '))
        ++spaces;
    // The text is centred in the strip, 3 pixels in from either side.
    const QFontMetricsF metrics(frameCaptionFont());
    return captionRect().adjusted(3 + metrics.horizontalAdvance(caption.left(spaces)), 0, 0, 0);
}

void ChartSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(kFrameBack));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The frame: a border with the caption set into its top edge.
    p.setFont(frameCaptionFont());
    const QRectF captionStrip = captionRect();
    const qreal strip = captionStrip.height();
    const QRectF border(0.5, strip / 2.0, width() - 1.0, height() - strip / 2.0 - 1.0);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawRect(border);
    p.fillRect(captionStrip, QColor(kFrameBack));
    p.setPen(QColor(kBlack));
    p.drawText(captionStrip, Qt::AlignCenter, m_frame.caption);
    if (m_blank)
        return;

    int top = 0;
    for (const auto &items : m_frame.labels())
        for (const LabelElement &l : items)
            top = std::max(top, l.z);
    for (const auto &items : m_frame.lines())
        for (const LineElement &l : items)
            top = std::max(top, l.z);
    for (const auto &items : m_frame.shapes())
        for (const ShapeElement &s : items)
            top = std::max(top, s.z);
    if (!m_fitted)
        m_fitted = fitCaptions(m_frame, titleRect());
    QHash<const LabelElement *, const DrawnCaption *> captions;
    for (const DrawnCaption &c : *m_fitted)
        captions.insert(c.label, &c);
    for (int z = 0; z <= top; ++z)
        paintLayer(p, z, captions);
}

void ChartSurface::paintLayer(QPainter &p, int z, const QHash<const LabelElement *, const DrawnCaption *> &captions)
{
    for (const QVector<ShapeElement> &items : m_frame.shapes())
        for (const ShapeElement &s : items) {
            if (!s.visible || s.z != z || s.kind != ShapeElement::Kind::Rectangle)
                continue;
            const QRectF r = pixels(s.left, s.top, s.width, s.height);
            if (s.filled)
                p.fillRect(r, QColor(s.fill));
            if (s.hatched) {
                p.setPen(QPen(QColor(s.hatch), 1));
                const double step = 8;
                for (double x = r.left() + step; x < r.right(); x += step)
                    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
                for (double y = r.top() + step; y < r.bottom(); y += step)
                    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            }
            p.setPen(QPen(QColor(s.border), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }

    const auto drawCaption = [&](const LabelElement &l) {
        const DrawnCaption *c = captions.value(&l);
        if (!c)
            return;
        p.save();
        p.setFont(c->font);
        p.setPen(QColor(l.fore));
        QRectF line = c->box;
        for (const QString &text : c->lines) {
            p.drawText(line, c->flags, text);
            line.translate(0, l.lineHeight * kScale);
        }
        p.restore();
    };
    const auto drawLabels = [&](bool opaque) {
        for (const QVector<LabelElement> &items : m_frame.labels())
            for (const LabelElement &l : items) {
                if (!l.visible || l.z != z || l.opaque != opaque)
                    continue;
                const QRectF r = pixels(l.left, l.top, l.width, l.height);
                if (l.opaque)
                    p.fillRect(r, QColor(l.back));
                if (l.border) {
                    p.setPen(QPen(QColor(kBlack), 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
                }
                drawCaption(l);
            }
    };
    drawLabels(true);

    for (const QVector<LineElement> &items : m_frame.lines())
        for (const LineElement &l : items) {
            if (!l.visible || l.z != z)
                continue;
            QPen pen{QColor(l.colour), double(std::max(l.width, 1))};
            pen.setStyle(l.dotted ? Qt::DotLine : Qt::SolidLine);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(l.x1 * kScale, l.y1 * kScale), QPointF(l.x2 * kScale, l.y2 * kScale));
        }

    for (const QVector<ShapeElement> &items : m_frame.shapes())
        for (const ShapeElement &s : items) {
            if (!s.visible || s.z != z || s.kind != ShapeElement::Kind::Circle)
                continue;
            p.setPen(QPen(QColor(s.border), 1));
            p.setBrush(s.filled ? QBrush(QColor(s.fill)) : QBrush(Qt::NoBrush));
            p.drawEllipse(pixels(s.left, s.top, s.width, s.height));
        }

    drawLabels(false);
}

bool ChartSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const LabelElement *l = m_frame.labelAt(pixelsToTwips(help->pos().x()), pixelsToTwips(help->pos().y()));
        if (l && !l->toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), l->toolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ChartSurface::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const LabelElement *l = m_frame.labelAt(pixelsToTwips(at.x()), pixelsToTwips(at.y()));
    if (l && l->pointer)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

} // namespace tessaly::chart
