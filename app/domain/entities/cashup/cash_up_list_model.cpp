#include "domain/entities/cashup/cash_up_list_model.h"

namespace tabrune::records::cashup {

std::vector<CashUpListModel> cashUpListModelFromJson(const QByteArray& text)
{
    const Json doc = parseJsonText(text);
    if (!doc.is_array())
        throwTypeError("CashUpListModel", "", "list", doc);
    std::vector<CashUpListModel> out;
    out.reserve(doc.size());
    long index = 0;
    for (const Json& element : doc) {
        if (!element.is_object())
            throwTypeError("CashUpListModel", "", "map", element);
        try {
            out.push_back(CashUpListModel::fromJson(element));
        } catch (const RecordReadError& e) {
            rethrowWithPath(e, "CashUpListModel", "", index);
        }
        ++index;
    }
    return out;
}

}  // namespace tabrune::records::cashup
