#include "core/json/bounded_json.h"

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
}

TEST(BoundedJson, TakesQtBytes)
{
    const QByteArray bytes = QByteArrayLiteral(R"({"title":"Crème"})");
    const JsonReadResult read = readBoundedJson(bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->at("title").get<std::string>(), "Crème");
}

}  // namespace
