#include "ui/dialogs/close_export_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 340;
constexpr QMargins insets(22, 18, 22, 14);

} // namespace

CloseExportDialog::CloseExportDialog(QWidget *parent)
    : AppDialog(parent, QSize(contentWidth + insets.left() + insets.right() + 2, QWIDGETSIZE_MAX), insets)
{
    setObjectName(QStringLiteral("closeExport"));
    auto *note = new ToneLabel(tr("关闭前等导出写完，还是取消导出？取消后目标文件保持原样。"), &Pal::textDim,
                               uiFont(12));
    note->setWordWrap(true);

    auto *back = new AppButton(AppButton::Look::text, tr("返回"));
    connect(back, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *cancel = new AppButton(AppButton::Look::outlined, tr("取消导出并关闭"));
    cancel->setObjectName(QStringLiteral("cancelAndClose"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        Q_EMIT cancelChosen();
        accept();
    });
    auto *wait = new AppButton(AppButton::Look::filled, tr("写完后关闭"));
    wait->setObjectName(QStringLiteral("waitAndClose"));
    connect(wait, &QAbstractButton::clicked, this, [this] {
        Q_EMIT waitChosen();
        accept();
    });

    QVBoxLayout *column = this->column();
    column->addWidget(new ToneLabel(tr("导出尚未完成"), &Pal::text, uiFont(15)));
    column->addSpacing(16);
    column->addWidget(note);
    column->addSpacing(18);
    column->addWidget(spreadRow({back}, {cancel, wait}, 8));
}
