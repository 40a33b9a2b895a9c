#pragma once
// The answer to a sign-in, and to pairing by code.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct Login {
    Text firstName;
    Text lastName;
    Text secretKey;     // the API token; non-empty means the sign-in succeeded
    Text refreshToken;
    Text userType;

    TABRUNE_RECORD_DECLARE(Login)

    bool succeeded() const { return secretKey && !secretKey->isEmpty(); }
};

}  // namespace tabrune::records::device
