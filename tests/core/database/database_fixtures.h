#pragma once
// Helpers of the database tests: temporary files, older files made by the ladder's own steps,
// and a readable picture of a file's schema to compare two files by.

#include "core/database/database_helper.h"
#include "core/database/schema/schema_builder.h"
#include "core/database/schema/tables.h"
#include "core/database/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tabrune {
// Readable values in test failures.
inline void PrintTo(const DbValue& value, std::ostream* out)
{
    static const char* const kinds[] = {"null", "integer", "real", "text", "blob"};
    *out << kinds[static_cast<int>(value.type())];
    if (!value.isNull())
        *out << " " << value.toString().toStdString();
}
}  // namespace tabrune

namespace tabrune::testing {

// Column values in the order given.
inline DbValues values(std::initializer_list<std::pair<QString, DbValue>> cells)
{
    return DbValues(std::vector<std::pair<QString, DbValue>>(cells));
}

template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// A connection of the test's own, outside the owner, to prepare or inspect a file.
inline SqliteConnection openRaw(const QString& path)
{
    auto connection = SqliteConnection::open(path);
    EXPECT_TRUE(connection.ok()) << connection.error().message.toStdString();
    return std::move(connection).value();
}

// Writes the file a till of `version` would have left: its own creation, brought up one version
// at a time by the ladder's steps as they were at each version.
inline void makeHistoricFile(const QString& path, int version)
{
    auto c = openRaw(path);
    DbStatus made = c.transaction([&] { return schema::SchemaBuilder(c).createHistoricSchema(version); });
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
}

inline DbRows rawRows(const QString& path, const QString& sql, const DbArgs& args = {})
{
    auto c = openRaw(path);
    auto rows = c.query(sql, args);
    EXPECT_TRUE(rows.ok()) << rows.error().message.toStdString();
    return rows.ok() ? *rows : DbRows{};
}

inline void rawExec(const QString& path, const QString& sql, const DbArgs& args = {})
{
    auto c = openRaw(path);
    auto done = c.execute(sql, args);
    ASSERT_TRUE(done.ok()) << done.error().message.toStdString();
}

inline qint64 count(const QString& path, const QString& table)
{
    const auto rows = rawRows(path, QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table));
    return rows.empty() ? -1 : rows.front().value(QStringLiteral("n")).toInt();
}

// What is compared between two files: the objects of sqlite_master (type and name, and the
// creating text of every named index), and every column of every table by name with its
// declared type, NOT NULL, default and primary-key position. Column order is left out: an
// upgraded table receives its added columns at the end.
struct SchemaPicture {
    std::set<std::string> objects;
    std::map<std::string, std::string> indexSql;
    std::map<std::string, std::map<std::string, std::string>> columns;  // table -> column -> details
    std::map<std::string, std::multiset<std::string>> rules;  // table -> CHECK, UNIQUE and FOREIGN KEY clauses

    bool operator==(const SchemaPicture&) const = default;
};

// The CHECK, UNIQUE and FOREIGN KEY clauses of a creating statement, with their spacing evened out.
inline std::multiset<std::string> rulesOf(const QString& sql)
{
    std::multiset<std::string> rules;
    const QString text = sql.simplified();
    static const QRegularExpression keyword(QStringLiteral("\\b(CHECK|UNIQUE|FOREIGN KEY)\\s*(\\(|\\b)"));
    auto matches = keyword.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        qsizetype start = match.capturedStart();
        qsizetype open = text.indexOf(QLatin1Char('('), match.capturedStart(1));
        if (match.captured(1) == QLatin1String("UNIQUE") && match.captured(2) != QLatin1String("(")) {
            rules.insert("UNIQUE column");  // a column's own UNIQUE
            continue;
        }
        int depth = 0;
        qsizetype end = open;
        for (; end < text.size(); ++end) {
            if (text.at(end) == QLatin1Char('('))
                ++depth;
            else if (text.at(end) == QLatin1Char(')') && --depth == 0)
                break;
        }
        QString clause = text.mid(start, end - start + 1);
        if (match.captured(1) == QLatin1String("FOREIGN KEY"))
            clause = text.mid(start, text.indexOf(QLatin1Char(')'), text.indexOf(QLatin1Char('('), end + 1)) - start + 1);
        clause.remove(QLatin1Char(' '));
        rules.insert(clause.toStdString());
    }
    return rules;
}

inline SchemaPicture pictureOf(const QString& path)
{
    SchemaPicture picture;
    auto c = openRaw(path);
    auto objects = c.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    EXPECT_TRUE(objects.ok());
    for (const auto& row : *objects) {
        const QString type = row.value(QStringLiteral("type")).toString();
        const QString name = row.value(QStringLiteral("name")).toString();
        picture.objects.insert((type + QLatin1Char(' ') + name + QStringLiteral(" on ") +
                                row.value(QStringLiteral("tbl_name")).toString())
                                   .toStdString());
        if (type == QLatin1String("index") && !row.value(QStringLiteral("sql")).isNull())
            picture.indexSql[name.toStdString()] = row.value(QStringLiteral("sql")).toString().toStdString();
        if (type != QLatin1String("table") || name.startsWith(QLatin1String("sqlite_")))
            continue;
        picture.rules[name.toStdString()] = rulesOf(row.value(QStringLiteral("sql")).toString());
        auto info = c.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
                            {name});
        EXPECT_TRUE(info.ok());
        for (const auto& column : *info)
            picture.columns[name.toStdString()][column.value(QStringLiteral("name")).toString().toStdString()] =
                QStringLiteral("%1 notnull=%2 default=%3 pk=%4")
                    .arg(column.value(QStringLiteral("type")).toString(),
                         column.value(QStringLiteral("notnull")).toString(),
                         column.value(QStringLiteral("dflt_value")).isNull()
                             ? QStringLiteral("none")
                             : column.value(QStringLiteral("dflt_value")).toString(),
                         column.value(QStringLiteral("pk")).toString())
                    .toStdString();
    }
    return picture;
}

// Lines that tell two pictures apart, for a readable failure.
inline std::string differences(const SchemaPicture& a, const SchemaPicture& b)
{
    std::string out;
    for (const auto& o : a.objects)
        if (!b.objects.count(o))
            out += "only in new: " + o + "\n";
    for (const auto& o : b.objects)
        if (!a.objects.count(o))
            out += "only in upgraded: " + o + "\n";
    for (const auto& [name, sql] : a.indexSql)
        if (b.indexSql.count(name) && b.indexSql.at(name) != sql)
            out += "index " + name + " differs: " + sql + " / " + b.indexSql.at(name) + "\n";
    for (const auto& [table, rules] : a.rules) {
        const auto other = b.rules.count(table) ? b.rules.at(table) : std::multiset<std::string>{};
        for (const auto& rule : rules)
            if (!other.count(rule))
                out += table + " lost " + rule + "\n";
        for (const auto& rule : other)
            if (!rules.count(rule))
                out += table + " gained " + rule + "\n";
    }
    for (const auto& [table, columns] : a.columns) {
        const auto other = b.columns.count(table) ? b.columns.at(table) : std::map<std::string, std::string>{};
        for (const auto& [column, details] : columns) {
            if (!other.count(column))
                out += table + "." + column + " missing after upgrade\n";
            else if (other.at(column) != details)
                out += table + "." + column + ": " + details + " / " + other.at(column) + "\n";
        }
        for (const auto& [column, details] : other)
            if (!columns.count(column))
                out += table + "." + column + " only after upgrade\n";
    }
    return out;
}

class DatabaseTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("test.db")) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

}  // namespace tabrune::testing
