#pragma once
// The configuration of one edition of the till, chosen when the program is built.

#include <QRgb>
#include <QString>

namespace tabrune {

class ClientConfig {
public:
    virtual ~ClientConfig() = default;
    // The back-office API base: an https address of the API host, no trailing slash.
    virtual QString baseUrl() const = 0;
    // The base of the restaurant's web panel.
    virtual QString panelUrl() const = 0;
    // The client word of the edition (asset folders, database name, crash-report flavour).
    virtual QString clientWord() const = 0;
    // The edition's main colour (buttons, title bands, toasts), as ARGB.
    virtual QRgb mainColor() const = 0;
    // The development server's API base: sub-page bars show a "DEV" corner banner while the
    // API base is this address.
    virtual QString developmentBaseUrl() const = 0;
};

// The edition built into this program: its addresses come from the build options
// TABRUNE_API_BASE_URL, TABRUNE_WEB_BASE_URL, TABRUNE_DEV_API_BASE_URL and TABRUNE_CLIENT_WORD.
class KelvorConfig final : public ClientConfig {
public:
    QString baseUrl() const override;
    QString panelUrl() const override;
    QString clientWord() const override;
    QRgb mainColor() const override { return 0xFF34A853; }
    QString developmentBaseUrl() const override;
};

// The application version recorded at start ("4.0.9+75"), sent as the "appVersion" header.
QString builtAppVersion();

// The environment variable read at start that points this run of the till at another back
// office (a local one for trying the till, or a real account), in place of the edition's API base.
inline constexpr char kBackOfficeUrlVariable[] = "TABRUNE_BACK_OFFICE_URL";

// What the variable's value asks for. `base` is the API base to use (no trailing slash), empty
// when the value is blank or refused; `problem` says why a non-blank value was refused. Accepted:
// an absolute https address, or an http address on the loopback host (127.0.0.0/8, ::1,
// "localhost"), since the API token must not cross a network in the clear; no user, query or
// fragment.
struct BackOfficeOverride {
    QString base;
    QString problem;
};
BackOfficeOverride readBackOfficeOverride(const QString& value);

// Applies an edition: the two bases and the development base into AppUrl, the client word and app type into Constant
// and AppString. An accepted TABRUNE_BACK_OFFICE_URL replaces the API base and the web-panel base
// (the back office it names serves the panel's pages); a refused one is reported and the
// edition's bases stay.
void applyClientConfig(const ClientConfig& config);

}  // namespace tabrune
