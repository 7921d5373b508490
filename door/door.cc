// The stored form of a caller's name.
#include "door/door.h"

#include "screen/ansi.h"

std::string storedName(std::string_view callerName) {
  return fieldText(callerName, kNameFieldWidth, FieldFit::kCut);
}
