#include "domain/entities/device/user_model.h"

namespace tabrune::records::device {

Json UserModel::sendLoginRequestModel() const
{
    Json body = Json::object();
    body["userName"] = detail::write(username);
    body["password"] = detail::write(password);
    return body;
}

}  // namespace tabrune::records::device
