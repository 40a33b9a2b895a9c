/*
 * Checks the SHA-256 and HMAC-SHA256 code in three ways. Published inputs with known results come
 * first, then random inputs compared with Qt's own hash and MAC, and last the two block routines
 * compared with each other. The random tests use fixed seeds, so a failure comes back with the
 * same bytes on the next run.
 */
#include "core/crypto/keyed_hash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tabrune::crypto;

namespace {

QByteArray hexText(const Sha256::Digest& d)
{
    return hexOf(d);
}

QByteArray bytes(qsizetype n, char c)
{
    return QByteArray(n, c);
}

// Takes the generator by reference so that successive calls continue one sequence; a copy would
// return the same bytes again. The buffer may start uninitialized because the loop overwrites each
// byte with a value from 0 to 255.
QByteArray randomBytes(QRandomGenerator& random, qsizetype n)
{
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = char(random.bounded(256));
    return out;
}

TEST(KeyedHash, Sha256GivesTheKnownDigests)
{
    struct Case {
        QByteArray input;
        QByteArray digest;
    };
    // The lengths reach different padding paths. The 56-byte text leaves 8 bytes in its 64-byte
    // block, too few for the marker byte and the 8-byte length, so padding runs into a second
    // block. A million bytes are exactly 15625 blocks, so the padding fills a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {bytes(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(Sha256::of(c.input)), c.digest) << c.input.left(60).constData();
}

// The test cases of RFC 4231 (HMAC-SHA256).
TEST(KeyedHash, HmacGivesTheRfc4231Results)
{
    QByteArray counting;
    for (char c = 1; c <= 25; ++c)
        counting.append(c);
    struct Case {
        QByteArray key;
        QByteArray data;
        QByteArray mac;  // a prefix where the RFC truncates
    };
    // The 131-byte keys are longer than the 64-byte block, so HMAC must hash them before use; the
    // shorter keys are padded with zeros instead.
    const Case cases[] = {
        {bytes(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {bytes(20, '\xaa'), bytes(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {counting, bytes(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {bytes(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {bytes(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {bytes(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    // The result is cut to the length of the expected text: the truncated case lists 32 hex
    // digits, so only the first 16 bytes are compared.
    for (const Case& c : cases)
        EXPECT_EQ(hexText(HmacSha256(c.key).mac(c.data)).left(c.mac.size()), c.mac) << c.data.constData();
}

// Random keys and messages of every length around the block edges, each message added in
// random parts and signed twice from the same keyed state: the same bytes as Qt's hash and MAC.
TEST(KeyedHash, MatchesQtsHashAndMacOnRandomInputsGivenInParts)
{
    QRandomGenerator random(20261220);
    // 63, 64 and 65 lie on both sides of the point where a key starts to be hashed first; 0 covers
    // the empty key.
    const qsizetype keySizes[] = {0, 1, 16, 32, 63, 64, 65, 100, 200};
    for (const qsizetype keySize : keySizes) {
        const QByteArray key = randomBytes(random, keySize);
        const HmacSha256 keyed(key);
        // Running through 0 to 200 crosses the block edges at 64, 128 and 192, and the lengths
        // just before them where padding needs one more block.
        for (qsizetype size = 0; size <= 200; ++size) {
            const QByteArray data = randomBytes(random, size);
            HmacSha256::Message message = keyed.message();
            Sha256 hash;
            for (qsizetype at = 0; at < size;) {
                // A part is 1 to 79 bytes, so it can be longer than a block, and it is never zero,
                // so the loop ends. The minimum stops the last part at the end of the data: with
                // 10 bytes left and 50 drawn, it takes 10.
                const qsizetype part = std::min<qsizetype>(size - at, random.bounded(1, 80));
                message.add(data.mid(at, part));
                hash.add(data.mid(at, part));
                at += part;
            }
            const QByteArray qtMac = QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256).toHex();
            ASSERT_EQ(message.hex(), qtMac) << "key " << keySize << " bytes, message " << size << " bytes";
            // Signs again from the same keyed object, which fails if the message above had changed
            // the state they start from.
            ASSERT_EQ(hexText(keyed.mac(data)), qtMac) << "the keyed state used again";
            ASSERT_EQ(hexText(hash.digest()), QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())
                << size << " bytes";
        }
    }
}

// The processor's SHA instructions and the portable code give the same state from any state
// and blocks (the portable code is what a till without those instructions runs).
TEST(KeyedHash, TheProcessorsShaInstructionsAndThePortableCodeAgree)
{
    // Without this check the test would stop on an illegal instruction instead of being skipped.
    if (!sha256_blocks::cpuHasShaInstructions())
        GTEST_SKIP() << "this processor has no SHA instructions";
    QRandomGenerator random(4231);
    for (int round = 0; round < 500; ++round) {
        std::uint32_t portable[8];
        std::uint32_t instructions[8];
        for (std::uint32_t& word : portable)
            word = random.generate();
        // Both routines update the state in place, so each needs its own copy of the same starting
        // words.
        std::copy(std::begin(portable), std::end(portable), std::begin(instructions));
        // Gives 1, 2 or 3 blocks in turn, so carrying the state from one block to the next is
        // tested too: round 4 gives 2 blocks, 128 bytes.
        const std::size_t count = 1 + std::size_t(round % 3);
        const QByteArray blocks = randomBytes(random, qsizetype(count * Sha256::kBlockSize));
        const auto* data = reinterpret_cast<const std::uint8_t*>(blocks.constData());
        sha256_blocks::portable(portable, data, count);
        sha256_blocks::withShaInstructions(instructions, data, count);
        ASSERT_TRUE(std::equal(std::begin(portable), std::end(portable), std::begin(instructions))) << "round " << round;
    }
}

}  // namespace
