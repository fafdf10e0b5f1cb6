#pragma once

#include <QWidget>

class AppButton;
class AppState;
class ChipButton;
class CrcPreview;
class FileProgressBar;
class IconAction;
class MiniDropdown;
class NumBox;
class QPlainTextEdit;
class ToneLabel;

// The lower part of the work column: the editor with its send buttons, and one
// row of transmit options. The editor is seeded once from the session's send
// text and from then on leads it; every option lives in the session.
class SendPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int buttonColumnWidth = 120;

    explicit SendPanel(AppState &state, QWidget *parent = nullptr);

    // The least height that shows the button column and every line the
    // options take at `width`.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // What the byte count and the checksum preview are computed from.
    QByteArray previewBytes() const;

private:
    QWidget *buttonColumn();
    QWidget *optionsRow();
    void onEdited();
    void send();
    void clearEditor();
    void pickFile();
    void refresh();

    AppState &state_;
    QPlainTextEdit *editor_;
    AppButton *sendButton_;
    AppButton *fileButton_;
    FileProgressBar *fileProgress_;
    IconAction *cancelFile_;
    ChipButton *hexChip_;
    ChipButton *timedChip_;
    NumBox *interval_;
    MiniDropdown *lineEnding_;
    MiniDropdown *crcMode_;
    MiniDropdown *placement_;
    QWidget *offset_;
    NumBox *offsetBox_;
    ChipButton *swapChip_;
    CrcPreview *crcPreview_;
    ToneLabel *byteCount_;
    QWidget *options_;
};
