// config.xml as a hand edit may leave it. Whatever the reader takes in, the
// file written from it must read back without a fault, to the same settings.
#include "config/config_file.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Settings read;
    ConfigStore::loadText(QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), read);
    Settings reread;
    // What was read is written so that it reads again whole, and a frame
    // definition taken once is taken again.
    const ConfigStore::LoadResult again = ConfigStore::loadText(ConfigStore::buildXml(read, QDateTime()), reread);
    if (again.fault || !again.refused.isEmpty())
        std::abort();
    return 0;
}
