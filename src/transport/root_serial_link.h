#pragma once

#include "model/records.h"
#include "transport/base_link.h"

// A serial device node opened with root rights, which only Android offers.
// On the desktop it refuses to open.
class RootSerialLink : public BaseLink {
    Q_OBJECT
public:
    RootSerialLink(QString path, SerialParams params, QObject *parent = nullptr);

    QFuture<void> open() override;
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> close() override;
    QString label() const override;

private:
    const QString path_;
    const SerialParams params_;
};
