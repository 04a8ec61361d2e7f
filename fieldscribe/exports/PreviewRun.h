// The editor page's preview, filled by the listing engine: the packing run's own code
// over a sample folder, its lines caught in memory.
#pragma once

#include "PreviewSource.h"

#include <memory>
#include <string>

namespace fs {

// A new source for one dialog: the content plug-ins its previews load stay loaded
// until it is destroyed, and are then let go as a packing run lets them go.
std::shared_ptr<PreviewSource> MakeRunPreviewSource();

// The folder the shipped sample tree lies in, beside the plug-in file.
std::string ShippedSampleFolder(const std::string& modulePath);

// Before a dialog opens: hands it the preview sources and the sample folder it starts
// with (`packedFrom`, the folder the last packing run of this process listed from,
// when it is still there, else the shipped sample tree).
void PrepareDialogPreview(const std::string& modulePath, const std::string& packedFrom);

}  // namespace fs
