#pragma once
// Whether anything a frame would show has changed since the last frame was drawn: every change to the
// scene graph that drawing sees (a node's place, size, look, children or z order; a sprite's picture, a
// label's text, a draw node's shapes, a progress timer's share, a clipping node's stencil), a scene
// change and a window that was resized or uncovered mark it. A window that draws only changed frames
// asks it before drawing; a frame that would look exactly like the last one is not drawn again.
namespace engine {

namespace detail {
inline bool contentChanged = true;
}

/// Notes that the next frame looks different from the last one drawn.
inline void markContentChanged() {
    detail::contentChanged = true;
}
/// Whether the next frame may look different from the last one drawn.
inline bool isContentChanged() {
    return detail::contentChanged;
}
/// Called when a frame is drawn: it shows everything changed so far.
inline void clearContentChanged() {
    detail::contentChanged = false;
}

}  // namespace engine
