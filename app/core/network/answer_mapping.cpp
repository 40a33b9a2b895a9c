#include "core/network/answer_mapping.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"

#include <QCoro/QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <limits>

namespace tabrune {

namespace {
using json = nlohmann::ordered_json;

const QString kInvalidFormat = QStringLiteral("Invalid response format");

// "errorCode" as text: a text as it is, a number as written.
QString errorCodeText(const json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

bool isNumberZero(const json& value)
{
    if (value.is_number_integer())
        return value.get<long long>() == 0;
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() == 0;
    if (value.is_number_float())
        return value.get<double>() == 0.0;
    return false;
}

// Every answer is read through the bounded reader: a hostile nesting or size is an error.
QFuture<JsonReadResult> parseAway(const QByteArray& utf8)
{
    return QtConcurrent::run([utf8] { return readBoundedJson(utf8); });
}

struct FormatError {
    QString what;
};

QCoro::Task<MappedAnswer> mapEnvelope(int status, QByteArray body, QByteArray contentType)
{
    const QString text = AnswerMapping::decodeBody(body, contentType);
    const QByteArray utf8 = text.toUtf8();
    JsonReadResult read = JsonReadError{};
    if (text.size() > AnswerMapping::kLargeBodyChars) {
        QFuture<JsonReadResult> parsing = parseAway(utf8);
        read = co_await parsing;
    } else {
        read = readBoundedJson(utf8);
    }
    if (!read)
        throw FormatError{QStringLiteral("answer is not JSON: %1").arg(read.error().message)};
    json doc = std::move(read).value();
    if (!doc.is_object())
        throw FormatError{QStringLiteral("answer is not a JSON object")};
    QString message;
    if (doc.contains("message") && !doc["message"].is_null()) {
        if (!doc["message"].is_string())
            throw FormatError{QStringLiteral("\"message\" is not a text")};
        message = QString::fromStdString(doc["message"].get<std::string>());
    }
    const json errorCode = doc.contains("errorCode") ? doc["errorCode"] : json();
    MappedAnswer mapped;
    if (errorCodeText(errorCode) == QLatin1String("100")) {
        mapped.deviceRemoved = true;
        mapped.deviceRemovedMessage = message;
        co_return mapped;
    }
    mapped.response.statusCode = status;
    mapped.response.status = isNumberZero(errorCode);
    mapped.response.message = message;
    if (const auto packet = doc.find("responsePacket"); packet != doc.end()) {
        mapped.response.data = std::move(*packet);
        doc.erase("responsePacket");
    }
    mapped.response.envelope = std::move(doc);
    co_return mapped;
}

// A server error's own code: a positive whole number within int, so it neither wraps nor
// reads as one of the till's own codes (0, -1 failed here, -2 not sent).
bool isServerCode(const json& value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() >= 1 && value.get<std::uint64_t>() <= std::numeric_limits<int>::max();
    return value.is_number_integer() && value.get<std::int64_t>() >= 1 &&
           value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

ApiResponse mapServerError(const QByteArray& body, const QByteArray& contentType)
{
    const JsonReadResult read = readBoundedJson(AnswerMapping::decodeBody(body, contentType).toUtf8());
    const json doc = read ? *read : json();
    const bool shapeOk = doc.is_object() && (!doc.contains("statusCode") || isServerCode(doc["statusCode"])) &&
                         (!doc.contains("message") || doc["message"].is_string());
    if (!shapeOk) {
        AppErrors::report(QStringLiteral("server error body of another shape"), {},
                          QStringLiteral("NetworkingManager._handleResponse.parse500"), ErrorSeverity::recoverable);
        return ApiResponse::failure(500, QStringLiteral("Server error"));
    }
    const int code = doc.contains("statusCode") ? static_cast<int>(doc["statusCode"].get<long long>()) : 500;
    const QString message =
        doc.contains("message") ? QString::fromStdString(doc["message"].get<std::string>()) : QStringLiteral("Server error");
    return ApiResponse::failure(code, message);
}
}  // namespace

QString AnswerMapping::decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromUtf8(body);
}

QCoro::Task<MappedAnswer> AnswerMapping::map(int status, QByteArray body, QByteArray contentType)
{
    if (status == 200 || status == 201) {
        const QString tag = QStringLiteral("NetworkingManager._handleResponse.parse");
        try {
            MappedAnswer mapped = co_await mapEnvelope(status, std::move(body), std::move(contentType));
            co_return mapped;
        } catch (const FormatError& e) {
            AppErrors::report(e.what, {}, tag, ErrorSeverity::recoverable);
        } catch (const std::exception& e) {
            AppErrors::report(e, tag, ErrorSeverity::recoverable);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), {}, tag, ErrorSeverity::recoverable);
        }
        co_return MappedAnswer{ApiResponse::failure(-1, kInvalidFormat)};
    }
    if (status >= 401 && status <= 403)
        co_return MappedAnswer{ApiResponse::failure(status, QStringLiteral("Unauthorized"))};
    if (status == 500)
        co_return MappedAnswer{mapServerError(body, contentType)};
    co_return MappedAnswer{ApiResponse::failure(status, QStringLiteral("Request failed (%1)").arg(status))};
}

}  // namespace tabrune
