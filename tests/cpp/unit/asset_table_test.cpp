#include "asset_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using velnor::assets::embedded_asset_table;

namespace {

std::vector<uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page as the front-end build wrote it, before its policy was added.
std::vector<uint8_t> without_policy_meta(const std::vector<uint8_t>& page) {
    std::string html(page.begin(), page.end());
    const size_t start = html.find("<meta http-equiv=\"Content-Security-Policy\"");
    if (start == std::string::npos) return page;
    html.erase(start, html.find('>', start) + 1 - start);
    return {html.begin(), html.end()};
}

}  // namespace

TEST(AssetTable, AnswersEveryBuiltFileWithItsExactBytes) {
    const fs::path dist = VELNOR_DIST_DIR;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
        SCOPED_TRACE(path);
        auto bytes = embedded_asset_table().get(path);
        ASSERT_TRUE(bytes.has_value());
        if (path.ends_with(".html"))
            EXPECT_EQ(without_policy_meta(*bytes), read_file(entry.path()));
        else
            EXPECT_EQ(*bytes, read_file(entry.path()));
        ++files;
    }
    EXPECT_EQ(files, embedded_asset_table().iter().size());
    EXPECT_GT(files, 2u);
}

TEST(AssetTable, AnswersNothingForPathsItDoesNotHold) {
    for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/notes/42",
                             "/assets/missing.js", "/index.htm"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(embedded_asset_table().get(path).has_value());
    }
    EXPECT_TRUE(embedded_asset_table().get("/index.html").has_value());
    EXPECT_TRUE(embedded_asset_table().get("/quick-note.html").has_value());
}

TEST(AssetTable, OneHashPerScriptFile) {
    size_t scripts = 0;
    for (const auto& e : embedded_asset_table().iter())
        if (e.path.ends_with(".js")) ++scripts;
    const auto hashes = embedded_asset_table().csp_hashes("/index.html");
    EXPECT_EQ(hashes.size(), scripts);
    std::set<std::string> unique(hashes.begin(), hashes.end());
    EXPECT_EQ(unique.size(), hashes.size());
    for (const auto& h : hashes) {
        EXPECT_TRUE(h.starts_with("'sha256-")) << h;
        EXPECT_TRUE(h.ends_with("='")) << h;  // 32 bytes of digest always pad once
    }
}

TEST(AssetTable, BytesThatDoNotDecompressGiveNothing) {
    const uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};
    const velnor::assets::AssetEntry entries[] = {{"/broken.js", garbage, 40}};
    const std::pair<uint32_t, uint32_t> displacements[] = {{0, 0}};
    const velnor::assets::AssetTable table(1, displacements, entries, {});
    EXPECT_FALSE(table.get("/broken.js").has_value());
    EXPECT_FALSE(velnor::assets::brotli_decompress(garbage, 40).has_value());
}
