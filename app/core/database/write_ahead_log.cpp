#include "core/database/write_ahead_log.h"

#include <QFile>

#include <array>
#include <cstdint>

namespace tabrune::wal {

namespace {

constexpr qint64 kHeaderBytes = 32;
constexpr qint64 kFrameHeaderBytes = 24;
constexpr std::uint32_t kMagic = 0x377f0682;  // the low bit says in which byte order the sums run
constexpr std::uint32_t kVersion = 3007000;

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
void addToSum(std::array<std::uint32_t, 2>& sum, const char* bytes, qint64 size, bool bigEndianWords)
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

QString damaged(const QString& log, qint64 size, const QString& why)
{
    return QStringLiteral("The write-ahead log %1 of the database is damaged: it holds %2 bytes, %3").arg(log).arg(size).arg(why);
}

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
    std::array<std::uint32_t, 2> sum{0, 0};
    addToSum(sum, header.constData(), 24, bigEndianWords);
    if (sum[0] != bigEndian(header.constData() + 24) || sum[1] != bigEndian(header.constData() + 28))
        return damaged(log, size, QStringLiteral("but its header does not check out"));
    const qint64 frameBytes = kFrameHeaderBytes + pageSize;
    if (size < kHeaderBytes + frameBytes)
        return std::nullopt;  // a first frame cut short: never committed
    const QByteArray frame = file.read(frameBytes);
    if (frame.size() != frameBytes)
        return damaged(log, size, QStringLiteral("and cannot be read"));
    const bool sameRound = frame.mid(8, 8) == header.mid(16, 8);
    if (sameRound && bigEndian(frame.constData()) != 0) {
        addToSum(sum, frame.constData(), 8, bigEndianWords);
        addToSum(sum, frame.constData() + kFrameHeaderBytes, pageSize, bigEndianWords);
        if (sum[0] == bigEndian(frame.constData() + 16) && sum[1] == bigEndian(frame.constData() + 20))
            return std::nullopt;
    }
    // A log written again after a checkpoint counts its first salt on by one: a frame of the
    // round before is one that the database file already holds.
    if (!sameRound && bigEndian(frame.constData() + 8) + 1 == bigEndian(header.constData() + 16))
        return std::nullopt;
    return damaged(log, size, QStringLiteral("but not one valid frame"));
}

}  // namespace tabrune::wal
