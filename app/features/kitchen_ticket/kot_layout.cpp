/*
 * Turns ticket items into text in two ways. toLegacyText joins a whole item into one plain string,
 * while the KotLayout functions return separate lines for a given column count, with wrap cutting
 * names, label rows and indented text. Name lines start with a quantity column, and nameIndent
 * converts that column's width to another character size so that extras can sit under the name.
 * withMenuCourses fills in course titles, so it has to run before courseGroups for those titles to
 * affect the grouping.
 */
#include "features/kitchen_ticket/kot_layout.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tabrune {

QString KotTicketItem::toLegacyText() const
{
    QString out;
    if (deleted)
        out += QStringLiteral("DELETED: ");
    out += quantity + QStringLiteral(" x ") + itemTitle;
    if (variation)
        out += QStringLiteral("\n  ") + *variation;
    if (packLabel)
        out += QStringLiteral("\n  (") + *packLabel + QStringLiteral(")");
    // Condiments and removals open with an empty line and a heading, customizations with neither.
    // Texts go in untrimmed, and removals come after condiments, whereas itemSections trims its
    // texts and puts removals first.
    if (!condiments.isEmpty()) {
        QStringList parts;
        for (const QString& c : condiments)
            parts << QStringLiteral("  > ") + c;
        out += QStringLiteral("\n\nCondiment List:\n") + parts.join(QLatin1Char('\n'));
    }
    if (!customizations.isEmpty()) {
        QStringList parts;
        for (const QString& c : customizations)
            parts << QStringLiteral("  Add: ") + c;
        out += QStringLiteral("\n") + parts.join(QLatin1Char('\n'));
    }
    if (!removedIngredients.isEmpty()) {
        QStringList parts;
        for (const QString& c : removedIngredients)
            parts << QStringLiteral("  > ") + c;
        out += QStringLiteral("\n\n  Remove Ingredients:\n") + parts.join(QLatin1Char('\n'));
    }
    if (!itemSpecialInstruction.isEmpty())
        out += QStringLiteral("\n\nNote: ") + itemSpecialInstruction;
    out += QLatin1Char('\n');
    return out;
}

}  // namespace tabrune

namespace tabrune::kitchen::KotLayout {

// Fills each line with as many whole words as fit. At width 12, "Grilled chicken wrap" gives
// "Grilled" and "chicken wrap": 7 + 1 + 7 is over 12, then 7 + 1 + 4 just fits. A width below 1
// returns the text uncut.
QStringList wrap(const QString& text, int width)
{
    if (width < 1)
        return {text};
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(space, Qt::SkipEmptyParts);
    QStringList lines;
    QString current;
    for (QString word : words) {
        if (word.size() > width) {
            if (!current.isEmpty()) {
                lines << current;
                current.clear();
            }
            // Cuts an overlong word into full-width pieces and leaves the rest to start the next
            // line: at width 5, 12 characters give two pieces of 5 and a rest of 2 that later
            // words can join.
            while (word.size() > width) {
                lines << word.left(width);
                word = word.mid(width);
            }
            if (word.isEmpty())
                continue;
        }
        if (current.isEmpty())
            current = word;
        else if (current.size() + 1 + word.size() <= width)
            current += QLatin1Char(' ') + word;
        else {
            lines << current;
            current = word;
        }
    }
    if (!current.isEmpty())
        lines << current;
    // Blank text still gives one empty line, so nameLines and labelRow print their quantity or
    // label even with nothing beside it.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QStringList labelRow(const QString& label, const QString& value, int width)
{
    // Below 22 columns the value would get fewer than 12 beside the 10-column label, so both are
    // wrapped as one text instead.
    if (width < 22)
        return wrap(label + QStringLiteral(": ") + value, width);
    const QStringList values = wrap(value, width - 10);
    QStringList out;
    for (int i = 0; i < values.size(); ++i)
        out << (i == 0 ? label.leftJustified(10, QLatin1Char(' ')) : QString(10, QLatin1Char(' '))) + values[i];
    return out;
}

QString divider(const QString& label, int columns)
{
    QString text = label.trimmed();
    if (text.isEmpty())
        return QString(std::max(columns, 0), QLatin1Char('-'));
    if (text.size() > columns - 4)
        text = text.left(std::max(columns - 4, 1));
    text = QLatin1Char(' ') + text + QLatin1Char(' ');
    // Integer division puts an odd dash on the right: "Mains" in 20 columns is 7 characters with
    // its spaces, so 6 dashes go left and 7 right.
    const int left = std::clamp(static_cast<int>((columns - text.size()) / 2), 0, std::max(columns, 0));
    const int right = std::clamp(static_cast<int>(columns - left - text.size()), 0, std::max(columns, 0));
    return QString(left, QLatin1Char('-')) + text + QString(right, QLatin1Char('-'));
}

std::vector<KotCourseGroup> courseGroups(const std::vector<KotTicketItem>& items)
{
    std::vector<KotCourseGroup> groups;
    for (const KotTicketItem& item : items) {
        const QString title = item.courseTitle ? item.courseTitle->trimmed() : QString();
        // Only neighbours are compared, which keeps the ticket order: courses A, A, B, A give
        // three groups. Neighbours without a course share the empty title.
        if (!groups.empty() && groups.back().title == title)
            groups.back().items.push_back(item);
        else
            groups.push_back(KotCourseGroup{{item}, title});
    }
    return groups;
}

int quantityColumnWidth(const KotTicketItem& item)
{
    // One space follows the quantity, with a minimum of 3 so that names after "1" and "12" line
    // up; "1.5" takes 4.
    return item.quantity.size() > 1 ? static_cast<int>(item.quantity.size()) + 1 : 3;
}

QStringList nameLines(const KotTicketItem& item, int columns)
{
    const int q = quantityColumnWidth(item);
    const QString text = (item.deleted ? QStringLiteral("DELETED: ") : QString()) + item.itemTitle;
    const QStringList wrapped = wrap(text, std::clamp(columns - q, 1, std::max(columns, 1)));
    QStringList out;
    for (int i = 0; i < wrapped.size(); ++i)
        out << (i == 0 ? item.quantity.leftJustified(q, QLatin1Char(' ')) : QString(q, QLatin1Char(' '))) + wrapped[i];
    return out;
}

std::vector<KotExtraLine> itemSections(const KotTicketItem& item)
{
    std::vector<KotExtraLine> out;
    if (item.variation && !item.variation->trimmed().isEmpty())
        out.push_back({KotExtraKind::variant, item.variation->trimmed()});
    auto section = [&out](const QString& heading, KotExtraKind kind, const QStringList& texts) {
        QStringList kept;
        for (const QString& t : texts)
            if (!t.trimmed().isEmpty())
                kept << t.trimmed();
        if (kept.isEmpty())
            return;
        out.push_back({KotExtraKind::heading, heading});
        for (const QString& t : kept)
            out.push_back({kind, t});
    };
    // Blank entries are dropped before the prefix goes on; afterwards "NO " would count as text in
    // the section lambda and print a heading over nothing.
    QStringList removed;
    for (const QString& r : item.removedIngredients)
        if (!r.trimmed().isEmpty())
            removed << QStringLiteral("NO ") + r.trimmed().toUpper();
    section(QStringLiteral("REMOVE"), KotExtraKind::removed, removed);
    QStringList condiments;
    for (const QString& c : item.condiments)
        condiments << c.toUpper();
    section(QStringLiteral("CONDIMENTS"), KotExtraKind::line, condiments);
    QStringList addOns;
    for (const QString& c : item.customizations)
        if (!c.trimmed().isEmpty())
            addOns << QStringLiteral("ADD ") + c.trimmed().toUpper();
    section(QStringLiteral("ADD-ONS"), KotExtraKind::line, addOns);
    section(QStringLiteral("NOTE"), KotExtraKind::note, {item.itemSpecialInstruction});
    return out;
}

QStringList indented(const QString& text, int indent, int columns)
{
    QStringList out;
    for (const QString& line : wrap(text, std::clamp(columns - indent, 4, std::max(columns, 4))))
        out << QString(indent, QLatin1Char(' ')) + line;
    return out;
}

int nameIndent(const KotTicketItem& item, int nameDots, int targetDots, int targetColumns)
{
    // The quantity column in dots, divided by the dots of one target character: 3 columns at 24
    // dots are 72 dots, which is 6 columns at 12 dots or 8 at 9. The cap at half the line leaves
    // room for the text.
    const double raw = static_cast<double>(quantityColumnWidth(item)) * nameDots / std::max(targetDots, 1);
    return std::clamp(static_cast<int>(std::lround(raw)), 0, targetColumns / 2);
}

std::optional<QString> packLine(const KotTicketItem& item, int indent)
{
    if (!item.packLabel)
        return std::nullopt;
    return QString(indent, QLatin1Char(' ')) + QStringLiteral("(") + *item.packLabel + QStringLiteral(")");
}

}  // namespace tabrune::kitchen::KotLayout

namespace tabrune::kitchen {

std::vector<KotTicketItem> withMenuCourses(std::vector<KotTicketItem> items, const QStringList& itemUuids,
                                           const QHash<QString, QString>& courseTitles)
{
    if (items.empty() || courseTitles.isEmpty())
        return items;
    // Pairs by position and stops at the shorter list, so surplus items keep the title they came
    // with.
    for (size_t i = 0; i < items.size() && i < static_cast<size_t>(itemUuids.size()); ++i) {
        const auto course = courseTitles.constFind(itemUuids[static_cast<qsizetype>(i)]);
        if (course != courseTitles.constEnd())
            items[i].courseTitle = *course;
    }
    return items;
}

}  // namespace tabrune::kitchen
