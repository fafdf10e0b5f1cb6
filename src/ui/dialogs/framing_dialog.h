#pragma once

#include "model/frame_definition.h"
#include "ui/dialogs/app_dialog.h"

#include <optional>

class AppInput;
class AppState;
class FieldRow;
class FieldTable;
class MiniDropdown;
class NumBox;
class ToneLabel;

// How received bytes are cut into rows and how replies are timed: the framing,
// the idle gap, the reply time-out and the frame definition with its fields.
// Edits stay in the dialog until "保存"; a definition that cannot cut frames
// is refused with the reason and never stored.
class FramingDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 720;

    explicit FramingDialog(AppState &state, QWidget *parent = nullptr);

    // The definition as typed, or why it cannot be used.
    std::variant<FrameDefinition, QString> definition() const;
    // Stores what the dialog shows and closes it, or says why not and stays.
    bool save();
    QString problem() const;

    FieldTable *fieldTable() const { return fields_; }

private:
    void showDefinition(const FrameDefinition &definition);
    void showLengthKind();
    void recheck();

    AppState &state_;
    MiniDropdown *framing_;
    NumBox *gap_;
    NumBox *replyTimeout_;
    QWidget *definitionBox_;
    AppInput *header_;
    MiniDropdown *length_;
    NumBox *fixedSize_;
    AppInput *lengthOffset_;
    MiniDropdown *lengthSize_;
    MiniDropdown *lengthOrder_;
    MiniDropdown *lengthCounts_;
    AppInput *lengthAdjust_;
    AppInput *endMarker_;
    MiniDropdown *checksum_;
    AppInput *checksumFrom_;
    AppInput *checksumTo_;
    AppInput *checksumAt_;
    MiniDropdown *checksumOrder_;
    FieldTable *fields_;
    FieldRow *fixedRow_;
    FieldRow *lengthFieldRow_;
    FieldRow *endMarkerRow_;
    ToneLabel *problem_;
};

// Opens the framing settings over `parent`'s window.
void showFramingDialog(QWidget *parent, AppState &state);
