/*
 * Draws a short text as an uncompressed BMP file in memory. RenderBmp seeds one random generator
 * and a Canvas takes each shade and position from it, first for the background, then the noise,
 * then the glyphs, before ToBmp writes the pixels out. Within one build the same text and seed
 * give the same picture, and adding or moving a random draw changes what follows it.
 */
#include "world/web/CaptchaImage.h"

#include <array>
#include <random>
#include <vector>

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// Each font dot becomes 4 by 4 pixels, so a glyph is 20 wide and 28 high.
constexpr int kScale = 4;
// Step from one character to the next. A glyph shifted by the full 5 pixels ends 25 into its cell,
// which leaves at least 3 free before its neighbour.
constexpr int kCell = 28;

// A '#' is ink. Each row must be kGlyphWidth characters long, since DrawGlyph indexes it without
// looking at its length.
struct Glyph {
    char c;
    std::array<const char*, kGlyphHeight> rows;
};

// clang-format off
constexpr Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
};
// clang-format on

const Glyph* FindGlyph(char c)
{
    // Exact match, so a lower-case letter finds nothing; RenderBmp leaves the place of a null
    // blank.
    for (const Glyph& g : kFont) {
        if (g.c == c)
            return &g;
    }
    return nullptr;
}

struct Rgb {
    uint8_t b, g, r; // BMP pixel order
};

// Pixels lie row by row from the top left. The generator is only referred to and must outlive the
// canvas.
class Canvas {
public:
    explicit Canvas(std::mt19937& random) : random_(random), pixels_(CaptchaImage::kWidth * CaptchaImage::kHeight) {}

    void Put(int x, int y, Rgb colour)
    {
        // Drops what falls outside the picture, so callers may draw over its edge.
        if (x >= 0 && y >= 0 && x < CaptchaImage::kWidth && y < CaptchaImage::kHeight)
            pixels_[y * CaptchaImage::kWidth + x] = colour;
    }

    // Draws the three channels independently, both bounds included. They are drawn as int because
    // the standard distribution does not take 8-bit types, so the bounds must lie within 0 to 255.
    Rgb Shade(int low, int high)
    {
        std::uniform_int_distribution<int> d(low, high);
        return {static_cast<uint8_t>(d(random_)), static_cast<uint8_t>(d(random_)), static_cast<uint8_t>(d(random_))};
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void Fill(Rgb colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

    // Rows bottom-up, each padded to four bytes, after the two headers.
    std::string ToBmp() const
    {
        // Rounds up to a multiple of four: 130 * 3 = 390 bytes become 392, so each row ends in 2
        // zero bytes and the image takes 392 * 53 = 20776.
        const uint32_t row = (CaptchaImage::kWidth * 3 + 3) & ~3u;
        const uint32_t image = row * CaptchaImage::kHeight;
        std::string out;
        // Writes the low byte first, as BMP wants it, whatever the byte order of the host.
        auto u16 = [&out](uint32_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8 & 0xFF); };
        auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
        out += "BM";
        // 54 is the 14-byte file header plus the 40-byte info header, and so also where the pixels
        // begin.
        u32(54 + image); u32(0); u32(54);
        u32(40); u32(CaptchaImage::kWidth); u32(CaptchaImage::kHeight); u16(1); u16(24);
        u32(0); u32(image); u32(2835); u32(2835); u32(0); u32(0);
        // The positive height in the header means the bottom row comes first.
        for (int y = CaptchaImage::kHeight - 1; y >= 0; --y) {
            for (int x = 0; x < CaptchaImage::kWidth; ++x) {
                const Rgb& p = pixels_[y * CaptchaImage::kWidth + x];
                out += static_cast<char>(p.b); out += static_cast<char>(p.g); out += static_cast<char>(p.r);
            }
            out.append(row - CaptchaImage::kWidth * 3, '\0');
        }
        return out;
    }

private:
    std::mt19937& random_;
    std::vector<Rgb> pixels_;
};

void DrawGlyph(Canvas& canvas, const Glyph& glyph, int left, int top)
{
    // One ink for the whole glyph, at most 90 a channel, which stays darker than the noise, from
    // 140 up, and the background, from 225 up.
    const Rgb ink = canvas.Shade(0, 90);
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
            if (glyph.rows[gy][gx] != '#')
                continue;
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx)
                    canvas.Put(left + gx * kScale + dx, top + gy * kScale + dy, ink);
        }
    }
}

void DrawNoise(Canvas& canvas)
{
    for (int i = 0; i < 400; ++i)
        canvas.Put(canvas.Pick(0, CaptchaImage::kWidth - 1), canvas.Pick(0, CaptchaImage::kHeight - 1),
                   canvas.Shade(150, 230));
    for (int line = 0; line < 2; ++line) {
        const Rgb colour = canvas.Shade(140, 200);
        const int y0 = canvas.Pick(0, CaptchaImage::kHeight - 1), y1 = canvas.Pick(0, CaptchaImage::kHeight - 1);
        // Joins y0 at the left to y1 at the right. Multiplying first keeps the slope in whole
        // numbers: from 10 to 40, x = 65 gives 10 + 30 * 65 / 130 = 25.
        for (int x = 0; x < CaptchaImage::kWidth; ++x)
            canvas.Put(x, y0 + (y1 - y0) * x / CaptchaImage::kWidth, colour);
    }
}

} // namespace

std::string_view CaptchaImage::Alphabet()
{
    // Each character here needs a glyph in kFont, or it would be issued and then drawn as a gap.
    return "ACDEFGHJKMNPQRTUVWXY34679";
}

std::string CaptchaImage::RenderBmp(std::string_view text, uint32_t seed)
{
    std::mt19937 random(seed);
    Canvas canvas(random);
    canvas.Fill(canvas.Shade(225, 255));
    // Comes before the glyphs, so that the ink covers the noise and the text stays readable.
    DrawNoise(canvas);
    // Four cells are all that fit: the last glyph ends at 8 + 3 * 28 + 5 + 20 = 117 of 130 pixels
    // at most, and the lowest at 20 + 28 = 48 of 53.
    for (size_t i = 0; i < text.size() && i < kLength; ++i) {
        if (const Glyph* glyph = FindGlyph(text[i]))
            DrawGlyph(canvas, *glyph, 8 + static_cast<int>(i) * kCell + canvas.Pick(0, 5), canvas.Pick(4, 20));
    }
    return canvas.ToBmp();
}
