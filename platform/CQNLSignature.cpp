/*
 * Decodes a base64 public key, parses it with OpenSSL and checks a signature over an open file's
 * bytes. The key type decides the path: Ed25519 and Ed448 need the whole content in memory for a
 * single call, while other keys are fed a SHA-256 digest block by block. Any failure on the way
 * gives false, the same answer as a wrong signature.
 */
#include "platform/CQNLSignature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {
// Deleter for unique_ptr, so that each early return frees the key.
struct CFreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CFreeContext {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Reads the next block; 0 at the end, -1 on error.
ssize_t ReadBlock(int fd, unsigned char* buffer, size_t size)
{
    // A read interrupted by a signal (EINTR) is repeated; other errors go to the caller.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}
} // namespace

bool QnlDecodeBase64(const std::string& text, std::string& bytes)
{
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            clean += c;
    // Cleared before the checks, so a false return leaves no old bytes behind.
    bytes.clear();
    if (clean.empty() || clean.size() % 4 != 0)
        return false;
    std::vector<unsigned char> out(clean.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0)
        return false;
    size_t length = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (size_t i = clean.size(); i > 0 && clean[i - 1] == '=' && length > 0; --i)
        --length;
    bytes.assign(reinterpret_cast<const char*>(out.data()), length);
    return true;
}

bool QnlVerifyFileSignature(int fd, const std::string& signature, const std::string& publicKeyBase64, size_t maxBytes)
{
    std::string der;
    if (signature.empty() || !QnlDecodeBase64(publicKeyBase64, der))
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<EVP_PKEY, CFreeKey> key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
    // d2i_PUBKEY moves p past what it parsed; the comparison refuses keys with bytes left over.
    if (!key || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size())
        return false;
    std::unique_ptr<EVP_MD_CTX, CFreeContext> ctx(EVP_MD_CTX_new());
    const int type = EVP_PKEY_get_base_id(key.get());
    const bool oneShot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, oneShot ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    // Moves the caller's file offset, which is not restored; a descriptor that cannot seek, such
    // as a pipe, fails here.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.data());
    std::vector<unsigned char> buffer(1 << 16);
    if (oneShot) {
        std::vector<unsigned char> all;
        for (;;) {
            const ssize_t n = ReadBlock(fd, buffer.data(), buffer.size());
            // Tested before the block is added, so a file of exactly maxBytes still passes.
            if (n < 0 || all.size() + static_cast<size_t>(n) > maxBytes)
                return false;
            if (n == 0)
                break;
            all.insert(all.end(), buffer.begin(), buffer.begin() + n);
        }
        return EVP_DigestVerify(ctx.get(), sig, signature.size(), all.data(), all.size()) == 1;
    }
    for (;;) {
        const ssize_t n = ReadBlock(fd, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (EVP_DigestVerifyUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n)) != 1)
            return false;
    }
    // OpenSSL returns 0 or a negative value on failure, so only 1 counts as valid.
    return EVP_DigestVerifyFinal(ctx.get(), sig, signature.size()) == 1;
}
