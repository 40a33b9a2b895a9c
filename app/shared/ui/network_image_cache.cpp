/*
 * Fetches web pictures, crops them to the asked size and keeps them in a table keyed by size and
 * address. image() answers at once from the table; a first ask records an unsettled entry and
 * starts a coroutine, whose callback settles the entry and emits arrived(). The signal carries
 * only the address, so listeners ask again with their own size.
 */
#include "shared/ui/network_image_cache.h"

#include "core/network/http_exchange.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

namespace tabrune {

namespace {

constexpr int kMaxEntries = 300;
constexpr qint64 kFetchTimeoutMs = 15000;

// The parameters are taken by value because the coroutine outlives the call that started it; the
// cache may be gone when the reply comes, hence the QPointer.
QCoro::Task<> fetchInto(QPointer<NetworkImageCache> cache, QNetworkAccessManager* client, QString url, QSize size,
                        std::function<void(QImage)> done)
{
    const HttpOutcome got = co_await httpExchange(*client, "GET", url, HeaderList(), QByteArray(), kFetchTimeoutMs);
    if (!cache)
        co_return;
    QImage picture;
    if (got.answered() && got.status == 200) {
        QBuffer buffer;
        buffer.setData(got.body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize full = reader.size();
        // Scaling to cover and cropping the middle: 800 by 400 for a size of 100 by 100 is read as
        // 200 by 100, then cut from x 50. When the reader cannot tell the size beforehand, the
        // picture is decoded whole and scaled below.
        if (full.isValid() && !full.isEmpty())
            reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
        const QImage decoded = reader.read();
        if (!decoded.isNull()) {
            const QImage scaled = decoded.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            picture = scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                                  size.width(), size.height());
        }
    }
    done(std::move(picture));
}

}  // namespace

NetworkImageCache& NetworkImageCache::instance()
{
    static NetworkImageCache* cache = new NetworkImageCache;  // lives as long as the process
    return *cache;
}

bool NetworkImageCache::isWebAddress(const QString& source)
{
    return source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString NetworkImageCache::keyOf(const QString& url, QSize size)
{
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(' ') + url;
}

QImage NetworkImageCache::image(const QString& url, QSize size)
{
    if (!isWebAddress(url) || size.isEmpty())
        return {};
    const QString key = keyOf(url, size);
    if (auto found = entries_.constFind(key); found != entries_.constEnd())
        return found->picture;
    // Entries still loading survive, so the table can exceed the limit. A dropped entry, failed
    // ones included, is fetched again when next asked for.
    if (entries_.size() >= kMaxEntries) {
        // Forget the pictures that arrived; the ones on their way keep their place.
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->settled ? entries_.erase(it) : std::next(it);
    }
    // Recorded before the fetch, so further asks during loading find the entry and start no second
    // request.
    entries_.insert(key, Entry{});
    fetch(url, size);
    return {};
}

bool NetworkImageCache::settled(const QString& url, QSize size) const
{
    const auto found = entries_.constFind(keyOf(url, size));
    return found != entries_.constEnd() && found->settled;
}

void NetworkImageCache::fetch(QString url, QSize size)
{
    QPointer<NetworkImageCache> self(this);
    auto running = fetchInto(self, &client_, url, size, [self, url, size](QImage picture) {
        if (!self)
            return;
        Entry& entry = self->entries_[keyOf(url, size)];
        entry.settled = true;
        entry.picture = std::move(picture);
        Q_EMIT self->arrived(url);
    });
    // Dropping the task does not cancel the coroutine; it runs on to its end.
    Q_UNUSED(running);
}

}  // namespace tabrune
