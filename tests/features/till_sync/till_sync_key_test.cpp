/*
 * Checks how tills derive a shared key from restaurant data, prove requests with it and sign
 * answers, and how a till picks its LAN address. requestProof and accepts take no key argument:
 * they work from whatever material useKeyMaterial last put in force. One test therefore plays both
 * sender and receiver, and the order of the swaps decides whose key signs and whose key checks. A
 * proof is accepted once and ages by the test clock, so cases that need an independent verdict
 * make a new proof.
 */
#include "features/till_sync/till_sync_key.h"

#include "lan_fixture.h"

#include <QCryptographicHash>

using namespace tabrune;
using namespace tabrune::till_sync;
using tabrune::test::harbourKey;

namespace {

// Some tests expect a proof to be accepted without calling useKeyMaterial first, so they rely on
// key material being in place when their body starts.
class TillSyncKeyTest : public test::LanTest {};

TEST_F(TillSyncKeyTest, EveryTillOfOneRestaurantDerivesTheSameKeyAndNoOtherInputDoes)
{
    const QByteArray key = TillSyncKey::derive(harbourKey());
    ASSERT_EQ(key.size(), 32);
    // Blanks around the codes, tabs included, must not change the key, or two tills of one
    // restaurant with differently typed settings could not talk to each other.
    KeyMaterial padded = harbourKey();
    padded.brandCode = QStringLiteral("  HARBOUR ");
    padded.restaurantUuid = QStringLiteral(" r-5f2e-0001\t");
    EXPECT_EQ(TillSyncKey::derive(padded), key);

    struct Case {
        const char* name;
        std::function<void(KeyMaterial&)> change;
        // True where derive must return an empty array, its way of saying there is no key; false
        // where it must return a different key.
        bool empty;
    };
    const Case cases[] = {
        {"logged out", [](KeyMaterial& m) { m.loggedIn = false; }, true},
        {"no brand code", [](KeyMaterial& m) { m.brandCode = QStringLiteral("  "); }, true},
        {"no brand uuid", [](KeyMaterial& m) { m.brandUuid.clear(); }, true},
        {"no restaurant", [](KeyMaterial& m) { m.restaurantUuid.clear(); }, true},
        {"no LAN secret from the back office", [](KeyMaterial& m) { m.lanSecret.clear(); }, true},
        {"another LAN secret", [](KeyMaterial& m) { m.lanSecret = QStringLiteral("guessed"); }, false},
        {"other restaurant", [](KeyMaterial& m) { m.restaurantUuid = QStringLiteral("r-other"); }, false},
        {"other brand code", [](KeyMaterial& m) { m.brandCode = QStringLiteral("HARBOUR2"); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so exactly one field differs from the material
        // behind key.
        KeyMaterial m = harbourKey();
        c.change(m);
        const QByteArray other = TillSyncKey::derive(m);
        EXPECT_EQ(other.isEmpty(), c.empty) << c.name;
        EXPECT_NE(other, key) << c.name;
    }
    // The public values alone (brand code, brand uuid, restaurant uuid) give no key at all.
    const KeyMaterial pub = harbourKey();
    // The fields are filled by position, and four of them are strings, so reordering KeyMaterial
    // could still compile but change what is tested. The leading true keeps the till logged in,
    // leaving the empty secret as the only reason for no key.
    EXPECT_TRUE(TillSyncKey::derive({true, pub.brandCode, pub.brandUuid, pub.restaurantUuid, QString()}).isEmpty());
}

TEST_F(TillSyncKeyTest, AProofMadeFromThePublicValuesIsRefused)
{
    // An outsider knows the brand code, the brand uuid and the restaurant uuid, and tries the
    // secret as empty, as one of those values, or as their concatenation.
    const KeyMaterial pub = harbourKey();
    const QString guesses[] = {QString(), pub.brandCode, pub.brandUuid, pub.restaurantUuid,
                               pub.brandCode + pub.brandUuid + pub.restaurantUuid};
    for (const QString& guess : guesses) {
        {
            KeyMaterial m = harbourKey();
            m.lanSecret = guess;
            useKeyMaterial(m);
        }
        const QByteArray proof = TillSyncKey::requestProof("GET", "/pos-sync/changes", "since=0", {}, "till-X");
        // The real material must be back before the check. Otherwise the guess would both sign and
        // verify, and the proof would match itself.
        useKeyMaterial(harbourKey());
        const auto verdict = TillSyncKey::accepts(proof, "GET", "/pos-sync/changes", "since=0", "till-X");
        // An empty guess leaves no key to sign with, so the result counts as missing; the other
        // guesses give a real proof under a different key, which is wrong.
        EXPECT_EQ(verdict, guess.isEmpty() ? TillSyncKey::Verdict::missing : TillSyncKey::Verdict::wrong)
            << guess.toStdString();
    }
    // A till that holds the secret is accepted.
    const QByteArray genuine = TillSyncKey::requestProof("GET", "/pos-sync/changes", "since=0", {}, "till-B");
    // No swap is needed here because every pass of the loop ends with the real material restored.
    EXPECT_EQ(TillSyncKey::accepts(genuine, "GET", "/pos-sync/changes", "since=0", "till-B"),
              TillSyncKey::Verdict::accepted);
}

TEST_F(TillSyncKeyTest, AProofIsAcceptedOnceWithinItsWindowAndNeverCarriesTheKey)
{
    const QByteArray body = R"({"kind":"order"})";
    const QByteArray proof = TillSyncKey::requestProof("POST", "/pos-sync/push", {}, body, "till-B");
    EXPECT_FALSE(proof.contains(TillSyncKey::current().toHex()));
    // accepts is not given the body, so it hands back the nonce and the body digest the proof was
    // signed for; the body is then compared separately through bodyMatches.
    TillSyncKey::Accepted signedFor;
    EXPECT_EQ(TillSyncKey::accepts(proof, "POST", "/pos-sync/push", {}, "till-B", &signedFor),
              TillSyncKey::Verdict::accepted);
    EXPECT_EQ(signedFor.nonce, TillSyncKey::nonceOf(proof));
    EXPECT_TRUE(TillSyncKey::bodyMatches(signedFor.bodyDigest, body));
    EXPECT_FALSE(TillSyncKey::bodyMatches(signedFor.bodyDigest, R"({"kind":"customer"})"));
    EXPECT_FALSE(TillSyncKey::bodyMatches({}, body));
    // Nothing differs from the first call except that the proof has already been accepted.
    EXPECT_EQ(TillSyncKey::accepts(proof, "POST", "/pos-sync/push", {}, "till-B"), TillSyncKey::Verdict::replayed);

    struct Case {
        const char* name;
        QByteArray method, path, query, caller;
        TillSyncKey::Verdict verdict;
    };
    const Case cases[] = {
        {"other path", "POST", "/pos-sync/relay", {}, "till-B", TillSyncKey::Verdict::wrong},
        {"other method", "GET", "/pos-sync/push", {}, "till-B", TillSyncKey::Verdict::wrong},
        {"other caller", "POST", "/pos-sync/push", {}, "till-C", TillSyncKey::Verdict::wrong},
        {"a query added", "POST", "/pos-sync/push", "since=0", "till-B", TillSyncKey::Verdict::wrong},
    };
    for (const Case& c : cases) {
        // A new proof per case keeps an earlier acceptance from influencing the verdict.
        const QByteArray fresh = TillSyncKey::requestProof("POST", "/pos-sync/push", {}, body, "till-B");
        EXPECT_EQ(TillSyncKey::accepts(fresh, c.method, c.path, c.query, c.caller), c.verdict) << c.name;
    }
    // The body digest a proof carries is signed: another digest makes it wrong.
    QList<QByteArray> parts = TillSyncKey::requestProof("POST", "/pos-sync/push", {}, body, "till-B").split('.');
    // Stops the test before parts[3] is touched if the proof does not have five dot-separated
    // fields.
    ASSERT_EQ(parts.size(), 5);
    // The replacement is a well-formed SHA-256 in hex, so the proof still parses and fails on its
    // signature, not its shape.
    parts[3] = QCryptographicHash::hash("{}", QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(TillSyncKey::accepts(parts.join('.'), "POST", "/pos-sync/push", {}, "till-B"), TillSyncKey::Verdict::wrong);

    EXPECT_EQ(TillSyncKey::accepts({}, "GET", "/pos-check", {}, {}), TillSyncKey::Verdict::missing);
    EXPECT_EQ(TillSyncKey::accepts("v2.x.y.z.w", "GET", "/pos-check", {}, {}), TillSyncKey::Verdict::malformed);
    // Only four fields where a proof has five.
    EXPECT_EQ(TillSyncKey::accepts("v1.1.00112233445566778899aabbccddeeff." + QByteArray(64, 'a'), "GET", "/pos-check", {}, {}),
              TillSyncKey::Verdict::malformed);

    const QByteArray old = TillSyncKey::requestProof("GET", "/pos-check", {}, {}, "till-B");
    // One millisecond past the window. The proof was never presented before, so age alone makes it
    // stale.
    clock.advance(TillSyncKey::kProofWindowMs + 1);
    EXPECT_EQ(TillSyncKey::accepts(old, "GET", "/pos-check", {}, "till-B"), TillSyncKey::Verdict::stale);

    // Another restaurant's proof fails; a logged-out till accepts nothing.
    {
        KeyMaterial m = harbourKey();
        m.restaurantUuid = QStringLiteral("r-other");
        useKeyMaterial(m);
    }
    const QByteArray foreign = TillSyncKey::requestProof("GET", "/pos-check", {}, {}, "x");
    useKeyMaterial(harbourKey());
    EXPECT_EQ(TillSyncKey::accepts(foreign, "GET", "/pos-check", {}, "x"), TillSyncKey::Verdict::wrong);
    {
        KeyMaterial m = harbourKey();
        m.loggedIn = false;
        useKeyMaterial(m);
    }
    // The same proof was wrong a moment ago; without a key there is nothing to compare it with, so
    // the verdict becomes noKey.
    EXPECT_EQ(TillSyncKey::accepts(foreign, "GET", "/pos-check", {}, "x"), TillSyncKey::Verdict::noKey);
}

TEST_F(TillSyncKeyTest, AnswersAreSignedForTheRequestsNonceAndBody)
{
    const QByteArray sig = TillSyncKey::answerProof("00112233445566778899aabbccddeeff", "{\"ok\":1}");
    EXPECT_TRUE(TillSyncKey::answerIsGenuine(sig, "00112233445566778899aabbccddeeff", "{\"ok\":1}"));
    EXPECT_FALSE(TillSyncKey::answerIsGenuine(sig, "00112233445566778899aabbccddeeff", "{\"ok\":2}"));
    // The nonce ties an answer to its request, so the same body signed for another request does
    // not pass.
    EXPECT_FALSE(TillSyncKey::answerIsGenuine(sig, "ffffffffffffffffffffffffffffffff", "{\"ok\":1}"));
    EXPECT_FALSE(TillSyncKey::answerIsGenuine({}, "00112233445566778899aabbccddeeff", "{\"ok\":1}"));
}

TEST_F(TillSyncKeyTest, HeadersComeInTheirOrderWithAnAsciiName)
{
    Session::instance().deviceName = QStringLiteral("Café 😀");
    // Filled by requestHeaders, since the sender needs the nonce later to check the answer with
    // answerIsGenuine.
    QByteArray nonce;
    const till_sync::HeaderPairs h = TillSyncKey::requestHeaders("GET", "/pos-check", {}, {}, &nonce);
    std::vector<QByteArray> names;
    for (const auto& [n, v] : h)
        names.push_back(n);
    const std::vector<QByteArray> expected{"x-pos-key", "x-pos-device-id", "x-pos-online", "x-pos-online-direct",
                                           "x-pos-link-quality", "x-pos-device-name"};
    EXPECT_EQ(names, expected);  // no latency measured: six headers
    // Each UTF-16 unit outside ASCII becomes one question mark: é is one unit, while the emoji is
    // a surrogate pair and gives two.
    EXPECT_EQ(h.back().second, QByteArray("Caf? ??"));
    EXPECT_EQ(nonce.size(), 32);
}

TEST(LanAddressTest, PrivateAddressesAndLanInterfaces)
{
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.1", true},     {"192.168.1.20", true}, {"172.16.0.5", true}, {"172.31.255.1", true},
        {"172.32.0.5", false},  {"8.8.8.8", false},     {"fe80::1", false},   {"192.168.1", false},
    };
    for (const auto& [address, isPrivate] : cases)
        EXPECT_EQ(LanAddress::isPrivateIPv4(QString::fromLatin1(address)), isPrivate) << address;
    // Interface names are matched without regard to case.
    EXPECT_TRUE(LanAddress::isNotLan(QStringLiteral("TUN0")));
    EXPECT_TRUE(LanAddress::isNotLan(QStringLiteral("PpP1")));
    EXPECT_FALSE(LanAddress::isNotLan(QStringLiteral("eth0")));
}

TEST(LanAddressTest, TheWiFiAddressComesFirstElseTheWiredOne)
{
    const QString tag = QStringLiteral("[TILL-SYNC] scan");
    // Read from the machine running the test and possibly empty, so the fallback cases compare
    // with this value instead of a fixed address.
    const std::optional<QString> wired = LanAddress::wiredIPv4(tag);
    struct Case {
        const char* name;
        std::optional<LanAddress::WifiLink> wifi;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"Wi-Fi", LanAddress::WifiLink{QStringLiteral("192.168.7.20"), QStringLiteral("Kitchen")}, QStringLiteral("192.168.7.20")},
        {"Wi-Fi without an address", LanAddress::WifiLink{QStringLiteral("0.0.0.0"), QStringLiteral("Kitchen")}, wired},
        {"Wi-Fi address that is no IPv4", LanAddress::WifiLink{QStringLiteral("fe80::1"), QStringLiteral("Kitchen")}, wired},
        {"no Wi-Fi", std::nullopt, wired},
    };
    for (const Case& c : cases) {
        // localIPv4 takes no link argument, so this source must exist before the call. The lambda
        // refers to c, which outlives link in each pass.
        const LanAddress::WifiLinkSource link([&c] { return c.wifi; });
        EXPECT_EQ(LanAddress::localIPv4(tag), c.expected) << c.name;
    }
}

}  // namespace
