#pragma once

class AppState;
struct StartRequest;

// Applies what the command line asks for this run only (config.xml keeps the
// stored values until the user changes them): the receive view and the log
// file at once, so that the window is built with them.
void applyStartRequest(AppState &state, const StartRequest &request);

// Sets the requested channel's settings for this run only.
void applyRequestedChannel(AppState &state, const StartRequest &request);

// The same, then opens the channel.
void openRequestedChannel(AppState &state, const StartRequest &request);
