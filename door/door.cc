// The names of the modes.
#include "door/door.h"

std::string graphicsModeName(GraphicsMode mode) {
  switch (mode) {
  case GraphicsMode::kColor:
    return "COLOR";
  case GraphicsMode::kNoGraphics:
    return "NG";
  case GraphicsMode::kMono:
    break;
  }
  return "MONO";
}
