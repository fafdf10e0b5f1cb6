#pragma once

#include <QString>

#include <exception>

// Every failure carries the text the session shows after "打开失败：" or
// "发送失败：". Operations that complete through a QFuture fail with one of these.
class QuorvixError : public std::exception {
public:
    explicit QuorvixError(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const QString &text() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// Misuse of a link, or a condition it cannot serve.
class StateError : public QuorvixError {
public:
    explicit StateError(const QString &message) : QuorvixError(QStringLiteral("Bad state: ") + message) {}
};

// A link kind that cannot work on this platform.
class UnsupportedError : public QuorvixError {
public:
    explicit UnsupportedError(const QString &message)
        : QuorvixError(QStringLiteral("Unsupported operation: ") + message) {}
};

// A socket or serial library error, with the platform's own text.
class TransportError : public QuorvixError {
public:
    using QuorvixError::QuorvixError;
};

// The device went away while an operation on it was under way: what failed
// is the connection, not the operation.
class DeviceGoneError : public TransportError {
public:
    using TransportError::TransportError;
};

// A plain message, shown as it stands.
class MessageError : public QuorvixError {
public:
    using QuorvixError::QuorvixError;
};

// The text to show for any exception that reaches the session.
QString errorText(const std::exception_ptr &error);
