#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Up to 512 video files played into surfaces the graphic system can draw.
class CVideoSystem {
 public:
  /// Video slots 0 to 511.
  enum { kVideoSlots = 512 };

  /// Makes a video system with every slot empty.
  CVideoSystem();
  /// Deletes the videos still loaded.
  virtual ~CVideoSystem();
  /// Does nothing; true.
  virtual bool Deinit();
  /// Does nothing; true.
  virtual bool Init();
  /// Writes the number of occupied slots to `count`. True.
  virtual bool GetVideoCount(int* count);
  /// Makes a stream in `slot` and opens the video file into a surface of its frame size, its
  /// sound through the sound device. False when the slot is outside 0 to 511 or occupied
  /// (nothing made), or when the file cannot be opened ("Failed to get stream format",
  /// "Failed to create DirectDraw surface", "Failed to create DirectShow sample" for the later
  /// steps): the slot then stays occupied by a stream that plays nothing. A video keeps its
  /// slot until the end.
  virtual bool LoadVideo(int slot, const char* fileName);
  /// Does nothing; true.
  virtual bool VideoReserved(unsigned int value);
  /// Starts the stream (its first frame shown, `VideoStarted`). False when the slot is not
  /// valid; true otherwise, whatever the stream's `Play` gave.
  virtual bool PlayVideo(int slot);
  /// Stops the stream; no `VideoStopped` follows. False when the slot is not valid; true
  /// otherwise.
  virtual bool StopVideo(int slot);
  /// Does nothing; true.
  virtual bool VideoReserved2(unsigned int value1, unsigned int value2);
  /// True exactly when 0 <= slot <= 511 and the slot holds a stream.
  virtual bool IsVideoValid(int slot);
  /// Gives every stream its next frame, slot 0 first (`CVideoStream::Update`), which raises
  /// `VideoStarted` and `VideoStopped`. True.
  virtual bool UpdateVideos();

  /// The videos by slot; null for an empty slot.
  CVideoStream* videos[kVideoSlots];
};

}  // namespace Vorn2DEngine
