#include "core/database/db_value.h"

#include <QLocale>

#include <cmath>

namespace tabrune {

double lenientNumber(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

double lenientNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    default:
        return lenientNumber(value.toString());
    }
}

double DbValue::toFiniteNumber() const
{
    const double d = toDouble(0.0);
    return std::isfinite(d) ? d : 0.0;
}

qint64 DbValue::toInt(qint64 fallback) const
{
    switch (type()) {
    case Type::Integer:
        return std::get<qint64>(v_);
    case Type::Real: {
        const double d = std::get<double>(v_);
        return std::isfinite(d) ? static_cast<qint64>(d) : fallback;
    }
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        const double d = s.toDouble(&ok);
        return ok && std::isfinite(d) ? static_cast<qint64>(d) : fallback;
    }
    default:
        return fallback;
    }
}

double DbValue::toDouble(double fallback) const
{
    switch (type()) {
    case Type::Integer:
        return static_cast<double>(std::get<qint64>(v_));
    case Type::Real:
        return std::get<double>(v_);
    case Type::Text: {
        bool ok = false;
        const double d = std::get<QString>(v_).trimmed().toDouble(&ok);
        return ok ? d : fallback;
    }
    default:
        return fallback;
    }
}

QString DbValue::toString() const
{
    switch (type()) {
    case Type::Integer:
        return QString::number(std::get<qint64>(v_));
    case Type::Real: {
        // The shortest text that reads back as the same double.
        return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest);
    }
    case Type::Text:
        return std::get<QString>(v_);
    case Type::Blob:
        return QString::fromUtf8(std::get<QByteArray>(v_));
    default:
        return {};
    }
}

QVariant DbValue::toVariant() const
{
    switch (type()) {
    case Type::Integer:
        return QVariant::fromValue(std::get<qint64>(v_));
    case Type::Real:
        return std::get<double>(v_);
    case Type::Text:
        return std::get<QString>(v_);
    case Type::Blob:
        return std::get<QByteArray>(v_);
    default:
        return {};
    }
}

DbValue DbValue::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return DbValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return DbValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return DbValue(v.toDouble());
    case QMetaType::QByteArray:
        return DbValue(v.toByteArray());
    default:
        return DbValue(v.toString());
    }
}

}  // namespace tabrune
