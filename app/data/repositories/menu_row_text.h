#pragma once
// The text forms of the menu's item rows, shared by the two writers of itemTable (the menu
// download and the menu builder layout of the down-sync): the embedded JSON of option groups,
// taxes and variations, and the "[a, b]" list text.

#include "domain/entities/menu/menu_details.h"

#include <QHash>
#include <QString>

#include <vector>

namespace tabrune::data::menu_rows {

using Json = records::Json;
using GroupIndex = QHash<QString, const records::menu::ItemCustomizationDetail*>;

Json jsonOf(const records::Text& t);
Json jsonOf(const records::Whole& w);
Json jsonOf(const records::Real& r);
Json jsonOf(const records::Flag& f);

QString dump(const Json& j);

// "[a, b]": the list text form of the image, dietary, condiment, ingredient and printer columns.
QString listText(const records::List<QString>& list);

// The option groups named by `uuids`, in that order; a uuid without a group is dropped.
Json groupsJson(const records::List<QString>& uuids, const GroupIndex& groups);

// The menu's taxes that the item names, in the menu's order.
Json taxesJson(const records::List<QString>& itemTaxes, const std::vector<records::menu::TaxDetail>& taxes);

// One variation of a downloaded item as the item's variation list stores it: its sequence
// number, title, price (0 when the menu gives none), preparation time and option groups expanded.
Json encodeForItem(const records::menu::ItemVariationRef& ref, const GroupIndex& groups);
// The item's variations so, in the menu's order; "" when it has none.
QString variationsText(const records::menu::ItemDetail& item, const GroupIndex& groups);

}  // namespace tabrune::data::menu_rows
