/*
 * Reads, writes and deletes named secrets, either in the system keyring or in one JSON file. The
 * first such call starts the choice between the two: decideBackend probes the keyring, and calls
 * made meanwhile wait in a queue. Once decided() has stored the choice it sends the queued calls
 * on through dispatch(), which later calls reach directly. The choice then holds until
 * configureSecureStorage is called. File calls reply before they return, while keyring calls reply
 * when their job finishes, which needs the event loop.
 */
#include "plugins/secure_storage_plugin.h"

#include "plugins/native_plugins.h"

#include <qt6keychain/keychain.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

#include <sys/stat.h>

#include <deque>
#include <memory>

namespace tabrune::host {

namespace {
using engine::ChannelReply;
using engine::ReplyFn;

SecureStorageOptions& options()
{
    static SecureStorageOptions o;
    return o;
}

QString folder()
{
    if (!options().fileFolder.isEmpty())
        return options().fileFolder;
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config/tabrune");
    return base;
}

QString filePath() { return folder() + QLatin1Char('/') + QLatin1String(kSecureStoreFileName); }

// ---- file backend ----

struct FileResult {
    // A default-made result means success; error carries text only when ok is false.
    bool ok = true;
    QString error;
};

// A missing file is an empty store, not a failure, so the first write can create it.
FileResult loadFile(QJsonObject& out)
{
    QFile file(filePath());
    if (!file.exists()) {
        out = {};
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("cannot open the secure store")};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Content that is not a JSON object, an empty file included, is an error. As fileCall stops
    // there, a write never replaces a damaged store with a nearly empty one.
    if (!doc.isObject())
        return {false, QStringLiteral("the secure store is damaged")};
    out = doc.object();
    return {};
}

// Replaces the whole file. QSaveFile writes to a temporary file and puts it in place only in
// commit(), so a failure on the way leaves the previous store as it was.
FileResult saveFile(const QJsonObject& object)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return {false, QStringLiteral("cannot create the secure store folder")};
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("cannot write the secure store")};
    // Only the user may read or write it, from the moment it exists.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // commit() also reports a failed write(), which is why the result of write() is not checked by
    // itself.
    if (!file.commit())
        return {false, QStringLiteral("cannot write the secure store")};
    ::chmod(QFile::encodeName(filePath()).constData(), 0600);
    return {};
}

// The file is loaded again for each call, so nothing is cached between calls. A write or delete
// loads all entries, changes one and saves them all.
void fileCall(const QString& method, const QString& key, const QString& value, const ReplyFn& reply)
{
    QJsonObject object;
    if (auto r = loadFile(object); !r.ok) {
        reply(ChannelReply::error(QStringLiteral("storage"), r.error));
        return;
    }
    if (method == QLatin1String("read")) {
        // An absent key gives a null value, which the caller can tell from a stored empty text.
        const auto it = object.constFind(key);
        reply(ChannelReply::success(it == object.constEnd() ? QVariant() : QVariant(it->toString())));
        return;
    }
    // The channel handler lets only "read", "write" and "delete" through, so what is left here is
    // "delete". Removing an absent key changes nothing and still succeeds.
    if (method == QLatin1String("write"))
        object.insert(key, value);
    else
        object.remove(key);
    const auto r = saveFile(object);
    reply(r.ok ? ChannelReply::success() : ChannelReply::error(QStringLiteral("storage"), r.error));
}

// ---- keyring backend ----

enum class Backend { Undecided, Deciding, Keyring, File };

// One call with its reply, held by value so that it can outlive the channel handler while the
// choice is open.
struct PendingCall {
    QString method;
    QString key;
    QString value;
    ReplyFn reply;
};

struct KeyringState {
    Backend backend = Backend::Undecided;
    std::deque<PendingCall> waiting;  // calls made while the backend is being decided
    QString decidedFor;               // the folder the decision was made for
};

KeyringState& keyring()
{
    static KeyringState s;
    return s;
}

// Starts one job and returns at once; the job's finished signal brings the reply. Jobs delete
// themselves afterwards, so nothing here keeps or frees them.
void keyringCall(const PendingCall& call)
{
    const QString service = options().service;
    if (call.method == QLatin1String("read")) {
        auto* job = new QKeychain::ReadPasswordJob(service);
        // With the fallback off, a job fails when there is no keyring instead of using plain-text
        // settings. Each job needs this set.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        job->setKey(call.key);
        // The reply is copied into the handler because the call it came from may be gone before
        // the job finishes.
        QObject::connect(job, &QKeychain::Job::finished, [reply = call.reply](QKeychain::Job* j) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
            if (read->error() == QKeychain::NoError)
                reply(ChannelReply::success(read->textData()));
            else if (read->error() == QKeychain::EntryNotFound)
                reply(ChannelReply::success(QVariant()));
            else
                reply(ChannelReply::error(QStringLiteral("keyring"), read->errorString()));
        });
        job->start();
    } else if (call.method == QLatin1String("write")) {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        job->setKey(call.key);
        job->setTextData(call.value);
        QObject::connect(job, &QKeychain::Job::finished, [reply = call.reply](QKeychain::Job* j) {
            reply(j->error() == QKeychain::NoError ? ChannelReply::success()
                                                   : ChannelReply::error(QStringLiteral("keyring"), j->errorString()));
        });
        job->start();
    } else {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        job->setKey(call.key);
        QObject::connect(job, &QKeychain::Job::finished, [reply = call.reply](QKeychain::Job* j) {
            // Deleting an entry that does not exist counts as done, which matches the file
            // backend.
            const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
            reply(ok ? ChannelReply::success() : ChannelReply::error(QStringLiteral("keyring"), j->errorString()));
        });
        job->start();
    }
}

// Every state but Keyring leads to the file, so this must be called only once the choice is made.
void dispatch(const PendingCall& call)
{
    if (keyring().backend == Backend::Keyring)
        keyringCall(call);
    else
        fileCall(call.method, call.key, call.value, call.reply);
}

void decided(Backend backend)
{
    auto& s = keyring();
    // The choice is stored before the queue is sent on, since dispatch() reads it. The queue is
    // moved out first because a file call replies at once, and that reply may make a new storage
    // call; it then goes straight to dispatch() instead of changing the list being walked. Calls
    // are started in the order they came.
    s.backend = backend;
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (const auto& call : waiting)
        dispatch(call);
}

// A keyring answers when a read of an absent probe entry comes back as "not found" (or
// found). No session bus, no service, or no answer within 3 s: the file is used.
void decideBackend()
{
    auto& s = keyring();
    // Set before the probe starts, so that calls arriving meanwhile are queued and do not start a
    // second probe.
    s.backend = Backend::Deciding;
    // An unset variable counts as empty. This path decides at once, before decideBackend returns.
    if (!options().tryKeyring || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        decided(Backend::File);
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(options().service);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(QStringLiteral("__probe__"));
    // Shared by the probe and the timer, whichever comes first. If the probe answers after 1 s,
    // the timer finds the flag set at 3 s and does nothing; if the timer comes first, a probe
    // answer at 5 s is ignored and the file stays in use. Without the flag the later one would
    // change the backend after calls had already used the other.
    auto settled = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, [settled](QKeychain::Job* j) {
        if (*settled)
            return;
        *settled = true;
        const bool answers = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        decided(answers ? Backend::Keyring : Backend::File);
    });
    QTimer::singleShot(3000, [settled] {
        if (*settled)
            return;
        *settled = true;
        decided(Backend::File);
    });
    job->start();
}
}  // namespace

void configureSecureStorage(const SecureStorageOptions& newOptions)
{
    options() = newOptions;
    // Returning to Undecided makes the next storage call choose again under the new options.
    // Entries are not carried from one backend to the other.
    keyring().backend = Backend::Undecided;
}

void registerSecureStoragePlugin(engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(QString::fromLatin1(channels::kSecureStorage),
                                [](const QString& method, const QVariant& arguments, ReplyFn reply) {
                                    const QVariantMap args = arguments.toMap();
                                    if (method == QLatin1String("backend")) {
                                        // Only reports the state and does not start the choice;
                                        // while the probe is running the answer is still
                                        // "undecided".
                                        const auto b = keyring().backend;
                                        reply(ChannelReply::success(b == Backend::Keyring ? QStringLiteral("keyring")
                                                                    : b == Backend::File  ? QStringLiteral("file")
                                                                                          : QStringLiteral("undecided")));
                                        return;
                                    }
                                    if (method != QLatin1String("read") && method != QLatin1String("write") &&
                                        method != QLatin1String("delete")) {
                                        reply(ChannelReply::notImplemented());
                                        return;
                                    }
                                    const QString key = args.value(QStringLiteral("key")).toString();
                                    // An empty key is refused here, before the choice starts, so
                                    // neither backend is given one.
                                    if (key.isEmpty()) {
                                        reply(ChannelReply::error(QStringLiteral("argument"), QStringLiteral("no key")));
                                        return;
                                    }
                                    PendingCall call{method, key, args.value(QStringLiteral("value")).toString(),
                                                     std::move(reply)};
                                    auto& s = keyring();
                                    if (s.backend == Backend::Undecided) {
                                        // Queued before decideBackend() runs, because that may
                                        // settle on the file at once and empty the queue. A call
                                        // added afterwards would be left there without a reply.
                                        s.waiting.push_back(std::move(call));
                                        decideBackend();
                                    } else if (s.backend == Backend::Deciding) {
                                        s.waiting.push_back(std::move(call));
                                    } else {
                                        dispatch(call);
                                    }
                                });
}

}  // namespace tabrune::host
