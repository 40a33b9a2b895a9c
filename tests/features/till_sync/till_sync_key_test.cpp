#include "features/till_sync/till_sync_key.h"

#include "lan_fixture.h"

using namespace tabrune;
using namespace tabrune::till_sync;
using tabrune::test::harbourKey;

namespace {

class TillSyncKeyTest : public test::LanTest {};

TEST_F(TillSyncKeyTest, EveryTillOfOneRestaurantDerivesTheSameKeyAndNoOtherInputDoes)
{
    const QByteArray key = TillSyncKey::derive(harbourKey());
    ASSERT_EQ(key.size(), 32);
    KeyMaterial padded = harbourKey();
    padded.brandCode = QStringLiteral("  HARBOUR ");
    padded.restaurantUuid = QStringLiteral(" r-5f2e-0001\t");
    EXPECT_EQ(TillSyncKey::derive(padded), key);

    struct Case {
        const char* name;
        std::function<void(KeyMaterial&)> change;
        bool empty;
    };
    const Case cases[] = {
        {"logged out", [](KeyMaterial& m) { m.loggedIn = false; }, true},
        {"no brand code", [](KeyMaterial& m) { m.brandCode = QStringLiteral("  "); }, true},
        {"no brand uuid", [](KeyMaterial& m) { m.brandUuid.clear(); }, true},
        {"no restaurant", [](KeyMaterial& m) { m.restaurantUuid.clear(); }, true},
        {"other restaurant", [](KeyMaterial& m) { m.restaurantUuid = QStringLiteral("r-other"); }, false},
        {"other brand code", [](KeyMaterial& m) { m.brandCode = QStringLiteral("HARBOUR2"); }, false},
    };
    for (const Case& c : cases) {
        KeyMaterial m = harbourKey();
        c.change(m);
        const QByteArray other = TillSyncKey::derive(m);
        EXPECT_EQ(other.isEmpty(), c.empty) << c.name;
        EXPECT_NE(other, key) << c.name;
    }
    // The public restaurant uuid alone (what "/kds-check" serves) is not the key's secret.
    EXPECT_NE(TillSyncKey::derive({true, QString(), QString(), harbourKey().restaurantUuid}), key);
}

TEST_F(TillSyncKeyTest, AProofIsAcceptedOnceWithinItsWindowAndNeverCarriesTheKey)
{
    const QByteArray proof = TillSyncKey::requestProof("POST", "/pos-sync/push", "till-B");
    EXPECT_FALSE(proof.contains(TillSyncKey::current().toHex()));
    EXPECT_EQ(TillSyncKey::accepts(proof, "POST", "/pos-sync/push", "till-B"), TillSyncKey::Verdict::accepted);
    EXPECT_EQ(TillSyncKey::accepts(proof, "POST", "/pos-sync/push", "till-B"), TillSyncKey::Verdict::replayed);

    struct Case {
        const char* name;
        QByteArray method, path, caller;
        TillSyncKey::Verdict verdict;
    };
    const Case cases[] = {
        {"other path", "POST", "/pos-sync/relay", "till-B", TillSyncKey::Verdict::wrong},
        {"other method", "GET", "/pos-sync/push", "till-B", TillSyncKey::Verdict::wrong},
        {"other caller", "POST", "/pos-sync/push", "till-C", TillSyncKey::Verdict::wrong},
    };
    for (const Case& c : cases) {
        const QByteArray fresh = TillSyncKey::requestProof("POST", "/pos-sync/push", "till-B");
        EXPECT_EQ(TillSyncKey::accepts(fresh, c.method, c.path, c.caller), c.verdict) << c.name;
    }
    EXPECT_EQ(TillSyncKey::accepts({}, "GET", "/pos-check", {}), TillSyncKey::Verdict::missing);
    EXPECT_EQ(TillSyncKey::accepts("v1.x.y.z", "GET", "/pos-check", {}), TillSyncKey::Verdict::malformed);

    const QByteArray old = TillSyncKey::requestProof("GET", "/pos-check", "till-B");
    clock.advance(TillSyncKey::kProofWindowMs + 1);
    EXPECT_EQ(TillSyncKey::accepts(old, "GET", "/pos-check", "till-B"), TillSyncKey::Verdict::stale);

    // Another restaurant's proof fails; a logged-out till accepts nothing.
    TillSyncKey::materialSource = [] {
        KeyMaterial m = harbourKey();
        m.restaurantUuid = QStringLiteral("r-other");
        return m;
    };
    const QByteArray foreign = TillSyncKey::requestProof("GET", "/pos-check", "x");
    TillSyncKey::materialSource = [] { return harbourKey(); };
    EXPECT_EQ(TillSyncKey::accepts(foreign, "GET", "/pos-check", "x"), TillSyncKey::Verdict::wrong);
    TillSyncKey::materialSource = [] {
        KeyMaterial m = harbourKey();
        m.loggedIn = false;
        return m;
    };
    EXPECT_EQ(TillSyncKey::accepts(foreign, "GET", "/pos-check", "x"), TillSyncKey::Verdict::noKey);
}

TEST_F(TillSyncKeyTest, AnswersAreSignedForTheRequestsNonceAndBody)
{
    const QByteArray sig = TillSyncKey::answerProof("00112233445566778899aabbccddeeff", "{\"ok\":1}");
    EXPECT_TRUE(TillSyncKey::answerIsGenuine(sig, "00112233445566778899aabbccddeeff", "{\"ok\":1}"));
    EXPECT_FALSE(TillSyncKey::answerIsGenuine(sig, "00112233445566778899aabbccddeeff", "{\"ok\":2}"));
    EXPECT_FALSE(TillSyncKey::answerIsGenuine(sig, "ffffffffffffffffffffffffffffffff", "{\"ok\":1}"));
    EXPECT_FALSE(TillSyncKey::answerIsGenuine({}, "00112233445566778899aabbccddeeff", "{\"ok\":1}"));
}

TEST_F(TillSyncKeyTest, HeadersComeInTheirOrderWithAnAsciiName)
{
    Session::instance().deviceName = QStringLiteral("Café 😀");
    QByteArray nonce;
    const till_sync::HeaderPairs h = TillSyncKey::requestHeaders("GET", "/pos-check", &nonce);
    std::vector<QByteArray> names;
    for (const auto& [n, v] : h)
        names.push_back(n);
    const std::vector<QByteArray> expected{"x-pos-key", "x-pos-device-id", "x-pos-online", "x-pos-online-direct",
                                           "x-pos-link-quality", "x-pos-device-name"};
    EXPECT_EQ(names, expected);  // no latency measured: six headers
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
    EXPECT_TRUE(LanAddress::isNotLan(QStringLiteral("TUN0")));
    EXPECT_TRUE(LanAddress::isNotLan(QStringLiteral("PpP1")));
    EXPECT_FALSE(LanAddress::isNotLan(QStringLiteral("eth0")));
}

}  // namespace
