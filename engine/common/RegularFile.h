#pragma once
// Opening the files the engine reads: only regular files (or links to them). A FIFO, a
// device or a directory would block the frame loop or read as endless or empty data,
// so it fails as a missing file does.
#include <cstdio>

namespace Vorn2DEngine::platform {

// Opens `name` for reading in binary mode; null when it cannot be opened or is no
// regular file (errno is then what the open gave, EISDIR for a directory and EINVAL
// for a file of another kind).
std::FILE* OpenRegularFile(const char* name);

// The same as a file descriptor (opened close-on-exec, blocking reads); -1 on failure,
// errno as above. For a library that reads through the caller's own functions.
int OpenRegularDescriptor(const char* name);

}  // namespace Vorn2DEngine::platform
