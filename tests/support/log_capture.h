#pragma once
// The till's debug and warning lines, collected while a test looks at them.

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace tabrune::test {

// Collects the till's debug and warning lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tabrune.*.debug=true"));
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    QString all() const { return lines().join(QLatin1Char('\n')); }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (LogCapture* capture = current()) {
            QMutexLocker lock(&capture->mutex_);
            capture->lines_ << message;
        }
    }
    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace tabrune::test
