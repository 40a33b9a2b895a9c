#pragma once
// A temporary home for one test: HOME and the XDG folders point into a fresh folder, so the
// till's documents, settings and secure files land there and vanish afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace tabrune::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString documents() const;  // created
    QString config() const;     // created
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::pair<bool, QByteArray>> saved_;
};

}  // namespace tabrune::test
