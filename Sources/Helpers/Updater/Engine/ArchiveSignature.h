#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace palem::engine {

// The Ed25519 public key that update archives are signed with.
class EdDSAPublicKey {
public:
    // Exactly 44 Base64 characters holding 32 bytes; anything else is no key.
    static std::optional<EdDSAPublicKey> fromBase64(std::string_view text);

    const std::array<std::uint8_t, 32>& bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, 32> bytes_{};
};

// Ed25519 (OpenSSL's EVP interface) over a whole archive. The signature is Base64 of 64 bytes.
class ArchiveSignature {
public:
    static bool verify(const std::uint8_t* data, std::size_t size, std::string_view signature,
                       const EdDSAPublicKey& key);
    // Reads the file through a mapping, so that its size costs no memory of its own.
    static bool verifyFile(const std::filesystem::path& file, std::string_view signature,
                           const EdDSAPublicKey& key, std::string& error);
};

} // namespace palem::engine
