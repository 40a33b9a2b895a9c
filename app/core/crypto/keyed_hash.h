#pragma once
// SHA-256 and HMAC-SHA256 whose running state is a plain value.
//
// Qt's hash and MAC classes cannot be copied, so every MAC made with them hashes its key's
// padded blocks again. `HmacSha256` hashes them once, when it is made, and each message starts
// from a copy of those two states: two compressions of the four a short message costs. Results
// are the same bytes as any HMAC-SHA256 of the same key and message.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tabrune::crypto {

class Sha256 {
public:
    static constexpr std::size_t kBlockSize = 64;
    static constexpr std::size_t kDigestSize = 32;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    Sha256();
    Sha256& add(QByteArrayView data);
    Sha256& add(const std::uint8_t* data, std::size_t size);
    // The digest of what was added; the state itself is left as it was.
    Digest digest() const;

    static Digest of(QByteArrayView data) { return Sha256().add(data).digest(); }

private:
    void compress(const std::uint8_t* blocks, std::size_t count);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, kBlockSize> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;  // bytes added
};

class HmacSha256 {
public:
    explicit HmacSha256(QByteArrayView key);

    // One message, given in as many parts as the caller has.
    class Message {
    public:
        Message& add(QByteArrayView part)
        {
            inner_.add(part);
            return *this;
        }
        Sha256::Digest digest() const;
        // The MAC in lower-case hex (64 characters).
        QByteArray hex() const;

    private:
        friend class HmacSha256;
        Message(const Sha256& inner, const Sha256& outer) : inner_(inner), outer_(outer) {}
        Sha256 inner_;
        const Sha256& outer_;
    };

    Message message() const { return Message(inner_, outer_); }
    Sha256::Digest mac(QByteArrayView message) const { return this->message().add(message).digest(); }

private:
    Sha256 inner_;  // the key's inner padded block, hashed
    Sha256 outer_;  // the key's outer padded block, hashed
};

// Lower-case hex of a digest.
QByteArray hexOf(const Sha256::Digest& digest);

// The block function behind `Sha256`: `count` blocks of 64 bytes into `state`. The processor's
// SHA instructions are used where it has them (x86-64), the portable code elsewhere; both are
// here so that each can be checked against the other.
namespace sha256_blocks {
void portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
bool cpuHasShaInstructions();
// Only where `cpuHasShaInstructions()`.
void withShaInstructions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
}  // namespace sha256_blocks

}  // namespace tabrune::crypto
