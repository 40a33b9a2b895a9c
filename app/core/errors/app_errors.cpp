#include "core/errors/app_errors.h"

#include "core/platform/channel_names.h"
#include "core/platform/platform_channels.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QVariantMap>

#include <execinfo.h>

#include <algorithm>

namespace tabrune {

QString toString(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::expected: return QStringLiteral("ErrorSeverity.expected");
    case ErrorSeverity::recoverable: return QStringLiteral("ErrorSeverity.recoverable");
    case ErrorSeverity::critical: return QStringLiteral("ErrorSeverity.critical");
    }
    return QStringLiteral("ErrorSeverity.recoverable");
}

// ---- SecretRedactor ----

SecretRedactor& SecretRedactor::instance()
{
    static SecretRedactor redactor;
    return redactor;
}

void SecretRedactor::remember(const QString& name, const QString& value)
{
    // Earlier values of a name stay masked too (a renewed token may still sit in an old
    // answer); the oldest go once a name has more than eight.
    if (value.size() < 4)
        return;
    for (const auto& entry : secrets_)
        if (entry.first == name && entry.second == value)
            return;
    secrets_.emplace_back(name, value);
    const auto count = std::count_if(secrets_.begin(), secrets_.end(), [&](const auto& e) { return e.first == name; });
    if (count > 8)
        secrets_.erase(std::find_if(secrets_.begin(), secrets_.end(), [&](const auto& e) { return e.first == name; }));
}

void SecretRedactor::forget(const QString& name)
{
    std::erase_if(secrets_, [&](const auto& entry) { return entry.first == name; });
}

namespace {
const QString kRedacted = QStringLiteral("[redacted]");

// Field names whose values are secrets wherever they appear (JSON, headers, queries).
const QString kSecretFields = QStringLiteral(
    "authorization|refreshToken|secretKey|accessToken|token|password|passcode|pin|pairingPin|"
    "apiKey|api_key|x-api-key|authKey|clientSecret|client_secret|merchantKey|terminalKey|secret|lockCode|auth");

const QRegularExpression& jsonFieldPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)").arg(kSecretFields),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& headerPattern()
{
    static const QRegularExpression re(QStringLiteral("\\b((?:%1)\\s*[:=]\\s*)([^\\s,&;\"]+)").arg(kSecretFields),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
}  // namespace

QString SecretRedactor::redact(QString text) const
{
    for (const auto& [name, value] : secrets_)
        text.replace(value, kRedacted);
    text.replace(jsonFieldPattern(), QStringLiteral("\\1\"%1\"").arg(kRedacted));
    text.replace(headerPattern(), QStringLiteral("\\1%1").arg(kRedacted));
    return text;
}

// ---- AppErrors ----

namespace {
// The name of a frame's address. Naming (a search of the loaded libraries' symbols) costs
// milliseconds where taking the stack costs microseconds, and the same few paths report again
// and again (a peer that sends malformed requests): names are kept per address.
QString frameName(void* frame)
{
    static QMutex lock;
    static QHash<void*, QString> names;
    const QMutexLocker locked(&lock);
    if (const auto it = names.constFind(frame); it != names.constEnd())
        return it.value();
    QString name;
    if (char** symbols = ::backtrace_symbols(&frame, 1)) {
        name = QString::fromLocal8Bit(symbols[0]);
        ::free(symbols);
    }
    if (names.size() >= 4096)
        names.clear();
    names.insert(frame, name);
    return name;
}

QString currentStack()
{
    void* frames[32];
    const int n = ::backtrace(frames, 32);
    QStringList lines;
    for (int i = 2; i < n; ++i)  // skip this helper and report()
        lines << frameName(frames[i]);
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<> sendRecord(QVariantMap record)
{
    // The answer (no service, refused record) is ignored: reporting never fails the caller.
    co_await PlatformChannels::instance().invoke(QString::fromLatin1(channels::kPushCore),
                                                 QStringLiteral("recordError"), record);
}
}  // namespace

Observable<int>& AppErrors::failureCount()
{
    static Observable<int> count(0);
    return count;
}

void AppErrors::resetForTests() { failureCount().set(0); }

void AppErrors::report(const QString& error, const QString& stack, const QString& source, ErrorSeverity severity,
                       bool surfaceToUser)
{
    try {
        if (severity != ErrorSeverity::expected) {
            const auto& redactor = SecretRedactor::instance();
            QVariantMap record{
                {QStringLiteral("error"), redactor.redact(error)},
                {QStringLiteral("stack"), redactor.redact(stack.trimmed().isEmpty() ? currentStack() : stack)},
                {QStringLiteral("reason"), source},
                {QStringLiteral("severity"), toString(severity)},
                {QStringLiteral("fatal"), false},
            };
            sendRecord(std::move(record));  // not awaited
        }
    } catch (...) {
    }
    try {
        if (severity == ErrorSeverity::critical && surfaceToUser)
            failureCount().set(failureCount().get() + 1);
    } catch (...) {
    }
}

void AppErrors::report(const std::exception& error, const QString& source, ErrorSeverity severity, bool surfaceToUser)
{
    report(QString::fromLocal8Bit(error.what()), {}, source, severity, surfaceToUser);
}

QCoro::Task<> AppErrors::initCrashlytics(QList<std::pair<QString, QVariant>> customKeys)
{
    auto& ch = PlatformChannels::instance();
    const QString channel = QString::fromLatin1(channels::kPushCore);
    QVariantMap enable;
    enable.insert(QStringLiteral("enabled"), true);
    const auto enabled = co_await ch.invoke(channel, QStringLiteral("setCrashCollectionEnabled"), enable);
    if (!enabled.ok())
        co_return;
    for (const auto& entry : customKeys) {
        // A key that cannot be set is skipped; the next one is still set.
        QVariantMap args;
        args.insert(QStringLiteral("key"), entry.first);
        args.insert(QStringLiteral("value"), entry.second.toString());
        co_await ch.invoke(channel, QStringLiteral("setCustomKey"), args);
    }
}

void AppErrors::reportFrameworkError(const QString& error, const QString& stack, const QString& library)
{
    try {
        report(error, stack, library, ErrorSeverity::critical);
    } catch (...) {
    }
}

}  // namespace tabrune
