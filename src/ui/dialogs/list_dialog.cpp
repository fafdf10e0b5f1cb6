#include "ui/dialogs/list_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/surface.h"
#include "ui/controls/tone_label.h"
#include "ui/refresh_gate.h"
#include "ui/theme/text_styles.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int maxHeight = 560;
constexpr int listInset = 10;
constexpr int tileGap = 6;

} // namespace

ListDialog::ListDialog(AppState &state, int maxWidth, const Texts &texts, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, maxHeight), {}), state_(state), tiles_(new QVBoxLayout)
{
    QWidget *top = header(texts.icon, texts.title);
    auto *add = new AppButton(AppButton::Look::text, tr("新增"), Icon::add);
    connect(add, &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });
    // Just before the close button.
    auto *topRow = static_cast<QHBoxLayout *>(top->layout());
    topRow->insertWidget(topRow->count() - 1, add);

    auto *list = new QWidget;
    list->setLayout(tiles_);
    tiles_->setContentsMargins(listInset, listInset, listInset, listInset);
    tiles_->setSpacing(tileGap);

    auto *close = new AppButton(AppButton::Look::text, tr("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    QWidget *footer = spreadRow({new ToneLabel(texts.note, &Pal::textMuted, uiFont(11))}, {close}, 8);

    QVBoxLayout *column = this->column();
    column->addWidget(inset(top, QMargins(16, 10, 10, 8)));
    column->addWidget(horizontalDivider());
    body_ = scrollingBody(list);
    column->addWidget(body_, 1);
    column->addWidget(horizontalDivider());
    column->addWidget(inset(footer, QMargins(16, 6, 10, 8)));

    auto *empty = new ToneLabel(texts.empty, &Pal::textMuted, uiFont(12));
    empty->setObjectName(QStringLiteral("emptyNote"));
    empty->setContentsMargins(20 - listInset, 20 - listInset, 20 - listInset, 20 - listInset);
    empty->hide();
    tiles_->addWidget(empty);
    tiles_->addStretch(1);

    // An entry just added is scrolled into view once the list has been laid out anew.
    connect(body_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (added_)
            body_->ensureWidgetVisible(added_);
    });

    new RefreshGate(state_, this, [this] {
        if (stale())
            rebuild();
    });
}

void ListDialog::rebuild()
{
    // Everything but the empty note and the closing stretch is a tile.
    while (tiles_->count() > 2) {
        QLayoutItem *item = tiles_->takeAt(1);
        // Later: the click that changed the list may come from this very tile.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const int entries = count();
    const bool grew = shownCount_ >= 0 && entries > shownCount_;
    shownCount_ = entries;
    tiles_->itemAt(0)->widget()->setVisible(entries == 0);
    added_ = nullptr;
    for (int i = 0; i < entries; ++i)
        tiles_->insertWidget(1 + i, tile(i));
    // Entries are added at the end.
    if (grew)
        added_ = tiles_->itemAt(entries)->widget();
}
