// The engine's headers include <vorbis/vorbisfile.h> (the music stream holds its decoder
// in place), so the package's compile flags must bring vorbisfile's. The install test gives
// vorbisfile an include folder of its own whose header defines the mark below.
#include <Vorn2DEngine/Vorn2DEngine.h>

#ifndef VORN_VORBISFILE_FROM_PACKAGE
#error "the package's compile flags do not bring vorbisfile's include path"
#endif
