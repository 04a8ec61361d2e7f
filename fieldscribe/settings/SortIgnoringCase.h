// The order of the settings dialog's lists.
#pragma once

#include "TextUtil.h"

namespace fs {

// Sorts a list the way the settings dialog's lists sort: ASCII case ignored, names
// equal but for case keep their order.
void SortIgnoringCase(StringList& list);

}  // namespace fs
