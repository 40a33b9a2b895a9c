#pragma once
// The item lines of a kitchen ticket and how they are cut into fixed-pitch lines: a quantity
// column, the item name wrapped under its first letter, then variation, removed ingredients,
// condiments, add-ons and note, each under the name.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabrune {

// One item line of a kitchen ticket.
struct KotTicketItem {
    QString quantity = QStringLiteral("1");
    QString itemTitle = QStringLiteral("Unknown");
    bool deleted = false;
    std::optional<QString> variation;
    std::optional<QString> packLabel;
    QStringList condiments;
    QStringList customizations;
    QStringList removedIngredients;
    QString itemSpecialInstruction;
    std::optional<QString> courseTitle;

    // The plain-text form kept with every ticket (its printed lines).
    QString toLegacyText() const;
};

}  // namespace tabrune

namespace tabrune::kitchen {

enum class KotExtraKind { variant, heading, removed, line, note };

struct KotExtraLine {
    KotExtraKind kind;
    QString text;
};

struct KotCourseGroup {
    std::vector<KotTicketItem> items;
    QString title;
};

namespace KotLayout {
QStringList wrap(const QString& text, int width);
QStringList labelRow(const QString& label, const QString& value, int width = 48);
QString divider(const QString& label, int columns);
std::vector<KotCourseGroup> courseGroups(const std::vector<KotTicketItem>& items);
int quantityColumnWidth(const KotTicketItem& item);
QStringList nameLines(const KotTicketItem& item, int columns);
std::vector<KotExtraLine> itemSections(const KotTicketItem& item);
QStringList indented(const QString& text, int indent, int columns);
int nameIndent(const KotTicketItem& item, int nameDots, int targetDots, int targetColumns);
std::optional<QString> packLine(const KotTicketItem& item, int indent);
}  // namespace KotLayout

// The items with the title of their menu course: item i takes the course of `itemUuids[i]` in
// `courseTitles` (menu item uuid to course title, as the menu was read for the ticket); an item
// whose item has no course, or has no uuid, is left as it is.
std::vector<KotTicketItem> withMenuCourses(std::vector<KotTicketItem> items, const QStringList& itemUuids,
                                           const QHash<QString, QString>& courseTitles);

}  // namespace tabrune::kitchen
