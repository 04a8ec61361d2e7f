// Differences as JSON Lines.
#include "ChangeLines.h"

#include "ValueEscaping.h"

namespace scribedrop {

void AppendChangeLine(const Change& change, std::string& out) {
    out += "{\"change\":\"";
    out += ChangeKindName(change.kind);
    out += "\",\"path\":\"";
    fs::EscapeJson(change.path, out);
    out += '"';
    // Only a move writes "from"; other kinds leave the field out even when it is set.
    if (change.kind == ChangeKind::Moved) {
        out += ",\"from\":\"";
        fs::EscapeJson(change.from, out);
        out += '"';
    }
    // The items of `what` go into the line unescaped, unlike the paths.
    if (!change.what.empty()) {
        out += ",\"what\":[";
        for (size_t i = 0; i < change.what.size(); ++i) {
            if (i) out += ',';
            out += '"';
            out += change.what[i];
            out += '"';
        }
        out += ']';
    }
    out += "}\n";
}

}  // namespace scribedrop
