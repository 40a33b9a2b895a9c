/*
 * Turns the build options and one environment variable into the shared addresses and names the
 * rest of the till reads. applyClientConfig is the entry: it stores the edition's two bases, lets
 * an accepted override replace both, then sets the development base and the client word.
 * readBackOfficeOverride only judges the text it is given and changes no state, so it can be tried
 * with any value without touching the environment.
 */
#include "core/config/client_config.h"

#include "core/config/app_string.h"
#include "core/config/constant.h"
#include "core/errors/app_errors.h"
#include "core/network/app_url.h"

#include <QUrl>

#ifndef TABRUNE_API_BASE_URL
// Used only when the build does not define the option. A replacement must be a quoted string
// literal, because QStringLiteral accepts nothing else.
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
// Removes every trailing slash, not just one: "host/api//" becomes "host/api". An empty text ends
// the loop at once.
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

BackOfficeOverride readBackOfficeOverride(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    // A refusal leaves base empty, which is how applyClientConfig knows to keep the edition's
    // addresses. The three values go into one arg call, so a "%3" inside the user's text is not
    // itself replaced.
    auto refuse = [&](const QString& why) {
        return BackOfficeOverride{{}, QStringLiteral("%1 \"%2\" is not used: %3")
                                          .arg(QLatin1String(kBackOfficeUrlVariable), text, why)};
    };
    // Strict mode rejects a malformed address instead of quietly repairing it into a different
    // one.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return refuse(QStringLiteral("not an absolute address"));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return refuse(QStringLiteral("only http and https addresses are accepted"));
    // A bare "?" or "#" at the end also counts as a query or fragment and is refused.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return refuse(QStringLiteral("an address with a user, query or fragment is not an API base"));
    if (scheme == QLatin1String("http")) {
        if (!AppUrl::isLoopbackHost(url.host()))
            return refuse(QStringLiteral("plain http is accepted only on this machine (127.0.0.1); use https"));
    }
    // The slashes are removed after encoding, so an address whose whole path is "/" ends at its
    // host or port.
    return {withoutTrailingSlash(url.toString(QUrl::FullyEncoded)), {}};
}

void applyClientConfig(const ClientConfig& config)
{
    AppUrl::baseLive = config.baseUrl();
    AppUrl::BASE1 = config.panelUrl();
    // An unset variable reads as an empty text, which gives neither base nor problem, so both
    // branches below are skipped and nothing is reported.
    const BackOfficeOverride chosen = readBackOfficeOverride(qEnvironmentVariable(kBackOfficeUrlVariable));
    if (!chosen.base.isEmpty()) {
        // The web-panel pages come from the back office this run is pointed at, not the edition's.
        AppUrl::baseLive = chosen.base;
        AppUrl::BASE1 = chosen.base;
    } else if (!chosen.problem.isEmpty())
        AppErrors::report(chosen.problem, {}, QStringLiteral("applyClientConfig"), ErrorSeverity::recoverable);
    // Set whatever the override chose, so it stays the edition's own development address.
    AppUrl::baseDevelopment = config.developmentBaseUrl();
    Constant::setClient(config.clientWord());
    Constant::appTypeValue = QStringLiteral("PosApp");
    // Must receive the same word as Constant, since both build asset paths from it.
    AppString::init(config.clientWord());
}

}  // namespace tabrune
