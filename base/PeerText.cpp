/*
 * Copies text byte by byte and puts one question mark in place of each control character, whether
 * it takes one byte or two.
 */
#include "base/PeerText.h"

namespace {

bool IsC0OrDelete(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// U+0080 to U+009F, encoded as C2 80 to C2 9F.
bool IsC1At(std::string_view text, size_t at)
{
    // Both bytes must match: C2 85 is a control, while C2 A9 is printable and stays. A C2 at the
    // very end has no second byte and is kept.
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

} // namespace

std::string WithoutControls(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (IsC0OrDelete(static_cast<unsigned char>(text[at]))) {
            clean += '?';
        } else if (IsC1At(text, at)) {
            clean += '?';
            ++at;
        } else {
            clean += text[at];
        }
    }
    return clean;
}
