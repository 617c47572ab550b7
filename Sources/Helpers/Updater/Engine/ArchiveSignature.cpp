/*
 * Checks that an archive, in memory or on disk, carries a valid Ed25519 signature for a given
 * public key. Keys and signatures arrive as Base64 and are held to their exact sizes before
 * OpenSSL sees them. verifyFile maps the file and hands the bytes to verify, so both paths share
 * one decision; verify answers false for a failed setup as well as for a wrong signature.
 */
#include "Helpers/Updater/Engine/ArchiveSignature.h"

#include "Foundation/Base64.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace palem::engine {

namespace {

constexpr std::size_t keyTextLength = 44;
constexpr std::size_t signatureLength = 64;

// Releases the mapping on every way out of verifyFile. MAP_FAILED means there is nothing to
// release, which covers both an empty file and a failed mmap.
struct Mapping {
    void* address = MAP_FAILED;
    std::size_t size = 0;
    ~Mapping() {
        if (address != MAP_FAILED)
            munmap(address, size);
    }
};

} // namespace

std::optional<EdDSAPublicKey> EdDSAPublicKey::fromBase64(std::string_view text) {
    if (text.size() != keyTextLength)
        return std::nullopt;
    auto bytes = ferrow::platform::base64::decode(text);
    // The text length alone does not settle this: 44 Base64 characters decode to 31, 32 or 33
    // bytes depending on the padding.
    if (!bytes || bytes->size() != 32)
        return std::nullopt;
    EdDSAPublicKey key;
    std::memcpy(key.bytes_.data(), bytes->data(), key.bytes_.size());
    return key;
}

bool ArchiveSignature::verify(const std::uint8_t* data, std::size_t size,
                              std::string_view signature, const EdDSAPublicKey& key) {
    auto signatureBytes = ferrow::platform::base64::decode(signature);
    if (!signatureBytes || signatureBytes->size() != signatureLength)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.bytes().data(),
                                    key.bytes().size()),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!publicKey || !context)
        return false;
    // Ed25519 hashes the message itself, so there is no digest to name and one pass over it.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    // An empty message may come with a null pointer; this byte gives OpenSSL a valid address, and
    // with size 0 it is not read.
    static const std::uint8_t nothing = 0;
    return EVP_DigestVerify(context.get(), signatureBytes->data(), signatureBytes->size(),
                            size ? data : &nothing, size) == 1;
}

bool ArchiveSignature::verifyFile(const std::filesystem::path& file, std::string_view signature,
                                  const EdDSAPublicKey& key, std::string& error) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::string("the archive cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat status {};
    Mapping mapping;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        error = "the archive is not a regular file";
        return false;
    }
    mapping.size = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file skips it and is verified as an empty
    // message.
    if (mapping.size) {
        mapping.address = mmap(nullptr, mapping.size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping.address == MAP_FAILED) {
            close(fd);
            error = std::string("the archive cannot be mapped: ") + std::strerror(errno);
            return false;
        }
        madvise(mapping.address, mapping.size, MADV_SEQUENTIAL);
    }
    // The mapping stays valid after its descriptor is closed, so the descriptor is not needed
    // during the check.
    close(fd);
    bool valid = verify(static_cast<const std::uint8_t*>(mapping.size ? mapping.address : nullptr),
                        mapping.size, signature, key);
    if (!valid)
        error = "the archive's signature does not match the update key";
    return valid;
}

} // namespace palem::engine
