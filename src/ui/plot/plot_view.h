#pragma once

#include "ui/plot/plot_legend.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class AppState;
class ChipButton;
class MiniButton;
class MiniDropdown;
class QMenu;
class NumBox;
class PlotFeed;
class PlotCanvas;
class QCPItemStraightLine;
class SeriesCurve;
class QCPItemText;
class QCustomPlot;
struct Pal;

// Live curves of the numbers received lines carry, one per series, shown beside
// or in place of the log. The x axis follows the newest points (receive time or
// sample number), or is one series' values with the others drawn over them;
// the y axis fits them unless the user fixes it. The first
// curves are shown, later ones listed in the legend to be shown by a click on
// their entry (a click hides a shown one); a right click offers to remove a
// series. The mouse reads the values under it.
class PlotView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 30;
    // Points arriving faster than this are drawn together.
    static constexpr int repaintMs = 33;
    // Curves shown as they come; the series after them start hidden.
    static constexpr int shownByDefault = 16;

    explicit PlotView(AppState &state, QWidget *parent = nullptr);
    ~PlotView() override;

    // Follows the session's plot settings.
    void refresh();

    const PlotFeed &feed() const { return *feed_; }
    QWidget *canvas() const;

    // What is drawn, in legend order.
    QStringList seriesNames() const;
    std::optional<double> lastDrawnValue(const QString &name) const;
    bool isSeriesShown(const QString &name) const;
    // Where the legend shows series `index`, in the canvas; empty while
    // scrolled out of view.
    QRect legendEntry(int index) const;
    // Where the curves are drawn, in the canvas.
    QRect curveArea() const;
    // The menu a right click on a legend entry opens.
    QMenu *legendMenu() const { return legendMenu_; }

    // Shows the values under `pos` (canvas coordinates); what it reads, or
    // nothing when `pos` is outside the plot area.
    QString readOutAt(QPoint pos);
    bool fixedRange() const { return fixedY_; }
    std::pair<double, double> valueRange() const;

    void exportCsv(const QString &path);
    void exportPng(const QString &path);

    ChipButton *fixedRangeChip() const { return fixedChip_; }
    ChipButton *besideChip() const { return besideChip_; }
    MiniDropdown *xAxisDropdown() const { return xAxis_; }
    NumBox *windowBox() const { return window_; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Curve {
        SeriesCurve *graph;
        QString name;
        QString unit;
        bool labelled = false;
    };

    void scheduleSync();
    void sync();
    void rebuild();
    void addCurve(const QString &name);
    void layoutLegend();
    bool drawn(const SeriesCurve *graph) const;
    void openLegendMenu(int index, QPoint globalPos);
    void fitAxes();
    void setFixedRange(bool fixed);
    void toggleSeries(int index);
    void useAxis(bool time, const QString &xSeries);
    void listAxisChoices();
    void applyTheme();
    void paintCurve(int index, const Pal &pal, bool dark);
    void redraw();
    void hideReadOut();
    void askExport(bool picture);

    AppState &state_;
    PlotFeed *feed_;
    PlotCanvas *plot_;
    QCPItemStraightLine *cursor_;
    QCPItemText *readOut_;
    MiniDropdown *xAxis_;
    ChipButton *fixedChip_;
    NumBox *window_;
    ChipButton *besideChip_;
    MiniButton *csv_;
    MiniButton *png_;
    std::vector<Curve> curves_;
    PlotLegend legend_;
    QMenu *legendMenu_;
    // Curves the user showed or hid, by series name; the rest follow shownByDefault.
    QHash<QString, bool> shownChoice_;
    QTimer syncTimer_;
    bool timeAxis_;
    // The series the others are drawn against; empty for time or sample.
    QString xSeries_;
    bool fixedY_ = false;
};
