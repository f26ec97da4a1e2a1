#pragma once
// How a loader finds the file of a resource the game names.

namespace Vorn2DEngine::internal {

// Fills `path` (at most 259 characters) with the file a loader opens for `fileName`:
// the extracted copy ("temp/" and the upper-cased name) when an open pack holds the
// file, otherwise the name as the caller gave it, with "\" read as "/". The caller's
// name is never changed. True when the file came from a pack.
bool ResourcePath(const char* fileName, char (&path)[260]);

// Fills `path` (at most 259 characters) with the file on disk for `fileName`: the name
// as the caller gave it, with "\" read as "/".
void DiskPath(const char* fileName, char (&path)[260]);

}  // namespace Vorn2DEngine::internal
