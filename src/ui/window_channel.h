#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// One request on the window channel and the ways it can be answered.
struct MethodCall {
    QString method;
    QVariant argument;
};
enum class MethodReply { success, error, notImplemented };

// The application's side of the window channel "quorvix/window": asks the
// window host to minimise, close, move or resize the window. Requests are
// delivered after the caller returns; their replies are not awaited.
class WindowChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<MethodReply(const MethodCall &)>;

    static constexpr const char16_t *name = u"quorvix/window";

    explicit WindowChannel(QObject *parent = nullptr);

    // Requests sent before a handler is installed go unanswered.
    void setHandler(Handler handler);

    void minimize();
    void close();
    void startDrag();
    // `edge` is a Windows hit-test code: 10 left, 11 right, 12 top, 13 top-left,
    // 14 top-right, 15 bottom, 16 bottom-left, 17 bottom-right.
    void startResize(int edge);

private:
    void send(const QString &method, const QVariant &argument = {});

    Handler handler_;
};
