#pragma once
// The restaurant's LAN key and the headers of every till-to-till request.
//
// The key itself never travels. Every till of one restaurant derives it alike with HMAC-SHA256
// from the restaurant's LAN secret, which the back office hands only to a signed-in till (in the
// restaurant detail) and which the till keeps in its secure store, bound to the brand code, the
// brand uuid and the restaurant uuid. Those three are public (typed by staff, answered by the
// brand lookup without a token, served by "/kds-check"); without the secret they give no key, and
// a till without the secret has no key: it refuses every peer and every peer refuses it.
//
// A request carries in "x-pos-key" a one-time proof of the key: the version, a time stamp, a
// random nonce, the SHA-256 of the body and HMAC(key, method, path, query, time, nonce, caller
// id, body digest). The receiver checks the proof when the headers have arrived (so a stranger
// is refused before anything else), accepts a proof once (nonce memory) and only within a time
// window, and refuses the request when the body that arrives is not the one signed. The nonce
// memory lives as long as the process; a proof signed before the receiving server started is
// refused too, so one used before a restart is not taken again after it. It signs its
// answer in the answer's "x-pos-key" with HMAC(key, nonce, body digest), so a caller can tell
// that the peer holds the key before it trusts the answer or sends a token to it.

#include "core/lifecycle/scoped_link.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tabrune::till_sync {

using HeaderPairs = std::vector<std::pair<QByteArray, QByteArray>>;

struct KeyMaterial {
    bool loggedIn = false;
    QString brandCode;
    QString brandUuid;
    QString restaurantUuid;
    // The restaurant's LAN secret from the back office; empty: no key.
    QString lanSecret;
    bool operator==(const KeyMaterial&) const = default;
};

class TillSyncKey {
public:
    // The 32-byte key from the session (sign-in, brand, the LAN secret) and the restaurant of the
    // running start's cart; empty when logged out or when an input is empty.
    static QByteArray current();
    static QByteArray derive(const KeyMaterial& material);
    // The restaurant the key is bound to, asked of the newest live link: the start links its
    // cart's restaurant (a test links its own). None linked: no restaurant, so no key.
    using RestaurantLink = ScopedLink<std::function<QString()>>;
    static QString restaurantUuid();

    // A proof for one request (the "x-pos-key" value) over its method, path, query (as sent,
    // without the "?"), body and caller; empty without a key.
    static QByteArray requestProof(const QByteArray& method, const QByteArray& path, const QByteArray& query,
                                   const QByteArray& body, const QByteArray& callerId);
    // The headers of one till-to-till request, in their fixed order. `nonceOut` receives the
    // proof's nonce, which the answer's signature is checked against.
    static HeaderPairs requestHeaders(const QByteArray& method, const QByteArray& path, const QByteArray& query,
                                      const QByteArray& body, QByteArray* nonceOut = nullptr);
    // The nonce of a proof, empty when it has none.
    static QByteArray nonceOf(const QByteArray& proof);

    enum class Verdict { accepted, noKey, missing, malformed, stale, replayed, wrong };
    // What an accepted proof signed: its nonce, and the body's digest that the body which
    // arrives must match (`bodyMatches`).
    struct Accepted {
        QByteArray nonce;
        QByteArray bodyDigest;
    };
    // Checks a request's proof against what the headers tell; an accepted proof's nonce is
    // remembered and refused again. A proof stamped before `notBeforeMs` (the time the receiving
    // server started) is stale: the nonces it may have been used with were not remembered then.
    static Verdict accepts(const QByteArray& proof, QByteArrayView method, QByteArrayView path, QByteArrayView query,
                           QByteArrayView callerId, Accepted* out = nullptr,
                           qint64 notBeforeMs = std::numeric_limits<qint64>::min());
    // Whether `body` is the body an accepted proof signed (constant-time comparison).
    static bool bodyMatches(const QByteArray& bodyDigest, const QByteArray& body);
    // The answer's signature for a request nonce and the answer's body.
    static QByteArray answerProof(const QByteArray& nonce, const QByteArray& body);
    // The same from the body's digest (`bodyDigest`), for an answer whose body is kept with it.
    static QByteArray answerProofOfDigest(const QByteArray& nonce, const QByteArray& bodyDigest);
    // The SHA-256 of a body in lower-case hex, as proofs carry it.
    static QByteArray bodyDigest(const QByteArray& body);
    static bool answerIsGenuine(const QByteArray& signature, const QByteArray& nonce, const QByteArray& body);

    // The device name as sent: every UTF-16 unit outside 0x20..0x7E becomes "?".
    static QByteArray asciiName(const QString& name);

    static constexpr qint64 kProofWindowMs = 60'000;
    static constexpr std::size_t kNonceMemory = 100'000;
    static void forgetNonces();

private:
    static bool sameText(const QByteArray& a, const QByteArray& b);
};

// The local network address of this machine.
class LanAddress {
public:
    static bool isPrivateIPv4(const QString& address);
    // Mobile-data and tunnel interfaces.
    static bool isNotLan(const QString& interfaceName);
    // The first private IPv4 address of a LAN interface, or none.
    static std::optional<QString> wiredIPv4(const QString& tag);
    // The Wi-Fi link: its IPv4 address and the interface's name, as the machine's network
    // interfaces tell them (none without a Wi-Fi interface that holds an IPv4 address).
    struct WifiLink {
        QString address;
        QString name;
    };
    static std::optional<WifiLink> wifi();
    // This machine's LAN address: the Wi-Fi address (one with a "." that is not "0.0.0.0"), else
    // the wired one.
    static std::optional<QString> localIPv4(const QString& tag);
    // Where `wifi` asks (the machine's interfaces; tests link their own).
    using WifiLinkSource = ScopedLink<std::function<std::optional<WifiLink>()>>;
};

}  // namespace tabrune::till_sync
