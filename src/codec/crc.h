#pragma once

#include "model/records.h"

#include <QByteArray>

namespace Crc {

// The checksum of `bytes` laid out in sending order: most significant byte
// first, least significant first with `swap`.
CrcResult compute(CrcMode mode, const QByteArray &bytes, bool swap);

} // namespace Crc
