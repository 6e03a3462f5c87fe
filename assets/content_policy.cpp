/*
 * Turns a page's HTML and a list of script hashes into a page that carries its own
 * content-security policy. The texts from inline_scripts are what the hashes have to cover, the
 * hashes go into content_security_policy, and its result goes into with_policy_meta. Tags are
 * searched for in a lowercased copy, while the output is cut from the original text at the same
 * positions.
 */
#include "content_policy.h"

#include <algorithm>
#include <cctype>

namespace velnor::assets {
namespace {

// Works byte by byte, so the copy is as long as the text and a position found in it holds for the
// original too.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The position of `<name` starting a tag (followed by a space, ">" or "/"), from `from`.
size_t find_tag(const std::string& lowered, std::string_view name, size_t from) {
    const std::string open = "<" + std::string(name);
    for (size_t at = lowered.find(open, from); at != std::string::npos;
         at = lowered.find(open, at + 1)) {
        // The character after the name decides: a search for "head" passes over "<header>", where
        // it is "e".
        const size_t next = at + open.size();
        if (next >= lowered.size()) return std::string::npos;
        const char c = lowered[next];
        if (c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c))) return at;
    }
    return std::string::npos;
}

bool has_attribute(std::string_view lowered_tag, std::string_view name) {
    for (size_t at = lowered_tag.find(name); at != std::string_view::npos;
         at = lowered_tag.find(name, at + 1)) {
        // White space must come before the name, so "data-src=" does not count as "src".
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lowered_tag[at - 1]));
        const size_t end = at + name.size();
        const bool ends = end < lowered_tag.size() &&
                          (lowered_tag[end] == '=' || lowered_tag[end] == '>' ||
                           std::isspace(static_cast<unsigned char>(lowered_tag[end])));
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

std::string content_security_policy(std::span<const std::string> script_hashes) {
    // Hashes are appended as given, so each must already be a complete source expression, single
    // quotes included.
    std::string scripts = "script-src 'self'";
    for (const auto& hash : script_hashes) scripts += " " + hash;
    return "default-src 'self'; " + scripts +
           "; style-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src 'self' http: "
           "https:; img-src 'self' data: blob: http: https:; frame-src blob:; object-src 'none'; "
           "base-uri 'self'; form-action 'self'";
}

std::vector<std::string> inline_scripts(std::string_view html) {
    const std::string lowered = lower(html);
    std::vector<std::string> scripts;
    for (size_t at = find_tag(lowered, "script", 0); at != std::string::npos;
         at = find_tag(lowered, "script", at + 1)) {
        const size_t tag_end = lowered.find('>', at);
        if (tag_end == std::string::npos) break;
        const size_t close = lowered.find("</script", tag_end);
        if (close == std::string::npos) break;
        // For "<script>a</script>", tag_end is 7 and close is 9, so the one character at position
        // 8 is kept.
        if (!has_attribute(std::string_view(lowered).substr(at, tag_end - at + 1), "src"))
            scripts.emplace_back(html.substr(tag_end + 1, close - tag_end - 1));
        // Going on from the closing tag keeps script text that itself contains an opening tag from
        // counting as another element.
        at = close;
    }
    return scripts;
}

std::optional<std::string> with_policy_meta(std::string_view html, std::string_view policy) {
    const std::string lowered = lower(html);
    const size_t head = find_tag(lowered, "head", 0);
    if (head == std::string::npos) return std::nullopt;
    size_t insert_at = lowered.find('>', head);
    if (insert_at == std::string::npos) return std::nullopt;
    ++insert_at;
    // Keep a charset declaration that opens the head where it is.
    size_t first = insert_at;
    while (first < lowered.size() && std::isspace(static_cast<unsigned char>(lowered[first])))
        ++first;
    // Only a meta tag that comes first in the head counts; one found further on leaves insert_at
    // right behind the head tag.
    if (find_tag(lowered, "meta", first) == first) {
        const size_t meta_end = lowered.find('>', first);
        // For an unclosed tag meta_end is npos and substr stops at the end of the page; the next
        // check then discards it.
        const std::string_view meta = std::string_view(lowered).substr(first, meta_end - first);
        if (meta_end != std::string::npos && has_attribute(meta, "charset"))
            insert_at = meta_end + 1;
    }
    std::string policy_attribute;
    for (char c : policy) policy_attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    std::string out(html.substr(0, insert_at));
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy_attribute + "\">";
    out += html.substr(insert_at);
    return out;
}

}  // namespace velnor::assets
