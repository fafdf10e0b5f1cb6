#pragma once

#include <QVariantAnimation>
#include <QWidget>

class Surface;

// A panel that slides in from the left over the whole page, with a dimmed page
// behind it; a press on the dimmed part closes it.
class Drawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 340;
    static constexpr int slideMs = 220;

    explicit Drawer(QWidget *page);

    void setContent(QWidget *content);
    void open();
    void close();
    bool isOpen() const { return open_; }
    QWidget *panel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void slideTo(double end);
    void place();

    Surface *panel_;
    QVariantAnimation slide_;
    bool open_ = false;
};
