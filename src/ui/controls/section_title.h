#pragma once

#include <QWidget>

// A section heading: an accent bar, the title, and an optional control at the end.
// Compact titles (in dialogs) keep less space above.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 18;

    explicit SectionTitle(const QString &title, QWidget *trailing = nullptr, bool compact = false,
                          QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int spaceAbove_;
};
