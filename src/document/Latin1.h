// Row texts are Latin-1, one byte per character; output is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lumenprobe {

inline std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace lumenprobe
