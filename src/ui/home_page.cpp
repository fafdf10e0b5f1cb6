#include "ui/home_page.h"

#include "session/app_state.h"
#include "ui/controls/surface.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/close_export_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/drawer.h"
#include "ui/left_panel.h"
#include "ui/receive/receive_panel.h"
#include "ui/right_panel.h"
#include "ui/send/send_panel.h"
#include "ui/status_bar.h"
#include "ui/theme/theme_controller.h"
#include "ui/top_bar.h"
#include "ui/window_resize_area.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

HomePage::HomePage(AppState &state, WindowChannel &window, QWidget *parent)
    : QWidget(parent), state_(state), topBar_(new TopBar(state, window)), left_(new Surface(&Pal::bar)),
      leftDivider_(new Surface(&Pal::divider)), rightPanel_(new RightPanel), receivePanel_(new ReceivePanel(state)),
      statusBar_(new StatusBar(state)),
      drawer_(new Drawer(this))
{
    // A page of a window with several sessions follows the window's theme.
    if (!ThemeController::of(parent))
        new ThemeController(state, this);
    new WindowResizeArea(this, window);
    setAutoFillBackground(true); // the page background, `bg`, from the themed palette

    new QVBoxLayout(left_);
    left_->layout()->setContentsMargins(0, 0, 0, 0);
    leftDivider_->setFixedWidth(1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(left_);
    body->addWidget(leftDivider_);
    body->addWidget(rightPanel_, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topBar_);
    column->addLayout(body, 1);
    column->addWidget(statusBar_);

    setLeftPanel(new LeftPanel(state));
    rightPanel_->setReceivePanel(receivePanel_);
    connect(receivePanel_, &ReceivePanel::exportEnded, this, [this] {
        if (std::exchange(closeAfterExport_, false))
            this->window()->close();
    });
    rightPanel_->setSendPanel(new SendPanel(state));

    connect(topBar_, &TopBar::menuRequested, drawer_, &Drawer::open);
    connect(topBar_, &TopBar::settingsRequested, this, [this, &state] { showSettingsDialog(this, state); });
    connect(topBar_, &TopBar::aboutRequested, this, [this, &state] { showAboutDialogCustom(this, state); });
    applyLayout();
}

int HomePage::leftPanelWidth(int pageWidth)
{
    return std::clamp(pageWidth / 4, minLeftWidth, maxLeftWidth);
}

void HomePage::setLeftPanel(QWidget *panel)
{
    left_->layout()->addWidget(panel);
}

void HomePage::setSessionStrip(QWidget *strip)
{
    static_cast<QBoxLayout *>(layout())->insertWidget(1, strip);
}

bool HomePage::isExporting() const
{
    return receivePanel_->isExporting();
}

QWidget *HomePage::leftArea() const
{
    return left_;
}

void HomePage::resizeEvent(QResizeEvent *)
{
    applyLayout();
}

void HomePage::closeEvent(QCloseEvent *event)
{
    if (receivePanel_->isExporting()) {
        event->ignore();
        askBeforeClosing();
        return;
    }
    state_.saveIfPending();
    QWidget::closeEvent(event);
}

void HomePage::askBeforeClosing()
{
    auto *dialog = new CloseExportDialog(this);
    connect(dialog, &CloseExportDialog::waitChosen, this, [this] { closeAfterExport_ = true; });
    connect(dialog, &CloseExportDialog::cancelChosen, this, [this] {
        closeAfterExport_ = true;
        receivePanel_->cancelExport();
    });
    dialog->present();
}

void HomePage::applyLayout()
{
    const bool narrow = width() < wideMinWidth;
    left_->setFixedWidth(narrow ? Drawer::drawerWidth - 1 : leftPanelWidth(width()));
    if (narrow == narrow_ && left_->parentWidget())
        return;
    narrow_ = narrow;
    topBar_->setNarrow(narrow);
    leftDivider_->setVisible(!narrow);
    auto *body = static_cast<QBoxLayout *>(layout()->itemAt(layout()->count() - 2)->layout());
    if (narrow) {
        drawer_->setContent(left_);
    } else {
        drawer_->close();
        body->insertWidget(0, left_);
    }
    left_->show();
}
