// config.xml as a hand edit may leave it. Whatever the reader takes in, the
// file written from it must read back without a fault.
#include "session/app_state.h"
#include "session/config_file.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
AppState *reader = nullptr;
AppState *rereader = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Sessions look for a config.xml at start: give them an empty folder.
    static QTemporaryDir home;
    qputenv("QUORVIX_HOME", home.path().toLocal8Bit());
    reader = new AppState;
    rereader = new AppState;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ConfigStore::loadText(*reader, QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (ConfigStore::loadText(*rereader, ConfigStore::buildXml(*reader)))
        std::abort();
    return 0;
}
