#include "support/temp_home.h"

#include <QDir>
#include <QStandardPaths>

namespace tabrune::test {

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_DOCUMENTS_DIR"};
}

TempHome::TempHome()
{
    for (const char* name : kVariables)
        saved_[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    const QString root = dir_.path();
    QDir(root).mkpath(QStringLiteral("Documents"));
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral(".local/share"));
    QDir(root).mkpath(QStringLiteral(".cache"));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + QStringLiteral("/Documents")).toUtf8());
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : saved_) {
        if (value.first)
            qputenv(name.constData(), value.second);
        else
            qunsetenv(name.constData());
    }
}

QString TempHome::documents() const { return dir_.filePath(QStringLiteral("Documents")); }
QString TempHome::config() const { return dir_.filePath(QStringLiteral(".config")); }

}  // namespace tabrune::test
