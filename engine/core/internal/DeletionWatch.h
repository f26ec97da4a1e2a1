#pragma once
// Objects that a step still means to use after it raised an event.
//
// Raising an event runs the game's and the scripts' handlers before the step goes on,
// and a handler may delete a window (a dialog closed by its own button), every window,
// or the whole engine (the root shut down from a handler, which deletes the GUI and
// the video system with its streams). A step lists the objects it will touch
// afterwards in a watch on its stack; the destructors of the watched kinds (windows,
// the GUI manager, video streams, the video system, the sound system, the world's units
// and maps) report themselves here, and every entry of theirs in a live watch becomes
// null. The step reads its entries again after each event and leaves alone what is
// gone. Watches nest with the event dispatch.

namespace Vorn2DEngine::internal {

class DeletionWatch {
 public:
  // Watches objects[0 .. count - 1]; the array outlives the watch.
  DeletionWatch(void** objects, int count);
  ~DeletionWatch();
  DeletionWatch(const DeletionWatch&) = delete;
  DeletionWatch& operator=(const DeletionWatch&) = delete;

  // Called by the destructor of a watched kind of object: clears its entries in every
  // live watch.
  static void Deleted(const void* object);

 private:
  void** objects_;
  int count_;
  DeletionWatch* outer_;  // the watch of the step this one runs inside
};

}  // namespace Vorn2DEngine::internal
