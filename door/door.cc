// The names of the modes and the stored form of a caller's name.
#include "door/door.h"

#include "screen/ansi.h"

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

std::string storedName(std::string_view callerName) {
  return fieldText(callerName, kNameFieldWidth, FieldFit::kCut);
}
