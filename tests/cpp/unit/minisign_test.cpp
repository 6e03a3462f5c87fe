#include "services/updater/minisign.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

using velnor::shell::verify_minisign;

namespace {

// Made with Debian's minisign: `minisign -G -W` for the keys, `minisign -S` (prehashed) and
// `minisign -S -l` (legacy) over kPackage. The secret keys were thrown away.
constexpr const char* kKey =
    "untrusted comment: minisign public key 46750C6D61123456\n"
    "RWRWNBJhbQx1RkvRvdqVUf1KRUWh6C9DVYLnerrp3o86vE9PdZVgFBRx\n";
constexpr const char* kOtherKey =
    "untrusted comment: minisign public key 558169B99B04B8B7\n"
    "RWS3uASbuWmBVaKsdnUtapQYzgolLHiUp1ORlTZgwTbIy1sFjRmtbeWF\n";
constexpr const char* kPackage = "Velnor package bytes\n";
constexpr const char* kPrehashed =
    "untrusted comment: signature from minisign secret key\n"
    "RURWNBJhbQx1Rgt4uyN5hoyWbgUwCZkwzkyOFyAdOoeNHsV8VaWVJ5/wfh2ychxu+1KWeUpveYqcg5XKf9c15/"
    "yrYJ+s7TW7ngE=\n"
    "trusted comment: timestamp:1765000000\tfile:velnor\n"
    "v8OdIazEnaLMRGXWItDHQbL4rg8PlvwHsceYqU7rvXGfTIjRJsKSERKq3w0V9BUAGxnBoe+gVMsS+KeQD4+RBw==\n";
constexpr const char* kLegacy =
    "untrusted comment: signature from minisign secret key\n"
    "RWRWNBJhbQx1RjStNlEbv5XGR517ODsQWHHTKok+hof2MMRCEjyZGl2r3w2wHvGn/"
    "vRp2Wrut0vQJo1pYSbdGkKYPiSqhb7iRAM=\n"
    "trusted comment: legacy signature\n"
    "K1m64P5m/ml+Jlx62HYUMjUfnRq7qlXv3pGqmayR5cmdLrrmDw7QW9uDDvC/ym2UJGWvk6+hlC+LeBmr7V4ACg==\n";
constexpr const char* kByOtherKey =
    "untrusted comment: signature from minisign secret key\n"
    "RUS3uASbuWmBVe3mU+jJYoBHmrv5yEshG4W+JwkbAevs0mVC2PaYCM2oU6218cOfRNPvOGIW5prkXFg9VeWEG0+"
    "eGwhuIzbGEgE=\n"
    "trusted comment: other key\n"
    "6ABGs1hXwFCgN1Bk+GkSDl95+qD/3b420uShryw88KxiCG09qj+4hpmrfXW1yQfYdDbH1pxeyqXlNf3ED7g0Ag==\n";

// As the settings and the release manifest carry them: the whole file in base64.
std::string b64(const std::string& text) {
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

std::string edited(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct Case {
    const char* name;
    std::string key;        // base64 text
    std::string signature;  // base64 text
    std::string package;
    const char* error;  // empty: verifies
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MinisignCheck : public testing::TestWithParam<Case> {};

TEST_P(MinisignCheck, Verifies) {
    const Case& c = GetParam();
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.package.data());
    const auto result = verify_minisign(c.key, c.signature, {bytes, c.package.size()});
    if (std::string(c.error).empty())
        EXPECT_TRUE(result.ok()) << result.error();
    else
        EXPECT_EQ(result.ok() ? std::string("<verified>") : result.error(), c.error);
}

const std::string kCutShort = std::string(kPrehashed).substr(0, 120);

INSTANTIATE_TEST_SUITE_P(
    Signatures, MinisignCheck,
    testing::Values(
        Case{"Prehashed", b64(kKey), b64(kPrehashed), kPackage, ""},
        Case{"Legacy", b64(kKey), b64(kLegacy), kPackage, ""},
        Case{"UnpaddedKeyBase64",
             QByteArray(kKey).toBase64(QByteArray::OmitTrailingEquals).toStdString(),
             b64(kPrehashed), kPackage, ""},
        Case{"PrehashedByteChanged", b64(kKey), b64(kPrehashed), "Velnor package bytez\n",
             "The update's signature does not match the downloaded package."},
        Case{"LegacyByteChanged", b64(kKey), b64(kLegacy), "Velnor package bytes!",
             "The update's signature does not match the downloaded package."},
        Case{"AnotherKey", b64(kKey), b64(kByOtherKey), kPackage,
             "The update is signed with another key (key id 558169B99B04B8B7, expected "
             "46750C6D61123456)."},
        Case{"AnotherTrustedKey", b64(kOtherKey), b64(kPrehashed), kPackage,
             "The update is signed with another key (key id 46750C6D61123456, expected "
             "558169B99B04B8B7)."},
        Case{"SignatureNotBase64", b64(kKey), "not base64 at all!", kPackage,
             "The update's signature is not valid base64."},
        Case{"KeyNotBase64", "%%%", b64(kPrehashed), kPackage,
             "The updater's public key is not valid base64."},
        Case{"SignatureCutShort", b64(kKey), b64(kCutShort), kPackage,
             "The update's signature is not a minisign signature file."},
        Case{"SignatureLineCutShort", b64(kKey), b64(edited(kPrehashed, "yrYJ+s7TW7ngE=\n", "\n")),
             kPackage, "The update's signature line has the wrong length."},
        Case{"TrustedCommentEdited", b64(kKey), b64(edited(kPrehashed, "file:velnor", "file:evil")),
             kPackage, "The update signature's trusted comment does not verify."},
        Case{"NotASignatureFile", b64(kKey), b64("hello\n"), kPackage,
             "The update's signature is not a minisign signature file."},
        Case{"EmptyPackage", b64(kKey), b64(kPrehashed), "",
             "The update's signature does not match the downloaded package."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
