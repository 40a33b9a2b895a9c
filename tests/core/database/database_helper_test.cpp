// The database owner: the open and its failures, the generic access, the wipe, and callers that
// run at the same time.
#include "database_fixtures.h"

#include "core/database/storage_failure.h"
#include "support/async_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <mutex>
#include <csignal>
#include <semaphore>
#include <stdexcept>

#include <sqlite3.h>
#include <unistd.h>

namespace tabrune::testing {
namespace {

// Each test points a DatabaseHelper at a file in the fixture's temporary folder, waits for its
// tasks with await, and then checks both the answer and what is left on disk. The disk is looked
// at through separate raw connections or plain file reads, so the helper under test is not its own
// witness. Failures the helper reports are gathered in reports_ while a test runs. The log tests
// copy a database and its write-ahead log from under an open connection, change bytes of the copy
// and only then let a helper open it. The reporter, the folder and the storage sink are
// process-wide settings, so whatever a test sets has to be put back before it ends.
class DatabaseHelperTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The reporter is static and holds this fixture's address, so it must not outlive the
        // test. The source tag goes first in the pair and the message second.
        DatabaseHelper::setErrorReporter([this](const DbError& error, const QString& source) {
            reports_.emplace_back(source, error.message);
        });
    }
    // Replacing the reporter with an empty function drops the captured pointer before the fixture
    // is destroyed.
    void TearDown() override { DatabaseHelper::setErrorReporter({}); }

    // Reports in order of arrival. Tests check the size as well as the entries, which shows that
    // nothing beyond the expected failures was reported.
    std::vector<std::pair<QString, QString>> reports_;
};

TEST_F(DatabaseHelperTest, FileNameAndFolder)
{
    // The client word is a macro that must expand to a string literal, because it is joined to
    // "Pos.db" by the compiler.
    EXPECT_EQ(DatabaseHelper::fileName(), QStringLiteral(TABRUNE_TEST_CLIENT_WORD "Pos.db"));
    // This has to come before setFolder below: it checks the folder used when none was chosen.
    EXPECT_EQ(DatabaseHelper::folder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    DatabaseHelper::setFolder(dir_.path());
    EXPECT_EQ(DatabaseHelper::defaultFilePath(), dir_.filePath(DatabaseHelper::fileName()));
    // The process's owner takes the folder chosen before its first use (it is not opened here).
    EXPECT_EQ(DatabaseHelper::instance().filePath(), dir_.filePath(DatabaseHelper::fileName()));
    // Asking the shared instance for its path must not open the database, so that a folder can be
    // chosen and checked without creating a file.
    EXPECT_FALSE(DatabaseHelper::instance().isOpen());
    // The folder setting is static, so it is cleared before the temporary folder disappears and
    // later tests run in the same process.
    DatabaseHelper::setFolder({});
}

TEST_F(DatabaseHelperTest, CallersArrivingDuringTheOpenShareIt)
{
    DatabaseHelper helper(path());
    // Both tasks are created before either is awaited, so the second call can arrive while the
    // open begun by the first is still under way. Awaiting the first straight away would only test
    // an already open database.
    auto first = helper.database();
    auto second = helper.database();
    auto a = await(std::move(first));
    auto b = await(std::move(second));
    ASSERT_TRUE(a.ok()) << a.error().message.toStdString();
    ASSERT_TRUE(b.ok());
    // The counter counts tries at opening, not callers, so two callers sharing one open leave it
    // at 1.
    EXPECT_EQ(helper.openAttempts(), 1);
    EXPECT_TRUE(QFile::exists(path()));
    // Later callers get the open database at once.
    ASSERT_TRUE(await(helper.database()).ok());
    EXPECT_EQ(helper.openAttempts(), 1);
}

TEST_F(DatabaseHelperTest, CurrentFileOpensWithoutSchemaWork)
{
    { DatabaseHelper first(path()); ASSERT_TRUE(await(first.database()).ok()); }
    // The picture is taken before the marker table is added. The second open is then compared with
    // it after the marker's own entries are removed.
    const auto before = pictureOf(path());
    rawExec(path(), QStringLiteral("CREATE TABLE marker (x)"));
    DatabaseHelper again(path());
    ASSERT_TRUE(await(again.database()).ok());
    // Nothing was created, dropped or changed, and the test's own table is still there.
    EXPECT_EQ(count(path(), QStringLiteral("marker")), 0);
    // The marker appears in three places of the picture: once among the objects under its full
    // description, and by table name among the columns and the rules. All three are erased, so any
    // difference that remains comes from the second open.
    auto after = pictureOf(path());
    after.objects.erase("table marker on marker");
    after.columns.erase("marker");
    after.rules.erase("marker");
    EXPECT_EQ(before, after);
}

TEST_F(DatabaseHelperTest, FileFromANewerVersionIsRefusedAndLeftByteIdentical)
{
    // The file is built through raw statements alone, so it carries a table unknown to the helper,
    // one row and a version of 99.
    rawExec(path(), QStringLiteral("CREATE TABLE futureTable (x)"));
    rawExec(path(), QStringLiteral("INSERT INTO futureTable VALUES (1)"));
    rawExec(path(), QStringLiteral("PRAGMA user_version = 99"));
    // The lambda uses EXPECT_TRUE because an ASSERT_ macro returns without a value, which does not
    // compile in a function that returns the bytes.
    const auto bytes = [&] {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray before = bytes();

    DatabaseHelper helper(path());
    auto db = await(helper.database());
    ASSERT_FALSE(db.ok());
    EXPECT_TRUE(db.error().message.contains(QStringLiteral("made by a newer version"))) << db.error().message.toStdString();
    EXPECT_TRUE(db.error().message.contains(path())) << db.error().message.toStdString();
    EXPECT_FALSE(helper.isOpen());
    // Every operation answers the same error, and nothing ever touches the file.
    EXPECT_TRUE(await(helper.query(QStringLiteral("futureTable"))).error().message.contains(QStringLiteral("newer version")));
    // The bytes and the missing log are checked before rawRows opens the file below, so only the
    // helper's own calls can have caused a difference.
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
    EXPECT_EQ(rawRows(path(), QStringLiteral("PRAGMA user_version")).front().cells().front().second, DbValue(99));
}

TEST_F(DatabaseHelperTest, AnEmptiedFileIsRefusedAsDamagedNotTakenForANewTill)
{
    {
        QFile file(path());
        // Opening for writing creates the file, and the end of the block closes it with nothing
        // written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // an existing file of zero bytes
    }
    DatabaseHelper helper(path());
    auto db = await(helper.database());
    ASSERT_FALSE(db.ok());
    EXPECT_TRUE(db.error().message.contains(QStringLiteral("damaged"))) << db.error().message.toStdString();
    EXPECT_TRUE(db.error().message.contains(path())) << db.error().message.toStdString();
    EXPECT_FALSE(helper.isOpen());
    // SQLite itself takes a file of zero bytes for a new, empty database and would build on it.
    // The size of 0 and the missing log show that the refusal came before any such write.
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
}

// A till's file whose last writes are all still in the write-ahead log, as a till stopped
// before any checkpoint leaves it: the main file and its log, copied while the connection that
// wrote them is open.
void makeFileWithItsSalesInTheLog(const QString& source, const QString& copy)
{
    // The connection must stay open until both copies are made. Closing the last connection to a
    // database in this mode copies the log into the main file and deletes it, and the copy would
    // then have no log to damage.
    auto c = openRaw(source);
    // The journal mode is set first so the table's creation already goes to the log. A
    // wal_autocheckpoint of 0 turns off the automatic copy into the main file, which by default
    // comes at about 1000 pages and would be reached by the insert below.
    for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0", "CREATE TABLE sales(note)"})
        ASSERT_TRUE(c.query(QString::fromLatin1(sql)).ok()) << sql;
    // The recursive query counts from 1 to 1000, since the row for 999 still yields one more. That
    // gives 1000 blobs of 1000 bytes in a single transaction, or 1,000,000 bytes before any page
    // overhead, which is why the log must be larger than that.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO sales SELECT randomblob(1000) FROM "
                                         "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                         "SELECT i FROM n)"))
                    .ok());
    ASSERT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 1'000'000);
    // Nothing is written between the two copies, so they belong together. The shared-memory file
    // is left out because SQLite rebuilds it from the log when it is missing.
    ASSERT_TRUE(QFile::copy(source, copy));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
}

TEST_F(DatabaseHelperTest, ALogWithNoValidFrameIsRefusedAsDamagedNotTakenForANewTill)
{
    // One way of damaging the log and the outcome expected from it. An equal from and to means the
    // log is left alone.
    struct Case {
        const char* name;
        qint64 from;  // bytes of the log overwritten, from..to
        qint64 to;
        bool damaged;
    };
    // A log starts with a 32-byte header, and each frame is a 24-byte header plus a page. With
    // 4096-byte pages the first frame covers bytes 32 to 4152 and the second ends at 8272, so
    // overwriting 32 to 6032 spoils both. Reading stops at the first invalid frame, so plain
    // SQLite would see an empty log here, and likewise when the header itself is spoiled.
    const Case cases[] = {
        {"the log as it was written", 0, 0, false},
        {"bytes 32 to 6032 overwritten", 32, 6032, true},
        {"its header overwritten", 0, 32, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names take the same number; n moves on only with the second, so each case has its
        // own pair of files.
        const QString source = dir_.filePath(QStringLiteral("source-%1.db").arg(n));
        const QString file = dir_.filePath(QStringLiteral("till-%1.db").arg(n++));
        makeFileWithItsSalesInTheLog(source, file);
        if (c.to > c.from) {
            QFile log(file + QStringLiteral("-wal"));
            // ReadWrite keeps the existing bytes, where WriteOnly alone would empty the log first.
            // The file object closes at the end of this block, so the change is on disk before the
            // helper opens the file.
            ASSERT_TRUE(log.open(QIODevice::ReadWrite));
            ASSERT_TRUE(log.seek(c.from));
            log.write(QByteArray(c.to - c.from, '\x5a'));
        }
        const auto readAll = [](const QString& name) {
            QFile f(name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Taken after the damage and before the helper exists, so the comparison at the end shows
        // only what the helper did.
        const QByteArray mainBefore = readAll(file);
        const QByteArray logBefore = readAll(file + QStringLiteral("-wal"));
        DatabaseHelper helper(file);
        auto db = await(helper.database());
        // The undamaged case shows that a copied pair opens and still has its sales. Without it,
        // the refusals below could be due to the copying rather than the overwritten bytes.
        if (!c.damaged) {
            ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
            auto sales = await(helper.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM sales")));
            ASSERT_TRUE(sales.ok()) << sales.error().message.toStdString();
            EXPECT_GT(sales->front().value(QStringLiteral("n")).toInt(), 0);
            continue;
        }
        ASSERT_FALSE(db.ok()) << "opened as a till with no sales";
        // The code is checked along with the text, so callers can tell damage from other failures
        // without reading the message.
        EXPECT_EQ(db.error().code, SQLITE_CORRUPT);
        EXPECT_TRUE(db.error().message.contains(QStringLiteral("write-ahead log"))) << db.error().message.toStdString();
        EXPECT_TRUE(db.error().message.contains(QStringLiteral("damaged"))) << db.error().message.toStdString();
        EXPECT_TRUE(db.error().message.contains(file)) << db.error().message.toStdString();
        EXPECT_FALSE(helper.isOpen());
        // Neither file is touched: the log keeps what a repair can still take from it.
        EXPECT_EQ(readAll(file), mainBefore);
        EXPECT_EQ(readAll(file + QStringLiteral("-wal")), logBefore);
    }
}

// A till's log of many small writes, as a day of sales leaves it before any checkpoint: the
// main file and its log copied while the connection that wrote them is open. Each of the
// `writes` is a transaction of its own, so commits follow each other through the log.
void makeFileWithADayInTheLog(const QString& source, const QString& copy, int writes)
{
    // This connection, too, has to outlive the copies below, or its closing would empty the log
    // into the main file.
    auto c = openRaw(source);
    for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0", "CREATE TABLE sales(note)"})
        ASSERT_TRUE(c.query(QString::fromLatin1(sql)).ok()) << sql;
    // A 3000-byte blob fits in a 4096-byte page but two do not, so each insert needs a page of its
    // own and adds at least one frame. Outside an explicit transaction every statement commits by
    // itself.
    for (int i = 0; i < writes; ++i)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO sales VALUES (randomblob(3000))")).ok());
    ASSERT_TRUE(QFile::copy(source, copy));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
}

// The same after two checkpoints: the log written again from its start each time, the longer
// rounds before it still behind the current one, as SQLite leaves them.
void makeFileWithEarlierRoundsInTheLog(const QString& source, const QString& copy)
{
    auto c = openRaw(source);
    for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0", "CREATE TABLE sales(note)"})
        ASSERT_TRUE(c.query(QString::fromLatin1(sql)).ok()) << sql;
    // After the first two rounds a passive checkpoint copies the log into the main file but does
    // not shorten it, and the next write starts again at the top with new salts. The 3 writes of
    // the last round therefore cover only the beginning, followed by what is left of the 10 and
    // then of the 60. The shrinking sizes are what leaves old frames behind.
    for (int round : {60, 10, 3}) {
        for (int i = 0; i < round; ++i)
            ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO sales VALUES (randomblob(3000))")).ok());
        // The last round is not checkpointed, so its writes exist only in the log and losing one
        // of its frames would lose sales.
        if (round != 3) {
            ASSERT_TRUE(c.query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).ok());
        }
    }
    ASSERT_TRUE(QFile::copy(source, copy));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
}

// A large write spilled into the log and rolled back, then a small one committed: the rolled
// back frames of the current round stay behind the committed ones.
void makeFileWithARolledBackWriteInTheLog(const QString& source, const QString& copy)
{
    auto c = openRaw(source);
    // A cache of 5 pages makes SQLite write uncommitted pages to the log during the large
    // transaction, instead of holding them in memory until the commit.
    for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0", "PRAGMA cache_size = 5",
                            "CREATE TABLE sales(note)"})
        ASSERT_TRUE(c.query(QString::fromLatin1(sql)).ok()) << sql;
    // These rows are committed before the large write, so the log has valid sales ahead of the
    // frames that are rolled back.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO sales VALUES (randomblob(3000))")).ok());
    ASSERT_TRUE(c.execute(QStringLiteral("BEGIN")).ok());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO sales VALUES (randomblob(3000))")).ok());
    // A rollback does not remove spilled frames; it only moves the end of the valid log back. The
    // small insert that follows writes over the first of them and leaves the rest, which carry the
    // current round's salts but belong to no commit.
    ASSERT_TRUE(c.execute(QStringLiteral("ROLLBACK")).ok());
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO sales VALUES (1)")).ok());
    // The 200 rows need a page each, so a log above 200 * 4096 = 819,200 bytes proves that the
    // large write really spilled. Without the spill it would hold only the few committed frames,
    // and the case would test nothing.
    ASSERT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 200 * 4096);
    ASSERT_TRUE(QFile::copy(source, copy));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
}

// Reads four bytes, most significant first, as the log stores its header fields: 00 00 01 02 gives
// 258. The caller must make sure that at + 4 does not pass the end of the array.
quint32 bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    // Unsigned bytes keep values above 0x7f from being sign-extended, and the widening before each
    // shift keeps the top byte out of the sign bit of an int.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

TEST_F(DatabaseHelperTest, ALogWhoseFramesStopBeforeItsEndIsRefusedAndAnOrderlyOneOpens)
{
    // A frame is its 24-byte header and one page, 4120 bytes in all. This holds only for databases
    // with 4096-byte pages, which the sources made above are taken to have.
    constexpr qint64 kFrame = 24 + 4096;
    // The index counts from zero after the 32-byte log header: frame 0 starts at 32 and frame 20
    // at 32 + 20 * 4120 = 82432.
    const auto frameAt = [](qint64 index) { return 32 + index * kFrame; };
    // Chooses which of the three makers above builds the log before it is changed.
    enum class Made { day, earlierRounds, rolledBack };
    struct Case {
        const char* name;
        Made made;
        // Works on the log in memory; the loop writes the result back as a whole, so a change may
        // also lengthen the log.
        std::function<void(QByteArray&)> change;  // the log's bytes as found
        bool damaged;
    };
    // A log is damaged when writes may be lost behind a bad frame, and orderly when its odd end is
    // one that a stopped process or SQLite itself can leave. Frame 20 lies in the middle because
    // 30 separate commits give at least 30 frames. Zeros, 100 bytes of a frame and an unfinished
    // last page cost no finished write before them, so those logs must still open. Leftovers of
    // earlier rounds and of a rollback are normal too.
    const std::vector<Case> cases{
        {"a day's log as written", Made::day, [](QByteArray&) {}, false},
        {"a frame in the middle overwritten with noise", Made::day,
         [&](QByteArray& log) { log.replace(frameAt(20), kFrame, QByteArray(kFrame, '\x5a')); }, true},
        {"a frame in the middle zeroed", Made::day,
         [&](QByteArray& log) { log.replace(frameAt(20), kFrame, QByteArray(kFrame, '\0')); }, true},
        {"the page of a frame in the middle changed, its header kept", Made::day,
         [&](QByteArray& log) { log.replace(frameAt(20) + 24, 4096, QByteArray(4096, '\x5a')); }, true},
        {"bytes past the last frame that are no frame", Made::day,
         [&](QByteArray& log) {
             // A whole frame's length of filler, so it cannot be taken for a last frame cut short,
             // which is an accepted ending.
             QByteArray noise(kFrame, '\x5a');
             // Bytes 16 to 19 of the log header hold the first salt, which SQLite raises by one
             // each time the log restarts. A value 1000 ahead therefore cannot be a leftover of an
             // earlier round, while the plain filler might by chance look like one.
             const quint32 ahead = bigEndianAt(log, 16) + 1000;  // a first salt no round of the log had
             // The first salt sits at bytes 8 to 11 of a frame header, most significant byte
             // first. The shift runs 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
             for (int i = 0; i < 4; ++i)
                 noise[8 + i] = char((ahead >> (24 - 8 * i)) & 0xff);
             log += noise;
         },
         true},
        {"zeros past the last frame", Made::day, [](QByteArray& log) { log += QByteArray(kFrame, '\0'); }, false},
        {"a last frame cut short", Made::day, [](QByteArray& log) { log += QByteArray(100, '\x5a'); }, false},
        {"the last write's page not written (a kill before it)", Made::day,
         [&](QByteArray& log) { log.replace(log.size() - 4096, 4096, QByteArray(4096, '\x5a')); }, false},
        {"a log written again after checkpoints", Made::earlierRounds, [](QByteArray&) {}, false},
        {"a frame of the current round overwritten in a log written again", Made::earlierRounds,
         [&](QByteArray& log) { log.replace(frameAt(3), kFrame, QByteArray(kFrame, '\x5a')); }, true},
        {"a rolled-back write behind the last commit", Made::rolledBack, [](QByteArray&) {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir_.filePath(QStringLiteral("day-source-%1.db").arg(n));
        const QString file = dir_.filePath(QStringLiteral("day-till-%1.db").arg(n++));
        if (c.made == Made::day)
            makeFileWithADayInTheLog(source, file, 30);
        else if (c.made == Made::earlierRounds)
            makeFileWithEarlierRoundsInTheLog(source, file);
        else
            makeFileWithARolledBackWriteInTheLog(source, file);
        const auto readAll = [](const QString& name) {
            QFile f(name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QByteArray log = readAll(file + QStringLiteral("-wal"));
        // After this call log holds the bytes the helper will find, changed or not, and it serves
        // again at the end as the expected content.
        c.change(log);
        {
            QFile out(file + QStringLiteral("-wal"));
            // The file is emptied and written anew, since a case may have changed its length. The
            // length check rules out a short write, which would be damage of another kind than the
            // case names.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(log), log.size());
        }
        const QByteArray mainBefore = readAll(file);
        DatabaseHelper helper(file);
        auto db = await(helper.database());
        // In the orderly cases some sales must be readable, not only the open succeed. More than
        // zero is enough because the case with the unfinished last page rightly loses its final
        // insert.
        if (!c.damaged) {
            ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
            auto sales = await(helper.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM sales")));
            ASSERT_TRUE(sales.ok()) << sales.error().message.toStdString();
            EXPECT_GT(sales->front().value(QStringLiteral("n")).toInt(), 0);
            continue;
        }
        ASSERT_FALSE(db.ok()) << "opened without the writes after the damage";
        EXPECT_EQ(db.error().code, SQLITE_CORRUPT);
        EXPECT_TRUE(db.error().message.contains(QStringLiteral("write-ahead log"))) << db.error().message.toStdString();
        EXPECT_TRUE(db.error().message.contains(QStringLiteral("frame"))) << db.error().message.toStdString();
        EXPECT_FALSE(helper.isOpen());
        // Reported and left as it is: the log keeps what a repair can still take from it.
        EXPECT_EQ(readAll(file), mainBefore);
        EXPECT_EQ(readAll(file + QStringLiteral("-wal")), log);
    }
}

// The main file alone, as a copy of it without its log reads it: the rows of `table`, or -1
// when the file holds no such table.
qint64 rowsInTheFileAlone(const QString& file, const QString& copy, const QString& table)
{
    // QFile::copy does not overwrite, so a copy left from an earlier call has to go first or the
    // count would fail.
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return -1;
    auto c = openRaw(copy);
    auto rows = c.query(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table));
    // A failed query, as for a missing table, gives -1, which keeps it apart from a table that
    // exists and has 0 rows.
    return rows.ok() && !rows->empty() ? rows->front().value(QStringLiteral("n")).toInt() : -1;
}

TEST_F(DatabaseHelperTest, AClosedDatabaseHoldsItsDataInTheFileAndLeavesNoLog)
{
    DatabaseHelper helper(path());
    ASSERT_TRUE(await(helper.database()).ok());
    // A day of writes: orders one transaction each.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(await(helper.insert(QStringLiteral("OrderTable"),
                                        values({{QStringLiteral("orderId"), QStringLiteral("day-%1").arg(i)},
                                                {QStringLiteral("cookingInstruction"), QString(500, QLatin1Char('x'))}})))
                        .ok());
    // An explicit close, with the helper still alive, so that its result can be checked and the
    // same object used again further down.
    ASSERT_TRUE(helper.close().ok());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
    // All 50 orders have to be in the main file by now. A lower count would mean that the close
    // removed the log before its contents were copied.
    EXPECT_EQ(rowsInTheFileAlone(path(), path(QStringLiteral("alone.db")), QStringLiteral("OrderTable")), 50);
    // A later use opens the file again.
    auto rows = await(helper.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM OrderTable")));
    ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
    EXPECT_EQ(rows->front().value(QStringLiteral("n")).toInt(), 50);
}

TEST_F(DatabaseHelperTest, AQuietTillCopiesItsLogIntoTheFile)
{
    // Quiet at once: the worker copies the log as soon as it has no job after a write.
    DatabaseHelper helper(path(), std::chrono::milliseconds(0));
    ASSERT_TRUE(await(helper.database()).ok());
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(await(helper.insert(QStringLiteral("OrderTable"),
                                        values({{QStringLiteral("orderId"), QStringLiteral("sale-%1").arg(i)}})))
                        .ok());
    // The log emptied once the last write was copied into the file.
    const QString log = path() + QStringLiteral("-wal");
    // The log file stays in place and only its length drops to 0, so the size is watched rather
    // than its existence. A new QFileInfo is made on each pass because one object may cache the
    // size it read first. The wait gives up after 10 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(log).size() == 0; }, 10000)) << QFileInfo(log).size();
    (void)await(helper.rawQuery(QStringLiteral("SELECT 1")));  // the copy has ended when this is answered
    // The inserts are awaited one by one, so the worker may find itself idle between them and copy
    // more than once. Only a count above zero can be relied on.
    EXPECT_GT(helper.idleCheckpoints(), 0);
    // The file alone holds the sales: a damaged frame of the log takes none of them.
    EXPECT_EQ(rowsInTheFileAlone(path(), path(QStringLiteral("alone.db")), QStringLiteral("OrderTable")), 20);
    // Reads alone make the worker copy nothing more.
    const int after = helper.idleCheckpoints();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(await(helper.rawQuery(QStringLiteral("SELECT COUNT(*) FROM OrderTable"))).ok());
    (void)await(helper.rawQuery(QStringLiteral("SELECT 1")));
    EXPECT_EQ(helper.idleCheckpoints(), after);
}

TEST_F(DatabaseHelperTest, FailedUpgradeLeavesTheFileAndReachesEveryCaller)
{
    // A version-20 file whose item table is gone: the ladder's ALTER TABLE fails half way.
    makeHistoricFile(path(), 20);
    // This row lets the test tell a file left alone from one whose tables were rebuilt empty.
    rawExec(path(), QStringLiteral("INSERT INTO OrderTable (orderId) VALUES ('kept')"));
    rawExec(path(), QStringLiteral("DROP TABLE itemTable"));
    // Taken after the table is dropped, so the broken state itself is what a failed upgrade must
    // leave.
    const auto before = pictureOf(path());

    DatabaseHelper helper(path());
    auto first = helper.database();
    auto second = helper.database();
    auto a = await(std::move(first));
    auto b = await(std::move(second));
    ASSERT_FALSE(a.ok());
    ASSERT_FALSE(b.ok());
    EXPECT_TRUE(a.error().message.contains(QStringLiteral("itemTable"))) << a.error().message.toStdString();
    // Both callers share one attempt, so they must get the same error and not a second one from a
    // try of their own.
    EXPECT_EQ(a.error().message, b.error().message);
    EXPECT_EQ(helper.openAttempts(), 1);
    EXPECT_FALSE(helper.isOpen());
    EXPECT_EQ(pictureOf(path()), before);
    // The version is still 20 and the picture is unchanged, which means that upgrade steps
    // finished before the failing one were undone as well.
    EXPECT_EQ(rawRows(path(), QStringLiteral("PRAGMA user_version")).front().cells().front().second, DbValue(20));
    EXPECT_EQ(count(path(), QStringLiteral("OrderTable")), 1);

    // The next call tries again, and succeeds once the file is repaired.
    EXPECT_FALSE(await(helper.database()).ok());
    // A failed open is not kept as the final answer: a call made after it starts a new attempt,
    // unlike the two calls that shared the first.
    EXPECT_EQ(helper.openAttempts(), 2);
    // The table is created in its version-20 form because the upgrade starts from that version and
    // alters it from there.
    rawExec(path(), schema::itemTable().createSql(20));
    ASSERT_TRUE(await(helper.database()).ok());
    EXPECT_EQ(helper.openAttempts(), 3);
    EXPECT_EQ(count(path(), QStringLiteral("OrderTable")), 1);
}

TEST_F(DatabaseHelperTest, BadFilesAreRefusedAndLeftAsTheyWere)
{
    // A valid file with some pages, to cut short.
    {
        DatabaseHelper helper(path(QStringLiteral("valid.db")));
        auto db = await(helper.database());
        ASSERT_TRUE(db.ok());
        // 400 orders with 200 characters of text each spread over many pages, so half of the file
        // is clearly missing some of them.
        DbBatch batch;
        for (int i = 0; i < 400; ++i)
            batch.insert(QStringLiteral("OrderTable"),
                         values({{QStringLiteral("orderId"), QStringLiteral("o%1").arg(i)},
                                   {QStringLiteral("cookingInstruction"), QString(200, QLatin1Char('x'))}}));
        ASSERT_TRUE(await(db->commit(batch)).ok());
        // New rows are first held in the log. This checkpoint moves them into the main file and
        // empties the log, so the bytes read below are the complete database.
        ASSERT_TRUE(await(db->rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))).ok());
    }
    QFile valid(path(QStringLiteral("valid.db")));
    ASSERT_TRUE(valid.open(QIODevice::ReadOnly));
    const QByteArray whole = valid.readAll();

    struct Case {
        const char* what;
        QByteArray content;
    };
    // The three contents fail in different ways: the text has no database header at all, the half
    // file has a sound header but lacks pages, and 100 bytes is exactly the length of SQLite's
    // file header with nothing after it.
    const std::vector<Case> cases{
        {"not a database", QByteArray("these are the till's notes, not a database\n").repeated(200)},
        {"cut short", whole.left(whole.size() / 2)},
        {"only its header", whole.left(100)},
    };
    for (const auto& c : cases) {
        // The file is named after its case with underscores for spaces, as in "cut_short", so each
        // case has a file of its own and the error text can be matched to it.
        const QString file = path(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_')));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        DatabaseHelper helper(file);
        auto db = await(helper.database());
        EXPECT_FALSE(db.ok()) << c.what;
        EXPECT_TRUE(db.error().message.contains(file)) << c.what << ": " << db.error().message.toStdString();
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), c.content) << c.what;
    }
}

TEST_F(DatabaseHelperTest, MissingFolderFailsClearly)
{
    // SQLite creates a missing file but not a missing folder, so this open has to fail, and the
    // message must name the path for the staff to act on.
    DatabaseHelper helper(dir_.filePath(QStringLiteral("no/such/folder/x.db")));
    auto db = await(helper.database());
    ASSERT_FALSE(db.ok());
    EXPECT_TRUE(db.error().message.contains(QStringLiteral("no/such/folder"))) << db.error().message.toStdString();
    // An operation that needs the database passes on the reason the open failed, not an error
    // about the operation itself.
    EXPECT_TRUE(await(helper.clearAllTables()).error().message.contains(QStringLiteral("no/such/folder")));
}

TEST_F(DatabaseHelperTest, GenericAccess)
{
    DatabaseHelper helper(path());
    // insert replaces a row with the same key and returns the new row's id
    const auto floor = [](const char* json) {
        // The record number is fixed at 1, so each call builds a row with the same key and
        // different content.
        return values({{QStringLiteral("recordID"), 1}, {QStringLiteral("jsonTableData"), json}});
    };
    EXPECT_EQ(await(helper.insert(QStringLiteral("table_List"), floor("[1]"))).valueOr(-1), 1);
    // The second insert meets the existing key 1, replaces that row and gives the same id. One row
    // with "[2]" is left.
    EXPECT_EQ(await(helper.insert(QStringLiteral("table_List"), floor("[2]"))).valueOr(-1), 1);
    auto rows = await(helper.query(QStringLiteral("table_List")));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().value(QStringLiteral("jsonTableData")), DbValue("[2]"));

    EXPECT_EQ(await(helper.insert(QStringLiteral("restaurent_Detail"),
                                  values({{QStringLiteral("jsonRestaurentData"), "{}"}})))
                  .valueOr(-1),
              1);
    // The returned number is the count of rows deleted, here the single floor row.
    EXPECT_EQ(await(helper.deleteAll(QStringLiteral("table_List"))).valueOr(-1), 1);
    EXPECT_TRUE(await(helper.query(QStringLiteral("table_List")))->empty());
    EXPECT_TRUE(reports_.empty());

    // Failures come back as results and are reported under their source tags.
    auto missing = await(helper.query(QStringLiteral("noSuchTable")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.valueOr({}).empty());
    // "Lost" is not a value the orderStatus column accepts, so the table's own rules reject the
    // row. valueOr then turns the failure into the -1 that callers can test for.
    auto broken = await(helper.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderStatus"), "Lost"}})));
    EXPECT_EQ(broken.valueOr(-1), -1);
    EXPECT_FALSE(await(helper.deleteAll(QStringLiteral("noSuchTable"))).ok());
    // Three calls failed but two reports are expected: the failed deleteAll comes back as a result
    // and adds no report.
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].first, QStringLiteral("DatabaseHelper.queryTable"));
    EXPECT_EQ(reports_[1].first, QStringLiteral("DatabaseHelper.insertData"));
}

TEST_F(DatabaseHelperTest, EveryOperationOpensTheDatabaseFirst)
{
    DatabaseHelper helper(path());
    // The batch is handed to a helper that has not been opened yet, so the commit itself has to
    // bring about the open.
    DbBatch batch;
    batch.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o1"}, {QStringLiteral("covers"), 2}}));
    batch.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o2"}}));
    batch.rawQuery(QStringLiteral("SELECT orderId FROM OrderTable ORDER BY orderId"));
    auto outcomes = await(helper.commit(std::move(batch)));
    ASSERT_TRUE(outcomes.ok()) << outcomes.error().message.toStdString();
    // The outcomes stand in the order the steps were added, one for each. An insert fills in value
    // with its row id, and a query fills in rows.
    ASSERT_EQ(outcomes->size(), 3u);
    EXPECT_EQ((*outcomes)[1].value, 2);  // the second row's id
    EXPECT_EQ((*outcomes)[2].rows.size(), 2u);
    EXPECT_EQ(helper.openAttempts(), 1);

    // For an update the number that comes back is the count of rows changed, not an id.
    EXPECT_EQ(await(helper.update(QStringLiteral("OrderTable"), values({{QStringLiteral("covers"), 4}}),
                                  QStringLiteral("orderId = ?"), {"o1"}))
                  .valueOr(-1),
              1);
    EXPECT_EQ(await(helper.rawQuery(QStringLiteral("SELECT covers FROM OrderTable WHERE orderId = ?"), {"o1"}))
                  ->front()
                  .value(QStringLiteral("covers")),
              DbValue(4));
    EXPECT_EQ(await(helper.remove(QStringLiteral("OrderTable"), QStringLiteral("orderId = ?"), {"o2"})).valueOr(-1), 1);

    // A batch that fails part way leaves nothing.
    DbBatch broken;
    broken.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o3"}}));
    // The key o1 is still in the table, and an insert in a batch fails on a repeated key, whereas
    // helper.insert replaced the row in the test above. The failure comes after o3 was inserted,
    // so there is something to undo.
    broken.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o1"}}));
    EXPECT_FALSE(await(helper.commit(std::move(broken))).ok());
    // Only o1 is left: o2 was removed above, and o3 went back with the failed batch.
    EXPECT_EQ(count(path(), QStringLiteral("OrderTable")), 1);

    // A handle that was never given a database answers with an error.
    EXPECT_FALSE(await(Database().rawQuery(QStringLiteral("SELECT 1"))).ok());
}

TEST_F(DatabaseHelperTest, WipeEmptiesTheWorkingTablesAndKeepsTheRest)
{
    DatabaseHelper helper(path());
    auto db = await(helper.database());
    ASSERT_TRUE(db.ok());
    // One row in every table.
    auto c = openRaw(path());
    for (const QString& table : schema::SchemaBuilder::tableNames()) {
        // This works for tables whose columns all allow null or have a default; the others refuse
        // it and are filled below.
        DbStatus filled = c.execute(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table));
        if (!filled) {
            // Tables with required columns get them from a row built for them.
            DbValues row;
            auto info = c.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) WHERE \"notnull\" = 1 "
                                               "AND dflt_value IS NULL"),
                                {table});
            // Integer columns get 1 and everything else gets "x", which satisfies the not-null
            // rule but not a column that accepts only certain values. The tables with such columns
            // are corrected below before the insert.
            for (const auto& column : *info)
                row.set(column.value(QStringLiteral("name")).toString(),
                        column.value(QStringLiteral("type")).toString() == QLatin1String("INTEGER") ? DbValue(1)
                                                                                                     : DbValue("x"));
            // This row replaces the generic one completely, while the tables that follow keep
            // their generic values and change only single columns.
            if (table == QLatin1String("PrintJobs"))
                row = values({{QStringLiteral("JobId"), QString(36, QLatin1Char('j'))},
                                {QStringLiteral("PrintType"), "CASHUP"},
                                {QStringLiteral("Payload"), QByteArray("p")},
                                {QStringLiteral("PayloadSize"), 1},
                                {QStringLiteral("PrinterId"), "p"},
                                {QStringLiteral("PrinterIP"), "10.0.0.1"}});
            if (table == QLatin1String("PaymentTransactionLogs")) {
                row.set(QStringLiteral("Gateway"), "POS");
                row.set(QStringLiteral("Operation"), "PURCHASE");
            }
            if (table == QLatin1String("CashUpLogs")) {
                row.set(QStringLiteral("LogType"), "AUTO_OPEN_DAY");
                row.set(QStringLiteral("Source"), "SYSTEM");
            }
            if (table == QLatin1String("OrderSyncFailureLogs"))
                row.set(QStringLiteral("Scope"), "ORDER");
            if (table == QLatin1String("RefundRecords"))
                row.set(QStringLiteral("status"), "DONE");
            if (table == QLatin1String("RemotePrintRequests"))
                row.set(QStringLiteral("outcome"), "PRINTED");
            filled = c.insert(table, row);
        }
        // A new table whose rules refuse the generic row stops the test here with its name, and
        // needs a case of its own above.
        ASSERT_TRUE(filled.ok()) << table.toStdString() << ": " << filled.error().message.toStdString();
    }
    ASSERT_TRUE(await(helper.clearAllTables()).ok());

    const QStringList wiped = schema::SchemaBuilder::wipedTableNames();
    // The fixed count makes a table added to or taken out of the wipe fail here, so the change has
    // to be a deliberate one.
    EXPECT_EQ(wiped.size(), 44);
    // Each table held exactly one row before the wipe, so 0 means emptied and 1 means kept. Any
    // other count means the wipe did more than delete.
    for (const QString& table : schema::SchemaBuilder::tableNames())
        EXPECT_EQ(count(path(), table), wiped.contains(table) ? 0 : 1) << table.toStdString();
    // Counters start again.
    ASSERT_TRUE(await(db->insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "new"}}))).ok());
    // The order inserted before the wipe had used up a number already, so a serNo of 1 shows that
    // the counter was reset along with the rows.
    EXPECT_EQ(rawRows(path(), QStringLiteral("SELECT serNo FROM OrderTable")).front().value(QStringLiteral("serNo")),
              DbValue(1));
}

TEST_F(DatabaseHelperTest, FailedWipeEmptiesNothingAndSaysSo)
{
    DatabaseHelper helper(path());
    auto db = await(helper.database());
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(await(db->insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o"}}))).ok());
    // Rows in two tables, so that the check afterwards covers more than one of the deletes that
    // had to be undone.
    ASSERT_TRUE(await(db->insert(QStringLiteral("loginUser"), values({{QStringLiteral("uuid"), "u"}}))).ok());
    // A table late in the wipe's list refuses deletes.
    ASSERT_TRUE(await(db->execute(QStringLiteral(
                          "CREATE TRIGGER keep_types BEFORE DELETE ON CustomerRequestTypes BEGIN SELECT RAISE(ABORT, "
                          "'kept'); END")))
                    .ok());
    // The trigger fires for each deleted row, so this table needs at least one. With the table
    // empty, the delete would succeed and the wipe would not fail.
    ASSERT_TRUE(await(db->insert(QStringLiteral("CustomerRequestTypes"), values({{QStringLiteral("key"), "k"}}))).ok());

    const DbStatus wiped = await(helper.clearAllTables());
    ASSERT_FALSE(wiped.ok());
    EXPECT_TRUE(wiped.error().message.contains(QStringLiteral("kept")));
    // The tables emptied before the trigger stopped the wipe have their rows back, so the wipe is
    // a single transaction.
    EXPECT_EQ(count(path(), QStringLiteral("OrderTable")), 1);
    EXPECT_EQ(count(path(), QStringLiteral("loginUser")), 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].first, QStringLiteral("DatabaseHelper.clearTables"));
}

TEST_F(DatabaseHelperTest, NoCallerSeesAnotherCallersHalfDoneTransaction)
{
    DatabaseHelper helper(path());
    auto opened = await(helper.database());
    ASSERT_TRUE(opened.ok());
    // The handle is copied out of the result so that the coroutines below can each be given their
    // own.
    const Database db = *opened;

    // The transaction stops half way until the test lets it go; meanwhile another caller asks.
    std::binary_semaphore halfWay(0);
    std::binary_semaphore goOn(0);
    // The job runs on the worker's thread and refers to the two semaphores on this stack, so the
    // writer has to be awaited before the test returns.
    auto writer = db.transaction([&](SqliteConnection& c) -> DbStatus {
        if (auto r = c.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o1"}})); !r)
            return r.error();
        halfWay.release();
        goOn.acquire();
        for (int i = 0; i < 10; ++i)
            if (auto r = c.insert(QStringLiteral("OrderItemTable"), values({{QStringLiteral("orderId"), "o1"}})); !r)
                return r.error();
        return {};
    });
    // Waits until the order is inserted and its transaction still open. Without this the reader
    // might be queued before the writer, and the test would not reach the half-done state.
    halfWay.acquire();
    // The query is only started here and not awaited. The worker is held inside the transaction,
    // so awaiting it before goOn is released would wait for ever.
    auto reader = db.rawQuery(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM OrderTable) AS orders, (SELECT COUNT(*) FROM OrderItemTable) AS lines"));
    goOn.release();
    ASSERT_TRUE(await(std::move(writer)).ok());
    auto seen = await(std::move(reader));
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(seen->front().value(QStringLiteral("orders")), DbValue(1));
    // With 1 order the reader must see all 10 lines. An answer of 1 and 0 would be the half-done
    // state at which the transaction was stopped.
    EXPECT_EQ(seen->front().value(QStringLiteral("lines")), DbValue(10));

    // A transaction that fails leaves nothing for anyone to see.
    auto failing = db.transaction([](SqliteConnection& c) -> DbStatus {
        if (auto r = c.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o2"}})); !r)
            return r.error();
        // The second insert breaks the orderStatus rule, and returning its error is what makes the
        // transaction roll back, o2 included.
        return DbStatus(c.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderStatus"), "Lost"}})));
    });
    auto after = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM OrderTable"));
    EXPECT_FALSE(await(std::move(failing)).ok());
    // Only o1 is counted: the query was queued after the failing transaction and finds nothing of
    // it.
    EXPECT_EQ(await(std::move(after))->front().value(QStringLiteral("n")), DbValue(1));

    // Many callers at once: every order is seen whole or not at all.
    std::vector<QCoro::Task<DbStatus>> writers;
    std::vector<QCoro::Task<DbResult<DbRows>>> readers;
    for (int n = 0; n < 20; ++n) {
        DbBatch batch;
        const QString orderId = QStringLiteral("b%1").arg(n);
        batch.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), orderId}}));
        for (int i = 0; i < 5; ++i)
            batch.insert(QStringLiteral("OrderItemTable"), values({{QStringLiteral("orderId"), orderId}}));
        // The handle and the batch are passed as parameters, not captured. A coroutine keeps its
        // parameters in its own frame, while captures belong to the lambda object, which is gone
        // at the end of this statement though the coroutine may still be running.
        writers.push_back([](Database d, DbBatch b) -> QCoro::Task<DbStatus> {
            co_return DbStatus(co_await d.commit(std::move(b)));
        }(db, std::move(batch)));
        // The filter on 'b%' leaves out o1 from the first part of the test, which has 10 lines and
        // would break the check for 5.
        readers.push_back(db.rawQuery(QStringLiteral(
            "SELECT o.orderId, (SELECT COUNT(*) FROM OrderItemTable i WHERE i.orderId = o.orderId) AS lines "
            "FROM OrderTable o WHERE o.orderId LIKE 'b%'")));
    }
    for (auto& w : writers)
        EXPECT_TRUE(await(std::move(w)).ok());
    for (auto& r : readers) {
        auto rows = await(std::move(r));
        ASSERT_TRUE(rows.ok());
        // How many orders a reader finds depends on how far the writers had got, so the number is
        // not checked, only that each order found has its 5 lines.
        for (const auto& row : *rows)
            EXPECT_EQ(row.value(QStringLiteral("lines")), DbValue(5)) << row.value(QStringLiteral("orderId")).toString().toStdString();
    }
}

TEST_F(DatabaseHelperTest, ReadOnlyFileIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    { DatabaseHelper first(path()); ASSERT_TRUE(await(first.database()).ok()); }
    // The first helper has closed the file by now; from here its owner may read it but not write
    // it.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    DatabaseHelper helper(path());
    auto db = await(helper.database());
    // Write permission is given back before the assertions, since a failed ASSERT leaves the test
    // at once and the file would stay read-only.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_FALSE(db.ok());
    EXPECT_TRUE(db.error().message.contains(QStringLiteral("read-only"))) << db.error().message.toStdString();
}

TEST_F(DatabaseHelperTest, AJobThatThrowsComesBackAsAnError)
{
    DatabaseHelper helper(path());
    auto db = await(helper.database());
    ASSERT_TRUE(db.ok());
    // The exception is thrown on the worker's thread, where nobody could catch it for the caller.
    // It has to be turned into an error that keeps the exception's text.
    auto failed = await(db->run([](SqliteConnection&) -> DbStatus { throw std::runtime_error("out of paper"); }));
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("out of paper")));
    auto inTransaction = await(db->transaction([](SqliteConnection& c) -> DbResult<qint64> {
        // The insert succeeds before the exception, so there is a row that the rollback has to
        // take away.
        if (auto r = c.insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "o"}})); !r)
            return r.error();
        throw std::runtime_error("stop");
    }));
    EXPECT_FALSE(inTransaction.ok());
    // The worker carries on, and the half-done transaction left nothing.
    EXPECT_EQ(await(db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM OrderTable")))->front().value(QStringLiteral("n")),
              DbValue(0));
}

TEST_F(DatabaseHelperTest, StatementsRunOffTheCallersThread)
{
    DatabaseHelper helper(path());
    auto db = await(helper.database());
    ASSERT_TRUE(db.ok());
    const auto caller = std::this_thread::get_id();
    // The threads are compared inside the job, as only there is the worker's id at hand. The job
    // returns a plain bool, and run hands back that same type without wrapping it in a result.
    auto where = await(db->run([caller](SqliteConnection&) { return std::this_thread::get_id() != caller; }));
    EXPECT_TRUE(where);
}

TEST_F(DatabaseHelperTest, CommittedWorkSurvivesAKilledProcess)
{
    // A forked child (it must write to this test's file) commits an order and is killed at once:
    // nothing closes or checkpoints the file.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The path is fixed before the fork, so the child and this process work on the same file.
    const QString file = path();
    // The child kills itself even when the open or the insert failed, so this check proves only
    // the way it ended. Whether the order was saved is decided by the rows read afterwards.
    EXPECT_EXIT(
        {
            DatabaseHelper helper(file);
            auto db = await(helper.database());
            if (db.ok())
                (void)await(db->insert(QStringLiteral("OrderTable"), values({{QStringLiteral("orderId"), "paid"}})));
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    DatabaseHelper again(file);
    ASSERT_TRUE(await(again.database()).ok());
    const auto rows = rawRows(file, QStringLiteral("SELECT orderId FROM OrderTable"));
    // Exactly one row: the answered insert is there, recovered from what the killed process left
    // on disk.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(QStringLiteral("orderId")), DbValue("paid"));
}

}  // namespace
}  // namespace tabrune::testing

namespace tabrune::testing {
namespace {

// The six permission bits of the group and of other users. A file that has none of them set can be
// reached by its owner alone, whatever the owner's own bits are.
QFileDevice::Permissions othersBits()
{
    return QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
           QFileDevice::WriteOther | QFileDevice::ExeOther;
}

TEST_F(DatabaseHelperTest, TheFileAndItsJournalsAreTheUsersOwn)
{
    // A new file, and an older one left readable by every user: both end up 0600, journals too.
    const QString older = dir_.filePath(QStringLiteral("older.db"));
    {
        DatabaseHelper first(older);
        ASSERT_TRUE(await(first.database()).ok());
    }
    // A clean close normally removes the two journal files, so they are opened up to other users
    // only if they are still there.
    for (const QString& file : {older, older + QStringLiteral("-wal"), older + QStringLiteral("-shm")})
        if (QFile::exists(file))
            QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    for (const QString& file : {path(), older}) {
        SCOPED_TRACE(file.toStdString());
        DatabaseHelper helper(file);
        ASSERT_TRUE(await(helper.database()).ok());
        // A write makes the log and the shared-memory file appear. They are looked at while the
        // helper is still open, because closing it would take them away again.
        ASSERT_TRUE(await(helper.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS probe(x)"))).ok());
        for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
            ASSERT_TRUE(QFile::exists(name)) << name.toStdString();
            EXPECT_EQ(QFile::permissions(name) & othersBits(), QFileDevice::Permissions()) << name.toStdString();
            // The owner must keep write access; otherwise a file with no permissions at all would
            // pass the check above.
            EXPECT_TRUE(QFile::permissions(name) & QFileDevice::WriteOwner) << name.toStdString();
        }
    }
}

TEST_F(DatabaseHelperTest, AMissingDocumentsFolderIsCreatedForTheUserAlone)
{
    // Two levels are missing here, so the folder's parent has to be created as well.
    const QString folder = dir_.filePath(QStringLiteral("fresh-home/Documents"));
    DatabaseHelper::setFolder(folder);
    ASSERT_FALSE(QFileInfo::exists(folder));
    const DbStatus prepared = DatabaseHelper::prepareFolder();
    EXPECT_TRUE(prepared.ok()) << prepared.error().message.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFile::permissions(folder) & othersBits(), QFileDevice::Permissions());
    // The default path is worked out from the folder just set, so opening it shows that the new
    // folder can really be used.
    DatabaseHelper helper(DatabaseHelper::defaultFilePath());
    auto db = await(helper.database());
    EXPECT_TRUE(db.ok()) << db.error().message.toStdString();
    // A folder that cannot be made (a file stands in its way) says why.
    QFile blocker(dir_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the parent folder should be, so creating a folder below it has to
    // fail whatever the user's rights are, even for the superuser.
    DatabaseHelper::setFolder(dir_.filePath(QStringLiteral("blocked/Documents")));
    const DbStatus refused = DatabaseHelper::prepareFolder();
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("blocked/Documents"))) << refused.error().message.toStdString();
    DatabaseHelper::setFolder({});
}

TEST_F(DatabaseHelperTest, AFullDiskReachesTheStaffSinkWithItsText)
{
    std::vector<DbError> told;
    std::mutex toldMutex;
    // The sink may be called from the worker's thread, so the list is guarded by a mutex. It
    // refers to locals of this test, which is why it is removed as soon as the failing write has
    // been answered.
    storage::setSink([&](const DbError& error) {
        std::lock_guard lock(toldMutex);
        told.push_back(error);
    });
    DatabaseHelper helper(path());
    ASSERT_TRUE(await(helper.execute(QStringLiteral("CREATE TABLE filler(x)"))).ok());
    // SQLite does not lower this limit below the pages already in use, so asking for 1 freezes the
    // database at its present size. The limit belongs to the connection, so it works only because
    // the helper runs the next statement on the same one.
    ASSERT_TRUE(await(helper.rawQuery(QStringLiteral("PRAGMA max_page_count = 1"))).ok());
    // A blob of 200,000 bytes needs about 49 pages of 4096 bytes, more than any free space in the
    // frozen file, so SQLite answers that the database is full.
    auto written = await(helper.execute(QStringLiteral("INSERT INTO filler VALUES (randomblob(200000))")));
    storage::setSink({});
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(storage::isStorageFull(written.error())) << written.error().message.toStdString();
    std::lock_guard lock(toldMutex);
    // One failed write must tell the staff once, not once for every layer it passes through.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(storage::isStorageFull(told.front()));
    // The fallback is given but must not be used here, since a storage failure has a text of its
    // own.
    const QString text = storage::failureText(told.front(), QStringLiteral("fallback"));
    EXPECT_TRUE(text.contains(QStringLiteral("storage is full"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nothing saved before was lost")));
    // A failure that is not about the storage keeps the caller's own words and tells no one.
    EXPECT_EQ(storage::failureText(DbError{SQLITE_CONSTRAINT, QStringLiteral("x")}, QStringLiteral("fallback")),
              QStringLiteral("fallback"));
}

}  // namespace
}  // namespace tabrune::testing
