#pragma once
// The picture cards of the employee sign-in: downloaded from the back office, each picture
// kept as a file in the till's own images folder ("images" beside the database) and the list
// of cards in the local "lock_Table", from which the sign-in screen opens without network.
//
// Pictures are stored under names the till generates (a name taken from the address could
// overwrite another file or leave the folder). A picture that cannot be fetched keeps the
// card's earlier picture when that file is still there, otherwise the card keeps its web
// address and its tile shows a plain picture. A fresh card set is asked for at most once per
// loading; the read-back after storing never downloads again. Offline, the stored cards are
// shown as they are.

#include "data/repositories/customer_store.h"
#include "domain/entities/staff/lock_char_details.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tabrune {

using records::staff::LockCharDetails;

class LockImagesService {
public:
    using Cards = QList<LockCharDetails>;
    // Where the service puts what it loads (the sign-in controller's values).
    struct Sink {
        std::function<void(Cards)> setLockImages;
        std::function<void(bool)> setLoading;
    };

    static constexpr int kPictureTries = 2;
    static constexpr qint64 kDownloadTimeoutMs = 30'000;
    static constexpr qint64 kLargestPictureBytes = 10 * 1024 * 1024;

    explicit LockImagesService(Sink sink, data::CustomerStore* store = nullptr);
    ~LockImagesService() { *alive_ = false; }
    LockImagesService(const LockImagesService&) = delete;
    LockImagesService& operator=(const LockImagesService&) = delete;

    // Shows the stored cards and, when there are none or a picture is missing on disk,
    // downloads a fresh set once. Never throws: failures are reported.
    QCoro::Task<> getEmployeeLockImagesListInLocal();
    // Downloads the card set and its pictures and stores them; keeps the stored cards when
    // the back office gives none. Never throws.
    QCoro::Task<> getEmployeeLockImagesList();
    // Fetches the picture at `url` (http or https only) into the images folder under a
    // generated name starting with `prefix`; the file's path, or none when the till may not
    // use the network directly, the answer is not 200 or the transfer failed.
    static QCoro::Task<std::optional<QString>> downloadImage(QString url, QString prefix = QStringLiteral("img_"));

    // "images" in the till's documents folder (created on first use).
    static QString imagesFolder();
    // `length` characters from "abcdefghijklmnopqrstuvwxyz0123456789".
    static QString generateRandomString(int length);
    // Deletes the pictures of the images folder whose names start with `prefix`, except the
    // files `kept` names.
    static void removeUnusedPictures(const QString& prefix, const QStringList& kept);
    // True when every card has a local path naming an existing file.
    static bool allPicturesPresent(const Cards& cards);

    static constexpr const char* kCardPrefix = "lock_";

private:
    QCoro::Task<Cards> readStored();
    QCoro::Task<> loadLocal(bool mayDownload);
    void publish(Cards cards);
    void removeUnusedCardPictures(const Cards& kept);

    Sink sink_;
    data::CustomerStore store_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // a loading may outlive the service
};

}  // namespace tabrune
