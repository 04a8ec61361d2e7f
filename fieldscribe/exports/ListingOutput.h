/* What CopyWdxInfoToClip hands a listing to: a plain C record owned by the caller.
   The plug-in calls `replace` once with the whole listing; the caller keeps the
   bytes. No C++ object crosses the library boundary. */
#ifndef FIELDSCRIBE_LISTING_OUTPUT_H
#define FIELDSCRIBE_LISTING_OUTPUT_H

#include <stddef.h>

#include "PluginApi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FsListingOutput {
    void* owner;
    /* Replaces the owner's contents by `size` bytes starting at `bytes`. */
    void(FS_STDCALL* replace)(void* owner, const char* bytes, size_t size);
} FsListingOutput;

/* A result of CopyWdxInfoToClip below zero: nothing was rendered because the settings
   file's path is longer than the plug-in can hold (it is never shortened into the path
   of another file). A scheme the scheme file does not hold renders nothing: result 0. */
#define FS_EXPORT_PATH_TOO_LONG (-2)

#ifdef __cplusplus
}
#endif

#endif
