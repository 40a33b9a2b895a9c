/*
 * Keeps the set of lock cards and their picture files on the till. loadLocal() publishes the
 * stored cards and, if the set is empty or a file is gone, asks the back office through
 * getEmployeeLockImagesList(). That method downloads the pictures, stores the cards with local
 * paths, deletes files no card names and reads the store back with loadLocal(false), which cannot
 * start another download. The service may go while a coroutine is suspended, so both loading
 * methods hold their own copy of alive_ and check it before touching members again.
 */
#include "features/lock/lock_images_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/http_exchange.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <stdexcept>

namespace tabrune {

namespace {
const QString kDownloadSource = QStringLiteral("LockImagesService.downloadImage");
const QString kListSource = QStringLiteral("LockImagesService.getEmployeeLockImagesList");
const QString kLocalSource = QStringLiteral("LockImagesService.getEmployeeLockImagesListInLocal");

// Created at first use and shared by the downloads, so connections to the same host can be reused.
QNetworkAccessManager& pictureClient()
{
    static QNetworkAccessManager manager;
    return manager;
}

// The file's extension for a picture address: a known picture kind, else "img".
QString extensionFor(const QUrl& url)
{
    static const QSet<QString> known{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                     QStringLiteral("svg")};
    // The suffix comes from the path alone, so a query does not disturb it: "/cards/cat.PNG?v=2"
    // gives "png".
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return known.contains(suffix) ? suffix : QStringLiteral("img");
}

// No answer or a server error may pass, so another try makes sense; a 404 would stay the same and
// ends the tries.
bool worthRetrying(const HttpOutcome& outcome)
{
    return !outcome.answered() || outcome.status >= 500;
}

QString localPath(const LockCharDetails& card) { return card.characterImageUrl.value_or(QString()); }

bool pictureExists(const QString& path)
{
    // A card whose download failed can still carry its web address. Counting that as absent makes
    // the next local load try again.
    if (path.isEmpty() || path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}
}  // namespace

// A given store is copied; without one the service opens its own on the shared database.
LockImagesService::LockImagesService(Sink sink, data::CustomerStore* store)
    : sink_(std::move(sink)), store_(store ? *store : data::CustomerStore(DatabaseHelper::instance()))
{
}

QString LockImagesService::imagesFolder()
{
    // Without a database folder the pictures go below the home directory. The folder is created on
    // demand, and an existing one is left as it is.
    const QString base = DatabaseHelper::folder();
    const QString folder = QDir(base.isEmpty() ? QDir::homePath() : base).filePath(QStringLiteral("images"));
    QDir().mkpath(folder);
    return folder;
}

QString LockImagesService::generateRandomString(int length)
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += alphabet.at(static_cast<int>(RandomSource::instance().nextBounded(alphabet.size())));
    return out;
}

// True for an empty list, which is why loadLocal() tests for that separately. A card without a
// picture address counts as not present.
bool LockImagesService::allPicturesPresent(const Cards& cards)
{
    for (const auto& card : cards)
        if (!pictureExists(localPath(card)))
            return false;
    return true;
}

void LockImagesService::publish(Cards cards)
{
    if (sink_.setLockImages)
        sink_.setLockImages(std::move(cards));
}

QCoro::Task<LockImagesService::Cards> LockImagesService::readStored()
{
    data::CustomerStore store = store_;  // outlives the service while the read runs
    auto read = store.getEmployeeLockImages();
    const auto stored = co_await std::move(read);
    // A failed read becomes an exception, so the callers handle it in the same catch as their
    // other failures.
    if (!stored.ok())
        throw std::runtime_error(stored.error().message.toStdString());
    Cards cards;
    for (const auto& card : *stored)
        cards << card;
    co_return cards;
}

QCoro::Task<> LockImagesService::getEmployeeLockImagesListInLocal() { co_await loadLocal(true); }

QCoro::Task<> LockImagesService::loadLocal(bool mayDownload)
{
    // The copied pointer keeps the flag readable after the service itself is gone.
    const std::shared_ptr<bool> alive = alive_;
    if (sink_.setLoading)
        sink_.setLoading(true);
    bool complete = false;
    try {
        const Cards stored = co_await readStored();
        if (!*alive)
            co_return;
        publish(stored);
        complete = !stored.isEmpty() && allPicturesPresent(stored);
    } catch (const std::exception& e) {
        AppErrors::report(e, kLocalSource, ErrorSeverity::recoverable);
    }
    // Also reached when reading the store failed, because `complete` is then still false.
    if (!complete && mayDownload && *alive)
        co_await getEmployeeLockImagesList();  // reads back without downloading again
    // The nested load has cleared the flag already if it ran; this covers the paths on which the
    // fetch returned early.
    if (*alive && sink_.setLoading)
        sink_.setLoading(false);
}

QCoro::Task<> LockImagesService::getEmployeeLockImagesList()
{
    const std::shared_ptr<bool> alive = alive_;
    if (Session::instance().authToken.isEmpty()) {
        // Not signed in to the account: the back office would refuse, and asking anyway sends
        // the till back to the brand-code screen. The stored cards stay.
        qDebug().noquote() << "lock cards: not signed in, no card set asked for";
        co_return;
    }
    try {
        auto call = AuthApi::getLockCharSet(nullptr);
        const ApiResponse answer = co_await std::move(call);
        if (!*alive)
            co_return;
        // A null or an empty string means that no set came. An empty JSON list is different: it
        // passes on to the write and the cleanup.
        const bool empty = answer.data.is_null() || (answer.data.is_string() && answer.data.get<std::string>().empty());
        if (!answer.status || empty) {
            // Offline or refused: the stored cards stay as they are.
            qDebug().noquote() << "lock cards: no card set from the back office:" << answer.message;
            co_return;
        }
        if (!answer.data.is_array())
            throw std::runtime_error("the card set is not a JSON list");

        // The pictures stored so far, by card value: kept when a new one cannot be fetched.
        QHash<QString, QString> previous;
        // Read before anything is written, while the store still names the old files. If this
        // fails, the whole update stops with nothing changed.
        const Cards stored = co_await readStored();
        if (!*alive)
            co_return;
        // Only files that still exist are worth falling back on.
        for (const auto& card : stored)
            if (card.characterSeq && pictureExists(localPath(card)))
                previous.insert(*card.characterSeq, localPath(card));

        std::vector<LockCharDetails> cards;
        for (const auto& element : answer.data)
            cards.push_back(LockCharDetails::fromJson(element));
        // The pictures are fetched one after another. A failed one yields no path instead of an
        // exception, so it does not stop the rest; with no earlier file either, the card keeps its
        // web address.
        for (auto& card : cards) {
            if (!card.characterImageUrl)
                continue;
            auto download = downloadImage(*card.characterImageUrl, QString::fromLatin1(kCardPrefix));
            const std::optional<QString> path = co_await std::move(download);
            if (!*alive)
                co_return;
            // The card names the picture saved on the till (or the one kept from before).
            if (path)
                card = card.copyWith([&path](LockCharDetails& c) { c.characterImageUrl = *path; });
            else if (card.characterSeq && previous.contains(*card.characterSeq))
                card = card.copyWith([&](LockCharDetails& c) { c.characterImageUrl = previous.value(*card.characterSeq); });
        }
        data::CustomerStore store = store_;  // outlives the service while the write runs
        auto write = store.insertTableEmployeeLockImages(cards);
        const auto written = co_await std::move(write);
        if (!*alive)
            co_return;
        // Throwing here skips the cleanup below, since the stored cards may still name the old
        // files.
        if (!written.ok())
            throw std::runtime_error(written.error().message.toStdString());
        Cards kept;
        for (const auto& card : cards)
            kept << card;
        // Safe to run only after the write succeeded: from then on the old files are no longer
        // referenced by the store.
        removeUnusedCardPictures(kept);
    } catch (const std::exception& e) {
        AppErrors::report(e, kListSource, ErrorSeverity::recoverable);
        co_return;
    }
    // Publishes what the store really holds, not the list built above.
    co_await loadLocal(false);
}

void LockImagesService::removeUnusedCardPictures(const Cards& kept)
{
    QStringList used;
    for (const auto& card : kept)
        used << localPath(card);
    removeUnusedPictures(QString::fromLatin1(kCardPrefix), used);
}

void LockImagesService::removeUnusedPictures(const QString& prefix, const QStringList& kept)
{
    QSet<QString> used;
    // Both sides are compared as absolute paths, so a different spelling of the folder does not
    // make a used file look unused.
    for (const QString& path : kept)
        if (!path.isEmpty())
            used.insert(QFileInfo(path).absoluteFilePath());
    QDir folder(imagesFolder());
    // The prefix limits the deletion to one kind of picture; an empty prefix would match all files
    // in the folder.
    const QStringList pattern{prefix + QLatin1Char('*')};
    for (const QFileInfo& file : folder.entryInfoList(pattern, QDir::Files))
        if (!used.contains(file.absoluteFilePath()))
            QFile::remove(file.absoluteFilePath());
}

// Both strings are taken by value, because the coroutine needs them after its awaits. A caller
// sees each failure as an empty result.
QCoro::Task<std::optional<QString>> LockImagesService::downloadImage(QString url, QString prefix)
{
    try {
        const bool direct = co_await NetworkGate::checkDirect();
        if (!direct)
            co_return std::nullopt;
        const QUrl address(url.trimmed());
        const QString scheme = address.scheme().toLower();
        if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            qDebug().noquote() << "Image download failed: not a web address";
            co_return std::nullopt;
        }
        HttpOutcome outcome;
        // The next try starts at once, without a pause, and `outcome` keeps the last result for
        // the checks below.
        for (int attempt = 1; attempt <= kPictureTries; ++attempt) {
            auto exchange = httpExchange(pictureClient(), "GET", address.toString(), {}, {}, kDownloadTimeoutMs);
            outcome = co_await std::move(exchange);
            if (!worthRetrying(outcome))
                break;
        }
        if (!outcome.answered() || outcome.status != 200) {
            qDebug().noquote() << "Image download failed:"
                               << (outcome.answered() ? QString::number(outcome.status) : outcome.errorText);
            co_return std::nullopt;
        }
        // The size is known only after the body has arrived, so this limits what is stored, not
        // what is transferred.
        if (outcome.body.size() > kLargestPictureBytes) {
            qDebug().noquote() << "Image download failed: picture too large";
            co_return std::nullopt;
        }
        // A fresh random name keeps the new file from replacing one that the stored cards still
        // name, so an update that breaks off leaves the old set usable.
        const QString name = prefix + generateRandomString(16) + QLatin1Char('.') + extensionFor(address);
        const QString path = QDir(imagesFolder()).filePath(name);
        // QSaveFile writes to a temporary file and renames it in commit(), so a failed write
        // leaves no half picture under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(outcome.body) != outcome.body.size() || !file.commit())
            throw std::runtime_error(("the picture could not be written: " + file.errorString()).toStdString());
        co_return path;
    } catch (const std::exception& e) {
        AppErrors::report(e, kDownloadSource, ErrorSeverity::recoverable);
    }
    co_return std::nullopt;
}

}  // namespace tabrune
