#pragma once

#include "model/enums.h"

#include <QString>
#include <QStringList>

#include <optional>

class AppState;

// What the command line asks of this start.
struct StartRequest {
    QString configDir; // empty: QUORVIX_HOME, else beside the program
    std::optional<ChannelKind> channel;
    QString serialPort;
    std::optional<int> baud;
    QString host; // the TCP peer, the TCP server's address or the UDP target
    int port = 0;
    int udpLocalPort = 0;
    // Runs this sequence on the channel with no window, then ends.
    QString runSequence;
};

// The outcome of reading the arguments: a request to start with, or a text to
// print (help, version) and end, or an error.
struct CommandLine {
    StartRequest request;
    QString output; // printed on standard output; the program then ends with status 0
    QString error;  // printed on standard error; the program then ends with status 2

    static constexpr int usageError = 2;

    // `arguments` starts with the program's name, as QCoreApplication::arguments() does.
    static CommandLine parse(const QStringList &arguments);
};

// Sets the requested channel's settings for this run only.
void applyRequestedChannel(AppState &state, const StartRequest &request);
// The same, then opens the channel.
void openRequestedChannel(AppState &state, const StartRequest &request);
