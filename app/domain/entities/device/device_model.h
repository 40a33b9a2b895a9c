#pragma once
// One till device of the restaurant's account, offered on the device choice screen.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct DeviceModel {
    Text key;
    Text value;
    Text label;
    Text deviceId;  // the machine the device is bound to; none: offered everywhere

    TABRUNE_RECORD_DECLARE(DeviceModel)
};

// Reads a JSON array text of devices. Malformed text throws RecordFormatError; a document
// that is not an array, or an element that is not an object, throws RecordTypeError.
std::vector<DeviceModel> deviceModelFromJson(const QByteArray& text);

}  // namespace tabrune::records::device
