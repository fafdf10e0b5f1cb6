#pragma once

#include <QWidget>

class Surface;

// The work column beside the channel panel: the receive panel above, a divider,
// and the send panel below with a sixth of the height, within fixed bounds, or
// more when the send panel needs more at this width (its options wrapping).
class RightPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int minSendHeight = 108;
    static constexpr int maxSendHeight = 240;

    explicit RightPanel(QWidget *parent = nullptr);

    // The send panel's share of `height`.
    static int sendHeight(int height);

    // Put the panels in their places; until then the places stay empty.
    void setReceivePanel(QWidget *panel);
    void setSendPanel(QWidget *panel);

    QWidget *receiveArea() const;
    QWidget *sendArea() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    Surface *receive_;
    Surface *divider_;
    Surface *send_;
    QWidget *sendPanel_ = nullptr;
};
