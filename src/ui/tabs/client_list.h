#pragma once

#include "model/records.h"

#include <QWidget>

// The TCP server's clients, one painted row each: a dot, the peer, when it
// came and its counters, and for a connected client a close button; below
// them, greyed, the clients that left. One widget for the whole list, so
// clients coming and going cost a repaint of what is in view rather than
// widgets made and destroyed per client.
class ClientList : public QWidget {
    Q_OBJECT
public:
    static constexpr int closeBoxSize = 25;

    explicit ClientList(QWidget *parent = nullptr);

    // Shows `clients` in their order, then `departed`; only a change of what
    // is shown repaints.
    void setClients(const QList<ClientInfo> &clients, const QList<ClientInfo> &departed = {});

    // The shown rows: peer, then the line below it.
    QList<QStringList> rows() const;
    // Whether the row at `index` shows a client that left.
    bool isDeparted(qsizetype index) const { return rows_.at(index).departed; }
    // The close button of the connected client `peer`, in this widget; empty
    // when no row shows it.
    QRect closeRectOf(const QString &peer) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void closeRequested(const QString &peer);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Row {
        QString peer;
        QString detail;
        bool departed = false;
        bool operator==(const Row &) const = default;
    };
    static QList<Row> rowsOf(const QList<ClientInfo> &clients, bool departed);
    int rowTop(qsizetype row) const;
    QRect closeRect(qsizetype row) const;
    // The row whose close button is at `point`, or -1.
    int closeAt(const QPoint &point) const;
    void setHovered(int row);

    QList<Row> rows_;
    // The departed clients last shown and their rows: a long list of them
    // is formatted again only when it changes.
    QList<ClientInfo> departedShown_;
    QList<Row> departedRows_;
    QFont peerFont_;
    QFont detailFont_;
    int rowHeight_;
    int hovered_ = -1;
    int pressed_ = -1;
};
