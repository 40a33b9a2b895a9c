// The thin layer over SQLite: values keep their storage class both ways, statements take only
// bound values, and names that are not plain identifiers are refused.
#include "database_fixtures.h"

namespace tabrune::testing {
namespace {

// Every test starts with its own connection c_ and the table t that SetUp creates. The table is
// the one shared fixture, so its column choices carry several of the tests.
class SqliteConnectionTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        c_ = openRaw(path());
        // v has no declared type, so SQLite converts nothing stored in it; a column with a numeric
        // or text type could turn 5.0 or "5" into another storage class. UNIQUE on u gives the
        // conflict test something to collide with.
        ASSERT_TRUE(c_.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v, u TEXT UNIQUE)")).ok());
    }
    SqliteConnection c_;
};

TEST_F(SqliteConnectionTest, ValuesKeepTheirStorageClass)
{
    // Integer 5, real 5.0 and text "5" look alike once the storage class is lost. The blob holds a
    // zero byte, so its length of 3 is given explicitly; without it the array would end at the
    // first byte.
    const std::vector<DbValue> samples{DbValue(), DbValue(qint64(5)), DbValue(5.0), DbValue(QStringLiteral("5")),
                                      DbValue(QByteArray("\x00\x01\xff", 3)), DbValue(QStringLiteral("žluť ☕"))};
    for (const auto& value : samples) {
        // insert returns the id of the new row, which the next query uses to read back exactly
        // this sample.
        auto id = c_.insert(QStringLiteral("t"), values({{QStringLiteral("v"), value}}));
        ASSERT_TRUE(id.ok()) << id.error().message.toStdString();
        auto back = c_.scalar(QStringLiteral("SELECT v FROM t WHERE id = ?"), {*id});
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, value);
        // The type is checked on its own, so the test does not depend on how equality treats 5 and
        // 5.0.
        EXPECT_EQ(back->type(), value.type());
    }
}

TEST_F(SqliteConnectionTest, ValuesAreBoundNotSpliced)
{
    // Spliced into SQL, the quote would end the literal and the DROP would run. Bound, the same
    // text is stored, matched by the WHERE and read back unchanged.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    ASSERT_TRUE(c_.insert(QStringLiteral("t"), values({{QStringLiteral("u"), hostile}})).ok());
    auto rows = c_.query(QStringLiteral("SELECT u FROM t WHERE u = ?"), {hostile});
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().value(QStringLiteral("u")).toString(), hostile);
}

TEST_F(SqliteConnectionTest, RefusesWhatItCannotRunSafely)
{
    struct Case {
        const char* what;
        // Every call is reduced to a DbStatus, so calls with different result types fit in one
        // table.
        std::function<DbStatus()> run;
    };
    const std::vector<Case> cases{
        {"two statements in one text",
         [&] { return DbStatus(c_.execute(QStringLiteral("DELETE FROM t; DROP TABLE t"))); }},
        {"too few values", [&] { return DbStatus(c_.query(QStringLiteral("SELECT * FROM t WHERE id = ?"))); }},
        {"too many values", [&] { return DbStatus(c_.query(QStringLiteral("SELECT * FROM t"), {1})); }},
        {"a table name that is not an identifier",
         [&] { return DbStatus(c_.insert(QStringLiteral("t; DROP TABLE t"), values({{QStringLiteral("v"), 1}}))); }},
        {"a column name that is not an identifier",
         [&] { return DbStatus(c_.update(QStringLiteral("t"), values({{QStringLiteral("v = 1 --"), 1}}))); }},
        {"a delete from a quoted name", [&] { return DbStatus(c_.remove(QStringLiteral("t\" --"))); }},
    };
    for (const auto& c : cases) {
        const DbStatus status = c.run();
        EXPECT_FALSE(status.ok()) << c.what;
        EXPECT_FALSE(status.error().message.isEmpty()) << c.what;
    }
    // The refused texts include several DROPs of t, so the table still being there shows that no
    // part of them ran. valueOr(false) makes a failed lookup fail the test too.
    EXPECT_TRUE(c_.tableExists(QStringLiteral("t")).valueOr(false));
    // A closing semicolon or comment is not a second statement.
    EXPECT_TRUE(c_.query(QStringLiteral("SELECT * FROM t; -- all rows\n")).ok());
}

TEST_F(SqliteConnectionTest, ConflictsFollowTheChosenAlgorithm)
{
    // Both rows have u = "a" and differ in v, so v tells which of them survived.
    const DbValues row({{QStringLiteral("u"), QStringLiteral("a")}, {QStringLiteral("v"), 1}});
    const DbValues same({{QStringLiteral("u"), QStringLiteral("a")}, {QStringLiteral("v"), 2}});
    ASSERT_TRUE(c_.insert(QStringLiteral("t"), row).ok());
    EXPECT_FALSE(c_.insert(QStringLiteral("t"), same).ok());
    // Ignore is a success that inserts nothing and yields 0; the fallback -1 would show an error
    // instead. Replace then removes the old row, leaving one row with v = 2.
    EXPECT_EQ(c_.insert(QStringLiteral("t"), same, ConflictAlgorithm::Ignore).valueOr(-1), 0);
    ASSERT_TRUE(c_.insert(QStringLiteral("t"), same, ConflictAlgorithm::Replace).ok());
    auto rows = c_.query(QStringLiteral("SELECT v FROM t"));
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().value(QStringLiteral("v")), DbValue(2));
}

TEST_F(SqliteConnectionTest, FailedTransactionLeavesNothing)
{
    // The insert runs before the error is returned, so there is a row for the rollback to take
    // back.
    DbStatus status = c_.transaction([&]() -> DbStatus {
        if (auto id = c_.insert(QStringLiteral("t"), values({{QStringLiteral("v"), 1}})); !id)
            return id.error();
        return DbError{1, QStringLiteral("stop")};
    });
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(c_.inTransaction());
    EXPECT_EQ(c_.scalar(QStringLiteral("SELECT COUNT(*) FROM t"))->toInt(), 0);
}

TEST_F(SqliteConnectionTest, ReusedStatementsFollowSchemaChanges)
{
    // The same text is used for every query here, so a statement kept for it is met again after
    // each schema change.
    const QString all = QStringLiteral("SELECT * FROM t");
    ASSERT_TRUE(c_.insert(QStringLiteral("t"), values({{QStringLiteral("v"), 1}})).ok());
    EXPECT_EQ(c_.query(all)->front().size(), 3);
    // The kept statement must not hold the table: altering and dropping it works.
    ASSERT_TRUE(c_.execute(QStringLiteral("ALTER TABLE t ADD COLUMN w TEXT DEFAULT 'x'")).ok());
    // The row is older than column w, and SQLite gives such rows the column's default, so the
    // repeated SELECT * must show w as "x".
    auto rows = c_.query(all);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->front().value(QStringLiteral("w")), DbValue("x"));
    ASSERT_TRUE(c_.execute(QStringLiteral("DROP TABLE t")).ok());
    EXPECT_FALSE(c_.query(all).ok());
}

TEST_F(SqliteConnectionTest, ColumnExistsIsExactAndSafe)
{
    EXPECT_TRUE(c_.columnExists(QStringLiteral("t"), QStringLiteral("u")).valueOr(false));
    // SQLite matches column names without regard to case, but this lookup must not: "U" is not
    // "u". In each check the fallback is the opposite of the expected answer, so an error cannot
    // pass as a result.
    EXPECT_FALSE(c_.columnExists(QStringLiteral("t"), QStringLiteral("U")).valueOr(true));
    EXPECT_FALSE(c_.columnExists(QStringLiteral("missing"), QStringLiteral("u")).valueOr(true));
    EXPECT_FALSE(c_.columnExists(QStringLiteral("t); DROP TABLE t; --"), QStringLiteral("u")).valueOr(true));
    EXPECT_TRUE(c_.tableExists(QStringLiteral("t")).valueOr(false));
}

}  // namespace
}  // namespace tabrune::testing
