/*
 * Parses minisign public keys and checks signature files against them with libsodium.
 * verifyMinisign unwraps the outer base64, splits the file into lines, matches the key id, and
 * then makes two Ed25519 checks: one over the download, one over the signature together with its
 * trusted comment. The comment is returned after both have passed, and signedVersion can then pick
 * the version out of it.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "base/base64.h"

namespace quorix::update {

namespace {

// sodium_init answers 0 the first time, 1 when already done and -1 on failure, so both 0 and 1
// count as ready. The static makes the call once, even with several threads.
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The views point into `text`, which must outlive them. Blank lines inside are kept, because the
// signature's parts are found by position; a final line break adds no empty line: "a\r\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    result.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The strict decoding of a base64 text, where atob's forgiving rule would
// also accept white space inside.
std::optional<std::string> decodeStrict(std::string_view text) {
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
  return base::base64ToBytes(text);
}

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

std::optional<MinisignKey> parseMinisignKey(std::string_view text) {
  // Starts by taking the text as the bare key line. If it decodes to a whole key file, the first
  // line that is neither blank nor the untrusted comment replaces it; if there is none, the key
  // line stays empty and the decoding below refuses it.
  std::string keyLine(trimmed(text));
  if (std::optional<std::string> file = decodeStrict(keyLine);
      file && file->find("untrusted comment:") != std::string::npos) {
    keyLine.clear();
    for (std::string_view line : lines(*file)) {
      if (!trimmed(line).empty() && line.rfind("untrusted comment:", 0) != 0) {
        keyLine = std::string(trimmed(line));
        break;
      }
    }
  }
  std::optional<std::string> raw = decodeStrict(keyLine);
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the public key, which gives
  // the offsets 2 and 10 used below.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) return std::nullopt;
  MinisignKey key;
  std::memcpy(key.keyId.data(), raw->data() + 2, 8);
  std::memcpy(key.publicKey.data(), raw->data() + 10, 32);
  return key;
}

std::variant<VerifiedSignature, std::string> verifyMinisign(std::string_view bytes,
                                                            std::string_view signatureBase64,
                                                            const MinisignKey& key) {
  if (!sodiumReady()) return std::string("The signature checker could not start.");
  std::optional<std::string> file = decodeStrict(trimmed(signatureBase64));
  if (!file) return std::string("The signature is not valid base64 text.");
  const std::vector<std::string_view> parts = lines(*file);
  // untrusted comment, signature, trusted comment, global signature
  if (parts.size() < 4 || parts[0].rfind("untrusted comment:", 0) != 0 ||
      parts[2].rfind(kTrustedPrefix, 0) != 0)
    return std::string("The signature is not a minisign signature.");
  std::optional<std::string> signature = decodeStrict(trimmed(parts[1]));
  std::optional<std::string> global = decodeStrict(trimmed(parts[3]));
  // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature; the global
  // signature is the bare 64 bytes. The fixed offsets further down rely on this test.
  if (!signature || signature->size() != 74 || !global || global->size() != 64)
    return std::string("The signature is not a minisign signature.");
  const bool prehashed = signature->compare(0, 2, "ED") == 0;
  if (!prehashed && signature->compare(0, 2, "Ed") != 0)
    return std::string("The signature uses an unknown algorithm.");
  // The id proves nothing by itself; it lets a signature from another key be told apart from a
  // damaged download.
  if (std::memcmp(signature->data() + 2, key.keyId.data(), 8) != 0)
    return std::string("The signature was made with another key.");

  const auto* signatureBytes = reinterpret_cast<const unsigned char*>(signature->data() + 10);
  bool good;
  if (prehashed) {
    // The prehashed form signs the 64-byte unkeyed BLAKE2b hash, not the archive, so the hash size
    // must stay at this maximum.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    good = crypto_sign_verify_detached(signatureBytes, hash, sizeof hash, key.publicKey.data()) == 0;
  } else {
    good = crypto_sign_verify_detached(signatureBytes,
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size(), key.publicKey.data()) == 0;
  }
  if (!good) return std::string("The signature does not match the download.");

  // The trusted comment is signed together with the signature itself.
  std::string_view comment = parts[2].substr(kTrustedPrefix.size());
  // The global signature covers the 64 raw signature bytes followed by the comment without its
  // prefix: "version:2.0.0" gives 64 + 13 = 77 bytes. Trimming the comment first would make a good
  // signature fail.
  std::string signedText(signature->data() + 10, 64);
  signedText.append(comment);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signedText.data()),
                                  signedText.size(), key.publicKey.data()) != 0)
    return std::string("The signature's trusted comment has been altered.");
  return VerifiedSignature{std::string(comment)};
}

std::optional<std::string> signedVersion(std::string_view trustedComment) {
  std::size_t at = 0;
  while (at < trustedComment.size()) {
    std::size_t end = trustedComment.find_first_of(" \t", at);
    std::string_view word = trustedComment.substr(at, end == std::string_view::npos ? end : end - at);
    // A bare "version:" is passed over and the search goes on; the first word with a value wins.
    // Give this a comment that verifyMinisign returned, since nothing is verified here.
    if (word.rfind("version:", 0) == 0 && word.size() > 8) return std::string(word.substr(8));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace quorix::update
