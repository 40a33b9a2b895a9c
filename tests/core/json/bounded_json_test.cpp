#include "core/json/bounded_json.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>

using namespace tabrune;
using Json = nlohmann::ordered_json;

namespace {

std::string nested(int levels, const std::string& inner = "1")
{
    return std::string(static_cast<size_t>(levels), '[') + inner + std::string(static_cast<size_t>(levels), ']');
}

TEST(BoundedJson, ReadsADocumentKeepingKeyOrderAndNumberForms)
{
    const JsonReadResult read = readBoundedJson(std::string_view(R"( {"z":5.0,"a":5,"m":"Ōtautahi","l":[true,null]} )"));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    EXPECT_EQ(read->dump(), R"({"z":5.0,"a":5,"m":"Ōtautahi","l":[true,null]})");
}

TEST(BoundedJson, RefusesWhatIsOutsideItsLimitsWithAClearError)
{
    struct Case {
        const char* name;
        std::string text;
        JsonLimits limits;
        JsonReadError::Kind kind;
        const char* says;
    };
    const Case cases[] = {
        {"one level too deep", nested(kJsonMaxDepth + 1), {}, JsonReadError::Kind::tooDeep, "nested deeper than 256 levels"},
        {"20,000 levels", nested(20000), {}, JsonReadError::Kind::tooDeep, "nested deeper than 256 levels"},
        {"maps too deep", [] { std::string s; for (int i = 0; i < 300; ++i) s += "{\"a\":"; return s + "1" + std::string(300, '}'); }(), {}, JsonReadError::Kind::tooDeep, "nested deeper"},
        {"a lower limit", R"({"a":{"b":[1]}})", {2, kJsonMaxBytes}, JsonReadError::Kind::tooDeep, "deeper than 2 levels"},
        {"too large", std::string(1000, ' ') + "1", {kJsonMaxDepth, 1000}, JsonReadError::Kind::tooLarge,
         "larger than the limit of 1000 bytes"},
        {"not JSON", "<html></html>", {}, JsonReadError::Kind::malformed, "Malformed JSON"},
        {"empty", "", {}, JsonReadError::Kind::malformed, "Malformed JSON"},
        {"cut short", R"({"a":[1,2)", {}, JsonReadError::Kind::malformed, "Malformed JSON"},
        {"something after the document", R"({"a":1} {"b":2})", {}, JsonReadError::Kind::malformed, "Malformed JSON"},
        {"not a number JSON knows", R"([NaN])", {}, JsonReadError::Kind::malformed, "Malformed JSON"},
        {"too many keys", R"({"a":1,"b":2,"c":3})", {kJsonMaxDepth, kJsonMaxBytes, 2}, JsonReadError::Kind::tooManyKeys,
         "JSON map with more than 2 keys"},
        {"too many keys inside", R"([{"a":1},{"a":1,"b":{"c":1,"d":2,"e":3}}])", {kJsonMaxDepth, kJsonMaxBytes, 2},
         JsonReadError::Kind::tooManyKeys, "more than 2 keys"},
    };
    for (const auto& c : cases) {
        JsonReadResult read = JsonReadResult(Json());
        EXPECT_NO_THROW(read = readBoundedJson(c.text, c.limits)) << c.name;
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().kind, c.kind) << c.name;
        EXPECT_TRUE(read.error().message.contains(QLatin1String(c.says))) << c.name << ": " << read.error().message.toStdString();
    }
    // The position of a syntax error is told.
    const auto late = readBoundedJson(std::string_view(R"({"a":1,"b":x})"));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().position, 12u);
}

TEST(BoundedJson, TheDeepestDocumentAllowedCanBeCopiedComparedAndWritten)
{
    for (const int depth : {1, 2, kJsonMaxDepth}) {
        const std::string text = nested(depth);
        JsonReadResult read = readBoundedJson(text);
        ASSERT_TRUE(read.ok()) << depth << ": " << read.error().message.toStdString();
        const Json copy = read.value();
        EXPECT_EQ(copy, read.value());
        EXPECT_EQ(copy.dump(), text);
    }
    // Exactly at a custom limit passes, one more level does not.
    EXPECT_TRUE(readBoundedJson(nested(3), {3, kJsonMaxBytes}).ok());
    EXPECT_FALSE(readBoundedJson(nested(4), {3, kJsonMaxBytes}).ok());
    EXPECT_TRUE(readBoundedJson(std::string(1000, ' ') + "1", {kJsonMaxDepth, 1001}).ok());
    // Exactly the most keys allowed passes; a key seen again is no new key.
    EXPECT_TRUE(readBoundedJson(std::string_view(R"({"a":1,"b":2,"a":3})"), {kJsonMaxDepth, kJsonMaxBytes, 2}).ok());
}

TEST(BoundedJson, TakesQtBytes)
{
    const QByteArray bytes = QByteArrayLiteral(R"({"title":"Crème"})");
    const JsonReadResult read = readBoundedJson(bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->at("title").get<std::string>(), "Crème");
}

// The i-th key: three letters or digits, so that 131,000 keys fit in 1 MiB.
std::string keyOf(int i)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {digits[i / (62 * 62) % 62], digits[i / 62 % 62], digits[i % 62]};
}

// A flat object of `keys` distinct keys with one-digit numbers, as a display could post it.
std::string manyKeys(int keys)
{
    std::string text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i > 0)
            text += ',';
        text += "\"" + keyOf(i) + "\":" + std::to_string(i % 10);
    }
    return text + "}";
}

TEST(BoundedJson, AMapOfManyKeysIsReadInTimeLinearInItsSizeWithItsKeysInOrder)
{
    // 131,000 keys fill the kitchen-display route's 1 MiB: reading them used to take minutes,
    // since every key was searched for among all the keys before it.
    std::string text = manyKeys(131'000);
    ASSERT_LE(text.size(), std::size_t{1} << 20);
    QElapsedTimer timer;
    timer.start();
    JsonReadResult read = readBoundedJson(text);
    const qint64 ms = timer.elapsed();
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    // Well under a second even unoptimised; searching all earlier keys took minutes. The bound
    // leaves room for a loaded machine and the sanitized build.
    EXPECT_LT(ms, 10'000) << "a 1 MiB map took " << ms << " ms";
    ASSERT_EQ(read->size(), 131'000u);
    int i = 0;
    for (const auto& [key, value] : read->items()) {
        ASSERT_EQ(key, keyOf(i)) << i;
        ASSERT_EQ(value, i % 10) << i;
        ++i;
    }
    EXPECT_EQ(read->dump(), text);
}

TEST(BoundedJson, AKeySeenTwiceKeepsItsFirstPlaceAndTakesTheLaterValue)
{
    // As nlohmann's own reader does it, in a small map and in one large enough to be indexed.
    for (const int keys : {3, 40}) {
        std::string text = manyKeys(keys);
        text.pop_back();
        text += R"(,"001":"again","000":{"inner":[1,{"k1":2,"k1":3}]}})";
        JsonReadResult read = readBoundedJson(text);
        ASSERT_TRUE(read.ok()) << keys << ": " << read.error().message.toStdString();
        ASSERT_EQ(read->size(), std::size_t(keys)) << keys;
        EXPECT_EQ(read->begin().key(), "000");
        EXPECT_EQ(std::next(read->begin()).key(), "001");
        EXPECT_EQ(read->at("001"), "again") << keys;
        EXPECT_EQ(read->at("000").dump(), R"({"inner":[1,{"k1":3}]})") << keys;
        // The same value nlohmann's reader builds.
        EXPECT_EQ(read.value(), Json::parse(text)) << keys;
    }
}

}  // namespace
