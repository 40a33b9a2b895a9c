#pragma once
// A test's JSON text as the value the record readers take; a test file names it with
// `using tabrune::test::j;`.

#include "domain/entities/record/json_value.h"

namespace tabrune::test {

inline records::Json j(const char* text) { return records::Json::parse(text); }

}  // namespace tabrune::test
