#pragma once
// The application's side of the secure-storage plug-in: texts kept in the operating
// system's secure storage, reached by channel name.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune {

struct SecureRead {
    bool ok = false;
    std::optional<QString> value;  // none: nothing stored under the key
    QString error;
};

class SecureStore {
public:
    static QCoro::Task<SecureRead> read(QString key);
    // Empty error text on success.
    static QCoro::Task<QString> write(QString key, QString value);
    static QCoro::Task<QString> remove(QString key);
};

}  // namespace tabrune
