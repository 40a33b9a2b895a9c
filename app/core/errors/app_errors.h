#pragma once
// The one way the till reports a failure: a source tag, a severity, and for everything but
// expected failures a non-fatal crash report. A report never throws and never waits.

#include "core/reactive/observable.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <utility>
#include <vector>

namespace tabrune {

enum class ErrorSeverity { expected, recoverable, critical };

// "ErrorSeverity.expected" and so on.
QString toString(ErrorSeverity severity);

// Keeps secrets out of every text the till writes or sends: the values registered here
// (tokens, passwords, terminal credentials) and the values of well-known secret fields.
class SecretRedactor {
public:
    static SecretRedactor& instance();

    // Registers a secret value under a name; the name's earlier values stay registered (up
    // to eight). Values shorter than 4 characters are not registered: they would mask
    // ordinary text.
    void remember(const QString& name, const QString& value);
    void forget(const QString& name);

    // `text` with every registered secret and every value of a secret-named field replaced
    // by "[redacted]".
    QString redact(QString text) const;

private:
    std::vector<std::pair<QString, QString>> secrets_;
};

class AppErrors {
public:
    // Reports a failure. `error` is the error's text; `stack` may be empty (the reporting
    // call's own stack is used then, as far as the platform can tell it).
    static void report(const QString& error, const QString& stack, const QString& source, ErrorSeverity severity,
                       bool surfaceToUser = false);
    // The same for a caught exception.
    static void report(const std::exception& error, const QString& source, ErrorSeverity severity,
                       bool surfaceToUser = false);

    // Enables crash-report collection and sets the custom keys, each in order. Never fails.
    static QCoro::Task<> initCrashlytics(QList<std::pair<QString, QVariant>> customKeys);

    // The framework's error hook: reported as critical under the library's name.
    static void reportFrameworkError(const QString& error, const QString& stack, const QString& library);

    // Critical failures reported with surfaceToUser; never lowered.
    static Observable<int>& failureCount();

    // Tests: back to a count of 0.
    static void resetForTests();
};

}  // namespace tabrune
