// A snapshot made again, its unchanged files not read.
#include "SnapshotUpdate.h"

#include "ValueEscaping.h"

namespace scribedrop {

namespace {

bool EndsInDelimiter(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == plat::PathDelim());
}

// Whether `name` is the one a line writes as `written`: the same, or the same once
// the bytes that are not UTF-8 are written as a snapshot writes them.
bool WrittenAs(const std::string& name, const std::string& written) {
    if (name == written) return true;
    if (written.find("\xEF\xBF\xBD") == std::string::npos) return false;
    std::string a, b;
    fs::EscapeJson(name, a);
    fs::EscapeJson(written, b);
    return a == b;
}

}  // namespace

SnapshotUpdate::SnapshotUpdate(ListingSink& output, PreviousSnapshot& previous, FilepropsHashes& hashes,
                               std::string base)
    : output_(output), previous_(&previous), hashes_(&hashes), base_(std::move(base)) {}

SnapshotUpdate::SnapshotUpdate(ListingSink& output, HashAhead& ahead, std::string base)
    : output_(output), ahead_(&ahead), base_(std::move(base)) {}

void SnapshotUpdate::Handed(std::string_view name) {
    handed_.emplace_back(name);
    // A folder (or a link walked as one) has no hash.
    if (ahead_ && !EndsInDelimiter(handed_.back())) ahead_->Add(FileOf(handed_.back(), &handed_.back()));
}

// The name handed over for the line when it is the line's (it always is, unless a
// scheme of that name leaves entries out), else the one the line writes.
std::string SnapshotUpdate::FileOf(const std::string& written, const std::string* handed) const {
    const std::string& name = handed && WrittenAs(*handed, written) ? *handed : written;
    return plat::IsAbsolutePath(name) ? name : base_ + name;
}

bool SnapshotUpdate::TakeLine(std::string_view line) {
    ++lineCount_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string handed;
    const bool named = !handed_.empty();
    if (named) {
        handed = std::move(handed_.front());
        handed_.pop_front();
    }
    if (previous_ && previous_->HashOf(line, hash_, error_)) {
        ++reused_;
    } else {
        if (!error_.empty()) {
            failed_ = true;
            return false;
        }
        SnapshotEntry entry;
        std::string why;
        if (!ParseSnapshotLine(line, entry, why) || entry.hashMember) {
            // The scheme of that name is not the ready one: its lines are no quick
            // snapshot's.
            error_ = "the listing of the selection with the scheme SnapshotQuick, line " +
                     std::to_string(lineCount_) + ": " +
                     (entry.hashMember ? "it has a \"sha256\" member already" : why);
            failed_ = true;
            return false;
        }
        // A folder (or a link walked as one) has no hash.
        if (!EndsInDelimiter(entry.path)) {
            const std::string file = FileOf(entry.path, named ? &handed : nullptr);
            hash_ = ahead_ ? ahead_->Take(file, entry.size, entry.modified) : hashes_->Sha256(file);
            ++hashed_;
        } else {
            hash_.clear();
        }
    }
    // The member goes where the scheme Snapshot writes it: last.
    const size_t close = line.rfind('}');
    out_.append(line.data(), close);
    out_ += ",\"sha256\":";
    fs::EscapeJsonValue(hash_, out_);
    out_.append(line.data() + close, line.size() - close);
    out_ += '\n';
    return true;
}

bool SnapshotUpdate::Flush() {
    if (!out_.empty() && !output_.Piece(out_)) outputStopped_ = true;
    out_.clear();
    return !outputStopped_;
}

bool SnapshotUpdate::Piece(std::string_view bytes) {
    if (failed_ || outputStopped_) return false;
    const bool taken = lines_.Feed(bytes, [this](std::string_view line) { return TakeLine(line); });
    return Flush() && taken;
}

bool SnapshotUpdate::Finish(std::string& error) {
    if (!failed_ && !outputStopped_) {
        lines_.Finish([this](std::string_view line) { return TakeLine(line); });
        Flush();
    }
    if (failed_) error = error_;
    return !failed_;
}

}  // namespace scribedrop
