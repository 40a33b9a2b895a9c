#include "core/database/write_ahead_log.h"

#include <QFile>

#include <array>
#include <cstdint>
#include <cstring>

namespace tabrune::wal {

namespace {

constexpr qint64 kHeaderBytes = 32;
constexpr qint64 kFrameHeaderBytes = 24;
constexpr std::uint32_t kMagic = 0x377f0682;  // the low bit says in which byte order the sums run
constexpr std::uint32_t kVersion = 3007000;
// Each time the log is written again from its start its first salt counts on by one: a frame of
// an earlier round carries a first salt at most this many behind the header's.
constexpr std::uint32_t kEarlierRounds = 1u << 24;

using Sum = std::array<std::uint32_t, 2>;

std::uint32_t bigEndian(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}

std::uint32_t littleEndian(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | std::uint32_t(b[0]);
}

// The log's running check sum over `bytes` (a multiple of 8), continued from `sum`.
void addToSum(Sum& sum, const char* bytes, qint64 size, bool bigEndianWords)
{
    std::uint32_t s1 = sum[0];
    std::uint32_t s2 = sum[1];
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        const std::uint32_t a = bigEndianWords ? bigEndian(bytes + i) : littleEndian(bytes + i);
        const std::uint32_t b = bigEndianWords ? bigEndian(bytes + i + 4) : littleEndian(bytes + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
    sum = {s1, s2};
}

bool allZero(const char* bytes, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

QString damaged(const QString& log, qint64 size, const QString& why)
{
    return QStringLiteral("The write-ahead log %1 of the database is damaged: it holds %2 bytes, %3").arg(log).arg(size).arg(why);
}

// One frame of the log as read: its header fields and what its check sum covers.
struct Frame {
    const char* bytes;
    qint64 pageSize;
    bool bigEndianWords;

    std::uint32_t salt1() const { return bigEndian(bytes + 8); }
    // Non-zero on the last frame of a committed write: the database's size in pages after it.
    bool commits() const { return bigEndian(bytes + 4) != 0; }
    Sum stored() const { return {bigEndian(bytes + 16), bigEndian(bytes + 20)}; }
    // The running sum after this frame, when the one before it ended at `before`.
    Sum sumAfter(Sum before) const
    {
        addToSum(before, bytes, 8, bigEndianWords);
        addToSum(before, bytes + kFrameHeaderBytes, pageSize, bigEndianWords);
        return before;
    }
    bool ofRound(const QByteArray& header) const { return std::memcmp(bytes + 8, header.constData() + 16, 8) == 0; }
    bool ofEarlierRound(const QByteArray& header) const
    {
        const std::uint32_t behind = bigEndian(header.constData() + 16) - salt1();
        return behind >= 1 && behind <= kEarlierRounds;
    }
    bool zero() const { return allZero(bytes, kFrameHeaderBytes + pageSize); }
};

}  // namespace

std::optional<QString> damage(const QString& databasePath)
{
    const QString log = databasePath + QStringLiteral("-wal");
    QFile file(log);
    if (!file.exists())
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= kHeaderBytes)
        return std::nullopt;  // no frame in it: nothing was written there
    if (!file.open(QIODevice::ReadOnly))
        return damaged(log, size, QStringLiteral("and cannot be read: ") + file.errorString());
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() != kHeaderBytes)
        return damaged(log, size, QStringLiteral("and cannot be read"));
    const std::uint32_t magic = bigEndian(header.constData());
    const std::uint32_t pageSize = bigEndian(header.constData() + 8);
    if ((magic & ~1u) != kMagic || bigEndian(header.constData() + 4) != kVersion)
        return damaged(log, size, QStringLiteral("but its header is not that of a log"));
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return damaged(log, size, QStringLiteral("but its header names no valid page size"));
    const bool bigEndianWords = (magic & 1u) != 0;
    Sum running{0, 0};
    addToSum(running, header.constData(), 24, bigEndianWords);
    if (running[0] != bigEndian(header.constData() + 24) || running[1] != bigEndian(header.constData() + 28))
        return damaged(log, size, QStringLiteral("but its header does not check out"));
    const qint64 frameBytes = kFrameHeaderBytes + pageSize;
    // Whole frames only: a last frame cut short is a write a kill interrupted, never committed.
    const qint64 frames = (size - kHeaderBytes) / frameBytes;

    QByteArray buffer(frameBytes, Qt::Uninitialized);
    const Frame frame{buffer.constData(), pageSize, bigEndianWords};
    qint64 stoppedAt = -1;  // the first frame that does not check out, counted from 0
    Sum previous{0, 0};     // the sum the frame before the one read says it ended at
    for (qint64 i = 0; i < frames; ++i) {
        if (file.read(buffer.data(), frameBytes) != frameBytes)
            return damaged(log, size, QStringLiteral("and cannot be read"));
        const bool current = frame.ofRound(header);
        if (stoppedAt < 0) {
            if (current) {
                const Sum after = frame.sumAfter(running);
                if (after == frame.stored()) {
                    running = after;
                    previous = after;
                    continue;
                }
            }
            stoppedAt = i;
            // A log written again after a checkpoint whose first frame was not written yet: its
            // frames are of the round before, which the database file already holds.
            if (i == 0 && !(!current && frame.salt1() + 1 == bigEndian(header.constData() + 16)))
                return damaged(log, size, QStringLiteral("but not one valid frame"));
        } else if (current && frame.commits() && frame.sumAfter(previous) == frame.stored()) {
            // A whole committed write of this round after the frame where the log stops: SQLite
            // would read the log up to that frame and take none of what follows.
            return damaged(log, size,
                           QStringLiteral("but frame %1 of its %2 does not check out and a committed write follows it "
                                          "(frame %3): the changes stored after frame %1 would be lost")
                               .arg(stoppedAt + 1)
                               .arg(frames)
                               .arg(i + 1));
        }
        // Past the last valid frame: zeros, the round's own frames (the write a kill cut short, or
        // one rolled back) and an earlier round's frames are what a log holds there.
        if (!current && !frame.ofEarlierRound(header) && !frame.zero())
            return damaged(log, size,
                           QStringLiteral("but frame %1 of its %2, past the last valid one, holds bytes that are no "
                                          "frame of the log")
                               .arg(i + 1)
                               .arg(frames));
        previous = frame.stored();
    }
    return std::nullopt;
}

}  // namespace tabrune::wal
