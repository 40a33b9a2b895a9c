#include "core/network/api_response.h"

namespace tabrune {

ApiResponse ApiResponse::offline()
{
    ApiResponse r;
    r.statusCode = -2;
    r.message = QString::fromLatin1(kOfflineMessage);
    r.isNetworkError = true;
    r.isOffline = true;
    return r;
}

ApiResponse ApiResponse::failure(int statusCode, QString message, bool networkError, bool timeout)
{
    ApiResponse r;
    r.statusCode = statusCode;
    r.message = std::move(message);
    r.isNetworkError = networkError;
    r.isTimeout = timeout;
    return r;
}

}  // namespace tabrune
