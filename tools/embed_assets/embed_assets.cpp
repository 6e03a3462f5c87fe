// Build-time generator: compresses every file of the front-end build with Brotli and
// writes the C++ data of the embedded asset table (perfect-hash lookup, script hashes).
// Every HTML page gets the content-security policy as a <meta> at the front of its head,
// allowing the script files and the page's own inline scripts by their hashes.
//
//   embed_assets <dist dir> <output dir>
//
// Writes assets_blob.bin (all compressed bytes), assets_blob.S (which includes it) and
// assets_data.cpp (the table that points into it).

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asset_hash.h"
#include "content_policy.h"

namespace fs = std::filesystem;
using velnor::assets::AssetHashes;
using velnor::assets::displace;
using velnor::assets::hash_asset_path;

namespace {

struct File {
    std::string path;  // "/assets/index.js"
    std::vector<uint8_t> raw;
    std::vector<uint8_t> compressed;
    size_t offset = 0;
};

std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> compress(const std::vector<uint8_t>& raw) {
    size_t size = BrotliEncoderMaxCompressedSize(raw.size());
    if (size == 0) size = raw.size() + 1024;
    std::vector<uint8_t> out(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               raw.size(), raw.data(), &size, out.data())) {
        std::cerr << "embed_assets: brotli compression failed\n";
        std::exit(1);
    }
    out.resize(size);
    return out;
}

std::string csp_hash(std::span<const uint8_t> raw) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, raw.data(), raw.size());
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(b64) + "'";
}

bool is_script(const File& f) { return f.path.ends_with(".js") || f.path.ends_with(".mjs"); }

// Puts the policy into every page; false when a page has no head to hold it.
bool add_policies(std::vector<File>& files) {
    std::vector<std::string> shared;
    for (const auto& f : files)
        if (is_script(f)) shared.push_back(csp_hash(f.raw));
    for (auto& f : files) {
        if (!f.path.ends_with(".html")) continue;
        const std::string html(f.raw.begin(), f.raw.end());
        std::vector<std::string> hashes = shared;
        for (const std::string& script : velnor::assets::inline_scripts(html))
            hashes.push_back(csp_hash(
                std::span(reinterpret_cast<const uint8_t*>(script.data()), script.size())));
        const auto page =
            velnor::assets::with_policy_meta(html, velnor::assets::content_security_policy(hashes));
        if (!page) {
            std::cerr << "embed_assets: " << f.path << " has no <head> for its policy\n";
            return false;
        }
        f.raw.assign(page->begin(), page->end());
    }
    return true;
}

struct PerfectHash {
    uint64_t key;
    std::vector<std::pair<uint32_t, uint32_t>> displacements;
    std::vector<size_t> slot_of;  // file index -> slot
};

// Hash-and-displace: buckets of about five paths, largest first, each given the first
// displacement pair that puts all its paths into free slots.
std::optional<PerfectHash> try_build(const std::vector<File>& files, uint64_t key) {
    const uint32_t n = static_cast<uint32_t>(files.size());
    const uint32_t buckets = std::max<uint32_t>(1, (n + 4) / 5);
    std::vector<AssetHashes> hashes;
    std::vector<std::vector<size_t>> members(buckets);
    for (size_t i = 0; i < files.size(); ++i) {
        hashes.push_back(hash_asset_path(key, files[i].path));
        members[hashes.back().bucket % buckets].push_back(i);
    }
    std::vector<size_t> order(buckets);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].size() > members[b].size(); });

    PerfectHash ph{key, std::vector<std::pair<uint32_t, uint32_t>>(buckets, {0, 0}),
                   std::vector<size_t>(n)};
    std::vector<bool> taken(n, false);
    for (size_t b : order) {
        bool placed = false;
        for (uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                std::vector<uint32_t> slots;
                bool ok = true;
                for (size_t i : members[b]) {
                    uint32_t s = displace(hashes[i], d1, d2, n);
                    if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) {
                        ok = false;
                        break;
                    }
                    slots.push_back(s);
                }
                if (!ok) continue;
                for (size_t k = 0; k < members[b].size(); ++k) {
                    taken[slots[k]] = true;
                    ph.slot_of[members[b][k]] = slots[k];
                }
                ph.displacements[b] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) return std::nullopt;
    }
    return ph;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_assets <dist dir> <output dir>\n";
        return 2;
    }
    if (sodium_init() < 0) return 1;
    const fs::path dist = argv[1];
    const fs::path out = argv[2];
    fs::create_directories(out);

    std::vector<File> files;
    for (const auto& e : fs::recursive_directory_iterator(dist)) {
        if (!e.is_regular_file()) continue;
        File f;
        f.path = "/" + fs::relative(e.path(), dist).generic_string();
        f.raw = read_all(e.path());
        files.push_back(std::move(f));
    }
    if (files.empty()) {
        std::cerr << "embed_assets: no files under " << dist << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.path < b.path; });
    if (!add_policies(files)) return 1;

    std::optional<PerfectHash> ph;
    for (uint64_t key = 0x5eed0001; !ph; ++key) ph = try_build(files, key);

    std::ofstream blob(out / "assets_blob.bin", std::ios::binary);
    size_t offset = 0;
    for (auto& f : files) {
        f.compressed = compress(f.raw);
        f.offset = offset;
        offset += f.compressed.size();
        blob.write(reinterpret_cast<const char*>(f.compressed.data()),
                   static_cast<std::streamsize>(f.compressed.size()));
    }
    blob.close();

    std::ofstream s(out / "assets_blob.S");
    s << "    .section .rodata\n    .global velnor_assets_blob\n    .balign 16\n"
         "velnor_assets_blob:\n    .incbin "
      << quoted((out / "assets_blob.bin").string())
      << "\n    .byte 0\n    .section .note.GNU-stack,\"\",@progbits\n";
    s.close();

    std::vector<const File*> by_slot(files.size());
    for (size_t i = 0; i < files.size(); ++i) by_slot[ph->slot_of[i]] = &files[i];

    std::ofstream c(out / "assets_data.cpp");
    c << "// Generated by tools/embed_assets from the front-end build. Do not edit.\n"
         "#include \"asset_table.h\"\n\n"
         "extern \"C\" const uint8_t velnor_assets_blob[];\n\n"
         "namespace velnor::assets {\nnamespace {\n\n"
         "const AssetEntry kEntries[] = {\n";
    for (const File* f : by_slot) {
        c << "    {" << quoted(f->path) << ", {velnor_assets_blob + " << f->offset << ", "
          << f->compressed.size() << "}, " << f->raw.size() << "},\n";
    }
    c << "};\n\nconst std::pair<uint32_t, uint32_t> kDisplacements[] = {\n";
    for (auto [d1, d2] : ph->displacements) c << "    {" << d1 << ", " << d2 << "},\n";
    c << "};\n\nconst std::string_view kScriptHashes[] = {\n";
    size_t scripts = 0;
    for (const auto& f : files) {
        if (is_script(f)) {
            c << "    " << quoted(csp_hash(f.raw)) << ",\n";
            ++scripts;
        }
    }
    if (scripts == 0) c << "    \"\",\n";
    c << "};\n\n}  // namespace\n\nconst AssetTable& embedded_asset_table() {\n"
         "    static const AssetTable table("
      << ph->key << "ULL, kDisplacements, kEntries, " << (scripts == 0 ? "{}" : "kScriptHashes")
      << ");\n    return table;\n}\n\n"
         "}  // namespace velnor::assets\n";
    std::cout << "embed_assets: " << files.size() << " files, " << scripts << " scripts, " << offset
              << " compressed bytes\n";
    return 0;
}
