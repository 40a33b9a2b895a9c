/*
 * Keeps non-fatal error reports on the machine, in a list in memory and in a file of JSON lines. A
 * "recordError" call is stamped with the time and the current custom keys, then append() shortens
 * it, stores it in memory and writes it to the file, moving a full file aside first. The channel
 * handler and the helpers share one State, which configurePushCore resets. "initializeApp" has to
 * come before the other calls, except "recordedErrors", which answers at any time.
 */
#include "plugins/push_core_plugin.h"

#include "plugins/native_plugins.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QVariantMap>

#include <sys/stat.h>

namespace tabrune::host {

namespace {
using engine::ChannelReply;
using engine::ReplyFn;

struct State {
    QString reportFile;
    qint64 maxFileBytes = kReportFileMaxBytes;
    bool initialized = false;
    bool collectionEnabled = false;
    QVariantMap customKeys;
    QVariantList records;
};

State& state()
{
    static State s;
    return s;
}

QString reportFile()
{
    if (!state().reportFile.isEmpty())
        return state().reportFile;
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/tabrune");
    return base + QStringLiteral("/crash-reports.jsonl");
}

// Shortens the copy it is given. A stack of 5000 characters becomes its first 4096 plus the
// ellipsis, 4097 in all; a text of exactly 4096 stays whole. A missing field reads as empty text
// and is not added.
QVariantMap cut(QVariantMap record)
{
    for (const char* name : {"error", "stack"}) {
        const QString key = QString::fromLatin1(name);
        const QString text = record.value(key).toString();
        if (text.size() > kMaxReportTextChars)
            record.insert(key, text.left(kMaxReportTextChars) + QStringLiteral("…"));
    }
    return record;
}

void append(const QVariantMap& given)
{
    auto& s = state();
    const QVariantMap record = cut(given);
    // Memory comes first, so "recordedErrors" still gives the report when the file cannot be
    // opened. The list keeps the newest 500.
    s.records.append(record);
    while (s.records.size() > 500)
        s.records.removeFirst();
    const QString path = reportFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The compact form has no line breaks of its own, which keeps one report to one line.
    const QByteArray line = QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact) + '\n';
    const QFileInfo info(path);
    // The size is checked with the new line included. With a cap of 1000 bytes, a file of 900 and
    // a line of 150 give 1050, so the file is moved aside and the line starts a new one; a line of
    // 100 gives exactly 1000 and is still appended. An empty or missing file has nothing to move.
    if (info.exists() && info.size() > 0 && info.size() + line.size() > s.maxFileBytes) {
        const QString aside = rotatedReportFile(path);
        // QFile::rename does not overwrite, so the older file has to go first.
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            QFile::remove(path);  // never grow past the cap, even when the file cannot be moved
    }
    QFile file(path);
    // Must be read before open(), which creates the file.
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append))
        return;
    if (!existed)
        ::chmod(QFile::encodeName(path).constData(), 0600);
    file.write(line);
}
}  // namespace

void configurePushCore(const QString& file, qint64 maxFileBytes)
{
    // The reset comes first, since it would otherwise wipe the two settings made below.
    state() = State{};
    state().reportFile = file;
    state().maxFileBytes = maxFileBytes;
}

QString rotatedReportFile(const QString& reportFile)
{
    return reportFile + QStringLiteral(".1");
}

void registerPushCorePlugin(engine::PluginRegistrar* registrar)
{
    registrar->setMethodHandler(
        QString::fromLatin1(channels::kPushCore), [](const QString& method, const QVariant& arguments, ReplyFn reply) {
            auto& s = state();
            const QVariantMap args = arguments.toMap();
            if (method == QLatin1String("initializeApp")) {
                s.initialized = true;
                reply(ChannelReply::success());
            } else if (method == QLatin1String("recordedErrors")) {
                reply(ChannelReply::success(s.records));
            } else if (!s.initialized) {
                // This branch stands before the remaining names, so until "initializeApp" even an
                // unknown method gets "no-app" rather than "not implemented".
                reply(ChannelReply::error(QStringLiteral("no-app"), QStringLiteral("push service not initialised")));
            } else if (method == QLatin1String("setCrashCollectionEnabled")) {
                s.collectionEnabled = args.value(QStringLiteral("enabled")).toBool();
                reply(ChannelReply::success());
            } else if (method == QLatin1String("setCustomKey")) {
                const QString key = args.value(QStringLiteral("key")).toString();
                if (key.isEmpty()) {
                    reply(ChannelReply::error(QStringLiteral("argument"), QStringLiteral("no key")));
                    return;
                }
                s.customKeys.insert(key, args.value(QStringLiteral("value")).toString());
                reply(ChannelReply::success());
            } else if (method == QLatin1String("recordError")) {
                QVariantMap record = args;
                // The three inserts replace fields of the same name sent by the caller. The custom
                // keys go in as a copy, so keys set later do not alter earlier reports.
                record.insert(QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
                record.insert(QStringLiteral("customKeys"), s.customKeys);
                record.insert(QStringLiteral("fatal"), false);
                append(record);
                reply(ChannelReply::success());
            } else {
                reply(ChannelReply::notImplemented());
            }
        });
}

}  // namespace tabrune::host
