#pragma once

#include "ui/controls/ink_button.h"

#include <functional>

class AppState;

// One session in the session strip: a dot in its connection colour, its name,
// its receive rate while open, and a close mark. Double-clicking asks to
// rename it.
class SessionTab : public InkButton {
    Q_OBJECT
public:
    static constexpr int tabHeight = 24;
    static constexpr int minWidth = 110;
    static constexpr int maxWidth = 230;

    // `nameOf` gives the session's name as it is now (it follows the channel
    // until the user names the session).
    SessionTab(AppState &state, std::function<QString()> nameOf, QWidget *parent = nullptr);

    AppState &state() const { return state_; }
    const QString &name() const { return name_; }
    // Takes the name, state and rate as they are now.
    void refresh();
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    void setClosable(bool closable);
    // The receive rate as the tab shows it; empty while the channel is not open.
    QString rateShown() const;

Q_SIGNALS:
    void closeRequested();
    void renameRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void fitWidth();
    QRectF closeBox() const;

    AppState &state_;
    std::function<QString()> nameOf_;
    QString name_;
    bool current_ = false;
    bool closable_ = false;
};
