#pragma once
// Pictures the screens show from web addresses (menu items, a brand's icon given as an
// address): fetched once, decoded straight to the size they are drawn at and kept in memory,
// so a rebuilt grid draws them again without a second fetch. A picture that fails stays empty
// until the till restarts; nothing is reported.

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSize>
#include <QString>

namespace tabrune {

class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache& instance();

    // True for an address this cache fetches ("http://" or "https://").
    static bool isWebAddress(const QString& source);
    // The picture of `url` at `size` pixels (scaled to cover), once it has arrived; a null
    // image while it loads and after it failed. The first ask starts the fetch.
    QImage image(const QString& url, QSize size);
    // The ask has been answered, with a picture or without one.
    bool settled(const QString& url, QSize size) const;

Q_SIGNALS:
    // A picture of `url` arrived (or failed): tiles showing it draw again.
    void arrived(const QString& url);

private:
    NetworkImageCache() = default;
    struct Entry {
        bool settled = false;
        QImage picture;
    };
    static QString keyOf(const QString& url, QSize size);
    void fetch(QString url, QSize size);

    QNetworkAccessManager client_;
    QHash<QString, Entry> entries_;
};

}  // namespace tabrune
