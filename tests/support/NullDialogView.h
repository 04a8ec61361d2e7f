// A view of the configuration dialog that shows nothing: for what needs a form but no
// screen (its layout, its texts, timing the preview).
#pragma once

#include "ConfigForm.h"

namespace fstest {

class NullDialogView : public fs::DialogView {
public:
    int ShowModal(fs::ConfigForm&) override { return 0; }
    void EndDialog(int) override {}
    void HideDialog() override {}
    void ShowDialog() override {}
    void BringToFront() override {}
    void ShowPage(int) override {}
    void PopupFieldMenu() override {}
    void FieldMenuBuilt() override {}
    void PreviewReady() override {}
    void ShowCommentWindow(fs::CommentForm&) override {}
};

}  // namespace fstest
