#include "asset_table.h"

#include <brotli/decode.h>

#include "asset_hash.h"

namespace velnor::assets {

std::optional<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> data,
                                                      uint32_t expected_size) {
    std::vector<uint8_t> out(expected_size);
    size_t out_size = out.size();
    // One extra byte of room would be needed to tell a longer stream apart, so decode
    // into exactly the recorded size and treat anything else as corrupt.
    if (BrotliDecoderDecompress(data.size(), data.data(), &out_size, out.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        out_size != expected_size) {
        return std::nullopt;
    }
    return out;
}

const AssetEntry* AssetTable::find(std::string_view path) const {
    if (entries_.empty() || displacements_.empty()) return nullptr;
    const AssetHashes h = hash_asset_path(hash_key_, path);
    const auto& [d1, d2] = displacements_[h.bucket % displacements_.size()];
    const AssetEntry& entry = entries_[displace(h, d1, d2, static_cast<uint32_t>(entries_.size()))];
    return entry.path == path ? &entry : nullptr;
}

std::optional<std::vector<uint8_t>> AssetTable::get(std::string_view path) const {
    const AssetEntry* entry = find(path);
    if (!entry) return std::nullopt;
    return brotli_decompress(entry->compressed, entry->size);
}

std::vector<std::string> AssetTable::csp_hashes(std::string_view /*page*/) const {
    return {script_hashes_.begin(), script_hashes_.end()};
}

}  // namespace velnor::assets
