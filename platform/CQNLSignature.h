#pragma once
// Checks a detached signature of a file's bytes against a public key (OpenSSL): RSA or EC keys
// sign a SHA-256 digest, Ed25519 keys sign the bytes themselves.

#include <string>

// True when signature (raw bytes) is a valid signature of the whole content of the open file
// fd (read from its start) under the public key, given as base64 of its DER encoding
// (SubjectPublicKeyInfo, as "openssl pkey -pubout -outform DER" writes it). False for a bad
// key, a bad signature or a read error. maxBytes limits what is read for one-shot keys.
bool QnlVerifyFileSignature(int fd, const std::string& signature, const std::string& publicKeyBase64,
                            size_t maxBytes = size_t(1) << 30);
// The DER bytes of a base64 text (blanks and line breaks passed over); false when not base64.
bool QnlDecodeBase64(const std::string& text, std::string& bytes);
