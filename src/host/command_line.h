#pragma once

#include "model/enums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Serial port settings for this run, in the stored settings' terms; those
// not given keep the stored values.
struct SerialRequest {
    std::optional<int> baud;
    std::optional<int> dataBits;
    std::optional<int> stopBits; // 3: one and a half
    std::optional<QString> parity;
    std::optional<QString> flow;
};

// One channel to open, in a session of its own.
struct ChannelRequest {
    ChannelKind kind = ChannelKind::serial;
    QString serialPort;
    SerialRequest serial;
    QString host; // the TCP peer, the TCP server's address or the UDP target
    int port = 0;
    int udpLocalPort = 0;
};

// What the command line asks of this start.
struct StartRequest {
    QString configDir; // empty: QUORVIX_HOME, else the usual place
    // In the order given: the first opens in the first session, each further
    // one in a session added for this run.
    QList<ChannelRequest> channels;
    // Runs this sequence on the one channel with no window, then ends.
    QString runSequence;
    QString logFile;
    bool hexView = false;
    bool timestamps = false;
};

// The outcome of reading the arguments: a request to start with, or a text to
// print (help, version) and end, or a port list to print, or an error.
struct CommandLine {
    StartRequest request;
    QString output; // printed on standard output; the program then ends with status 0
    QString error;  // printed on standard error; the program then ends with status 2
    bool listPorts = false;
    bool fullHelp = false; // --help-all: see showFullHelp()

    static constexpr int usageError = 2;

    // `arguments` starts with the program's name, as QCoreApplication::arguments()
    // does; Qt's own options (-platform, -style) are taken out before, by the
    // application object.
    static CommandLine parse(const QStringList &arguments);

    // Prints the help with Qt's own options and ends the program with status 0.
    // Needs the application object, which knows those options.
    [[noreturn]] static void showFullHelp();
};
