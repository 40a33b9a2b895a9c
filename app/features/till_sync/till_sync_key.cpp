/*
 * Derives a shared key from the session's secret, brand and restaurant, and uses it to sign and
 * check the requests and answers exchanged between tills. requestHeaders signs a request and hands
 * out its nonce; the receiving side runs accepts, then bodyMatches once it has the body, because
 * accepts sees only the digest the caller claimed. The answer is signed over the same nonce, which
 * lets the caller tie it to its own request through answerIsGenuine. Accepted nonces are kept in
 * one shared memory to spot repeats. The LanAddress part finds this device's IPv4 address, Wi-Fi
 * first.
 */
#include "features/till_sync/till_sync_key.h"

#include "core/crypto/keyed_hash.h"
#include "core/errors/app_errors.h"
#include "core/network/link_quality.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSet>

#include <map>
#include <optional>

namespace tabrune::till_sync {

namespace {

// Part of the key derivation, of both MAC messages and of the proof text. Tills with different
// values derive different keys, and accepts calls a proof with another version malformed.
constexpr char kVersion[] = "v2";

// Copies the values, so derivedKey can compare them with the copy from its last derivation and
// notice a change.
KeyMaterial currentMaterial()
{
    const Session& s = Session::instance();
    KeyMaterial m;
    m.loggedIn = s.loggedIn;
    m.brandCode = s.brandCodeValue;
    m.brandUuid = s.brandUuid;
    m.restaurantUuid = TillSyncKey::restaurantUuid();
    m.lanSecret = s.tillSyncSecret;
    return m;
}

// A nonce as the memory keeps it: the 16 bytes its 32 lower-case hex digits spell, held in the
// set's own storage (no text of its own to allocate and follow on every look-up).
struct NonceKey {
    quint64 high = 0;
    quint64 low = 0;
    bool operator==(const NonceKey&) const = default;
};

size_t qHash(const NonceKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.high, key.low);
}

// Needs at least 32 digits, all lower-case hex; accepts checks this beforehand. Each digit shifts
// in four bits, so sixteen fill one half: a nonce of 31 zeros and a final "f" gives high 0 and low
// 15.
NonceKey nonceKey(QByteArrayView lowerHex)
{
    const auto digit = [](char c) { return quint64(c <= '9' ? c - '0' : c - 'a' + 10); };
    NonceKey key;
    for (qsizetype i = 0; i < 16; ++i)
        key.high = (key.high << 4) | digit(lowerHex[i]);
    for (qsizetype i = 16; i < 32; ++i)
        key.low = (key.low << 4) | digit(lowerHex[i]);
    return key;
}

// Nonces accepted lately, with their time stamps; the oldest go first. Every keyed request
// looks its nonce up among as many as `kNonceMemory`: a hash set, not a sorted one.
struct NonceMemory {
    // `seen` and `order` hold the same nonces and must change together: `seen` answers the
    // look-up, `order` tells which to drop. As accepts adds a nonce only when it is not in `seen`,
    // `order` has no duplicates.
    QSet<NonceKey> seen;
    std::deque<std::pair<qint64, NonceKey>> order;
};

NonceMemory& nonces()
{
    static NonceMemory memory;
    return memory;
}

QByteArray bodyDigestOf(const QByteArray& body)
{
    // Most keyed requests have no body: its digest is worked out once.
    static const QByteArray empty = QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex();
    return body.isEmpty() ? empty : QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// The key proof of one request: HMAC(key, version, method, path, query, time, nonce, caller id,
// body digest), the parts added one by one from the key's kept state.
crypto::Sha256::Digest proofMac(const crypto::HmacSha256& keyed, QByteArrayView method, QByteArrayView path,
                                QByteArrayView query, QByteArrayView time, QByteArrayView nonce,
                                QByteArrayView callerId, QByteArrayView bodyDigest)
{
    // Both sides must add the same parts in the same order. The line breaks keep neighbouring
    // parts apart, so path "/ab" with query "c" does not sign the same text as path "/a" with
    // query "bc".
    crypto::HmacSha256::Message message = keyed.message();
    message.add(kVersion).add("\n");
    // The method in capitals, as the caller signed it.
    bool lower = false;
    // A copy in capitals is made only if a lower-case letter is present; "get" and "GET" give the
    // same MAC.
    for (const char c : method)
        lower = lower || (c >= 'a' && c <= 'z');
    if (lower)
        message.add(method.toByteArray().toUpper());
    else
        message.add(method);
    message.add("\n").add(path).add("\n").add(query).add("\n").add(time).add("\n").add(nonce);
    message.add("\n").add(callerId).add("\n").add(bodyDigest);
    return message.digest();
}

// Whether `text` is the lower-case hex of `digest`, in time that does not depend on where they differ.
bool isHexOf(const crypto::Sha256::Digest& digest, QByteArrayView text)
{
    if (text.size() != qsizetype(2 * digest.size()))
        return false;
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char diff = 0;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // Differences are gathered with OR and judged after the loop, without an early exit. A
        // byte 0xa3 is compared as 'a' and then '3'.
        diff |= static_cast<unsigned char>(text[qsizetype(2 * i)] ^ kDigits[digest[i] >> 4]);
        diff |= static_cast<unsigned char>(text[qsizetype(2 * i + 1)] ^ kDigits[digest[i] & 0x0f]);
    }
    return diff == 0;
}

// The five parts of a proof ("version.time.nonce.digest.signature"); false unless there are five.
bool splitProof(QByteArrayView proof, QByteArrayView (&parts)[5])
{
    // The parts are views into `proof` and hold only as long as its bytes do. Four dots are
    // required: three fail inside the loop, a fifth is caught by the last test. Empty parts pass
    // here, so the caller checks lengths.
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = proof.indexOf('.', start);
        if (dot < 0)
            return false;
        parts[i] = proof.sliced(start, dot - start);
        start = dot + 1;
    }
    parts[4] = proof.sliced(start);
    return !parts[4].contains('.');
}

bool isLowerHex(QByteArrayView text)
{
    // True for an empty text, so callers test the length first.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace

QString TillSyncKey::restaurantUuid()
{
    const auto& restaurant = RestaurantLink::current();
    return restaurant ? restaurant() : QString();
}

bool TillSyncKey::sameText(const QByteArray& a, const QByteArray& b)
{
    // Only texts of equal length are compared byte by byte; a difference in length returns at
    // once.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray TillSyncKey::derive(const KeyMaterial& m)
{
    const QString brandCode = m.brandCode.trimmed();
    const QString brandUuid = m.brandUuid.trimmed();
    const QString restaurant = m.restaurantUuid.trimmed();
    // Without a login, or with one value missing, there is no key, and signing and checking are
    // both off. The three public values are trimmed first, so stray spaces around them do not give
    // two tills different keys; the secret is used as it stands.
    if (!m.loggedIn || m.lanSecret.isEmpty() || brandCode.isEmpty() || brandUuid.isEmpty() || restaurant.isEmpty())
        return {};
    // The back office's secret is the MAC key; the public values bind it to this restaurant.
    const QByteArray message = QByteArray("tabrune till-sync key ") + kVersion + '\n' + brandCode.toUtf8() + '\x1f' +
                               brandUuid.toUtf8() + '\n' + restaurant.toUtf8();
    // The result is the 32 raw bytes of the MAC, not hex text.
    const crypto::Sha256::Digest key = crypto::HmacSha256(m.lanSecret.toUtf8()).mac(message);
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
}

namespace {

// The key of the current material and its kept HMAC state, for this thread.
struct DerivedKey {
    KeyMaterial material;
    QByteArray key;
    std::optional<crypto::HmacSha256> keyed;  // none without a key
    // False until the first derivation, so the first call always derives, even if the material
    // equals a default KeyMaterial.
    bool held = false;
};

const DerivedKey& derivedKey()
{
    // Every request signs and checks with the key, which changes only with its material: it is
    // derived again only when that changes (a sign-in, a new secret, another restaurant), and
    // its padded blocks are hashed once with it.
    thread_local DerivedKey last;
    KeyMaterial material = currentMaterial();
    if (!last.held || !(material == last.material)) {
        last.key = TillSyncKey::derive(material);
        // The old HMAC state is cleared before the new key is looked at, so after a sign-out
        // `keyed` is empty and no proof is made with the former key.
        last.keyed.reset();
        if (!last.key.isEmpty())
            last.keyed.emplace(last.key);
        last.material = std::move(material);
        last.held = true;
    }
    return last;
}

}  // namespace

QByteArray TillSyncKey::current()
{
    return derivedKey().key;
}

QByteArray TillSyncKey::requestProof(const QByteArray& method, const QByteArray& path, const QByteArray& query,
                                     const QByteArray& body, const QByteArray& callerId)
{
    const DerivedKey& derived = derivedKey();
    if (!derived.keyed)
        return {};
    // Sixteen random bytes, filled as four 32-bit numbers, give the 32 hex digits accepts insists
    // on.
    QByteArray raw(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + raw.size()));
    const QByteArray nonce = raw.toHex();
    const QByteArray time = QByteArray::number(Clock::instance().nowMs());
    const QByteArray digest = bodyDigestOf(body);
    const QByteArray sig = crypto::hexOf(proofMac(*derived.keyed, method, path, query, time, nonce, callerId, digest));
    // The time, nonce and digest travel in clear beside the signature, because the receiver needs
    // them to compute the same MAC.
    return QByteArray(kVersion) + '.' + time + '.' + nonce + '.' + digest + '.' + sig;
}

QByteArray TillSyncKey::nonceOf(const QByteArray& proof)
{
    const QList<QByteArray> parts = proof.split('.');
    // An empty proof, as requestProof returns without a key, does not split into five parts and so
    // gives an empty nonce.
    return parts.size() == 5 ? parts[2] : QByteArray();
}

HeaderPairs TillSyncKey::requestHeaders(const QByteArray& method, const QByteArray& path, const QByteArray& query,
                                        const QByteArray& body, QByteArray* nonceOut)
{
    const Session& s = Session::instance();
    const QByteArray deviceId = s.serverDeviceId.toUtf8();
    // The id signed here must be the same bytes as the one sent in "x-pos-device-id", since a
    // receiver can only repeat the MAC with the caller id it is given.
    const QByteArray proof = requestProof(method, path, query, body, deviceId);
    if (nonceOut)
        *nonceOut = nonceOf(proof);
    HeaderPairs h;
    // Without a key this value is empty, which accepts reports as missing if the receiver has a
    // key of its own.
    h.emplace_back("x-pos-key", proof);
    h.emplace_back("x-pos-device-id", deviceId);
    h.emplace_back("x-pos-online", NetworkGate::allows() ? "1" : "0");
    h.emplace_back("x-pos-online-direct", NetworkGate::allowsDirect() ? "1" : "0");
    h.emplace_back("x-pos-link-quality", link_quality::toWire(NetworkGate::currentLinkQuality()).toLatin1());
    // The latency header is left out when there is no value, so its absence means unknown and not
    // zero.
    if (const auto latency = NetworkGate::currentLatencyMs())
        h.emplace_back("x-pos-latency-ms", QByteArray::number(*latency));
    h.emplace_back("x-pos-device-name", asciiName(s.deviceName));
    return h;
}

TillSyncKey::Verdict TillSyncKey::accepts(const QByteArray& proof, QByteArrayView method, QByteArrayView path,
                                          QByteArrayView query, QByteArrayView callerId, Accepted* out, qint64 notBeforeMs)
{
    // The checks run from form to signature to time to nonce. The signature comes before the nonce
    // memory is touched, so a proof made with another key cannot add or push out entries. `out` is
    // written only for an accepted proof.
    const DerivedKey& derived = derivedKey();
    if (!derived.keyed)
        return Verdict::noKey;
    if (proof.isEmpty())
        return Verdict::missing;
    QByteArrayView parts[5];
    // Lengths are tested before the hex digits and before nonceKey reads 32 characters. The
    // signature's digits need no test of their own: anything but the expected lower-case hex fails
    // in isHexOf.
    if (!splitProof(proof, parts) || parts[0] != kVersion || parts[2].size() != 32 || parts[3].size() != 64 ||
        parts[4].size() != 64 || !isLowerHex(parts[2]) || !isLowerHex(parts[3]))
        return Verdict::malformed;
    bool ok = false;
    const qint64 time = parts[1].toLongLong(&ok);
    if (!ok)
        return Verdict::malformed;
    // The MAC covers the time as the text received, not the parsed number, so the bytes match what
    // the caller signed.
    if (!isHexOf(proofMac(*derived.keyed, method, path, query, parts[1], parts[2], callerId, parts[3]), parts[4]))
        return Verdict::wrong;
    const qint64 now = Clock::instance().nowMs();
    // The window reaches both ways to allow for clocks that differ, and `notBeforeMs` can raise
    // the lower bound further.
    if (time < now - kProofWindowMs || time > now + kProofWindowMs || time < notBeforeMs)
        return Verdict::stale;
    NonceMemory& memory = nonces();
    // By age, a nonce goes only after two windows. With a window of 10, a proof stamped 110 and
    // accepted at 100 stays in time until 120, and its entry is not too old until after 120. The
    // size test makes room before the insert, so at most kNonceMemory entries remain.
    while (!memory.order.empty() &&
           (memory.order.front().first < now - 2 * kProofWindowMs || memory.order.size() >= kNonceMemory)) {
        memory.seen.remove(memory.order.front().second);
        memory.order.pop_front();
    }
    // The nonce is 32 lower-case hex digits (checked above): one key for each nonce text.
    const NonceKey key = nonceKey(parts[2]);
    if (memory.seen.contains(key))
        return Verdict::replayed;
    memory.seen.insert(key);
    // Stored with this till's clock, not the caller's time stamp, so the entries stay in order of
    // acceptance and the oldest is at the front.
    memory.order.emplace_back(now, key);
    if (out) {
        out->nonce = parts[2].toByteArray();
        out->bodyDigest = parts[3].toByteArray();
    }
    return Verdict::accepted;
}

bool TillSyncKey::bodyMatches(const QByteArray& bodyDigest, const QByteArray& body)
{
    // An empty digest never matches, so a caller that did not get one from accepts cannot pass by
    // comparing nothing.
    return !bodyDigest.isEmpty() && sameText(bodyDigestOf(body), bodyDigest);
}

void TillSyncKey::forgetNonces()
{
    nonces() = NonceMemory{};
}

QByteArray TillSyncKey::answerProof(const QByteArray& nonce, const QByteArray& body)
{
    return answerProofOfDigest(nonce, bodyDigestOf(body));
}

QByteArray TillSyncKey::answerProofOfDigest(const QByteArray& nonce, const QByteArray& bodyDigest)
{
    const DerivedKey& derived = derivedKey();
    if (!derived.keyed || nonce.isEmpty())
        return {};
    // The "-answer" mark keeps answers apart from requests, whose text begins with the version and
    // a line break: a request's signature cannot serve as an answer's.
    return derived.keyed->message().add(kVersion).add("-answer\n").add(nonce).add("\n").add(bodyDigest).hex();
}

QByteArray TillSyncKey::bodyDigest(const QByteArray& body)
{
    return bodyDigestOf(body);
}

bool TillSyncKey::answerIsGenuine(const QByteArray& signature, const QByteArray& nonce, const QByteArray& body)
{
    const QByteArray expected = answerProof(nonce, body);
    // The test for an empty `expected` matters: without a key or nonce the proof is empty, and an
    // empty signature would otherwise count as equal.
    return !expected.isEmpty() && sameText(expected, signature);
}

QByteArray TillSyncKey::asciiName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    for (const QChar c : name)
        out.append(c.unicode() >= 0x20 && c.unicode() <= 0x7E ? static_cast<char>(c.unicode()) : '?');
    return out;
}

bool LanAddress::isPrivateIPv4(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    return n[0] == 10 || (n[0] == 192 && n[1] == 168) || (n[0] == 172 && n[1] >= 16 && n[1] <= 31);
}

bool LanAddress::isNotLan(const QString& interfaceName)
{
    // Mobile data and tunnel interfaces can carry private addresses as well, so the address alone
    // does not show that other tills can be reached through it. Matching by prefix covers numbered
    // names such as "tun0".
    static const char* const prefixes[] = {"rmnet", "ccmni", "pdp_ip", "clat", "v4-", "tun", "ppp", "ipsec", "utun"};
    const QString lower = interfaceName.toLower();
    for (const char* p : prefixes)
        if (lower.startsWith(QLatin1String(p)))
            return true;
    return false;
}

std::optional<LanAddress::WifiLink> LanAddress::wifi()
{
    // When a link source is set, its answer is final: the interfaces are not searched, even if it
    // reports no Wi-Fi.
    if (const auto& linked = WifiLinkSource::current())
        return linked();
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.type() != QNetworkInterface::Wifi || !(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return WifiLink{entry.ip().toString(), iface.humanReadableName()};
    }
    return std::nullopt;
}

std::optional<QString> LanAddress::localIPv4(const QString& tag)
{
    try {
        if (const auto link = wifi(); link && link->address.contains(QLatin1Char('.')) &&
                                      link->address != QLatin1String("0.0.0.0"))
            return link->address;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("LanAddress.wifi"), ErrorSeverity::expected);
    }
    return wiredIPv4(tag);
}

std::optional<QString> LanAddress::wiredIPv4(const QString& tag)
{
    // Takes the first private IPv4 address on an interface that isNotLan does not rule out. The
    // interface type is not tested, so the result need not come from a cable. `tag` only labels
    // the log line.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (isNotLan(iface.name()))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.isLoopback() || ip.isLinkLocal())
                continue;
            const QString text = ip.toString();
            if (isPrivateIPv4(text)) {
                qDebug().noquote() << tag + QStringLiteral(": no Wi-Fi IP, using ") + iface.name() + QLatin1Char(' ') + text;
                return text;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tabrune::till_sync
