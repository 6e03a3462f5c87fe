#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velnor::assets {

struct AssetEntry {
    std::string_view path;
    std::span<const uint8_t> compressed;  // Brotli
    uint32_t size;                        // decompressed length
};

// The front end's files, compiled into the program Brotli-compressed, found through a
// perfect hash: one hash key and one displacement pair per bucket.
class AssetTable {
  public:
    AssetTable() = default;
    AssetTable(uint64_t hash_key, std::span<const std::pair<uint32_t, uint32_t>> displacements,
               std::span<const AssetEntry> entries, std::span<const std::string_view> script_hashes)
        : hash_key_(hash_key),
          displacements_(displacements),
          entries_(entries),
          script_hashes_(script_hashes) {}

    // Nothing to prepare: the data is constant.
    void setup() const {}

    // The file's decompressed bytes, or nothing when no such file is embedded or its
    // bytes do not decompress.
    [[nodiscard]] std::optional<std::vector<uint8_t>> get(std::string_view path) const;

    [[nodiscard]] std::span<const AssetEntry> iter() const { return entries_; }

    // Hashes every page shares (one per script file), then the page's own (none).
    [[nodiscard]] std::vector<std::string> csp_hashes(std::string_view page) const;

  private:
    [[nodiscard]] const AssetEntry* find(std::string_view path) const;

    uint64_t hash_key_ = 0;
    std::span<const std::pair<uint32_t, uint32_t>> displacements_;
    std::span<const AssetEntry> entries_;
    std::span<const std::string_view> script_hashes_;
};

[[nodiscard]] std::optional<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> data,
                                                                    uint32_t expected_size);

// The table generated from the front-end build.
const AssetTable& embedded_asset_table();

}  // namespace velnor::assets
