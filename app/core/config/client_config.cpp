#include "core/config/client_config.h"

#include "core/config/app_string.h"
#include "core/config/constant.h"
#include "core/network/app_url.h"

#ifndef TABRUNE_API_BASE_URL
#define TABRUNE_API_BASE_URL "https://api.kelvor.com"
#endif
#ifndef TABRUNE_WEB_BASE_URL
#define TABRUNE_WEB_BASE_URL "https://panel.kelvor.com"
#endif
#ifndef TABRUNE_DEV_API_BASE_URL
#define TABRUNE_DEV_API_BASE_URL "https://dev-api.kelvor.com"
#endif
#ifndef TABRUNE_CLIENT_WORD
#define TABRUNE_CLIENT_WORD "kelvor"
#endif
#ifndef TABRUNE_APP_VERSION
#define TABRUNE_APP_VERSION "0.0.0"
#endif

namespace tabrune {

namespace {
QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
}  // namespace

QString KelvorConfig::baseUrl() const { return withoutTrailingSlash(QStringLiteral(TABRUNE_API_BASE_URL)); }
QString KelvorConfig::panelUrl() const { return withoutTrailingSlash(QStringLiteral(TABRUNE_WEB_BASE_URL)); }
QString KelvorConfig::developmentBaseUrl() const
{
    return withoutTrailingSlash(QStringLiteral(TABRUNE_DEV_API_BASE_URL));
}
// Asset folders, the database file and the crash-report flavour use the word in lower case.
QString KelvorConfig::clientWord() const { return QStringLiteral(TABRUNE_CLIENT_WORD).trimmed().toLower(); }

QString builtAppVersion() { return QStringLiteral(TABRUNE_APP_VERSION); }

void applyClientConfig(const ClientConfig& config)
{
    AppUrl::baseLive = config.baseUrl();
    AppUrl::BASE1 = config.panelUrl();
    AppUrl::baseDevelopment = config.developmentBaseUrl();
    Constant::setClient(config.clientWord());
    Constant::appTypeValue = QStringLiteral("PosApp");
    AppString::init(config.clientWord());
}

}  // namespace tabrune
