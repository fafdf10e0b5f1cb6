#pragma once

#include <QString>

// The two escapes the user may type in text to send: backslash-r becomes CR,
// then backslash-n becomes LF. Every other backslash stays as typed.
QString expandEscapes(QString text);
