/*
 * Checks a rendered test frame against the layout file written beside it: a PNG of the window and
 * a tab-separated record file describing its GUI windows, overlay elements, scene nodes, camera
 * matrix, alphas and blinking names. Frame holds the picture as packed RGB, and FrameLayout parses
 * the records into vectors that are searched by name. Each check reads pixels inside layout boxes,
 * or at 3D positions projected through the camera, and returns readable problem strings, with none
 * when the frame passes. Both objects must be loaded before any check runs; FrameProblems does
 * that for the stripe and button checks, and Describe joins any list into text.
 */
#include "FrameChecks.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// Rounding of the layout's float coordinates.
const float kSlack = 1.5f;
// Stripes: each of the two tones covers this share of the element, and this
// share of its rows holds both (the stripes run across).
const double kStripeShare = 0.12, kStripeRows = 0.5;
// A label area shows something when this share of it differs from its
// commonest colour by more than kInkStep (sum over the channels).
const double kInkShare = 0.02;
const int kInkStep = 50;
// The target ball's pointer is at least this tall on screen.
const float kPointerPixels = 10.0f;
// A player line's rounded end caps (the GUI look's button ends).
const float kLineCap = 12.0f;

// Black means every channel is at most 16; StripeProblems sorts pixels into black, stripe tone or
// neither.
bool IsBlack(const Rgb& c) { return std::max({c.r, c.g, c.b}) <= 16; }
// The warning texture's yellow, also as a red, green or white tint modulates it.
bool IsStripeTone(const Rgb& c) {
    // A pixel must pass one of the three tests to count as a tone: (220,210,60) is yellow, but
    // (220,210,100) has too much blue and counts as neither tone nor black.
    const bool yellow = c.r >= 200 && c.g >= 200 && c.b <= 70;
    const bool red = c.r >= 200 && c.g <= 60 && c.b <= 60;
    const bool green = c.g >= 200 && c.r <= 60 && c.b <= 60;
    return yellow || red || green;
}

// Half-open pixel rectangle: columns x0 to x1-1 and rows y0 to y1-1. A box with no width or no
// height has area 0.
struct PixelBox {
    int x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

// Keeps only the whole pixels that lie fully inside the float box, by rounding the low edges up
// and the high edges down, then clips to the frame. For example, x 10.2 to 20.8 becomes columns 11
// to 19 (x1 = 20), which is 9 pixels. A box under one pixel wide or off the frame comes back
// Empty.
PixelBox Inside(const Frame& frame, const Box& box) {
    PixelBox p{int(std::ceil(box.x0)), int(std::ceil(box.y0)), int(std::floor(box.x1)), int(std::floor(box.y1))};
    p.x0 = std::max(p.x0, 0);
    p.y0 = std::max(p.y0, 0);
    p.x1 = std::min(p.x1, frame.Width());
    p.y1 = std::min(p.y1, frame.Height());
    return p;
}

// Each edge may stick out by up to kSlack, so a child laid out 1 px past its parent still counts
// as inside.
bool Contains(const Box& outer, const Box& inner) {
    return inner.x0 >= outer.x0 - kSlack && inner.y0 >= outer.y0 - kSlack && inner.x1 <= outer.x1 + kSlack &&
           inner.y1 <= outer.y1 + kSlack;
}

// The shared width and height must both exceed kSlack. Boxes 0-10 and 9-20 share only 1 px, so
// they do not overlap.
bool Overlap(const Box& a, const Box& b) {
    const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return w > kSlack && h > kSlack;
}

// Coordinates are cut to whole numbers for messages only.
std::string Where(const Box& box) {
    std::ostringstream out;
    out << "(" << int(box.x0) << "," << int(box.y0) << ")-(" << int(box.x1) << "," << int(box.y1) << ")";
    return out.str();
}

// Empty fields are kept, so "a\t\tb" gives "a", "", "b". There is always at least one field, so
// f[0] exists even for an empty line.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// There is no end check, so text that is not a number reads as 0.
float Number(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Names match by prefix, so one entry excuses a whole family of names that share it.
bool IsFree(const std::string& name, const std::vector<std::string>& free) {
    for (const std::string& prefix : free)
        if (name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// A picture of the window's own: one under its middle and inside its area. A
// larger panel under it alone shows none of it (a choice the panel leaves out
// keeps its click area).
bool PictureUnder(const FrameLayout& layout, const Box& area) {
    // The element must hold the area's middle strictly inside it and must itself lie within the
    // area, allowing kSlack.
    const float x = (area.x0 + area.x1) / 2, y = (area.y0 + area.y1) / 2;
    for (const LaidElement& e : layout.elements)
        if (x > e.area.x0 && x < e.area.x1 && y > e.area.y0 && y < e.area.y1 && Contains(area, e.area))
            return true;
    return false;
}

}  // namespace

// Uses libpng's simplified reader. On a decode failure the buffer is emptied and the old width and
// height stay as they were. It returns false when the file cannot be opened or decoded.
bool Frame::Load(const std::filesystem::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str()))
        return false;
    // Asking for RGB makes libpng turn palette, grey or alpha images into three 8-bit channels.
    // PNG_IMAGE_SIZE then sizes the buffer for that format, and the row stride of 0 means rows are
    // packed.
    image.format = PNG_FORMAT_RGB;
    mRgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, mRgb.data(), 0, nullptr)) {
        png_image_free(&image);
        mRgb.clear();
        return false;
    }
    mWidth = int(image.width);
    mHeight = int(image.height);
    return true;
}

// A point outside the frame gives a default Rgb, so scans that reach past an edge need no bounds
// checks of their own.
Rgb Frame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return {};
    // Pixels are stored row after row, 3 bytes each: the index is (y * width + x) * 3.
    const size_t i = (size_t(y) * size_t(mWidth) + size_t(x)) * 3;
    return {mRgb[i], mRgb[i + 1], mRgb[i + 2]};
}

// Gives the mean of each channel over the whole pixels inside the box, using integer division. An
// empty box gives a default Rgb.
Rgb Frame::Mean(const Box& box) const {
    const PixelBox p = Inside(*this, box);
    if (p.Empty())
        return {};
    long r = 0, g = 0, b = 0;
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x) {
            const Rgb c = At(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    // n is never zero here, because empty boxes returned above.
    const long n = p.Area();
    return {int(r / n), int(g / n), int(b / n)};
}

// Each line is a tag followed by tab-separated fields. Lines with an unknown tag or too few fields
// are skipped. The containers are reset only after the file opens, so a missing file leaves the
// earlier layout in place. Later records of the same tag append; camera and eye keep the last one
// read.
bool FrameLayout::Load(const std::filesystem::path& layout) {
    std::ifstream in(layout);
    if (!in)
        return false;
    windows.clear();
    elements.clear();
    nodes.clear();
    alphas.clear();
    blinking.clear();
    bodies.clear();
    hasCamera = false;
    hasEye = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Split(line);
        // The field counts include the tag. A window record holds name, type, parent, area x0 y0
        // x1 y1, text area, font, text width, font height, wrap flag, disabled flag and text.
        if (f[0] == "window" && f.size() >= 18) {
            LaidWindow w;
            w.name = f[1];
            w.type = f[2];
            w.parent = f[3];
            w.area = {Number(f[4]), Number(f[5]), Number(f[6]), Number(f[7])};
            w.textArea = {Number(f[8]), Number(f[9]), Number(f[10]), Number(f[11])};
            w.font = f[12];
            w.textWidth = Number(f[13]);
            w.fontHeight = Number(f[14]);
            // A flag is true only for the exact text "1".
            w.wraps = f[15] == "1";
            w.disabled = f[16] == "1";
            w.text = f[17];
            windows.push_back(w);
        } else if (f[0] == "overlay" && f.size() >= 12) {
            LaidElement e;
            e.overlay = f[1];
            // zOrder is read as a float and then truncated.
            e.zOrder = int(Number(f[2]));
            e.name = f[3];
            e.parent = f[4];
            e.area = {Number(f[5]), Number(f[6]), Number(f[7]), Number(f[8])};
            e.material = f[9];
            e.untextured = f[10] == "1";
            e.caption = f[11];
            elements.push_back(e);
        } else if (f[0] == "blink" && f.size() >= 2) {
            blinking.push_back(f[1]);
        } else if (f[0] == "alpha" && f.size() >= 3) {
            alphas.emplace_back(f[1], Number(f[2]));
        } else if (f[0] == "camera" && f.size() >= 17) {
            hasCamera = true;
            for (int i = 0; i < 16; ++i)
                viewProjection[i] = Number(f[size_t(i) + 1]);
        } else if (f[0] == "eye" && f.size() >= 4) {
            hasEye = true;
            for (int i = 0; i < 3; ++i)
                eye[i] = Number(f[size_t(i) + 1]);
        } else if (f[0] == "body" && f.size() >= 8) {
            LaidBody b;
            b.mesh = f[1];
            for (int i = 0; i < 3; ++i) {
                b.low[i] = Number(f[size_t(i) + 2]);
                b.high[i] = Number(f[size_t(i) + 5]);
            }
            bodies.push_back(b);
        } else if (f[0] == "node" && f.size() >= 7) {
            LaidNode n;
            n.name = f[1];
            n.visible = f[2] == "1";
            n.x = Number(f[3]);
            n.y = Number(f[4]);
            n.z = Number(f[5]);
            n.scale = Number(f[6]);
            nodes.push_back(n);
        }
    }
    return true;
}

// Returns the first window with the name, or nullptr. The pointer stays valid only until the next
// Load clears the vector.
const LaidWindow* FrameLayout::Window(const std::string& name) const {
    for (const LaidWindow& w : windows)
        if (w.name == name)
            return &w;
    return nullptr;
}

const LaidElement* FrameLayout::Element(const std::string& name) const {
    for (const LaidElement& e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

const LaidNode* FrameLayout::Node(const std::string& name) const {
    for (const LaidNode& n : nodes)
        if (n.name == name)
            return &n;
    return nullptr;
}

// A name with no alpha record counts as fully opaque (1.0).
float FrameLayout::Alpha(const std::string& name) const {
    for (const auto& a : alphas)
        if (a.first == name)
            return a.second;
    return 1.0f;
}

// Multiplies the point by matrix rows 0, 1 and 3 to get clip x, y and w, divides by w, and maps
// -1..1 to pixels. The y axis is flipped, so clip y of +1 lands on row 0. For example, cx/cw = 0
// gives px = width / 2.
bool FrameLayout::Project(float x, float y, float z, int width, int height, float& px, float& py) const {
    if (!hasCamera)
        return false;
    const float* m = viewProjection;
    const float cx = m[0] * x + m[1] * y + m[2] * z + m[3];
    const float cy = m[4] * x + m[5] * y + m[6] * z + m[7];
    const float cw = m[12] * x + m[13] * y + m[14] * z + m[15];
    // Written as a negated test, it also rejects a NaN w, not just points at or behind the camera.
    if (!(cw > 1e-4f))
        return false;
    px = (cx / cw * 0.5f + 0.5f) * float(width);
    py = (0.5f - cy / cw * 0.5f) * float(height);
    return true;
}

// "shot.png" becomes "shot.png.layout".
std::filesystem::path LayoutOf(const std::filesystem::path& png) { return png.string() + ".layout"; }

// An element flagged untextured in the layout is reported without reading pixels. Any other
// element at least 4 by 2 pixels is scanned row by row for the black and tone mix of a stripe
// texture.
std::vector<std::string> StripeProblems(const Frame& frame, const FrameLayout& layout) {
    std::vector<std::string> problems;
    for (const LaidElement& e : layout.elements) {
        if (e.untextured) {
            problems.push_back(e.name + " (" + e.material + ") draws from a texture unit without a texture");
            continue;
        }
        const PixelBox p = Inside(frame, e.area);
        if (p.x1 - p.x0 < 4 || p.y1 - p.y0 < 2)
            continue;
        long black = 0, tone = 0;
        int rows = 0, mixedRows = 0, shifted = 0;
        const int width = p.x1 - p.x0;
        std::vector<int> last;
        for (int y = p.y0; y < p.y1; ++y) {
            int rowBlack = 0, rowTone = 0;
            // Where the row turns from one tone to the other.
            std::vector<int> turns;
            int previous = 0;
            for (int x = p.x0; x < p.x1; ++x) {
                const Rgb c = frame.At(x, y);
                // kind is 1 for black, 2 for tone and 0 for neither. previous keeps the last
                // non-zero kind, so other pixels between two stripes do not hide a turn.
                const int kind = IsBlack(c) ? 1 : IsStripeTone(c) ? 2 : 0;
                rowBlack += kind == 1;
                rowTone += kind == 2;
                if (kind && previous && kind != previous)
                    turns.push_back(x);
                if (kind)
                    previous = kind;
            }
            black += rowBlack;
            tone += rowTone;
            ++rows;
            // A mixed row has at least 10% of its width black and 10% tone. Only mixed rows are
            // compared with the last mixed row.
            if (rowBlack >= width * 0.1 && rowTone >= width * 0.1) {
                ++mixedRows;
                // Stripes run slanted: their turns move from row to row.
                if (!last.empty() && turns != last)
                    ++shifted;
                last = turns;
            }
        }
        const double area = double(p.Area());
        // Each of black and tone must cover 12% of the area, half the rows must be mixed, and at
        // least a quarter of the mixed rows (and at least one) must have shifted turns. For a 100
        // by 20 element, that means at least 240 black and 240 tone pixels and 10 mixed rows; with
        // 12 mixed rows, 3 must shift.
        if (black >= area * kStripeShare && tone >= area * kStripeShare && mixedRows >= rows * kStripeRows &&
            shifted * 4 >= mixedRows && shifted > 0)
            problems.push_back(e.name + " at " + Where(e.area) + " shows black and yellow stripes");
    }
    return problems;
}

// Reports button windows whose middle shows almost nothing but one colour. Buttons under 8 px on
// either side are skipped.
std::vector<std::string> EmptyButtonProblems(const Frame& frame, const FrameLayout& layout) {
    std::vector<std::string> problems;
    for (const LaidWindow& w : layout.windows) {
        if (!w.IsButton() || w.area.Width() < 8 || w.area.Height() < 8)
            continue;
        // A plain window is a button only over the picture that shows it:
        // without one it shows nothing at all.
        if (w.type == "DefaultWindow" && !PictureUnder(layout, w.area))
            continue;
        // A button's word or sign sits in its middle; its edges may be a plain frame.
        const float mx = w.area.Width() * 0.15f, my = w.area.Height() * 0.15f;
        const PixelBox p = Inside(frame, {w.area.x0 + mx, w.area.y0 + my, w.area.x1 - mx, w.area.y1 - my});
        if (p.Area() < 16)
            continue;
        // The commonest colour, in coarse steps.
        std::vector<int> counts(4096, 0);
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x) {
                const Rgb c = frame.At(x, y);
                ++counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
            }
        const int common = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
        // Turns the bin back into the middle of its range: level 3 becomes 3 * 16 + 8 = 56.
        const Rgb ground{((common >> 8) & 15) * 16 + 8, ((common >> 4) & 15) * 16 + 8, (common & 15) * 16 + 8};
        long ink = 0;
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x) {
                const Rgb c = frame.At(x, y);
                if (std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) > kInkStep)
                    ++ink;
            }
        // Needs at least 6 ink pixels, or 2% of the area if that is more. The 70 by 28 middle
        // needs 39.2, so 40 pixels.
        if (ink < std::max(6.0, p.Area() * kInkShare))
            problems.push_back("button " + w.name + " at " + Where(w.area) + " shows no word or sign");
    }
    return problems;
}

// Returns one message if the PNG or its layout cannot be read. Otherwise it returns the stripe
// problems followed by the button problems, each prefixed with the PNG's file name.
std::vector<std::string> FrameProblems(const std::filesystem::path& png) {
    Frame frame;
    if (!frame.Load(png))
        return {png.string() + " is missing or not a PNG"};
    FrameLayout layout;
    if (!layout.Load(LayoutOf(png)))
        return {LayoutOf(png).string() + " is missing"};
    std::vector<std::string> problems = StripeProblems(frame, layout);
    for (std::string& problem : EmptyButtonProblems(frame, layout))
        problems.push_back(std::move(problem));
    for (std::string& problem : problems)
        problem = png.filename().string() + ": " + problem;
    return problems;
}

// Reports text too wide or too tall for its text area, and pairs of drawn boxes that cross without
// one holding the other. Names matched in free are kept out of the overlap pairs only; their text
// is still checked.
std::vector<std::string> LayoutProblems(const FrameLayout& layout, const std::vector<std::string>& free) {
    struct Item {
        std::string name;
        Box area;
    };
    std::vector<Item> items;
    std::vector<std::string> problems;
    for (const LaidWindow& w : layout.windows) {
        // A plain window draws nothing of its own: only its children count.
        if (w.type == "DefaultWindow" || w.area.Width() <= kSlack || w.area.Height() <= kSlack)
            continue;
        if (!IsFree(w.name, free))
            items.push_back({w.name, w.area});
        // Text counts only if it has at least one character that is not a space.
        const bool hasText = w.text.find_first_not_of(' ') != std::string::npos;
        if (!hasText)
            continue;
        // Width is checked for every window with text; height is checked only for windows that do
        // not wrap.
        if (w.textWidth > w.textArea.Width() + kSlack)
            problems.push_back("text of " + w.name + " (\"" + w.text + "\", " + w.font + ") is " +
                               std::to_string(int(w.textWidth)) + " px wide in " +
                               std::to_string(int(w.textArea.Width())) + " px");
        if (!w.wraps && w.fontHeight > w.textArea.Height() + kSlack)
            problems.push_back("text of " + w.name + " (\"" + w.text + "\", " + w.font + ") is " +
                               std::to_string(int(w.fontHeight)) + " px high in " +
                               std::to_string(int(w.textArea.Height())) + " px");
    }
    for (const LaidElement& e : layout.elements)
        if (e.area.Width() > kSlack && e.area.Height() > kSlack && !IsFree(e.name, free))
            items.push_back({e.name, e.area});
    // Every pair of windows and elements is tested once. A box nested inside another within kSlack
    // is allowed; a partial cross is reported.
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& a = items[i];
            const Item& b = items[j];
            if (Overlap(a.area, b.area) && !Contains(a.area, b.area) && !Contains(b.area, a.area))
                problems.push_back(a.name + " " + Where(a.area) + " and " + b.name + " " + Where(b.area) +
                                   " overlap");
        }
    return problems;
}

namespace {

// A point's place on the frame and the pixel radius of a sphere of `radius`
// there, from two projections.
bool ProjectSphere(const Frame& frame, const FrameLayout& layout, const LaidNode& n, float radius, float& x, float& y,
                   float& r) {
    // The radius on screen is the pixel distance between the projected centre and a point `radius`
    // higher in world y, and is at least 1. The call fails if either point does not project.
    float ux = 0, uy = 0;
    if (!layout.Project(n.x, n.y, n.z, frame.Width(), frame.Height(), x, y) ||
        !layout.Project(n.x, n.y + radius, n.z, frame.Width(), frame.Height(), ux, uy))
        return false;
    r = std::max(1.0f, std::hypot(ux - x, uy - y));
    return true;
}

std::string WhereIs(float x, float y) {
    std::ostringstream out;
    out << "(" << int(x) << "," << int(y) << ")";
    return out.str();
}

// The window or element drawn over a point, if any; the ones that cover the
// whole frame (the GUI sheet, a full-screen container) and plain windows draw
// nothing there.
std::string CoverAt(const Frame& frame, const FrameLayout& layout, float x, float y,
                    const std::vector<std::string>& free) {
    // Anything covering at least 90% of the frame is ignored as a backdrop. On a 1920 by 1080
    // frame, that is 1,866,240 px or more.
    const float whole = float(frame.Width()) * float(frame.Height()) * 0.9f;
    auto over = [&](const Box& b) { return x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1; };
    // Windows are tried before elements, and the first match wins. An empty string means nothing
    // covers the point.
    for (const LaidWindow& w : layout.windows)
        if (w.type != "DefaultWindow" && w.area.Width() * w.area.Height() < whole && over(w.area) &&
            !IsFree(w.name, free))
            return w.name;
    for (const LaidElement& e : layout.elements)
        if (e.area.Width() * e.area.Height() < whole && over(e.area) && !IsFree(e.name, free))
            return e.name;
    return std::string();
}

// Orange holds more green than blue; the second side's red does not.
bool IsTargetOrange(const Rgb& c) { return c.r >= c.g + 40 && c.r >= c.b + 70 && c.r >= 90 && c.g >= c.b + 15; }

}  // namespace

namespace {

// The target ball and the balls named inside the picture and clear of the
// frames, the target ball's orange seen where it lies when asked, its pointer
// above it, tall and orange.
std::vector<std::string> TargetViewProblems(const Frame& frame, const FrameLayout& layout,
                                            const std::vector<std::string>& balls, bool targetShows,
                                            const std::vector<std::string>& free) {
    // Without a camera nothing can be projected, so only that one problem is returned.
    std::vector<std::string> problems;
    if (!layout.hasCamera)
        return {"the layout holds no camera"};
    for (const std::string& name : balls) {
        const LaidNode* n = layout.Node(name);
        if (!n) {
            problems.push_back(name + " is not in the layout");
            continue;
        }
        float x = 0, y = 0, r = 0;
        // The node's scale serves as the sphere radius.
        if (!ProjectSphere(frame, layout, *n, n->scale, x, y, r)) {
            problems.push_back(name + " is behind the view");
            continue;
        }
        // A hidden ball is still checked for place and cover.
        if (!n->visible)
            problems.push_back(name + " is hidden");
        // The whole projected disc must fit in the frame. If it does not, the cover and orange
        // tests for this ball are skipped.
        if (x - r < 0 || y - r < 0 || x + r > frame.Width() || y + r > frame.Height()) {
            problems.push_back(name + " at " + WhereIs(x, y) + " is not inside the picture");
            continue;
        }
        const std::string cover = CoverAt(frame, layout, x, y, free);
        if (!cover.empty())
            problems.push_back(name + " at " + WhereIs(x, y) + " lies under " + cover);
        // One orange pixel in the square around the centre is enough. With r = 4.3, reach is 6 and
        // the square is 13 by 13.
        if (name == "cochonnet" && targetShows) {
            int orange = 0;
            const int reach = int(std::ceil(r)) + 1;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    orange += IsTargetOrange(frame.At(int(x) + dx, int(y) + dy));
            if (orange == 0)
                problems.push_back("the target ball at " + WhereIs(x, y) + " does not show");
        }
    }
    // The pointer above the target ball: a mark a player sees at once.
    const LaidNode* pointer = layout.Node("pointeur cochonnet");
    const LaidNode* target = layout.Node("cochonnet");
    float top = 0, topY = 0, bottom = 0, bottomY = 0;
    // A missing pointer node and an invisible one give the same message.
    if (!pointer || !pointer->visible) {
        problems.push_back("the target ball's pointer is hidden");
    } else if (target &&
               layout.Project(pointer->x, pointer->y + pointer->scale * 0.5f, pointer->z, frame.Width(),
                              frame.Height(), top, topY) &&
               layout.Project(pointer->x, pointer->y - pointer->scale * 0.5f, pointer->z, frame.Width(),
                              frame.Height(), bottom, bottomY)) {
        // top comes from the upper end in world y. Its screen height, bottomY - topY, must reach
        // 10 px.
        if (bottomY - topY < kPointerPixels)
            problems.push_back("the target ball's pointer is " + std::to_string(int(bottomY - topY)) + " px tall");
        // In world y, the pointer's lower end must sit above the ball's top (centre plus scale).
        if (pointer->y - pointer->scale * 0.5f < target->y + target->scale)
            problems.push_back("the target ball's pointer goes through the ball");
        int orange = 0;
        const int x = int((top + bottom) / 2);
        // Scans a column 5 px wide down the pointer's screen height; 3 orange pixels are needed.
        for (int y = int(topY); y <= int(bottomY); ++y)
            for (int dx = -2; dx <= 2; ++dx)
                orange += IsTargetOrange(frame.At(x + dx, y));
        if (orange < 3)
            problems.push_back("the target ball's pointer at " + WhereIs(float(x), topY) + " does not show");
    }
    return problems;
}

}  // namespace

// The result view checks the target ball and the thrown ball, and also requires the target's
// orange to show.
std::vector<std::string> ResultViewProblems(const Frame& frame, const FrameLayout& layout,
                                            const std::string& thrownBall, const std::vector<std::string>& free) {
    return TargetViewProblems(frame, layout, {"cochonnet", thrownBall}, true, free);
}

// The aim view checks only the target ball and skips its orange test.
std::vector<std::string> AimViewProblems(const Frame& frame, const FrameLayout& layout,
                                         const std::vector<std::string>& free) {
    return TargetViewProblems(frame, layout, {"cochonnet"}, false, free);
}

// Among the info lines with text, the thrower's line starts as the one with the largest font. Any
// blinking line then takes over, and the last blinking one in order wins. With fewer than two
// lines there is nothing to compare.
std::vector<std::string> ThrowerLineProblems(const FrameLayout& layout) {
    std::vector<const LaidWindow*> lines;
    for (const char* name : {"infosP1", "infosP2", "infosP3"})
        if (const LaidWindow* w = layout.Window(name))
            if (w->text.find_first_not_of(' ') != std::string::npos)
                lines.push_back(w);
    if (lines.size() < 2)
        return {};
    const LaidWindow* thrower = lines[0];
    for (const LaidWindow* w : lines)
        if (w->fontHeight > thrower->fontHeight)
            thrower = w;
    for (const LaidWindow* w : lines)
        if (std::find(layout.blinking.begin(), layout.blinking.end(), w->name) != layout.blinking.end())
            thrower = w;
    std::vector<std::string> problems;
    const float alpha = layout.Alpha(thrower->name);
    // other is the first line that is not the thrower's. Every other line's font height is
    // compared with that one.
    const LaidWindow* other = lines[0] == thrower ? lines[1] : lines[0];
    for (const LaidWindow* w : lines) {
        if (w == thrower)
            continue;
        // The thrower's line may be up to 0.01 less opaque than another line before it is
        // reported.
        if (layout.Alpha(w->name) > alpha + 0.01f)
            problems.push_back("the thrower's line " + thrower->name + " (alpha " + std::to_string(alpha) +
                               ") is fainter than " + w->name + " (alpha " + std::to_string(layout.Alpha(w->name)) +
                               ")");
        if (w->fontHeight != other->fontHeight)
            problems.push_back(w->name + " (" + w->font + ") is not in the other lines' font");
    }
    if (thrower->textWidth > thrower->area.Width() - 2 * kLineCap)
        problems.push_back("the thrower's line " + thrower->name + " (\"" + thrower->text + "\", " + thrower->font +
                           ") runs over its end caps: " + std::to_string(int(thrower->textWidth)) + " px in " +
                           std::to_string(int(thrower->area.Width() - 2 * kLineCap)) + " px");
    return problems;
}

// Four strips of the given width lie just inside the box: top, bottom, left and right. The corners
// fall in both a side strip and a top or bottom strip.
std::vector<Box> BorderLines(const Box& outer, float width) {
    return {{outer.x0, outer.y0, outer.x1, outer.y0 + width},
            {outer.x0, outer.y1 - width, outer.x1, outer.y1},
            {outer.x0, outer.y0, outer.x0 + width, outer.y1},
            {outer.x1 - width, outer.y0, outer.x1, outer.y1}};
}

namespace {

// The pixel's one-unit square need only touch the line's float box for the pixel to count.
bool OnLine(const std::vector<Box>& lines, int x, int y) {
    for (const Box& l : lines)
        if (x + 1 > l.x0 && x < l.x1 && y + 1 > l.y0 && y < l.y1)
            return true;
    return false;
}

// The sum of the absolute channel differences, the same measure as kInkStep.
int Distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The commonest colour of the pixels `take` accepts, in coarse steps.
template <typename Take>
Rgb Commonest(const Frame& frame, const PixelBox& p, Take take) {
    std::vector<int> counts(4096, 0);
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x)
            if (take(x, y)) {
                const Rgb c = frame.At(x, y);
                ++counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
            }
    const int common = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    return {((common >> 8) & 15) * 16 + 8, ((common >> 4) & 15) * 16 + 8, (common & 15) * 16 + 8};
}

}  // namespace

// For each window with text, finds the commonest colour of its text area off the lines, then the
// box around every pixel that is off the lines and far from that colour. A label with fewer than 6
// such pixels is skipped.
std::vector<std::string> LabelCrossingProblems(const Frame& frame, const FrameLayout& layout,
                                               const std::vector<Box>& lines) {
    std::vector<std::string> problems;
    for (const LaidWindow& w : layout.windows) {
        if (w.text.find_first_not_of(' ') == std::string::npos)
            continue;
        const PixelBox p = Inside(frame, w.textArea);
        if (p.Area() < 16)
            continue;
        auto free = [&](int x, int y) { return !OnLine(lines, x, y); };
        const Rgb ground = Commonest(frame, p, free);
        // The box of the label's ink.
        PixelBox ink{p.x1, p.y1, p.x0, p.y0};
        int inked = 0;
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x)
                if (free(x, y) && Distance(frame.At(x, y), ground) > kInkStep) {
                    ++inked;
                    ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1), std::max(ink.y1, y + 1)};
                }
        if (inked < 6)
            continue;
        const Box letters{float(ink.x0), float(ink.y0), float(ink.x1), float(ink.y1)};
        for (const Box& l : lines) {
            // A line at least as wide as tall runs across the frame: the letters must reach more
            // than 1 px past both its top and bottom while overlapping its length. For a line over
            // rows 100 to 102, letters over rows 95 to 110 cross it. Only the first crossed line
            // is reported.
            const bool across = l.Width() >= l.Height()
                                    ? letters.y0 < l.y0 - 1 && letters.y1 > l.y1 + 1 && letters.x1 > l.x0 && letters.x0 < l.x1
                                    : letters.x0 < l.x0 - 1 && letters.x1 > l.x1 + 1 && letters.y1 > l.y0 && letters.y0 < l.y1;
            if (across) {
                problems.push_back("label " + w.name + " (\"" + w.text + "\") at " + Where(letters) +
                                   " lies across the line at " + Where(l));
                break;
            }
        }
    }
    return problems;
}

// Reads the one row or column through each line's middle, takes its commonest colour as the line's
// colour, and reports each run of 3 or more pixels that differ from it by more than kInkStep.
std::vector<std::string> BrokenLineProblems(const Frame& frame, const std::vector<Box>& lines,
                                            const std::string& what) {
    std::vector<std::string> problems;
    for (const Box& l : lines) {
        const PixelBox p = Inside(frame, l);
        if (p.Empty())
            continue;
        const bool across = l.Width() >= l.Height();
        // This is the middle pixel: rows 10 to 13 give (10 + 13) / 2 = 11.
        const int fixed = across ? (p.y0 + p.y1 - 1) / 2 : (p.x0 + p.x1 - 1) / 2;
        const PixelBox middle = across ? PixelBox{p.x0, fixed, p.x1, fixed + 1} : PixelBox{fixed, p.y0, fixed + 1, p.y1};
        const Rgb colour = Commonest(frame, middle, [](int, int) { return true; });
        const int from = across ? p.x0 : p.y0, to = across ? p.x1 : p.y1;
        int run = 0;
        // The loop runs one step past the end, where other is false, so a run reaching the line's
        // end is still reported.
        for (int i = from; i <= to; ++i) {
            const bool other = i < to && Distance(across ? frame.At(i, fixed) : frame.At(fixed, i), colour) > kInkStep;
            if (other) {
                ++run;
                continue;
            }
            if (run >= 3) {
                // The run covers the pixels from i - run up to but not including i.
                const float a = float(i - run), b = float(i);
                const Box at = across ? Box{a, float(fixed), b, float(fixed + 1)} : Box{float(fixed), a, float(fixed + 1), b};
                problems.push_back("something is drawn across " + what + " at " + Where(at));
            }
            run = 0;
        }
    }
    return problems;
}

// Returns 0 for blue, 1 for red and -1 for neither. (30,60,160) is blue: blue reaches 70 and leads
// red by 130 and green by 100. (200,50,60) is red. The green limit keeps orange such as
// (220,120,40) out of red.
int SideOfColour(const Rgb& c) {
    if (c.b >= 70 && c.b >= c.r + 50 && c.b >= c.g + 25)
        return 0;
    if (c.r >= 70 && c.r >= c.g + 60 && c.r >= c.b + 40 && c.g <= c.b + 10)
        return 1;
    return -1;
}

namespace {

const char* const kSideNames[2] = {"the first side's blue", "the second side's red"};
// The two sides' balls, on average, differ by at least this (sum over the
// channels).
const int kSidesApart = 150;

// "boule 1" to "boule 6" belong to side 0 and "boule 7" to "boule 12" to side 1. Any other name
// gives -1; atoi stops at the first non-digit.
int SideOfBall(const std::string& name) {
    if (name.rfind("boule ", 0) != 0)
        return -1;
    const int number = std::atoi(name.c_str() + 6);
    return number >= 1 && number <= 6 ? 0 : number >= 7 && number <= 12 ? 1 : -1;
}

// Pixels of each side's colour among those `take` accepts.
template <typename Take>
void CountSides(const Frame& frame, const PixelBox& p, Take take, int counts[2], Rgb* mean = nullptr) {
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = p.y0; y < p.y1; ++y)
        for (int x = p.x0; x < p.x1; ++x) {
            if (!take(x, y))
                continue;
            const Rgb c = frame.At(x, y);
            const int side = SideOfColour(c);
            if (side >= 0)
                ++counts[side];
            sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            ++n;
        }
    if (mean && n > 0)
        *mean = {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

// Most of what shows the side's colour shows it, and enough of it to see.
bool Shows(const int counts[2], int side, int least) {
    return counts[side] >= least && counts[side] > 2 * counts[1 - side];
}

}  // namespace

// Projects every visible ball node, finds the side holding the point, and checks each ball that is
// fully seen. It then checks that the two sides' average colours stay apart, and that each
// best-ball marker stands over a ball of the holding side in that side's colour. The counts of
// balls and markers that were read are returned with the problems.
SideView ReadSides(const Frame& frame, const FrameLayout& layout, const std::vector<std::string>& free) {
    SideView view;
    if (!layout.hasCamera) {
        view.problems.push_back("the layout holds no camera");
        return view;
    }
    struct Seen {
        const LaidNode* node;
        int side;
        float x, y, r;
    };
    std::vector<Seen> balls;
    for (const LaidNode& n : layout.nodes) {
        const int side = SideOfBall(n.name);
        float x = 0, y = 0, r = 0;
        if (side >= 0 && n.visible && ProjectSphere(frame, layout, n, n.scale, x, y, r))
            balls.push_back({&n, side, x, y, r});
    }
    // The side holding the point, from where the balls lie.
    const LaidNode* target = layout.Node("cochonnet");
    // The holder is the side of the ball nearest the target on the ground plane (x and z); height
    // is ignored. If the target is missing or hidden, holder is left as it was.
    float nearest = 1e30f;
    if (target && target->visible)
        for (const Seen& b : balls) {
            const float d = std::hypot(b.node->x - target->x, b.node->z - target->z);
            if (d < nearest) {
                nearest = d;
                view.holder = b.side;
            }
        }

    // What may lie in front of a ball in the picture: the target ball and
    // the markers (a marker about a third as wide as it is tall).
    std::vector<Box> obstacles;
    for (const LaidNode& n : layout.nodes) {
        if (!n.visible)
            continue;
        float x = 0, y = 0, r = 0, top = 0, topY = 0;
        if (n.name == "cochonnet" && ProjectSphere(frame, layout, n, n.scale, x, y, r))
            obstacles.push_back({x - r, y - r, x + r, y + r});
        if (n.name.rfind("pointeur ", 0) == 0 &&
            layout.Project(n.x, n.y - n.scale * 0.5f, n.z, frame.Width(), frame.Height(), x, y) &&
            layout.Project(n.x, n.y + n.scale * 0.5f, n.z, frame.Width(), frame.Height(), top, topY)) {
            // A marker 30 px tall on screen gets half = 6, so a box 12 px wide. y is its lower end
            // and topY its upper end.
            const float half = std::max(2.0f, (y - topY) * 0.2f);
            obstacles.push_back({x - half, topY, x + half, y});
        }
    }
    Rgb sum[2];
    for (const Seen& b : balls) {
        // A ball is read only if its disc lies fully in the frame, nothing covers its centre, no
        // other ball's disc touches it, and no obstacle box reaches its bounding square.
        if (b.x - b.r < 0 || b.y - b.r < 0 || b.x + b.r > frame.Width() || b.y + b.r > frame.Height() ||
            !CoverAt(frame, layout, b.x, b.y, free).empty())
            continue;
        bool clear = true;
        for (const Seen& other : balls)
            clear = clear && (&other == &b || std::hypot(other.x - b.x, other.y - b.y) > other.r + b.r);
        for (const Box& o : obstacles)
            clear = clear && (o.x1 < b.x - b.r || o.x0 > b.x + b.r || o.y1 < b.y - b.r || o.y0 > b.y + b.r);
        if (!clear)
            continue;
        // The ball's middle, clear of its rim's blend with the ground.
        const float inner = std::max(1.0f, b.r * 0.7f);
        // The +1 on the high edges keeps the pixel at b.x + inner, which Inside's rounding would
        // otherwise drop.
        const PixelBox p = Inside(frame, {b.x - inner, b.y - inner, b.x + inner + 1, b.y + inner + 1});
        int counts[2] = {0, 0};
        Rgb mean;
        CountSides(
            frame, p, [&](int x, int y) { return std::hypot(x - b.x, y - b.y) <= inner; }, counts, &mean);
        // The ball counts toward its side's average even when its colour test below fails.
        ++view.balls[b.side];
        sum[b.side].r += mean.r, sum[b.side].g += mean.g, sum[b.side].b += mean.b;
        if (!Shows(counts, b.side, 2))
            view.problems.push_back(b.node->name + " at " + WhereIs(b.x, b.y) + " does not show " +
                                    kSideNames[b.side] + ": mean " + std::to_string(mean.r) + "," +
                                    std::to_string(mean.g) + "," + std::to_string(mean.b));
    }
    if (view.balls[0] > 0 && view.balls[1] > 0) {
        // The gap is the channel sum between the two sides' averaged means, using integer
        // division. Blue (40,60,170) against red (190,50,60) gives 150 + 10 + 110 = 270, so they
        // are apart enough.
        const int apart = std::abs(sum[0].r / view.balls[0] - sum[1].r / view.balls[1]) +
                          std::abs(sum[0].g / view.balls[0] - sum[1].g / view.balls[1]) +
                          std::abs(sum[0].b / view.balls[0] - sum[1].b / view.balls[1]);
        if (apart < kSidesApart)
            view.problems.push_back("the two sides' balls differ by " + std::to_string(apart) + " only");
    }

    for (const LaidNode& marker : layout.nodes) {
        if (marker.name.rfind("pointeur best ", 0) != 0 || !marker.visible)
            continue;
        ++view.markers;
        // The ball under the marker.
        const Seen* under = nullptr;
        float closest = 1e30f;
        for (const Seen& b : balls) {
            // The ball under a marker is the read ball nearest to it on the ground plane, and it
            // must be within 0.05. Balls skipped as hidden, unprojected, covered or crowded are
            // not candidates.
            const float d = std::hypot(b.node->x - marker.x, b.node->z - marker.z);
            if (d < closest) {
                closest = d;
                under = &b;
            }
        }
        if (!under || closest > 0.05f) {
            view.problems.push_back(marker.name + " stands over no ball");
            continue;
        }
        if (under->side != view.holder)
            view.problems.push_back(marker.name + " stands over " + under->node->name +
                                    ", a ball of the side that does not hold the point");
        float top = 0, topY = 0, bottom = 0, bottomY = 0;
        if (!layout.Project(marker.x, marker.y + marker.scale * 0.5f, marker.z, frame.Width(), frame.Height(), top,
                            topY) ||
            !layout.Project(marker.x, marker.y - marker.scale * 0.5f, marker.z, frame.Width(), frame.Height(), bottom,
                            bottomY))
            continue;
        const int x = int((top + bottom) / 2);
        int counts[2] = {0, 0};
        // Reads a column 3 px wide from the marker's top to its bottom on screen; 3 pixels of the
        // ball's side colour are needed.
        CountSides(frame, Inside(frame, {float(x - 1), topY, float(x + 2), bottomY + 1}),
                   [](int, int) { return true; }, counts);
        const int side = under->side;
        if (!Shows(counts, side, 3))
            view.problems.push_back(marker.name + " at " + WhereIs(float(x), topY) + " does not show " +
                                    kSideNames[side] + " of the balls holding the point (" +
                                    std::to_string(counts[0]) + " blue, " + std::to_string(counts[1]) +
                                    " red pixels)");
    }
    return view;
}

// For sides 1 and 2, the key's strip must show that side's colour and its team name must be
// written in it. A missing strip or name window is reported, and that side's checks stop there.
std::vector<std::string> SideKeyProblems(const Frame& frame, const FrameLayout& layout) {
    std::vector<std::string> problems;
    for (int side = 0; side < 2; ++side) {
        const std::string number = std::to_string(side + 1);
        const LaidElement* strip = layout.Element("HUD_INFOS/side" + number + "Balls");
        const LaidWindow* name = layout.Window("HUDInfosTeam" + number + "Name");
        if (!strip || !name) {
            problems.push_back("side " + number + "'s key (its balls' strip and its name) is not shown");
            continue;
        }
        // The strip where no remaining ball lies on it.
        const std::string ball = "HUD_INFOS/ball" + number;
        std::vector<Box> marks;
        // Pixels under this side's ball marks on the strip are left out; elements with the flag
        // material do not count as marks.
        for (const LaidElement& e : layout.elements)
            if (e.name.rfind(ball, 0) == 0 && e.material != "MENU/Country/flag")
                marks.push_back(e.area);
        auto bare = [&marks](int x, int y) {
            for (const Box& m : marks)
                if (x + 1 > m.x0 && x < m.x1 && y + 1 > m.y0 && y < m.y1)
                    return false;
            return true;
        };
        const PixelBox p = Inside(frame, strip->area);
        int counts[2] = {0, 0}, area = 0;
        CountSides(frame, p, bare, counts);
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x)
                area += bare(x, y);
        // At least half the bare pixels must be the side's colour: a bare area of 400 needs 200.
        if (!Shows(counts, side, std::max(1, area / 2)))
            problems.push_back(strip->name + " does not show " + kSideNames[side] + " (" + std::to_string(counts[side]) +
                               " of " + std::to_string(area) + " pixels)");
        // The name's letters: the pixels that are not its ground.
        const PixelBox t = Inside(frame, name->textArea);
        if (t.Empty() || name->text.find_first_not_of(' ') == std::string::npos) {
            problems.push_back(name->name + " is empty");
            continue;
        }
        // The letters are the pixels more than kInkStep from the commonest colour; at least 10 of
        // them must be the side's colour.
        const Rgb ground = Commonest(frame, t, [](int, int) { return true; });
        int letters[2] = {0, 0};
        CountSides(frame, t, [&](int x, int y) { return Distance(frame.At(x, y), ground) > kInkStep; }, letters);
        if (!Shows(letters, side, 10))
            problems.push_back(name->name + " (\"" + name->text + "\") is not written in " + kSideNames[side] + " (" +
                               std::to_string(letters[0]) + " blue, " + std::to_string(letters[1]) +
                               " red pixels)");
    }
    return problems;
}

// A radar dot named "HUD/Radar/BALL" followed by '1' or '2' belongs to side 0 or 1. Dots under 6
// px on a side are reported by size, and dots touching any other radar mark are skipped.
std::vector<std::string> RadarDotProblems(const Frame& frame, const FrameLayout& layout) {
    std::vector<std::string> problems;
    for (const LaidElement& e : layout.elements) {
        if (e.name.rfind("HUD/Radar/BALL", 0) != 0 || e.name.size() < 16)
            continue;
        // The prefix is 14 characters long, so the character at index 14 is the one right after
        // it.
        const int side = e.name[14] == '1' ? 0 : e.name[14] == '2' ? 1 : -1;
        if (side < 0)
            continue;
        if (e.area.Width() < 6.0f || e.area.Height() < 6.0f) {
            problems.push_back(e.name + " is " + std::to_string(int(e.area.Width())) + " x " +
                               std::to_string(int(e.area.Height())) + " px");
            continue;
        }
        // Balls lie close together: a dot partly under another is not read.
        bool clear = true;
        for (const LaidElement& other : layout.elements) {
            const bool dot = other.name.rfind("HUD/Radar/BALL", 0) == 0 || other.name == "HUD/Radar/PIG" ||
                             other.name == "HUD/Radar/PLAYER";
            if (&other != &e && dot && Overlap(e.area, other.area))
                clear = false;
        }
        if (!clear)
            continue;
        const PixelBox p = Inside(frame, e.area);
        int counts[2] = {0, 0};
        CountSides(frame, p, [](int, int) { return true; }, counts);
        // A quarter of the dot's whole pixels must show the side's colour: an 8 by 8 dot needs 16.
        if (!Shows(counts, side, std::max(1, p.Area() / 4)))
            problems.push_back(e.name + " at " + Where(e.area) + " does not show " + kSideNames[side]);
    }
    return problems;
}

// Puts each problem on its own line, each ending in a newline; an empty list gives an empty
// string.
std::string Describe(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text;
}

}  // namespace e2e
