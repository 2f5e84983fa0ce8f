#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Minisign signatures over update archives: Ed25519 over the archive itself
// (the legacy "Ed" form) or over its BLAKE2b-512 hash (the prehashed "ED"
// form), with a trusted comment that is signed too.
namespace quorix::update {

struct MinisignKey {
  std::array<unsigned char, 8> keyId{};
  std::array<unsigned char, 32> publicKey{};
};

/// The key of a minisign public-key text: base64 of the whole key file (its
/// "untrusted comment:" line and its key line), or the key line alone.
std::optional<MinisignKey> parseMinisignKey(std::string_view text);

/// What a good signature vouches for besides the bytes.
struct VerifiedSignature {
  std::string trustedComment;
};

/// Checks `bytes` against a signature given as base64 of the whole signature
/// file. Answers the trusted comment, or a sentence saying what failed.
std::variant<VerifiedSignature, std::string> verifyMinisign(std::string_view bytes,
                                                            std::string_view signatureBase64,
                                                            const MinisignKey& key);

/// The version a trusted comment names: the value of its "version:" word
/// ("timestamp:1712 version:2.0.0 file:quorix.tar.gz" names "2.0.0").
std::optional<std::string> signedVersion(std::string_view trustedComment);

}  // namespace quorix::update
