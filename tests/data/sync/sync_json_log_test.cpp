#include "data/sync/sync_json_log.h"

#include <gtest/gtest.h>

namespace {

using namespace tabrune;
using Json = nlohmann::ordered_json;

class SyncJsonLogTest : public ::testing::Test {
protected:
    const std::vector<SyncJsonEntry>& entries() { return log.entries.get(); }
    SyncJsonLogService log;
};

TEST_F(SyncJsonLogTest, KeepsTheNewestHundredFirst)
{
    for (int i = 1; i <= 101; ++i)
        log.record(QStringLiteral("orderSync • %1").arg(i), Json{{"n", i}});
    ASSERT_EQ(entries().size(), 100u);
    EXPECT_EQ(entries().front().label, "orderSync • 101");
    EXPECT_EQ(entries().back().label, "orderSync • 2");
}

TEST_F(SyncJsonLogTest, PayloadsArePrettyPrintedWithoutCustomerDetails)
{
    struct Case {
        QString text;
        QString pretty;
    };
    const Case cases[] = {
        {R"({"orderId":"L1","customerName":"Ada","items":[1]})", "{\n  \"orderId\": \"L1\",\n  \"items\": [\n    1\n  ]\n}"},
        {"not json", "\"not json\""},
        {"null", "null"},
    };
    for (const Case& c : cases) {
        log.record(QStringLiteral("x"), c.text);
        EXPECT_EQ(entries().front().payload, c.pretty) << c.text.toStdString();
    }
    log.record(QStringLiteral("x"), Json{{"a", Json::object({{"b", 1}})}});
    EXPECT_EQ(entries().front().payload, "{\n  \"a\": {\n    \"b\": 1\n  }\n}");
}

}  // namespace
