// Block kinds and their row templates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/BlockTypes.h"

namespace lumenprobe {

struct BlockKindInfo {
    const char* name;      // the kind's own name, e.g. "tapeprogramheader"
    const char* pattern;   // Latin-1 template, NUL between Name and Info; null: no template
    unsigned patternLength;
};

const BlockKindInfo* BlockKindTable();

inline bool IsBlockKind(long long kind) { return kind >= 0 && kind < kBlockKindCount; }

// The kind's template as a string (empty for kinds without a template).
inline std::string_view KindTemplate(int kind)
{
    if (!IsBlockKind(kind)) return {};
    const auto& k = BlockKindTable()[kind];
    return k.pattern ? std::string_view(k.pattern, k.patternLength) : std::string_view();
}

inline const char* KindName(int kind) { return IsBlockKind(kind) ? BlockKindTable()[kind].name : "?"; }

std::optional<int> KindOfName(std::string_view name);

// RAM page kinds: pages 0..7 at 24..31, pages 8..63 at 174..229.
constexpr int RamPageKind(int page)
{
    if (page >= 0 && page <= 7) return rampage0block + page;
    if (page >= 8 && page <= 63) return rampage8block + (page - 8);
    return noblock;
}
constexpr int RamPageOfKind(int kind)
{
    if (kind >= rampage0block && kind <= rampage7block) return kind - rampage0block;
    if (kind >= rampage8block && kind <= rampage63block) return kind - rampage8block + 8;
    return -1;
}
static_assert(RamPageKind(8) == 174 && RamPageKind(63) == 229 && RamPageOfKind(229) == 63);

}  // namespace lumenprobe
