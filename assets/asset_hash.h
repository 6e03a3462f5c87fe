#pragma once

#include <cstdint>
#include <string_view>

namespace velnor::assets {

// The three hash parts of a path under one hash key: `bucket` picks the displacement
// pair, `f1` and `f2` place the path inside the table with that pair.
struct AssetHashes {
    uint32_t bucket;
    uint32_t f1;
    uint32_t f2;
};

constexpr uint64_t mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

constexpr AssetHashes hash_asset_path(uint64_t key, std::string_view path) {
    uint64_t h = 0xcbf29ce484222325ULL ^ key;
    for (unsigned char c : path) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    const uint64_t a = mix64(h);
    const uint64_t b = mix64(a ^ key);
    return {static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
}

constexpr uint32_t displace(AssetHashes h, uint32_t d1, uint32_t d2, uint32_t slots) {
    return static_cast<uint32_t>(
        (static_cast<uint64_t>(d2) + static_cast<uint64_t>(h.f1) * d1 + h.f2) % slots);
}

}  // namespace velnor::assets
