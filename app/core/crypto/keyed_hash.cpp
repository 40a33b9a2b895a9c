/*
 * Computes SHA-256 over data given in parts, and HMAC-SHA256 on top of it. add cuts the input into
 * 64-byte blocks, holds an unfinished block in pending_, and passes full ones to compress, which
 * chooses between the processor's instructions and portable code. digest pads a copy, so more data
 * can follow. HmacSha256 prepares two states from the key; a Message extends a copy of the inner
 * one, and its digest is then hashed from a copy of the outer one.
 */
#include "core/crypto/keyed_hash.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace tabrune::crypto {

namespace {

// The standard's round constants, one per round and in round order. The vector code loads four
// neighbours at a time, so order and layout matter to both block functions.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The standard's starting state, as the words A to H.
constexpr std::array<std::uint32_t, 8> kStart = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must be 1 to 31: with 0 the left shift would be by 32 bits, which is undefined for this type.
constexpr std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Reads byte by byte, so neither the machine's byte order nor the pointer's alignment matters: 00
// 00 01 02 gives 258.
std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

Sha256::Sha256() : state_(kStart) {}

namespace sha256_blocks {

// Updates state in place and needs count times 64 readable bytes; a count of 0 changes nothing.
void portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count)
{
    for (; count > 0; --count, blocks += Sha256::kBlockSize) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = bigEndian32(blocks + 4 * i);
        // Extends the 16 message words to 64, each from four earlier ones: w[16] uses w[0], w[1],
        // w[9] and w[14].
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // The rounds work on copies because the block's starting values are added back at the end.
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i) {
            // These sums are meant to wrap at 32 bits, which unsigned arithmetic guarantees.
            const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The words move down from h to a so that each takes its neighbour's old value. e must
            // be set before d is overwritten, and a comes last.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

bool cpuHasShaInstructions()
{
    // The check runs once, and the language makes this first initialization thread-safe.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
}

// The target attribute enables these instructions for this function alone, so the rest of the
// program can run on processors that lack them. Calling it on such a processor would fault, hence
// the check in compress.
__attribute__((target("sha,sse4.1,ssse3"))) void withShaInstructions(std::uint32_t* state, const std::uint8_t* blocks,
                                                                      std::size_t count)
{
    // The instructions keep the eight words as two vectors, (A, B, E, F) and (C, D, G, H),
    // highest lane first.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // Rearranges memory order, A in the lowest lane, into the paired layout. The first shuffle
    // swaps neighbours to C, D, A, B and the second reverses to E, F, G, H; joining their halves
    // gives the two vectors.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    // Each 32-bit word of a block is big-endian.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    for (; count > 0; --count, blocks += Sha256::kBlockSize) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];  // the last four groups of four schedule words
        for (int group = 0; group < 16; ++group) {
            __m128i words;
            // The first four groups are the message itself; the later twelve are derived from the
            // groups before them.
            if (group < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * group)), byteOrder);
            } else {
                // w[i] = w[i-16] + s0(w[i-15]) + w[i-7] + s1(w[i-2]), four at a time.
                const __m128i& back4 = w[group % 4];
                // The array is a ring whose slot group % 4 holds the oldest group. For group 5,
                // slot 1 holds group 1, and slots 2, 3 and 0 hold groups 2, 3 and 4.
                const __m128i& back3 = w[(group + 1) % 4];
                const __m128i& back2 = w[(group + 2) % 4];
                const __m128i& back1 = w[(group + 3) % 4];
                // Joins the last three words of back2 to the first of back1, which are the w[i-7]
                // terms for the four new words.
                const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(back4, back3), _mm_alignr_epi8(back1, back2, 4));
                // The last two new words depend on the first two, and this instruction resolves
                // that within the group.
                words = _mm_sha256msg2_epu32(partial, back1);
            }
            // back4 refers to this slot, so it may be overwritten only once the new words are
            // complete.
            w[group % 4] = words;
            __m128i roundInput =
                _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * group)));
            // Each instruction does two rounds with the low two words of its input. The new A, B,
            // E, F land in cdgh, while the old abef serves as the new C, D, G, H; the second call
            // swaps the roles back.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, roundInput);
            // Brings the upper two words down for the next two rounds.
            roundInput = _mm_shuffle_epi32(roundInput, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, roundInput);
            // After the two double rounds the names hold again: `abef` is A, B, E, F.
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the opening rearrangement, so state again holds A to H in memory order, as the
    // portable code leaves it.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

#else

// Answering false here makes compress take the portable path.
bool cpuHasShaInstructions()
{
    return false;
}

// Keeps the function callable in this build, with the same result as the portable code.
void withShaInstructions(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count)
{
    portable(state, blocks, count);
}

#endif

}  // namespace sha256_blocks

void Sha256::compress(const std::uint8_t* blocks, std::size_t count)
{
    if (sha256_blocks::cpuHasShaInstructions())
        sha256_blocks::withShaInstructions(state_.data(), blocks, count);
    else
        sha256_blocks::portable(state_.data(), blocks, count);
}

Sha256& Sha256::add(QByteArrayView data)
{
    return add(reinterpret_cast<const std::uint8_t*>(data.data()), std::size_t(data.size()));
}

// Between calls pendingSize_ stays below 64. With 60 bytes pending, adding 100 uses 4 to finish
// the block, hashes 64 directly and leaves 32 pending.
Sha256& Sha256::add(const std::uint8_t* data, std::size_t size)
{
    length_ += size;
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(size, kBlockSize - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, data, take);
        pendingSize_ += take;
        data += take;
        size -= take;
        // The block is still short, so all the input has been taken and nothing can be hashed yet.
        if (pendingSize_ < kBlockSize)
            return *this;
        compress(pending_.data(), 1);
        pendingSize_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory, without passing through pending_.
    if (size >= kBlockSize) {
        const std::size_t whole = size / kBlockSize;
        compress(data, whole);
        data += whole * kBlockSize;
        size -= whole * kBlockSize;
    }
    // pending_ is empty by now, so the remainder goes at its start.
    if (size > 0) {
        std::memcpy(pending_.data(), data, size);
        pendingSize_ = size;
    }
    return *this;
}

Sha256::Digest Sha256::digest() const
{
    Sha256 last = *this;
    // The padding: one bit, zeros to 56 bytes into a block, then the length in bits.
    std::array<std::uint8_t, kBlockSize + 8> tail{};
    tail[0] = 0x80;
    // This count includes the 0x80 byte. With 3 bytes pending it is 53, and 3 + 53 + 8 fills one
    // block; with 60 it is also 60, filling two. The longest tail, at 56 pending, is 72 bytes,
    // exactly the array's size.
    const std::size_t zeros = (pendingSize_ < 56 ? 56 : 56 + kBlockSize) - pendingSize_;
    // Uses this object's length, which does not count the padding added to the copy.
    const std::uint64_t bits = length_ * 8;
    for (int i = 0; i < 8; ++i)
        tail[zeros + std::size_t(i)] = std::uint8_t(bits >> (56 - 8 * i));
    // The tail ends on a block boundary, so all of it is compressed and the copy's state is final.
    last.add(tail.data(), zeros + 8);
    Digest out;
    for (std::size_t i = 0; i < 8; ++i) {
        out[4 * i] = std::uint8_t(last.state_[i] >> 24);
        out[4 * i + 1] = std::uint8_t(last.state_[i] >> 16);
        out[4 * i + 2] = std::uint8_t(last.state_[i] >> 8);
        out[4 * i + 3] = std::uint8_t(last.state_[i]);
    }
    return out;
}

HmacSha256::HmacSha256(QByteArrayView key)
{
    // A key longer than a block is hashed first; a shorter one is padded with zeros.
    std::array<std::uint8_t, Sha256::kBlockSize> block{};
    // A key of exactly 64 bytes is used as it is. A longer one becomes its 32-byte digest,
    // followed by 32 zeros.
    if (std::size_t(key.size()) > Sha256::kBlockSize) {
        const Sha256::Digest hashed = Sha256::of(key);
        std::memcpy(block.data(), hashed.data(), hashed.size());
    } else if (!key.isEmpty()) {
        std::memcpy(block.data(), key.data(), std::size_t(key.size()));
    }
    std::array<std::uint8_t, Sha256::kBlockSize> pad;
    for (std::size_t i = 0; i < pad.size(); ++i)
        pad[i] = block[i] ^ 0x36;
    // The pad is one full block, so it is compressed at once and messages start with nothing
    // pending.
    inner_.add(pad.data(), pad.size());
    for (std::size_t i = 0; i < pad.size(); ++i)
        pad[i] = block[i] ^ 0x5c;
    outer_.add(pad.data(), pad.size());
}

// Leaves the message's state unchanged, so more parts may be added and a new digest taken.
Sha256::Digest HmacSha256::Message::digest() const
{
    const Sha256::Digest innerDigest = inner_.digest();
    // outer_ refers to the state inside the HmacSha256, which must therefore outlive the Message.
    // Working on a copy keeps that state fit for other messages.
    Sha256 outer = outer_;
    return outer.add(innerDigest.data(), innerDigest.size()).digest();
}

QByteArray HmacSha256::Message::hex() const
{
    return hexOf(digest());
}

QByteArray hexOf(const Sha256::Digest& digest)
{
    // The buffer can start uninitialized because the loop writes two characters for each byte,
    // high half first: 0x0a gives "0a".
    QByteArray out(qsizetype(2 * digest.size()), Qt::Uninitialized);
    char* at = out.data();
    for (const std::uint8_t byte : digest) {
        *at++ = kHexDigits[byte >> 4];
        *at++ = kHexDigits[byte & 0x0f];
    }
    return out;
}

}  // namespace tabrune::crypto
