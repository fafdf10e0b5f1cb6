#pragma once

#include <QString>

#include <optional>

class AppState;
class Workspace;
struct StartRequest;

// Applies what the command line asks of a window, for this run only
// (config.xml keeps the stored values until the user changes them): the first
// channel's settings in the first session, each further channel in a session
// added for this run; the receive view in every session; the log file, or
// with several channels one per session, named after it. All this before the
// window is built, so that it is built with them. Returns why it cannot be
// done (the sessions would not fit), having done nothing.
std::optional<QString> applyStartRequest(Workspace &workspace, const StartRequest &request);

// Opens the channels applyStartRequest() set, each in its session.
void openRequestedChannels(Workspace &workspace, const StartRequest &request);

// The same for one session on its own (a run with no window): the receive
// view, the log file and the first channel's settings.
void applyStartRequest(AppState &state, const StartRequest &request);
