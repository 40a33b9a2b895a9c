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

void append(const QVariantMap& record)
{
    auto& s = state();
    s.records.append(record);
    while (s.records.size() > 500)
        s.records.removeFirst();
    const QString path = reportFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append))
        return;
    if (!existed)
        ::chmod(QFile::encodeName(path).constData(), 0600);
    file.write(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact) + '\n');
}
}  // namespace

void configurePushCore(const QString& file)
{
    state() = State{};
    state().reportFile = file;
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
