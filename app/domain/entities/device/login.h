#pragma once
// The answer to a sign-in, and to pairing by code.

#include "domain/entities/record_extras/masked_record.h"

#include <array>

namespace tabrune::records::device {

struct Login {
    Text firstName;
    Text lastName;
    Text secretKey;     // the API token; non-empty means the sign-in succeeded
    Text refreshToken;
    Text userType;

    static constexpr std::array<std::string_view, 2> maskedFields{"secretKey", "refreshToken"};

    TABRUNE_MASKED_RECORD(Login,
        field("firstName", &Login::firstName),
        field("lastName", &Login::lastName),
        field("secretKey", &Login::secretKey),
        field("refreshToken", &Login::refreshToken),
        field("userType", &Login::userType))

    bool succeeded() const { return secretKey && !secretKey->isEmpty(); }
};

}  // namespace tabrune::records::device
