#pragma once

#include <QWidget>

class StatusDot;
class ToneLabel;
class VersionBadge;

// The product's mark, name and version and the connection dot at the left of
// the top bar. Presses pass through it to the bar, which moves the window.
class BrandGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr int nameMinWindowWidth = 720;
    static constexpr int versionMinWindowWidth = 980;

    explicit BrandGroup(QWidget *parent = nullptr);

    void setConnected(bool connected);
    // Shows the name and the version as far as the window's width allows.
    void fitWindowWidth(int width);

    const StatusDot *dot() const { return dot_; }
    bool showsName() const;
    bool showsVersion() const;

private:
    ToneLabel *name_;
    VersionBadge *version_;
    StatusDot *dot_;
};
