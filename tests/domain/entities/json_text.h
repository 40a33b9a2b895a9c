#pragma once
// A test's JSON text as the value the record readers take; a test file names it with
// `using tabrune::test::j;`.

#include "domain/entities/record/json_value.h"

namespace tabrune::test {

inline records::Json j(const char* text) { return records::Json::parse(text); }

// Whether a record has a JSON reader and a JSON writer: records that only travel one way, or
// never leave the till, have only what their road needs.
template <class R>
concept ReadsJson = requires(const records::Json& json) { R::fromJson(json); };
template <class R>
concept WritesJson = requires(const R& record) { record.toJson(); };

}  // namespace tabrune::test
