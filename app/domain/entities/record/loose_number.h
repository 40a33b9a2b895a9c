#pragma once
// A JSON value read as a finite number the way the back office's loose fields come: numbers as
// they are, numeric texts parsed (surrounding blanks allowed); none for anything else (null,
// flags, lists, "abc", NaN, infinities).

#include "domain/entities/record/json_value.h"

#include <optional>

namespace tabrune::records {

std::optional<double> looseNumber(const Json& v);

}  // namespace tabrune::records
