// config.xml as a hand edit may leave it. Whatever the reader takes in, the
// file written from it must read back without a fault, to the same sessions
// and bridges; and the first session reads the same whatever follows it.
#include "config/config_file.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    StoredWindow read;
    ConfigStore::loadText(text, read);
    Settings first;
    ConfigStore::loadText(text, first);
    if (first != read.sessions.first().settings)
        std::abort();
    StoredWindow reread;
    // What was read is written so that it reads again whole, and a frame
    // definition, a session or a bridge taken once is taken again.
    const ConfigStore::LoadResult again = ConfigStore::loadText(ConfigStore::buildXml(read, QDateTime()), reread);
    if (again.fault || !again.refused.isEmpty())
        std::abort();
    if (reread.sessions.size() != read.sessions.size() || reread.bridges != read.bridges)
        std::abort();
    return 0;
}
