#pragma once
// The captcha picture of the world's login servers: its text drawn with a
// small built-in bitmap font on a noisy background, as a 24-bit BMP that any
// image decoder reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CaptchaImage {
public:
    static constexpr size_t kLength = 4;
    static constexpr int kWidth = 130;
    static constexpr int kHeight = 53;

    // Letters and digits that a reader cannot mistake for one another.
    static std::string_view Alphabet();

    // The BMP file of `text`; `seed` decides the noise, colours and jitter.
    // Characters outside the alphabet are left blank.
    static std::string RenderBmp(std::string_view text, uint32_t seed);
};
