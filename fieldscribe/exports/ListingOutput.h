/* What the listing exports take and hand over: plain C records owned by the caller.
   No C++ object and no exception crosses the library boundary. */
#ifndef FIELDSCRIBE_LISTING_OUTPUT_H
#define FIELDSCRIBE_LISTING_OUTPUT_H

#include <stddef.h>
#include <stdint.h>

#include "PluginApi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* CopyWdxInfoToClip calls `replace` once with the whole listing, never for an empty
   one; the bytes are the plug-in's until the call returns, so the caller copies what
   it keeps. */
typedef struct FsListingOutput {
    void* owner;
    /* Replaces the owner's contents by `size` bytes starting at `bytes`. */
    void(FS_STDCALL* replace)(void* owner, const char* bytes, size_t size);
} FsListingOutput;

/* CopyWdxInfoInPieces: a listing of names the caller finds as it goes (a walk of a
   folder tree), written a piece at a time, so that neither the names nor the listing
   are ever held whole.

   The plug-in calls the source's `produce` once; it hands every name, in order, to
   the sink's `add`, in pieces of any size, each piece in the add-list form (every
   name ended by a NUL, the piece by one NUL more), while `produce` runs and on the
   thread that runs it; the listing's pieces go to `write` from within `add`. `add`
   returns 0 when the listing has stopped (the output refused a piece): the caller
   should stop producing. */
typedef struct FsNameSink {
    void* session;
    int32_t(FS_STDCALL* add)(void* session, const char* names);
} FsNameSink;

typedef struct FsNameSource {
    void* owner;
    void(FS_STDCALL* produce)(void* owner, const FsNameSink* sink);
} FsNameSource;

/* Takes the next `size` bytes of the listing (a piece ends where a line or the listing
   ends, so every character is whole); returns 0 to stop the listing. An empty listing
   makes no call. */
typedef struct FsListingPieces {
    void* owner;
    int32_t(FS_STDCALL* write)(void* owner, const char* bytes, size_t size);
} FsListingPieces;

/* CopyWdxInfoInPiecesEx: what the caller should know of a listing besides its bytes,
   each told once through `note` on the thread that runs the export:
   - FS_NOTE_ENCODING, before the first piece: `text` is the encoding the listing is
     meant to be written in whatever the settings say ("utf8", "utf8bom"): the scheme
     writes data for another program.
   - FS_NOTE_UNKNOWN_FIELD: `text` names a plug-in field (as "field.unit@plugin") that
     its plug-in does not have; its values are empty.
   - FS_NOTE_LEFT_OUT: the entry `text` was left out: every field of its line came out
     empty in a scheme that keeps an error log (a checksum list: a file that is no
     regular file or cannot be read).
   - FS_NOTE_LINES_CUT, after the last piece: `count` lines were cut to the scheme's
     capacity; `text` is the first one's entry.
   - FS_NOTE_HIDDEN_FOLDERS, before the names are asked for: the scheme asks a caller
     that walks folders to walk into hidden and system folders too.
   - FS_NOTE_UNKNOWN_SCHEME: the scheme file holds no scheme of the name asked (the
     export renders nothing and returns 0): `text` is the names it holds, sorted
     ignoring case, each followed by a line feed; `count` how many.
   - FS_NOTE_SCHEME_FILE: `text` says which header or footer file of the scheme cannot
     be read and why, before the export returns FS_EXPORT_SCHEME_FILE. */
typedef struct FsListingNotes {
    void* owner;
    void(FS_STDCALL* note)(void* owner, int32_t kind, int64_t count, const char* text);
} FsListingNotes;

/* CopyDifferencesInPieces: the differences a comparison of two snapshots finds,
   rendered through a scheme as a listing's entries are. The values come from the
   comparison, not from the file system (a removed entry is on no disk): each record
   is one entry whose templates reach its values through the fields of the built-in
   plug-in "diff" (Change, From, What, Type, OldType, Size, OldSize, Modified,
   OldModified, SHA256, OldSHA256); content plug-ins' fields are asked of `path`
   below the source folder as it is now. A null text is an empty value. */
typedef struct FsDifference {
    int32_t structSize; /* sizeof(FsDifference): a caller of another version is told apart */
    const char* path;   /* relative to the source folder (a move's new path); a folder's
                           ends in the path delimiter */
    const char* change; /* "added", "removed", "changed", "moved", "unreadable" */
    const char* from;   /* a move's old path */
    const char* what;   /* what differs, comma-separated: "type,size,modified,sha256" */
    const char* type;
    const char* oldType;
    const char* size;
    const char* oldSize;
    const char* modified;
    const char* oldModified;
    const char* sha256;
    const char* oldSha256;
} FsDifference;

/* The plug-in calls the source's `produce` once; it hands every difference, in the
   order they are to be listed, to the sink's `add`, `count` at a time, while
   `produce` runs and on its thread; the listing's pieces go to `write` from within
   `add`. `add` returns 0 when the listing has stopped: the caller should stop
   producing. A scheme that writes nothing still asks for the differences (the
   caller's comparison goes on, for its result), and renders none. */
typedef struct FsDifferenceSink {
    void* session;
    int32_t(FS_STDCALL* add)(void* session, const FsDifference* differences, size_t count);
} FsDifferenceSink;

typedef struct FsDifferenceSource {
    void* owner;
    void(FS_STDCALL* produce)(void* owner, const FsDifferenceSink* sink);
} FsDifferenceSource;

#define FS_NOTE_ENCODING 1
#define FS_NOTE_UNKNOWN_FIELD 2
#define FS_NOTE_LEFT_OUT 3
#define FS_NOTE_LINES_CUT 4
#define FS_NOTE_HIDDEN_FOLDERS 5
#define FS_NOTE_UNKNOWN_SCHEME 6
#define FS_NOTE_SCHEME_FILE 7

/* A result of CopyWdxInfoInPieces: the output refused a piece and the listing stopped. */
#define FS_EXPORT_STOPPED (-3)

/* A result of either export below zero: nothing was rendered because the settings
   file's path is longer than the plug-in can hold (it is never shortened into the path
   of another file). A scheme the scheme file does not hold renders nothing: result 0.
   CopyWdxInfoToClip returns the listing's size, CopyWdxInfoInPieces 1 when it wrote a
   listing. */
#define FS_EXPORT_PATH_TOO_LONG (-2)

/* A result of either export: nothing was rendered because a file the scheme takes its
   header or footer from (HeaderFile=, FooterFile=) cannot be read. */
#define FS_EXPORT_SCHEME_FILE (-4)

#ifdef __cplusplus
}
#endif

#endif
